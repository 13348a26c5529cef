// Fuzz target of the output side of the text-record layer: fixed-layout
// records of generated layouts and values, free-form records of arbitrary
// texts, and layouts of arbitrary bytes.
//
// Every field of a fixed-layout record takes exactly its width; a number
// either fills its field with asterisks, and then does not fit it, or shows
// the value rounded to the field's digits with the sign and leading-zero
// rules; a text is right-aligned or cut. A free-form record begins each line
// with one blank, keeps every value whole, and starts a new line only where
// the next value would pass column 80. Written to a file that held older
// lines, the file then holds exactly the record's lines with CR LF. Nothing
// raises a trapped floating-point flag. A layout of arbitrary bytes may only
// be refused with the layout error.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/text_records.h"

namespace morvenda::fuzz {
namespace {

// Unit of the scratch file that CheckWrittenFile opens, writes and closes again for each case that
// goes to a file.
constexpr int kFileUnit = 17;
// Path of that scratch file. It is empty until LLVMFuzzerInitialize sets it once, before the first
// input.
std::string& FilePath() {
  static std::string path;
  return path;
}
// The only error number that formatting a layout of arbitrary bytes may end with.
constexpr int kLayoutError = 62;

// One descriptor of a generated layout; LayoutText spells it and CheckRecord walks it.
struct Field {
  char kind;  // 'A', 'F', 'E', 'I', 'P' (SP), 'S' (S or SS), '/'
  // Repeat factor, written before the descriptor when above 1; P and S fields keep 1.
  int count = 1;
  // For an S field, 1 spells S and 2 spells SS.
  int width = -1;  // -1: A without a width
  // Places after the point for F and E fields; E gets at least 1.
  int digits = 0;
};

// P, S and / change the sign mode or the line but consume no value.
bool TakesValue(char kind) { return kind == 'A' || kind == 'F' || kind == 'E' || kind == 'I'; }

// Spells the fields as a layout: an F field of width 10, 3 digits and count 2, followed by an A
// field without a width, gives (2F10.3,A).
std::string LayoutText(const std::vector<Field>& fields, bool lowerCase, bool blanks) {
  std::string text = "(";
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const Field& field = fields[f];
    // With blanks the separators become " , ", so the parser also meets spaces between
    // descriptors.
    if (f > 0) text += blanks ? " , " : ",";
    if (field.count > 1) text += std::to_string(field.count);
    switch (field.kind) {
      case 'P':
        text += "SP";
        break;
      case 'S':
        text += field.width == 1 ? "S" : "SS";
        break;
      case '/':
        text += "/";
        break;
      default:
        text += field.kind;
        if (field.width >= 0) text += std::to_string(field.width);
        if (field.kind == 'F' || field.kind == 'E') text += "." + std::to_string(field.digits);
        break;
    }
  }
  text += ")";
  // Only ASCII capitals are lowered, which covers every letter the spelling above emits.
  if (lowerCase) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return text;
}

// The first consumed value picks one of four sources, and each of them yields a finite real.
double ConsumeReal(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: {
      // Any bit pattern but NaN and infinity, which the run's traps never let
      // reach a record.
      const double value = std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
      // A non-finite pattern becomes the largest finite double with the same sign bit, so extreme
      // magnitudes are still formatted.
      return std::isfinite(value) ? value : std::copysign(1.7976931348623157e308, value);
    }
    case 1: {
      // A decimal with a few digits, near the rounding points of the fields.
      const double mantissa = static_cast<double>(in.ConsumeIntegralInRange(-99999999, 99999999));
      const int exponent = in.ConsumeIntegralInRange(-24, 24);
      double scale = 1.0;
      // The scale is built by repeated multiplication, so mantissa 12345 with exponent -3 gives
      // 12345 / 1000 = 12.345.
      for (int k = 0; k < (exponent < 0 ? -exponent : exponent); ++k) scale *= 10.0;
      return exponent < 0 ? mantissa / scale : mantissa * scale;
    }
    // FuzzedDataProvider spreads this over the whole finite range of double.
    case 2:
      return in.ConsumeFloatingPoint<double>();
    // An int32 plus a fraction in [0, 1], so values sit near integers across the int32 range.
    default:
      return static_cast<double>(in.ConsumeIntegral<std::int32_t>()) +
             in.ConsumeProbability<double>();
  }
}

// Makes one value for a field of `kind`. A text is stored in `texts` and the item keeps a view of
// it, so `texts` must not reallocate while the items live; the callers reserve more room than they
// consume.
RecordItem ConsumeItem(FuzzedDataProvider& in, char kind, std::vector<std::string>& texts) {
  // Mostly the kind the field takes, sometimes another.
  const int pick = in.ConsumeIntegralInRange(0, 15);
  // Picks 0 to 12 use the field's own kind, and 13 to 15 force A, F or I, which can give a value
  // of another kind; E and F both take a real.
  const char use = pick < 13 ? kind : "AFI"[pick - 13];
  if (use == 'A') {
    // Up to 90 bytes, longer than many A widths, so texts get cut as well as padded.
    texts.push_back(in.ConsumeRandomLengthString(90));
    return RecordItem(std::string_view(texts.back()));
  }
  if (use == 'I') return RecordItem(in.ConsumeIntegral<std::int32_t>());
  return RecordItem(ConsumeReal(in));
}

// An empty field also counts as all asterisks.
bool AllAsterisks(std::string_view text) { return text.find_first_not_of('*') == text.npos; }

// %.17g prints enough digits to tell every double apart, so the report names the exact value.
std::string Describe(const std::string& layout, double value, std::string_view shown) {
  char number[64];
  std::snprintf(number, sizeof number, "%.17g", value);
  return layout + " with " + number + " gives \"" + std::string(shown) + "\"";
}

// Sign and magnitude of a value as the field shows it: the magnitude's
// decimal digits rounded to `digits` places.
std::string RoundedMagnitude(double value, int digits) {
  // Room for the widest case: about 309 integer digits of the largest double, plus the point and
  // at most 18 decimals.
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", digits, std::fabs(value));
  return text;
}

// Builds the exact text an F field must hold and compares it, then checks the rounding by reading
// the text back. For -0.25 with 2 digits, width 4 leaves no room for the leading 0 and expects
// "-.25", width 5 expects "-0.25", and width 3 is narrower than the shortest form of 4 and expects
// asterisks.
void CheckFixed(const std::string& layout, std::string_view shown, double value, int width,
                int digits, bool plus) {
  if (!std::isfinite(value)) {
    if (!AllAsterisks(shown)) Finding(Describe(layout, value, shown));
    return;
  }
  const bool negative = value < 0.0;
  const std::string sign = negative ? "-" : (plus ? "+" : "");
  std::string magnitude = RoundedMagnitude(value, digits);
  const std::size_t point = magnitude.find('.');
  std::string integerPart = point == std::string::npos ? magnitude : magnitude.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : magnitude.substr(point + 1);
  // The shortest form drops a lone 0 before the point; asterisks are right only when even that
  // does not fit.
  const std::size_t shortest =
      sign.size() + (integerPart == "0" ? 0 : integerPart.size()) + 1 + fraction.size();
  if (shortest > static_cast<std::size_t>(width)) {
    if (!AllAsterisks(shown)) Finding(Describe(layout, value, shown) + ": too wide, no asterisks");
    return;
  }
  std::string body = integerPart + "." + fraction;
  // The 0 before the point is kept whenever it fits.
  if (integerPart == "0" && sign.size() + body.size() > static_cast<std::size_t>(width)) {
    body.erase(0, 1);
  }
  const std::string expected =
      std::string(static_cast<std::size_t>(width) - sign.size() - body.size(), ' ') + sign + body;
  if (shown != expected)
    Finding(Describe(layout, value, shown) + ", expected \"" + expected + "\"");
  // The digits shown are the value rounded to the nearest that the field can show.
  double step = 1.0;
  // One unit in the last shown place is 10 to the minus `digits`. The value read back may be off
  // by half of it, plus a tiny relative slack for the decimal conversions.
  for (int k = 0; k < digits; ++k) step /= 10.0;
  const double back = std::strtod(std::string(shown).c_str(), nullptr);
  if (std::fabs(back - value) > 0.5 * step * (1 + 1e-9) + std::fabs(value) * 1e-15) {
    Finding(Describe(layout, value, shown) + ": not the nearest value");
  }
}

// Checks an E field piece by piece: leading blanks, sign, an optional 0, the point, `digits`
// fraction digits, and four exponent characters, either E with a signed two-digit power or a
// signed three-digit power. For 1234.5 with width 10 and 3 digits that is " 0.123E+04", whose
// read-back 1230 lies within 5 of the value.
void CheckExponent(const std::string& layout, std::string_view shown, double value, int width,
                   int digits, bool plus) {
  if (!std::isfinite(value)) {
    if (!AllAsterisks(shown)) Finding(Describe(layout, value, shown));
    return;
  }
  if (AllAsterisks(shown)) {
    // Only where even the form without the leading 0 is too wide, or the
    // exponent has more than three digits.
    const std::size_t sign = (value < 0.0 || plus) ? 1 : 0;
    const bool hugeExponent = value != 0.0 && std::fabs(std::log10(std::fabs(value))) > 998.0;
    // Sign, point, digits and four exponent characters make the narrowest form; asterisks where
    // that fits are a finding.
    if (sign + 1 + static_cast<std::size_t>(digits) + 4 <= static_cast<std::size_t>(width) &&
        !hugeExponent) {
      Finding(Describe(layout, value, shown) + ": asterisks where the value fits");
    }
    return;
  }
  // Any leading blank means there was room, so the 0 before the point must then be shown.
  std::size_t pos = shown.find_first_not_of(' ');
  const std::size_t lead = pos;
  if (pos == shown.npos) Finding(Describe(layout, value, shown));
  const bool negative = value < 0.0;
  const char sign = negative ? '-' : (plus ? '+' : 0);
  if (sign != 0) {
    if (shown[pos] != sign) Finding(Describe(layout, value, shown) + ": sign");
    ++pos;
  } else if (shown[pos] == '-' || shown[pos] == '+') {
    Finding(Describe(layout, value, shown) + ": sign");
  }
  const bool zeroShown = pos < shown.size() && shown[pos] == '0';
  if (zeroShown) ++pos;
  if (lead > 0 && !zeroShown) Finding(Describe(layout, value, shown) + ": room left, 0 dropped");
  if (pos >= shown.size() || shown[pos] != '.') Finding(Describe(layout, value, shown));
  ++pos;
  const std::string_view fraction = shown.substr(pos, static_cast<std::size_t>(digits));
  if (fraction.size() != static_cast<std::size_t>(digits) ||
      fraction.find_first_not_of("0123456789") != fraction.npos) {
    Finding(Describe(layout, value, shown) + ": fraction");
  }
  pos += static_cast<std::size_t>(digits);
  // Exactly four characters must follow the fraction. A leading E is dropped, so both spellings
  // reduce to a signed power.
  std::string_view exponent = shown.substr(pos);
  if (exponent.size() == 4 && exponent[0] == 'E') {
    exponent.remove_prefix(1);
  } else if (exponent.size() != 4) {
    Finding(Describe(layout, value, shown) + ": exponent");
  }
  if ((exponent[0] != '+' && exponent[0] != '-') ||
      exponent.substr(1).find_first_not_of("0123456789") != exponent.npos) {
    Finding(Describe(layout, value, shown) + ": exponent");
  }
  const int power = std::atoi(std::string(exponent).c_str());
  // Zero must show an all-zero fraction with power 0.
  if (value == 0.0) {
    if (fraction.find_first_not_of('0') != fraction.npos || power != 0) {
      Finding(Describe(layout, value, shown) + ": zero");
    }
    return;
  }
  // A nonzero value must be normalized: its first fraction digit is not 0.
  if (digits > 0 && fraction[0] == '0') Finding(Describe(layout, value, shown) + ": first digit 0");
  // 0.fraction times 10^power is the value rounded to `digits` digits.
  const std::string decimal = "0." + std::string(fraction) + "e" + std::to_string(power);
  const double back = std::strtod(decimal.c_str(), nullptr) * (negative ? -1.0 : 1.0);
  // One unit in the last fraction digit. The rounding bound is checked only when both the
  // read-back and this unit are finite.
  const double unit = std::pow(10.0, static_cast<double>(power - digits));
  if (std::isfinite(back) && unit > 0.0 && std::isfinite(unit) &&
      std::fabs(back - value) > 0.5 * unit * (1 + 1e-9) + std::fabs(value) * 1e-15) {
    Finding(Describe(layout, value, shown) + ": not the nearest value");
  }
}

// Expects the decimal text, with a + for non-negative values under SP, right-aligned, or all
// asterisks when too wide: 1234 in I3 gives "***", -5 in I3 gives " -5", and 0 under SP in I2
// gives "+0".
void CheckInteger(const std::string& layout, std::string_view shown, std::int32_t value, int width,
                  bool plus) {
  std::string expected = std::to_string(value);
  if (value >= 0 && plus) expected = "+" + expected;
  if (expected.size() > static_cast<std::size_t>(width)) {
    expected = std::string(static_cast<std::size_t>(width), '*');
  } else {
    expected = std::string(static_cast<std::size_t>(width) - expected.size(), ' ') + expected;
  }
  if (shown != expected)
    Finding(Describe(layout, value, shown) + ", expected \"" + expected + "\"");
}

// A field without a width shows the text as it is. With a width, a longer text keeps its first
// bytes and a shorter one is right-aligned, so "AB" in A5 is "   AB" and "ABCDEFG" in A5 is
// "ABCDE".
void CheckText(const std::string& layout, std::string_view shown, std::string_view text,
               int width) {
  std::string expected(text);
  if (width >= 0) {
    const std::size_t w = static_cast<std::size_t>(width);
    expected = text.size() >= w ? std::string(text.substr(0, w))
                                : std::string(w - text.size(), ' ') + std::string(text);
  }
  if (shown != expected) {
    Finding(layout + " with the text \"" + std::string(text) + "\" gives \"" + std::string(shown) +
            "\"");
  }
}

// Walks the layout over the values as the record rules say and checks each
// field of the formatted lines.
void CheckRecord(const std::string& layout, const std::vector<Field>& fields,
                 const std::vector<RecordItem>& items, const std::vector<std::string>& lines) {
  // A layout without value fields is walked once. A layout with one is walked again, on a fresh
  // line, while values remain.
  bool takesValues = false;
  for (const Field& field : fields) takesValues = takesValues || TakesValue(field.kind);
  std::size_t line = 0;
  // `column` counts the characters used on the current line; at every line end the line must be
  // exactly that long.
  std::size_t column = 0;
  std::size_t next = 0;
  // The sign mode set by SP or S lasts across later fields and passes until it is changed.
  bool plus = false;
  auto here = [&]() -> const std::string& {
    if (line >= lines.size()) Finding(layout + ": fewer lines than the layout gives");
    return lines[line];
  };
  bool done = false;
  for (int pass = 0; !done; ++pass) {
    if (pass > 0) {
      // More values than value fields: the layout starts again on a new line.
      if (!takesValues || next == items.size()) break;
      if (here().size() != column) Finding(layout + ": line longer than its fields");
      ++line;
      column = 0;
    }
    for (const Field& field : fields) {
      for (int repeat = 0; repeat < field.count && !done; ++repeat) {
        if (field.kind == '/') {
          if (here().size() != column) Finding(layout + ": line longer than its fields");
          ++line;
          column = 0;
          continue;
        }
        if (field.kind == 'P' || field.kind == 'S') {
          plus = field.kind == 'P';
          continue;
        }
        // The walk stops at the first value field that finds no value left, so slashes and sign
        // fields before it are still taken.
        if (next == items.size()) {
          done = true;
          break;
        }
        const RecordItem& item = items[next++];
        const std::string& text = here();
        // An A field without a width spans its text; for a non-text value there, the check assumes
        // one column.
        const std::size_t width =
            field.width >= 0 ? static_cast<std::size_t>(field.width)
                             : (item.kind() == RecordItem::Kind::kText ? item.text().size() : 1);
        if (column + width > text.size()) {
          Finding(layout + ": field " + std::to_string(next) + " narrower than its width");
        }
        const std::string_view shown = std::string_view(text).substr(column, width);
        column += width;
        // A value of another kind than its field takes: the width only.
        const RecordItem::Kind kind = item.kind();
        if (field.kind == 'A' && kind == RecordItem::Kind::kText) {
          CheckText(layout, shown, item.text(), field.width);
        } else if (field.kind == 'F' && kind == RecordItem::Kind::kReal) {
          CheckFixed(layout, shown, item.real(), field.width, field.digits, plus);
        } else if (field.kind == 'E' && kind == RecordItem::Kind::kReal) {
          CheckExponent(layout, shown, item.real(), field.width, field.digits, plus);
        } else if (field.kind == 'I' && kind == RecordItem::Kind::kInteger) {
          CheckInteger(layout, shown, item.integer(), field.width, plus);
        }
      }
    }
  }
  // After the walk, the line reached must be the last one and must end where the fields ended.
  if (here().size() != column) Finding(layout + ": last line longer than its fields");
  if (line + 1 != lines.size()) Finding(layout + ": more lines than the layout gives");
}

// Rebuilds the free-form lines. Each starts with a blank, and a value goes onto a new line when
// the line already holds one and the value would pass column 80. Texts of 50 and 40 characters
// give a line of 51 and one of 41; a text over 79 characters stays whole on a line of its own.
void CheckFreeForm(const std::vector<std::string>& texts, const std::vector<std::string>& lines) {
  if (texts.empty()) {
    if (lines.size() != 1 || !lines[0].empty())
      Finding("an empty free-form record is not one empty line");
    return;
  }
  std::size_t line = 0;
  std::string built = " ";
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string& text = texts[k];
    if (built.size() > 1 && built.size() + text.size() > 80) {
      if (line >= lines.size() || lines[line] != built) {
        Finding("free-form line " + std::to_string(line + 1) + " is not \"" + built + "\"");
      }
      ++line;
      built = " ";
    }
    built += text;
  }
  if (line + 1 != lines.size() || lines[line] != built) {
    Finding("free-form last line is not \"" + built + "\"");
  }
}

// The lines once more through a file that held older lines: afterwards the
// file holds exactly the record's lines.
void CheckWrittenFile(const std::vector<std::string>& lines, bool fixed, const std::string& layout,
                      const std::vector<RecordItem>& items, const std::vector<std::string>& texts) {
  // The second older line is longer than most records, so leftover bytes would show if the write
  // did not replace the file's content.
  PutFile(FilePath(), "an older line\r\nand another one, longer than the new record may be\r\n");
  OpenFile(kFileUnit, FilePath());
  if (fixed) {
    WriteRecord(kFileUnit, RecordLayout::Parse(layout),
                std::span<const RecordItem>(items.data(), items.size()));
  } else {
    // The free-form write takes an initializer list: up to six values.
    std::vector<std::string_view> v(texts.begin(), texts.end());
    switch (v.size()) {
      case 0:
        WriteFreeForm(kFileUnit, {});
        break;
      case 1:
        WriteFreeForm(kFileUnit, {v[0]});
        break;
      case 2:
        WriteFreeForm(kFileUnit, {v[0], v[1]});
        break;
      case 3:
        WriteFreeForm(kFileUnit, {v[0], v[1], v[2]});
        break;
      case 4:
        WriteFreeForm(kFileUnit, {v[0], v[1], v[2], v[3]});
        break;
      case 5:
        WriteFreeForm(kFileUnit, {v[0], v[1], v[2], v[3], v[4]});
        break;
      default:
        WriteFreeForm(kFileUnit, {v[0], v[1], v[2], v[3], v[4], v[5]});
        break;
    }
  }
  // The file is read back only after the units are closed, and it must equal the record's lines,
  // each ended by CR LF.
  CloseAllFiles();
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  if (GetFile(FilePath()) != expected) Finding("the file does not hold exactly the record's lines");
}

// Generates a valid layout of 1 to 10 fields and values matched to it, formats them, and checks
// every field, and on some inputs also the file written from them.
void FixedLayoutCase(FuzzedDataProvider& in) {
  std::vector<Field> fields(in.ConsumeIntegralInRange<std::size_t>(1, 10));
  for (Field& field : fields) {
    // The blank is turned into F, so F comes up three times in eleven, A and E twice, and I, P, S
    // and / once each.
    field.kind = "AAFFEEIP S/"[in.ConsumeIntegralInRange(0, 10)];
    if (field.kind == ' ') field.kind = 'F';
    if (field.kind != 'P' && field.kind != 'S' && in.ConsumeBool()) {
      field.count = in.ConsumeIntegralInRange(2, 5);
    }
    // Widths by kind: A 0 to 80 or none, F and E 1 to 40, I 1 to 14; E keeps at least one digit.
    if (field.kind == 'S') field.width = in.ConsumeBool() ? 1 : 2;  // S or SS
    if (field.kind == 'A') field.width = in.ConsumeBool() ? -1 : in.ConsumeIntegralInRange(0, 80);
    if (field.kind == 'F') {
      field.width = in.ConsumeIntegralInRange(1, 40);
      field.digits = in.ConsumeIntegralInRange(0, 18);
    }
    if (field.kind == 'E') {
      field.width = in.ConsumeIntegralInRange(1, 40);
      field.digits = in.ConsumeIntegralInRange(1, 18);
    }
    if (field.kind == 'I') field.width = in.ConsumeIntegralInRange(1, 14);
  }
  const bool lowerCase = in.ConsumeBool();
  const bool blanks = in.ConsumeBool();
  const bool toFile = in.ConsumeBool();
  const std::string layout = LayoutText(fields, lowerCase, blanks);

  // The values in the order the fields take them, the layout used again
  // when they outlast it.
  std::vector<char> valueKinds;
  for (const Field& field : fields) {
    for (int k = 0; k < field.count; ++k) {
      if (TakesValue(field.kind)) valueKinds.push_back(field.kind);
    }
  }
  std::vector<std::string> texts;
  // Room for 64 texts against at most 40 values keeps the views in `items` valid.
  texts.reserve(64);
  std::vector<RecordItem> items;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 40);
  // Values cycle through the value kinds; with no value field, the record gets no values.
  for (std::size_t k = 0; k < count && !valueKinds.empty(); ++k) {
    items.push_back(ConsumeItem(in, valueKinds[k % valueKinds.size()], texts));
  }

  // Flags are cleared first, so any trapped flag found afterwards was raised by FormatRecord; %a
  // prints each real exactly in the report.
  std::feclearexcept(FE_ALL_EXCEPT);
  const std::vector<std::string> lines = FormatRecord(
      RecordLayout::Parse(layout), std::span<const RecordItem>(items.data(), items.size()));
  if (std::fetestexcept(kTrappedFlags) != 0) {
    std::string values;
    for (const RecordItem& item : items) {
      char text[64];
      if (item.kind() == RecordItem::Kind::kReal) {
        std::snprintf(text, sizeof text, " %a", item.real());
        values += text;
      }
    }
    Finding(layout + ": formatting raised a trapped floating-point flag; reals" + values);
  }
  CheckRecord(layout, fields, items, lines);
  if (toFile) CheckWrittenFile(lines, true, layout, items, texts);
}

// Up to six texts of up to 120 bytes each, matching the six cases of the free-form write in
// CheckWrittenFile.
void FreeFormCase(FuzzedDataProvider& in) {
  std::vector<std::string> texts(in.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (std::string& text : texts) text = in.ConsumeRandomLengthString(120);
  const bool toFile = in.ConsumeBool();
  std::vector<std::string_view> views(texts.begin(), texts.end());
  const std::vector<std::string> lines =
      FormatFreeForm(std::span<const std::string_view>(views.data(), views.size()));
  CheckFreeForm(texts, lines);
  if (toFile) CheckWrittenFile(lines, false, "", {}, texts);
}

void ArbitraryLayoutCase(FuzzedDataProvider& in) {
  const std::string layout = in.ConsumeRandomLengthString(48);
  std::vector<std::string> texts;
  // Room for 16 texts against at most 12 values keeps the item views valid.
  texts.reserve(16);
  std::vector<RecordItem> items;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 12);
  for (std::size_t k = 0; k < count; ++k) items.push_back(ConsumeItem(in, "AFI"[k % 3], texts));
  // A layout may format or be refused. Only a FatalEnd with another number is a finding, and the
  // formatted lines are not checked.
  try {
    const std::vector<std::string> lines = FormatRecord(
        RecordLayout::Parse(layout), std::span<const RecordItem>(items.data(), items.size()));
    (void)lines;
  } catch (const FatalEnd& end) {
    if (end.number != kLayoutError) {
      Finding("layout \"" + layout + "\" ends with error " + std::to_string(end.number));
    }
  }
}

}  // namespace
}  // namespace morvenda::fuzz

// Runs once before any input and places the scratch file in the folder that SetUpTarget returns.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  morvenda::fuzz::FilePath() = morvenda::fuzz::SetUpTarget() + "/OFFSfz.TXT";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvenda::fuzz;
  FuzzedDataProvider in(data, size);
  // Values 0 to 2 pick the generated-layout case, so it runs three times in five; 3 picks free
  // form, and 4 picks arbitrary layouts.
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
    case 1:
    case 2:
      FixedLayoutCase(in);
      break;
    case 3:
      FreeFormCase(in);
      break;
    default:
      ArbitraryLayoutCase(in);
      break;
  }
  return 0;
}
