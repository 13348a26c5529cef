#pragma once

// The maths functions whose runtime may meet an argument outside its domain
// without a word (the Windows one tests some arguments in software and
// returns the NaN or the infinity quietly). Each calls the standard
// function with the same argument and returns its result unchanged; an
// argument or a result that the floating-point traps would have stopped
// then ends the run with the trap's number, where the runtime raised no
// flag (platform::QuietMathsFault). log(0) and pow(0, y < 0) divide by
// zero; log(x < 0), sqrt(x < 0) and pow(x < 0, y not whole) are invalid.

#include <cmath>

#include "platform/error_numbers.h"
#include "platform/platform.h"

namespace morvenda::maths {

inline double Log(double x) {
  const double y = std::log(x);
  if (x <= 0.0) [[unlikely]] {
    platform::QuietMathsFault(x == 0.0 ? fatal_error::kFloatingDivideByZero
                                       : fatal_error::kFloatingInvalid);
  }
  return y;
}

inline double Sqrt(double x) {
  const double y = std::sqrt(x);
  if (x < 0.0) [[unlikely]]
    platform::QuietMathsFault(fatal_error::kFloatingInvalid);
  return y;
}

inline double Pow(double x, double y) {
  const double z = std::pow(x, y);
  if (!std::isfinite(z) && std::isfinite(x) && std::isfinite(y)) [[unlikely]] {
    platform::QuietMathsFault(std::isnan(z) ? fatal_error::kFloatingInvalid
                              : x == 0.0    ? fatal_error::kFloatingDivideByZero
                                            : fatal_error::kFloatingOverflow);
  }
  return z;
}

}  // namespace morvenda::maths
