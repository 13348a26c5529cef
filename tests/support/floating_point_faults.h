#pragma once

// The floating-point faults that end a run, each as an operation on two
// values with the number and message it ends with: for the tests of the
// traps and of the flags that stand in for them.

#include <vector>

#include "numerics/checked_maths.h"

namespace morvenda::testing {

struct FloatingPointFault {
  const char* name;
  double (*operation)(double, double);
  double a;
  double b;
  int number;
  const char* message;
};

// Faults of the arithmetic itself.
inline const std::vector<FloatingPointFault> kArithmeticFaults = {
    {"DivideByZero", [](double a, double b) { return a / b; }, 1.0, 0.0, 73,
     "floating divide by zero"},
    {"Invalid", [](double a, double b) { return a / b; }, 0.0, 0.0, 65, "floating invalid"},
    {"SquareRootOfANegative", [](double a, double) { return maths::Sqrt(a); }, -1.0, 0.0, 65,
     "floating invalid"},
    {"Overflow", [](double a, double b) { return a * b; }, 1e308, 10.0, 72, "floating overflow"},
};

// Arguments outside the domain of the maths functions, which some runtimes
// answer with a NaN or an infinity without raising the flag.
inline const std::vector<FloatingPointFault> kMathsFunctionFaults = {
    {"LogarithmOfZero", [](double x, double) { return maths::Log(x); }, 0.0, 0.0, 73,
     "floating divide by zero"},
    {"LogarithmOfANegative", [](double x, double) { return maths::Log(x); }, -1.0, 0.0, 65,
     "floating invalid"},
    {"PowerOfZeroBelowZero", [](double x, double y) { return maths::Pow(x, y); }, 0.0, -1.0, 73,
     "floating divide by zero"},
    {"RootOfANegative", [](double x, double y) { return maths::Pow(x, y); }, -8.0, 0.5, 65,
     "floating invalid"},
    {"PowerBeyondTheDoubles", [](double x, double y) { return maths::Pow(x, y); }, 10.0, 400.0, 72,
     "floating overflow"},
};

}  // namespace morvenda::testing
