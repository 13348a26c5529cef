// A console event on Windows comes on a thread of its own while the run
// goes on, and the end stops the run wherever it is: inside the heap, for
// one. Nothing the end does after that may wait for the heap, and the
// deadline of the end holds whatever it waits for.

#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/test_hooks.h"
#include "text/fatal.h"
#include "text/text_records.h"

namespace morvenda::testing {
namespace {

HANDLE EventComes = nullptr;

// A thread that has started: a thread's start takes the heap too.
HANDLE Started(LPTHREAD_START_ROUTINE body) {
  const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(CreateThread(nullptr, 0, body, started, 0, nullptr));
  return started;
}

// The system's thread of the event, running before the run takes the heap.
DWORD WINAPI SystemThread(void* started) {
  SetEvent(started);
  WaitForSingleObject(EventComes, INFINITE);
  platform::DeliverOutsideEventHere(platform::OutsideEvent::kControlC);
  return 0;
}

// Ends a run that hangs with 99, well past the end's deadline of a second.
DWORD WINAPI TestLimit(void* started) {
  SetEvent(started);
  Sleep(20000);
  TerminateProcess(GetCurrentProcess(), 99);
  return 0;
}

// The whole report: the line, and the frames of the stopped run out to the
// test program's own (the regular expressions of GoogleTest on Windows
// cannot span lines).
class WholeReport : public ::testing::MatcherInterface<const std::string&> {
 public:
  bool MatchAndExplain(const std::string& err, ::testing::MatchResultListener*) const override {
    const std::string heading =
        "morvenda: severe (200): program aborting due to control-C event\nstack trace:\n  ";
    return err.rfind(heading, 0) == 0 && err.find("morvenda_tests.exe+0x") != std::string::npos &&
           err.back() == '\n';
  }
  void DescribeTo(std::ostream* out) const override {
    *out << "the error line of control-C and a stack trace into morvenda_tests.exe";
  }
};

// The run holds the heap when the event comes.
[[noreturn]] void HoldTheHeapWhenTheEventComes() {
  SetUpFloatingPointAndEvents(FlushOutputForEnd);
  EventComes = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE threads[] = {Started(SystemThread), Started(TestLimit)};
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  HeapLock(GetProcessHeap());
  SetEvent(EventComes);
  for (;;) Sleep(INFINITE);
}

TEST(ConsoleEventDeathTest, EndsWithItsReportWhileTheRunHoldsTheHeap) {
  EXPECT_EXIT(HoldTheHeapWhenTheEventComes(), ::testing::ExitedWithCode(200),
              ::testing::Matcher<const std::string&>(new WholeReport));
}

}  // namespace
}  // namespace morvenda::testing
