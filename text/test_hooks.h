#pragma once

// What only the tests call of the fatal ends.

namespace morvenda {

// The run from here on as on a processor that cannot trap: the traps off
// and the flags tested.
void CheckFlagsInsteadOfTraps();

}  // namespace morvenda
