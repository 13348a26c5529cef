#include "entry/input_file.h"

#include <cmath>
#include <cstddef>

#include "entry/run_files.h"
#include "output/fixed_width_title.h"
#include "platform/floating_point_check.h"
#include "text/text_records.h"

namespace morvenda {

namespace {

// The length of the well-formed UTF-8 character of several bytes that
// starts at `text[at]`, or 0.
std::size_t Utf8CharacterAt(const std::string& text, std::size_t at) {
  const auto byte = [&text](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned lead = byte(at);
  std::size_t length = 0;
  unsigned low = 0x80;  // the second byte's range, narrower after some leads
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string TitleOfWidth(const std::string& text, std::size_t width) {
  std::string title = FixedWidthTitle(text, width);
  // Nothing follows the cut: no character lies across it.
  if (text.size() <= width) return title;
  // The start of a character the cut would fall inside lies at most three
  // bytes before it.
  for (std::size_t back = 1; back <= 3 && back <= width; ++back) {
    const std::size_t at = width - back;
    const std::size_t length = Utf8CharacterAt(text, at);
    if (length > back) {
      title.replace(at, back, back, ' ');
      break;
    }
    if (length != 0 || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) break;
  }
  return title;
}

CaseFile ReadInputFile() {
  CaseFile read;
  HullParametersRecord& hull = read.hull;
  // The title takes 70 bytes; the three after them tell whether the 70th
  // ends inside a character.
  static_assert(kRunTitleWidth == 70);
  std::string titleLine(73, ' ');
  ReadFixed(kInputUnit, "(/,A73,/)", {&titleLine});
  read.runTitle = TitleOfWidth(titleLine, kRunTitleWidth);

  // Values 2, 3 and 18 are read into values of their own; a null value
  // leaves them 0 like the fields read straight into the record.
  double lengthBeamRatio = 0.0;
  double beamDraftRatio = 0.0;
  std::int32_t selector = 0;

  // Value lines 4, 6, ..., 38, each followed by a line that is passed over.
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.Lwl)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(lengthBeamRatio)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(beamDraftRatio)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.BdeckRatio)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.CP)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.CM)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.LCB)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.LCF)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.AwlCoef)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.DwlAngle)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.KeelAngle)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.D)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.TOH)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.TransomInput)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.SternInput)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.U_SEC)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Real(hull.ForeshipFactor)});
  ReadFreeForm(kInputUnit, {});
  ReadFreeForm(kInputUnit, {ReadTarget::Integer(selector)});
  read.exportSelector = selector;

  // Pi is a stored constant, in place before the angles use it.
  hull.Pi = 3.141592653589793;
  hull.Bwl = hull.Lwl / lengthBeamRatio;
  hull.Tcb = hull.Bwl / beamDraftRatio;
  hull.Bdeck = hull.Bwl * hull.BdeckRatio;
  hull.LCB = (0.5 - hull.LCB) * hull.Lwl;
  hull.LCF = (0.5 - hull.LCF) * hull.Lwl;
  hull.DwlAngle = (hull.DwlAngle / 180) * hull.Pi;
  hull.KeelAngle = (hull.KeelAngle / 180) * hull.Pi;
  hull.D = hull.D * hull.Lwl;
  hull.TOH = hull.TOH * 0.01;
  hull.ForeshipFactor = 0.1 * hull.ForeshipFactor + 1;
  // Where the processor cannot trap, a fault of the conversions ends the
  // run here, as the trap would have.
  CheckFloatingPoint();
  return read;
}

void InitSpacingTables(SpacingTablesRecord& tables, double tcb, double pi) {
  const double a = 0.005 * pi;
  for (int i = 1; i <= 100; ++i) {
    tables.CosineSpacing(i) = 1 - std::cos(a * i);
  }

  const double s = std::sin(0.1 * pi);
  const double t = (s * s) / (1 - s * s);
  const double b = 0.025 * pi;
  for (int i = 4; i <= 19; ++i) {
    const double w = std::sin(b * i);
    tables.KeelDepth(i) = ((1 + t) * w * w - t) * tcb;
  }
  tables.KeelDepth(20) = tcb;
  CheckFloatingPoint();
}

}  // namespace morvenda
