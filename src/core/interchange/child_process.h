// Running a program of ours as a child process within limits of time and memory, with its
// standard output read back: the way a file that may crash or hang a library is read without
// taking the caller with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cme {

struct ChildLimits {
  int seconds = 60;                        // wall-clock time; the child is killed after it
  std::uint64_t memoryBytes = 0;           // address space of the child; 0 for no limit
  std::uint64_t outputBytes = 1ull << 32;  // standard output beyond this kills the child
};

enum class ChildEnding {
  Exited,     // `code` is its exit code
  Signalled,  // ended by signal `code` (it crashed)
  TimedOut,   // killed when its time was up
  TooMuchOutput,
  NotStarted,  // the program could not be run (`code` is the system's error number)
};

struct ChildOutcome {
  ChildEnding ending = ChildEnding::NotStarted;
  int code = 0;
  std::string output;  // what it wrote to standard output
};

// Runs `program` with `args`, standard input empty, standard error dropped, and no core dump.
// Returns once the child has ended (or been killed) and every byte of its output is read.
// Safe to call from several threads at once.
ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& args,
                      const ChildLimits& limits);

// For the program run as a child: a crash ends it at once, with the crash's own code and without
// a debugger or an error box, so that RunChild sees it as a crash. Where a signal already does
// that, nothing is done.
void EndAtOnceOnCrash();

// The running program's own file, for a program that runs itself as a child; empty when the
// system does not say.
std::string OwnExecutablePath();

// "signal 11 (segmentation fault)" and the like, for messages.
std::string DescribeSignal(int signal);

}  // namespace cme
