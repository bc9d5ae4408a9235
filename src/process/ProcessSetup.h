#pragma once

namespace ostrune {

// Makes a write that a file-size limit (RLIMIT_FSIZE) cuts short fail with an error that the
// writer reports, instead of the signal that would end the process without a word. Both
// programs call it first thing at start-up; elsewhere it does nothing.
void ignoreFileSizeLimitSignal();

// Makes an interrupt (Ctrl+C, SIGINT) or a request to end (SIGTERM) ask the work to stop instead
// of ending the process at once, so that what it was writing can be taken away first. A second
// such signal ends the process at once. The command-line tool calls it while it writes.
void catchStopSignals();
// The signal that asked to stop, or 0.
int stopSignal();
// Ends the process by the signal that asked to stop, as if it had not been caught, so that
// whoever started it sees why it ended. Returns when no such signal came.
void endByStopSignal();

// Lets the main thread's heap grow in steps of 16 MiB instead of the C library's 128 KiB. Packing
// many small files, the main thread takes its bookkeeping a step at a time while every worker
// thread compresses, and each step holds the process's address space for itself, which the
// first touch of each new page in the workers waits on. Room not touched costs no memory. The
// command-line tool calls it first thing; elsewhere than with glibc it does nothing.
void growHeapInLargeSteps();

// Has Qt read its logging rules now, while the program runs. Both programs call it right after
// creating their application object.
void readLoggingRulesNow();

}  // namespace ostrune
