#pragma once

// Decimal digits of a double exactly as printf gives them with %.*e and
// %.*f in the "C" locale (correctly rounded, ties to even), by integer
// arithmetic on the value's bits: several times faster than the general
// conversions, for the sizes the files of a run use. Each returns nothing
// where it declines and the caller converts another way: zero (for the
// digits), a subnormal, infinite or NaN value, or sizes beyond the ones
// below.

#include <array>
#include <cstdint>
#include <optional>

namespace morvenda {

// The count (1..17) significant digits of value, into digits; returns the
// decimal exponent of the first: value = d.ddd times 10^exponent, as %.*e
// with count - 1 decimals writes it. No sign.
std::optional<int> SignificantDigits(double value, int count, char* digits);

// |value| times 10^precision rounded to a whole number, ties to even, as
// %.*f rounds it, for precision 0..18 and a result below 10^19.
std::optional<std::uint64_t> FixedDigits(double value, int precision);

// The count digits of n, leading zeros included (at most 20).
void PutDecimalDigits(std::uint64_t n, int count, char* out);

// 10^0 to 10^19, the powers of ten below 2^64.
inline constexpr std::array<std::uint64_t, 20> kPowersOfTen64 = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

}  // namespace morvenda
