// Morvenda: designs the lines of a hull from its principal dimensions and
// form coefficients. No arguments; the case is asked for on the console.

#include "entry/run_sequence.h"

int main() {
  morvenda::RunHullGeneration();
  return 0;
}
