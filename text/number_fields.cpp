#include "text/number_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "text/decimal_text.h"

namespace morvenda {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A value as printf prints it with %.*f or %.*e: correctly rounded, ties to
// even, in the "C" locale; no allocation for the usual field sizes.
class Decimal {
 public:
  Decimal() = default;
  Decimal(const Decimal&) = delete;
  Decimal& operator=(const Decimal&) = delete;

  std::string_view Print(double value, std::chars_format format, int precision) {
    std::to_chars_result done =
        std::to_chars(local_, local_ + sizeof local_, value, format, precision);
    if (done.ec == std::errc()) return std::string_view(local_, Length(local_, done.ptr));
    // Room for every digit of the largest double and the whole fraction.
    spill_.resize(static_cast<std::size_t>(precision) + 400);
    done = std::to_chars(spill_.data(), spill_.data() + spill_.size(), value, format, precision);
    return std::string_view(spill_.data(), Length(spill_.data(), done.ptr));
  }

 private:
  static std::size_t Length(const char* first, const char* end) {
    return static_cast<std::size_t>(end - first);
  }
  char local_[96];
  std::string spill_;
};

// Room for a number of the given length right-aligned in the field: the
// blanks before it are written and the returned pointer is where its first
// character goes; nullptr after asterisks when it does not fit.
char* RightAligned(char* field, std::size_t length, int width) {
  if (static_cast<int>(length) > width) {
    PutAsterisks(field, width);
    return nullptr;
  }
  const std::size_t blanks = static_cast<std::size_t>(width) - length;
  std::memset(field, ' ', blanks);
  return field + blanks;
}

char* Put(char* out, std::string_view text) {
  if (text.empty()) return out;  // an empty view may hold no pointer at all
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The four positions of an exponent from -999 to 999: E+xx up to 99,
// +xxx beyond.
void PutExponentText(char* out, int exponent) {
  const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  const char sign = exponent < 0 ? '-' : '+';
  if (magnitude <= 99) {
    out[0] = 'E';
    out[1] = sign;
  } else {
    out[0] = sign;
    out[1] = static_cast<char>('0' + magnitude / 100);
  }
  const unsigned lastTwo = magnitude % 100;
  out[2] = static_cast<char>('0' + lastTwo / 10);
  out[3] = static_cast<char>('0' + lastTwo % 10);
}

// The exponent after the 'e' of a printed value: sign and digits.
long PrintedExponent(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++pos;
  long magnitude = 0;
  while (pos < text.size() && IsDigit(text[pos])) magnitude = magnitude * 10 + (text[pos++] - '0');
  return negative ? -magnitude : magnitude;
}

}  // namespace

// Fw.d: rounded to d decimals; the 0 before the point goes when the field
// has no room for it.
void PutFixedField(char* field, double value, int width, int digits, bool plus) {
  if (!std::isfinite(value)) return PutAsterisks(field, width);
  if (value == 0.0) value = 0.0;  // an exact negative zero is written as zero
  if (const std::optional<std::uint64_t> fixed = FixedDigits(value, digits)) {
    const std::uint64_t scaled = *fixed;
    // The digits of |value| times 10^d, at least d + 1 of them; the whole
    // part is a lone 0 when the value is below 1, and that 0 goes when the
    // field has no room for it. F.0 prints its point after the digits.
    int count = digits + 1;
    while (count < 19 && scaled >= kPowersOfTen64[count]) ++count;
    const bool negative = std::signbit(value);
    const bool sign = negative || plus;
    int length = (sign ? 1 : 0) + count + 1;
    const bool leadingZero = scaled < kPowersOfTen64[digits];
    int whole = count - digits;
    if (leadingZero && length > width) {
      --length;
      --whole;
    }
    if (length > width) return PutAsterisks(field, width);
    char* out = field;
    for (int blank = width - length; blank > 0; --blank) *out++ = ' ';
    if (sign) *out++ = negative ? '-' : '+';
    const std::uint64_t power = kPowersOfTen64[digits];
    PutDecimalDigits(scaled / power, whole, out);
    out += whole;
    *out++ = '.';
    PutDecimalDigits(scaled % power, digits, out);
    return;
  }
  Decimal printed;
  std::string_view body = printed.Print(value, std::chars_format::fixed, digits);
  const bool negative = body.front() == '-';
  if (negative) body.remove_prefix(1);
  const bool point = digits == 0;  // printed without its point
  const std::size_t sign = negative || plus ? 1 : 0;
  std::size_t length = sign + body.size() + (point ? 1 : 0);
  const bool leadingZero = body[0] == '0' && (body.size() >= 2 ? body[1] == '.' : point);
  if (leadingZero && static_cast<int>(length) > width) {
    body.remove_prefix(1);
    --length;
  }
  char* out = RightAligned(field, length, width);
  if (out == nullptr) return;
  if (negative || plus) *out++ = negative ? '-' : '+';
  out = Put(out, body);
  if (point) *out = '.';
}

// Ew.d: 0.ddddE+xx, the fraction's first digit non-zero. Zero, a value the
// exact digits decline and digit counts beyond 17 go the general way.
void PutExponentFieldGenerally(char* field, double value, int width, int digits, bool plus) {
  if (!std::isfinite(value)) return PutAsterisks(field, width);
  bool negative = false;
  char significant[17];
  Decimal printed;
  std::string_view first;  // the first significant digit, empty for zero
  std::string_view rest;   // the significant digits after it
  long exponent = 0;
  if (value != 0.0) {
    negative = std::signbit(value);
    // d significant digits as d.ddd times 10^x, i.e. 0.dddd times 10^(x+1)
    const int count = digits > 0 ? digits : 1;
    int x = 0;
    if (const std::optional<int> exponentOfFirst = SignificantDigits(value, count, significant)) {
      x = *exponentOfFirst;
      first = std::string_view(significant, 1);
      rest = std::string_view(significant + 1, static_cast<std::size_t>(count - 1));
    } else {
      const std::string_view text =
          printed.Print(value, std::chars_format::scientific, digits > 0 ? digits - 1 : 0);
      const std::size_t e = text.find('e');
      const std::size_t lead = negative ? 1 : 0;
      first = text.substr(lead, 1);
      if (e > lead + 2) rest = text.substr(lead + 2, e - lead - 2);
      x = static_cast<int>(PrintedExponent(text.substr(e + 1)));
    }
    exponent = x + 1;
  }
  if (exponent < -999 || exponent > 999) return PutAsterisks(field, width);
  char exponentText[4];
  PutExponentText(exponentText, static_cast<int>(exponent));

  const std::size_t fraction = static_cast<std::size_t>(digits);
  std::size_t length = (negative || plus ? 1 : 0) + 2 + fraction + sizeof exponentText;
  const bool leadingZero = static_cast<int>(length) <= width;
  if (!leadingZero) --length;
  char* out = RightAligned(field, length, width);
  if (out == nullptr) return;
  if (negative || plus) *out++ = negative ? '-' : '+';
  if (leadingZero) *out++ = '0';
  *out++ = '.';
  if (digits > 0 && !first.empty()) {
    *out++ = first[0];
    out = Put(out, rest);
  } else {
    out = std::fill_n(out, fraction, '0');
  }
  Put(out, std::string_view(exponentText, sizeof exponentText));
}

void PutExponentField(char* field, double value, int width, int digits, bool plus) {
  if (digits < 1 || digits > 17 || value == 0.0 || !std::isfinite(value)) {
    return PutExponentFieldGenerally(field, value, width, digits, plus);
  }
  // The layout of the field does not depend on the digits: sign, 0 where
  // there is room, point, d digits, four positions of exponent.
  const bool negative = std::signbit(value);
  const bool sign = negative || plus;
  int length = (sign ? 1 : 0) + 2 + digits + 4;
  const bool leadingZero = length <= width;
  if (!leadingZero) --length;
  if (length > width) return PutAsterisks(field, width);
  char* out = field;
  for (int blank = width - length; blank > 0; --blank) *out++ = ' ';
  if (sign) *out++ = negative ? '-' : '+';
  if (leadingZero) *out++ = '0';
  *out++ = '.';
  // d significant digits straight into the field, as d.ddd times 10^x,
  // i.e. 0.dddd times 10^(x+1); a double's exponent has at most three
  // digits.
  const std::optional<int> x = SignificantDigits(value, digits, out);
  if (!x) return PutExponentFieldGenerally(field, value, width, digits, plus);
  PutExponentText(out + digits, *x + 1);
}

void PutIntegerField(char* field, std::int32_t value, int width, bool plus) {
  char digits[16];
  char* end = digits;
  if (value >= 0 && plus) *end++ = '+';
  end = std::to_chars(end, digits + sizeof digits, value).ptr;
  char* out = RightAligned(field, static_cast<std::size_t>(end - digits), width);
  if (out != nullptr) std::memcpy(out, digits, static_cast<std::size_t>(end - digits));
}

void PutAsterisks(char* field, int width) {
  std::memset(field, '*', static_cast<std::size_t>(width));
}

}  // namespace morvenda
