#include "platform/floating_point_check.h"

#include "platform/error_numbers.h"
#include "platform/platform.h"

namespace morvenda::platform {
namespace {

FloatingPointFaultEnd FlagTestEnd = nullptr;

}  // namespace

bool FlagTest::on_ = false;

void TestFloatingPointFlags(FloatingPointFaultEnd end) {
  FlagTestEnd = end;
  FlagTest::on_ = end != nullptr;
}

// Out of line, so that its return address is in the code that tested: the
// stack trace starts there.
[[gnu::noinline]] void detail::EndAtRaisedFloatingPointFlag() {
  const FloatingPointFlags raised = RaisedFloatingPointFlags();
  const std::uintptr_t caller = MORVENDA_RETURN_ADDRESS();
  // An infinity of a division by zero or an overflow turns invalid further
  // on (inf - inf, 0 * inf), never the other way round: the trap would have
  // met the division or the overflow first.
  if (raised.divideByZero) FlagTestEnd(fatal_error::kFloatingDivideByZero, caller);
  if (raised.overflow) FlagTestEnd(fatal_error::kFloatingOverflow, caller);
  if (raised.invalid) FlagTestEnd(fatal_error::kFloatingInvalid, caller);
}

}  // namespace morvenda::platform
