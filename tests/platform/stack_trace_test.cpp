// The frames of a stack trace as the platform finds them: a return address
// moved back into its call, and a named function's offset counted from the
// function's own start.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace morvenda::testing {

namespace {

std::vector<platform::StackFrame> Walked;

void Keep(const platform::StackFrame& frame) { Walked.push_back(frame); }

}  // namespace

// Out of line and exported, so that the walk meets them as frames of their
// own: WalkFromHere calls InnerWalk, which keeps the address it returns to
// in WalkFromHere and walks from there.
[[gnu::noinline]] std::uintptr_t InnerWalk() {
  const std::uintptr_t returnsTo = MORVENDA_RETURN_ADDRESS();
  Walked.clear();
  platform::WalkStack(0, Keep);
  return returnsTo;
}

[[gnu::noinline]] std::uintptr_t WalkFromHere() {
  const std::uintptr_t returnsTo = InnerWalk();
  // Not a tail call: the frame of this function stays on the stack.
  asm volatile("" ::: "memory");
  return returnsTo;
}

namespace {

TEST(StackTrace, AFrameIsTheCallItMadeAndItsOffsetCountsFromItsFunction) {
  const std::uintptr_t returnsTo = WalkFromHere();
  const auto start = reinterpret_cast<std::uintptr_t>(&WalkFromHere);
  const platform::StackFrame* caller = nullptr;
  for (const platform::StackFrame& frame : Walked) {
    if (frame.address > start && frame.address <= returnsTo) caller = &frame;
  }
  ASSERT_NE(caller, nullptr) << "no frame of WalkFromHere among " << Walked.size();
  // The instruction after the call may be another function's first; the
  // call's last byte is the caller's for certain.
  EXPECT_EQ(caller->address, returnsTo - 1);
  ASSERT_NE(caller->module, nullptr);
#ifndef _WIN32
  // The test program exports its functions as the program does on Linux.
  ASSERT_NE(caller->function, nullptr);
#endif
  if (caller->function != nullptr) {
    EXPECT_STREQ(caller->function, "_ZN8morvenda7testing12WalkFromHereEv");
    EXPECT_EQ(caller->functionOffset, caller->address - start);
  }
}

}  // namespace
}  // namespace morvenda::testing
