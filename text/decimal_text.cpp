#include "text/decimal_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace morvenda {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kLargestPower = 38;  // 10^38 < 2^127

constexpr std::array<Wide, kLargestPower + 1> kPowersOfTen = [] {
  std::array<Wide, kLargestPower + 1> powers{};
  Wide power = 1;
  for (Wide& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

int BitLength(Wide x) {
  const std::uint64_t high = static_cast<std::uint64_t>(x >> 64);
  const std::uint64_t low = static_cast<std::uint64_t>(x);
  if (high != 0) return 128 - __builtin_clzll(high);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// A double as m * 2^q with m below 2^53.
struct Binary {
  bool zero;
  bool usable;  // neither zero, subnormal, infinite nor NaN
  std::uint64_t m;
  int q;
};

Binary Decompose(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  Binary binary{};
  binary.zero = biased == 0 && fraction == 0;
  binary.usable = biased != 0 && biased != 0x7ff;
  binary.m = fraction | (std::uint64_t{1} << 52);
  binary.q = biased - 1075;
  return binary;
}

// The quotient, one up when remainder/denominator is above one half, or one
// half exactly and the quotient odd.
Wide RoundHalfEven(Wide quotient, Wide remainder, Wide denominator) {
  const Wide twice = remainder << 1;
  if (twice > denominator || (twice == denominator && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// m * 2^q * 10^s rounded to a whole number, ties to even; nothing when the
// exact quotient does not fit.
inline std::optional<Wide> RoundScaled(std::uint64_t m, int q, int s) {
  if (s >= 0 && s <= 22 && q < 0 && q >= -125) {
    // The usual case, a binary fraction scaled up: below 2^53 * 10^22 < 2^127;
    // by a power of ten below 2^64 one 64-bit multiplication.
    const Wide numerator = s < static_cast<int>(kPowersOfTen64.size())
                               ? static_cast<Wide>(m) * kPowersOfTen64[static_cast<std::size_t>(s)]
                               : m * kPowersOfTen[s];
    const int shift = -q;
    const std::uint64_t high = static_cast<std::uint64_t>(numerator >> 64);
    if (shift < 64 && (high >> shift) == 0) {
      // The quotient within 64 bits: the same in 64-bit operations, the
      // remainder compared with half the divisor 2^-q.
      const std::uint64_t low = static_cast<std::uint64_t>(numerator);
      std::uint64_t quotient = (high << (64 - shift)) | (low >> shift);
      const std::uint64_t remainder = low & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
      return quotient;
    }
    const Wide quotient = numerator >> shift;
    return RoundHalfEven(quotient, numerator - (quotient << shift), Wide{1} << shift);
  }
  if (s > kLargestPower || -s > kLargestPower) return std::nullopt;
  Wide numerator = m;
  Wide denominator = 1;
  if (s >= 0) {
    if (BitLength(kPowersOfTen[s]) + 53 > 127) return std::nullopt;
    numerator *= kPowersOfTen[s];
  } else {
    denominator = kPowersOfTen[-s];
  }
  if (q >= 0) {
    if (BitLength(numerator) + q > 127) return std::nullopt;
    numerator <<= q;
  } else {
    if (BitLength(denominator) - q > 126) return std::nullopt;
    denominator <<= -q;
  }
  const Wide quotient = numerator / denominator;
  return RoundHalfEven(quotient, numerator - quotient * denominator, denominator);
}

// "00" to "99": two digits for one division.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void PutPair(std::uint32_t pair, char* out) { std::memcpy(out, &kDigitPairs[2 * pair], 2); }

void PutFourDigits(std::uint32_t n, char* out) {
  PutPair(n / 100, out);
  PutPair(n % 100, out + 2);
}

}  // namespace

// Eight, four, two and one digits at a time from the last, in 32 bits.
void PutDecimalDigits(std::uint64_t n, int count, char* out) {
  while (count >= 8) {
    count -= 8;
    const std::uint32_t eight = static_cast<std::uint32_t>(n % 100000000);
    n /= 100000000;
    PutFourDigits(eight / 10000, out + count);
    PutFourDigits(eight % 10000, out + count + 4);
  }
  std::uint32_t rest = static_cast<std::uint32_t>(n);
  if (count >= 4) {
    count -= 4;
    PutFourDigits(rest % 10000, out + count);
    rest /= 10000;
  }
  if (count >= 2) {
    count -= 2;
    PutPair(rest % 100, out + count);
    rest /= 100;
  }
  if (count == 1) out[0] = static_cast<char>('0' + rest);
}

std::optional<int> SignificantDigits(double value, int count, char* digits) {
  if (count < 1 || count > 17) return std::nullopt;
  const Binary binary = Decompose(value);
  if (!binary.usable) return std::nullopt;
  // floor(log10 2^(q+52)): the decimal exponent of the value or one less.
  int k = ((binary.q + 52) * 78913) >> 18;
  Wide rounded = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::optional<Wide> scaled = RoundScaled(binary.m, binary.q, count - 1 - k);
    if (!scaled) return std::nullopt;
    rounded = *scaled;
    if (rounded <= kPowersOfTen[count]) break;
    ++k;  // one digit too many: the exponent was one short
  }
  if (rounded == kPowersOfTen[count]) {
    // 9.99... rounded up to 10.0...
    rounded = kPowersOfTen[count - 1];
    ++k;
  }
  PutDecimalDigits(static_cast<std::uint64_t>(rounded), count, digits);
  return k;
}

std::optional<std::uint64_t> FixedDigits(double value, int precision) {
  if (precision < 0 || precision > 18) return std::nullopt;
  const Binary binary = Decompose(value);
  if (binary.zero) return 0;
  if (!binary.usable) return std::nullopt;
  const std::optional<Wide> rounded = RoundScaled(binary.m, binary.q, precision);
  if (!rounded || *rounded >= kPowersOfTen[19]) return std::nullopt;
  return static_cast<std::uint64_t>(*rounded);
}

}  // namespace morvenda
