// ProSurf section file: 43 section curves from the bow (station 42) to the
// transom end (station 0). Each block has a header with the station's x aft
// of station 42, its point count and a code, then its points from the lowest
// one up to the deck edge, closed on the centre plane at the deck's height.

#include <algorithm>
#include <cstdint>

#include "model/point_grid.h"
#include "output/export_walk.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

constexpr const char* kFirstCode = ", b";
constexpr const char* kInnerCode = ", c";
constexpr const char* kSecondLastCode = ", s";
constexpr const char* kLastCode = ", e";
constexpr RecordLayout kPointLayout{"(F18.10,A1,F18.10,A3)"};

void WriteBlockHeader(int unit, double x, std::int32_t count, const char* code) {
  WriteRecord(unit, "(F18.10,A1,I3,A3)", {x, ",", count, code});
}

void WritePoint(int unit, double halfBreadth, double height, const char* code) {
  WriteRecord(unit, kPointLayout, {halfBreadth, ",", height, code});
}

// Points of one block: the points first..150 of a station and the closing
// point on the centre plane.
std::int32_t BlockPointCount(std::int32_t first) { return kDeckPoint + 2 - first; }

// Fine points first..last of a fore or bow station, all inner points.
void WriteFinePoints(int unit, const HullLines& lines, int station, int first, int last) {
  const auto& fine = lines.fine;
  for (int i = first; i <= last; ++i) {
    WritePoint(unit, fine.FineY(i, station), ExportHeight(lines, fine.FineZ(i, station)),
               kInnerCode);
  }
}

void WriteStation42(int unit, const HullLines& lines) {
  const auto& fine = lines.fine;
  constexpr std::int32_t kFirst = kDeckPoint - 2;
  WriteBlockHeader(unit, 0.0, BlockPointCount(kFirst), kFirstCode);
  WritePoint(unit, 0.0, ExportHeight(lines, fine.FineZ(kFirst, kStemTopStation)), kFirstCode);
  WriteFinePoints(unit, lines, kStemTopStation, kFirst + 1, kDeckPoint - 1);
  WritePoint(unit, fine.FineY(kDeckPoint, kStemTopStation),
             ExportHeight(lines, fine.FineZ(kDeckPoint, kStemTopStation)), kSecondLastCode);
  WritePoint(unit, 0.0, ExportHeight(lines, fine.FineZ(kDeckPoint, kStemTopStation)), kLastCode);
}

void WriteStation41(int unit, const HullLines& lines) {
  const auto& fine = lines.fine;
  const std::int32_t first = lines.stations.BowFirstPoint;
  WriteBlockHeader(unit, ExportX(lines, ExportOrigin::kStation42, kStemStation),
                   BlockPointCount(first), kInnerCode);
  WritePoint(unit, 0.0, ExportHeight(lines, fine.FineZ(first, kStemStation)), kFirstCode);
  WriteFinePoints(unit, lines, kStemStation, first + 1, kDeckPoint - 1);
  WritePoint(unit, fine.FineY(kDeckPoint, kStemStation),
             ExportHeight(lines, fine.FineZ(kDeckPoint, kStemStation)), kSecondLastCode);
  WritePoint(unit, 0.0, ExportHeight(lines, fine.FineZ(kDeckPoint, kStemStation)), kLastCode);
}

// Station 40 starts on the centre plane at the design waterline.
void WriteStation40(int unit, const HullLines& lines) {
  const auto& fine = lines.fine;
  WriteBlockHeader(unit, ExportX(lines, ExportOrigin::kStation42, kBowStation),
                   BlockPointCount(kWaterlinePoint), kInnerCode);
  WritePoint(unit, 0.0, lines.section.SectionTcb, kFirstCode);
  WriteFinePoints(unit, lines, kBowStation, kWaterlinePoint + 1, kDeckPoint - 1);
  WritePoint(unit, fine.FineY(kDeckPoint, kBowStation),
             ExportHeight(lines, fine.FineZ(kDeckPoint, kBowStation)), kSecondLastCode);
  WritePoint(unit, 0.0, ExportHeight(lines, fine.FineZ(kDeckPoint, kBowStation)), kLastCode);
}

// Stations 39..20: keel point and deck edge from the coarse record, the
// points between from the fine record.
void WriteForeStation(int unit, const HullLines& lines, int s) {
  const auto& coarse = lines.offsets;
  WriteBlockHeader(unit, ExportX(lines, ExportOrigin::kStation42, s),
                   BlockPointCount(FirstFinePoint(s)), kInnerCode);
  const std::int32_t keel = FirstCoarsePoint(s);
  WritePoint(unit, coarse.SectionY(keel, s), ExportHeight(lines, coarse.SectionZ(keel, s)),
             kFirstCode);
  WriteFinePoints(unit, lines, s, FirstFinePoint(s) + 1, kDeckPoint - 1);
  WritePoint(unit, coarse.SectionY(kCoarseDeckPoint, s),
             ExportHeight(lines, coarse.SectionZ(kCoarseDeckPoint, s)), kSecondLastCode);
  WritePoint(unit, 0.0, ExportHeight(lines, coarse.SectionZ(kCoarseDeckPoint, s)), kLastCode);
}

// Stations 19..0, whatever FirstAftStation says; a station without points
// above its keel still gets its keel point twice and the closing point.
void WriteAftStation(int unit, const HullLines& lines, int s) {
  const auto& coarse = lines.offsets;
  const std::int32_t last = lines.stations.LastPoint(s);
  const char* blockCode = s == 0 ? kFirstCode : kInnerCode;
  WriteBlockHeader(unit, ExportX(lines, ExportOrigin::kStation42, s), std::max(last + 2, 3),
                   blockCode);
  WritePoint(unit, coarse.SectionY(0, s), ExportHeight(lines, coarse.SectionZ(0, s)), kFirstCode);
  for (int k = 1; k <= last - 1; ++k) {
    WritePoint(unit, coarse.SectionY(k, s), ExportHeight(lines, coarse.SectionZ(k, s)), kInnerCode);
  }
  WritePoint(unit, coarse.SectionY(last, s), ExportHeight(lines, coarse.SectionZ(last, s)),
             kSecondLastCode);
  WritePoint(unit, 0.0, ExportHeight(lines, coarse.SectionZ(last, s)), kLastCode);
}

}  // namespace

void WriteProSurfFile(int unit, const HullLines& lines) {
  WriteRecord(unit, "(I3,A1,I2)", {std::int32_t{43}, ",", std::int32_t{1}});
  WriteStation42(unit, lines);
  WriteStation41(unit, lines);
  WriteStation40(unit, lines);
  for (int s = 39; s >= kMainSectionStation; --s) WriteForeStation(unit, lines, s);
  for (int s = 19; s >= 0; --s) WriteAftStation(unit, lines, s);
}

}  // namespace morvenda
