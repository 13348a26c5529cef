#pragma once

// One run for one case: console dialogue, input file, hull generation, and
// the success or abort branch with its files.

namespace morvenda {

// The whole run; returns after the final ENTER (exit status 0). Fatal I/O
// errors and floating-point traps end the process inside.
void RunHullGeneration();

}  // namespace morvenda
