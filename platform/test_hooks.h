#pragma once

// What only the tests call of the platform: the traps turned off, an event
// from outside delivered as the system delivers it, and the signals that the
// program holds back from its start until its set-up let in. None may be
// called from a signal handler or a console-event thread.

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
// before the run took a lock that a new thread would wait for.
void DeliverOutsideEventHere(OutsideEvent event);
#endif

}  // namespace morvenda::platform
