#pragma once

// The number and text fields of fixed-layout records, each written into
// exactly its width of characters: Fw.d, Ew.d, Iw and Aw. A number that does
// not fit its field, or is not finite, fills it with asterisks.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvenda {

// Fw.d: rounded to d decimals, right-aligned; a minus sign for negative
// values, a plus sign under SP for the others; the 0 before the point only
// where there is room for it. An exact negative zero is written as zero.
void PutFixedField(char* field, double value, int width, int digits, bool plus);
// Ew.d: 0.ddddE+xx with d fraction digits, the first not zero; the 0 before
// the point only where there is room for it.
void PutExponentField(char* field, double value, int width, int digits, bool plus);
// Iw: right-aligned, a plus sign under SP.
void PutIntegerField(char* field, std::int32_t value, int width, bool plus);
// Aw: right-aligned after blanks, or cut to its first w characters. Mostly
// a few characters, so inline and without a call of memcpy.
inline void PutTextField(char* field, std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t taken = text.size() < w ? text.size() : w;
  const std::size_t blanks = w - taken;
  for (std::size_t i = 0; i < blanks; ++i) field[i] = ' ';
  for (std::size_t i = 0; i < taken; ++i) field[blanks + i] = text[i];
}
void PutAsterisks(char* field, int width);

}  // namespace morvenda
