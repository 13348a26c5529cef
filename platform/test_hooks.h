#pragma once

// What only the tests call of the platform: the traps turned off, an event
// from outside delivered as the system delivers it, and the signals that the
// program holds back from its start until its set-up let in. None may be
// called from a signal handler or a console-event thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvenda::platform {

// Turns the traps off, for tests of the flags where the processor can trap.
void TurnFloatingPointTrapsOff();

// Delivers an event from outside to the run's handler as the system
// delivers it: a signal on Linux, a console control event on a thread of
// its own on Windows.
enum class OutsideEvent { kControlC, kControlBreak, kWindowClose, kTermination };
void DeliverOutsideEvent(OutsideEvent event);

// The signals that the program holds back from its start until its set-up
// (Linux), let in as they were for a process that makes no set-up (the
// tests' own, and the runs they start, which inherit its mask).
#ifndef _WIN32
void ReleaseSignalsAtStart();
#endif

#ifdef _WIN32
// The console control event on the calling thread, as the system's own
// thread of an event calls the handler: for a test whose thread was made
// before the run took a lock that a new thread would wait for. The
// handler's answer: true where the system then does nothing more of its
// own (it ends the process after a close, a logoff or a shutdown, and its
// default handler ends it after false).
bool DeliverOutsideEventHere(OutsideEvent event);

// The characters WriteReportLine gives a console for `line`, at most
// `room` of them: their count, 0 where they do not fit.
std::size_t ConsoleCharactersOf(std::string_view line, wchar_t* characters, std::size_t room);

// The address the file of a mapped module was linked for, as the trace
// takes it at the start, read from `file`.
std::uintptr_t LinkedStartOf(const void* module, const wchar_t* file);
#endif

}  // namespace morvenda::platform
