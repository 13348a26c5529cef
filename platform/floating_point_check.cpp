#include "platform/floating_point_check.h"

#include "platform/error_numbers.h"
#include "platform/platform.h"

namespace morvenda::platform {

void TestFloatingPointFlags(FloatingPointFaultEnd end) { detail::FlagTestEnd() = end; }

void detail::EndAtRaisedFloatingPointFlag() {
  const FloatingPointFlags raised = RaisedFloatingPointFlags();
  const FloatingPointFaultEnd end = FlagTestEnd();
  // An infinity of a division by zero or an overflow turns invalid further
  // on (inf - inf, 0 * inf), never the other way round: the trap would have
  // met the division or the overflow first.
  if (raised.divideByZero) end(fatal_error::kFloatingDivideByZero);
  if (raised.overflow) end(fatal_error::kFloatingOverflow);
  if (raised.invalid) end(fatal_error::kFloatingInvalid);
}

}  // namespace morvenda::platform
