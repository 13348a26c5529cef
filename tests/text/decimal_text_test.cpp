/*
 * Checks SignificantDigits and FixedDigits against the C library's printf. Two small builders turn
 * their results into %.*e and %.*f text, and each test compares that text with what snprintf
 * writes for the same value and precision. Hand-picked edge values come first, then many random
 * values, then arbitrary bit patterns, and last the inputs the converters must decline. An empty
 * string from a builder means a decline, so texts are compared only where a builder gave one, and
 * the random test counts the declines in its value range.
 */
#include "text/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tests/support/false_restrict.h"

namespace morvenda {
namespace {

// The precision is passed through the * of the form, and snprintf stops at the end of the 512-byte
// buffer. The %.*f calls are made only for values below 1e6 at up to 18 decimals, or for values
// FixedForm accepted, whose scaled digits fit a 64-bit integer.
std::string Printf(const char* form, int precision, double value) {
  char text[512];
  std::snprintf(text, sizeof text, form, precision, value);
  return text;
}

// The %.*e text made of the significant digits and their exponent, or "" when
// declined.
std::string ExponentForm(double value, int precision) {
  char digits[17];
  // It asks for precision + 1 digits, one before the point and precision after, and gets back the
  // decimal exponent of the first. Example: 12.3456789012 at precision 10 gives digits 12345678901
  // with exponent 1, which builds 1.2345678901e+01.
  const std::optional<int> first = SignificantDigits(value, precision + 1, digits);
  if (!first) return "";
  const int exponent = *first;
  std::string text = std::signbit(value) ? "-" : "";
  text += digits[0];
  if (precision > 0) {
    text += '.';
    text.append(digits + 1, static_cast<std::size_t>(precision));
  }
  char tail[16];
  // The exponent gets its sign and at least two digits, as %e writes it: -5 becomes e-05 and 308
  // becomes e+308.
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + tail;
}

// The %.*f text made of the rounded whole number of |value| times
// 10^precision, or "" when declined.
MORVENDA_FALSE_RESTRICT_OFF
std::string FixedForm(double value, int precision) {
  // FixedDigits gives |value|·10^precision rounded to a whole number. Example: 0.125 at precision
  // 1 gives 1, by the tie to even, and the text built from it is 0.1.
  const std::optional<std::uint64_t> scaled = FixedDigits(value, precision);
  if (!scaled) return "";
  std::string digits = std::to_string(*scaled);
  const std::size_t least = static_cast<std::size_t>(precision) + 1;
  // Leading zeros make at least precision + 1 digits, so one digit stays before the point: a
  // scaled 5 at precision 3 becomes 0005 and then 0.005.
  if (digits.size() < least) digits.insert(0, least - digits.size(), '0');
  if (precision > 0) digits.insert(digits.size() - static_cast<std::size_t>(precision), ".");
  // The sign comes from signbit, not from value < 0, so -0.0 gives -0.00 as printf does, and
  // -0.00001 at 3 decimals gives -0.000.
  return (std::signbit(value) ? "-" : "") + digits;
}
MORVENDA_FALSE_RESTRICT_ON

struct Edge {
  const char* what;
  double value;
  int precision;
};

// Ties to even, carries into a new leading digit, powers of ten, signs.
constexpr Edge kEdges[] = {
    {"tie rounds down to even", 0.125, 1},
    {"tie rounds up to even", 0.375, 1},
    {"tie to even at no decimals", 2.5, 0},
    {"tie to odd at no decimals", 3.5, 0},
    {"nines carry into the exponent", 9.99999999996, 9},
    {"nines carry in fixed form", 99.99999999996, 10},
    {"power of ten", 1000.0, 9},
    {"just below a power of ten", 0.09999999999999999, 9},
    {"negative hull offset", -8.983701015123, 9},
    {"tiny negative rounds to minus zero", -0.00001, 3},
    {"large whole number", 123456789012.0, 10},
    {"exact binary fraction", 45.6167187100, 10},
    {"small depth", 0.0000403532908, 9},
};

TEST(DecimalText, EdgeValuesAsPrintfWritesThem) {
  for (const Edge& edge : kEdges) {
    EXPECT_EQ(ExponentForm(edge.value, edge.precision), Printf("%.*e", edge.precision, edge.value))
        << edge.what;
    // This skips table rows FixedForm may decline: 123456789012.0 at 10 decimals scales to about
    // 1.2e21, past any 64-bit whole number.
    if (edge.precision <= 18 && std::fabs(edge.value) < 1e6) {
      EXPECT_EQ(FixedForm(edge.value, edge.precision), Printf("%.*f", edge.precision, edge.value))
          << edge.what;
    }
  }
  // Zero is not in the table because SignificantDigits declines it, but FixedForm accepts it and
  // keeps the minus of -0.0.
  EXPECT_EQ(FixedForm(0.0, 4), "0.0000");
  EXPECT_EQ(FixedForm(-0.0, 2), "-0.00");
  EXPECT_EQ(FixedForm(0.0, 0), "0");
}

// Hull-sized values (2^-21 to 2^19, up to 12 decimals) are all converted
// here and agree with printf; so do random bit patterns wherever accepted.
TEST(DecimalText, RandomValuesAgreeWithPrintf) {
  std::mt19937_64 random(20260611);
  int differences = 0;
  int hullDeclined = 0;
  // The loop stops after five differences, so a broken converter reports a few cases rather than
  // hundreds of thousands.
  for (int i = 0; i < 200000 && differences < 5; ++i) {
    const int precision = static_cast<int>(random() % 13);
    const double scale = std::ldexp(1.0, static_cast<int>(random() % 40) - 20);
    const double fraction = std::ldexp(static_cast<double>(random() >> 11), -53);
    // The scale runs from 2^-20 to 2^19 and the factor from 0.5 to 1, so |value| lies in [2^-21,
    // 2^19). Example: scale 2^0 with fraction 0.5 gives 0.75.
    double value = (0.5 + 0.5 * fraction) * scale;
    if ((random() & 1) != 0) value = -value;
    const std::string exponent = ExponentForm(value, precision);
    // Any decline here counts against the final check, because both forms must accept every value
    // in this range.
    if (exponent.empty()) ++hullDeclined;
    if (!exponent.empty() && exponent != Printf("%.*e", precision, value)) {
      ++differences;
      ADD_FAILURE() << "%e of " << Printf("%.*a", 13, value) << " precision " << precision;
    }
    const std::string fixed = FixedForm(value, precision);
    if (fixed.empty()) ++hullDeclined;
    if (!fixed.empty() && fixed != Printf("%.*f", precision, value)) {
      ++differences;
      ADD_FAILURE() << "%f of " << Printf("%.*a", 13, value) << " precision " << precision;
    }

    const std::uint64_t bits = random();
    if (((bits >> 52) & 0x7ff) == 0x7ff) continue;  // infinite or NaN
    double any = 0.0;
    // memcpy reads the 64 random bits as a double, reaching zeros, subnormals and huge values.
    // These may be declined, so only accepted texts are compared.
    std::memcpy(&any, &bits, sizeof any);
    // Precisions up to 19 reach counts the converters decline, such as 18 significant digits or 19
    // fixed decimals. Those cases are skipped, not compared.
    const int digits = static_cast<int>(random() % 20);
    const std::string anyExponent = ExponentForm(any, digits);
    if (!anyExponent.empty() && anyExponent != Printf("%.*e", digits, any)) {
      ++differences;
      ADD_FAILURE() << "%e of " << Printf("%.*a", 13, any) << " precision " << digits;
    }
    const std::string anyFixed = FixedForm(any, digits);
    if (!anyFixed.empty() && anyFixed != Printf("%.*f", digits, any)) {
      ++differences;
      ADD_FAILURE() << "%f of " << Printf("%.*a", 13, any) << " precision " << digits;
    }
  }
  EXPECT_EQ(hullDeclined, 0);
}

TEST(DecimalText, DeclinesWhatItCannotConvertExactly) {
  char digits[17];
  const double subnormal = std::numeric_limits<double>::denorm_min();
  for (double value : {0.0, subnormal, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(SignificantDigits(value, 10, digits)) << value;
  }
  EXPECT_FALSE(SignificantDigits(1.5, 0, digits));
  // A request for 0 digits and a request for 18 digits are both declined, even for a plain 1.5.
  EXPECT_FALSE(SignificantDigits(1.5, 18, digits));
  EXPECT_EQ(FixedForm(1.5, 19), "");
  EXPECT_EQ(FixedForm(1e300, 2), "");
  // 1e19 is declined at no decimals, even though it is below 2^64.
  EXPECT_EQ(FixedForm(1e19, 0), "");
  // A subnormal is declined in fixed form too, even where it would round to 0.000.
  EXPECT_EQ(FixedForm(subnormal, 3), "");
}

}  // namespace
}  // namespace morvenda
