/*
 * Runs a program with limits on time, memory and output, collects what it writes to standard
 * output, and sorts how it ended into a ChildOutcome. Each platform has its own RunChild: the
 * POSIX one forks and reads the pipe on the calling thread, the Windows one starts the process
 * suspended and reads on a second thread. Both must close their own copy of the pipe's write end
 * before they can see the end of the output. EndAtOnceOnCrash is for the process that may crash,
 * so that its exit code tells the parent of it.
 */
#include "core/interchange/child_process.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/base/file_names.h"

#ifdef _WIN32
#include <windows.h>

#include <csignal>
#include <cstdlib>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace cme {

namespace {

using Clock = std::chrono::steady_clock;

// Sanitizer builds reserve far more address space than any limit worth setting.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCanLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
#else
constexpr bool kCanLimitMemory = true;
#endif

}  // namespace

#ifndef _WIN32

namespace {

// What the child runs between fork and exec: only calls that are safe in a forked copy of a
// program with threads.
[[noreturn]] void becomeChild(int outFd, const char* program, char* const* argv,
                              const ChildLimits& limits) {
  // Input and error output go to the null device. The copies dup2 makes stay open across exec,
  // unlike the pipe's own descriptors.
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 2);
  }
  ::dup2(outFd, 1);
  // A crash leaves no core file behind.
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  // Zero means no limit. What is limited is address space, not the memory in use.
  if (kCanLimitMemory && limits.memoryBytes) {
    rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
    ::setrlimit(RLIMIT_AS, &memory);
  }
  // Time in the processor too, in case the wall clock's kill does not come.
  rlimit cpu{static_cast<rlim_t>(limits.seconds) + 1, static_cast<rlim_t>(limits.seconds) + 2};
  ::setrlimit(RLIMIT_CPU, &cpu);
  ::execv(program, argv);
  ::_exit(127);
}

}  // namespace

ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& args,
                      const ChildLimits& limits) {
  ChildOutcome outcome;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Built before the fork, because allocating in the child could wait forever on a lock another
  // thread held. The pointers lead into `words`, which must not change from here on.
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int fds[2];
  // Close-on-exec keeps the write end out of programs other threads start; holding it, they would
  // delay the end of the output.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome.code = errno;
    return outcome;
  }
  // Checked here because a failed exec in the child reaches the parent only as exit code 127,
  // without its errno.
  if (::access(program.c_str(), X_OK) != 0) {
    outcome.code = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return outcome;
  }
  const pid_t pid = ::fork();
  // The child never returns from this call. The parent then closes its write end, or read would
  // never report the end.
  if (pid == 0) becomeChild(fds[1], program.c_str(), argv.data(), limits);
  ::close(fds[1]);
  if (pid < 0) {
    outcome.code = errno;
    ::close(fds[0]);
    return outcome;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(limits.seconds);
  auto leftMs = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Slices of at most a second keep the value within poll's int: with 2500 ms left, poll waits
    // about 1000, 1000 and 500.
    return left > 0 ? static_cast<int>(std::min<long long>(left, 1000)) : 0;
  };
  bool timedOut = false, tooMuch = false;
  char buffer[65536];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, leftMs());
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      // A slice ran out, not necessarily the whole time.
      if (leftMs() > 0) continue;
      timedOut = true;
      break;
    }
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the output; a read error ends the collecting as well.
    if (n <= 0) break;
    // The piece that would cross the limit is dropped whole. With a limit of 100000, a first read
    // of 60000 is kept and a second one stops the run; exactly 100000 would pass.
    if (outcome.output.size() + static_cast<std::size_t>(n) > limits.outputBytes) {
      tooMuch = true;
      break;
    }
    outcome.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // Its output is closed: it ends now, or is made to when its time is up.
  int status = 0;
  for (;;) {
    // A child that closed its output may still be running, so it is asked after without blocking.
    // One to be killed counts as running, which leads straight to the kill.
    const pid_t done = (timedOut || tooMuch) ? 0 : ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      outcome.code = errno;
      outcome.ending = ChildEnding::NotStarted;
      return outcome;
    }
    if (timedOut || tooMuch || leftMs() == 0) {
      if (!tooMuch) timedOut = true;
      ::kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait is for collecting the child, which would otherwise
      // stay a zombie.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The parent's own reasons come first: after its kill, the status would show only a signal.
  if (tooMuch) {
    outcome.ending = ChildEnding::TooMuchOutput;
  } else if (timedOut) {
    outcome.ending = ChildEnding::TimedOut;
  } else if (WIFSIGNALED(status)) {
    // The soft processor limit sends SIGXCPU, which is a timeout too.
    outcome.ending = WTERMSIG(status) == SIGXCPU ? ChildEnding::TimedOut : ChildEnding::Signalled;
    // becomeChild exits with 127 when exec fails. A program that exits with 127 itself and wrote
    // nothing is taken for the same; ENOEXEC stands in for the lost errno.
    outcome.code = WTERMSIG(status);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && outcome.output.empty()) {
    outcome.ending = ChildEnding::NotStarted;
    outcome.code = ENOEXEC;
  } else {
    outcome.ending = ChildEnding::Exited;
    outcome.code = WEXITSTATUS(status);
  }
  return outcome;
}

// Nothing to install: a fatal signal already reaches the parent through waitpid.
void EndAtOnceOnCrash() {}

std::string OwnExecutablePath() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : Utf8FromPath(self);
}

std::string DescribeSignal(int signal) {
  const char* name = ::strsignal(signal);
  std::string text = "signal " + std::to_string(signal);
  if (name) text += std::string(", ") + name;
  return text;
}

#else

namespace {

// One argument as the child's command line parser reads it back.
std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote, where they are doubled and one more escapes the
    // quote: \" becomes \\\".
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

}  // namespace

ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& args,
                      const ChildLimits& limits) {
  ChildOutcome outcome;
  std::wstring line = quoted(PathFromUtf8(program).wstring());
  for (const std::string& a : args) line += L" " + quoted(PathFromUtf8(a).wstring());
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    outcome.code = static_cast<int>(GetLastError());
    return outcome;
  }
  // The child must inherit only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE null =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = null;
  start.hStdOutput = writeEnd;
  start.hStdError = null;
  PROCESS_INFORMATION info{};
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job && kCanLimitMemory && limits.memoryBytes) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION l{};
    l.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    l.ProcessMemoryLimit = static_cast<SIZE_T>(limits.memoryBytes);
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &l, sizeof l);
  }
  // The command line is passed as a writable buffer, since CreateProcessW may modify it.
  // Suspended, the child runs no code before it is in the job and under its memory limit.
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &start, &info);
  // With this copy open, ReadFile would keep waiting after the child has ended.
  CloseHandle(writeEnd);
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!started) {
    outcome.code = static_cast<int>(GetLastError());
    CloseHandle(readEnd);
    if (job) CloseHandle(job);
    return outcome;
  }
  if (job) AssignProcessToJobObject(job, info.hProcess);
  ResumeThread(info.hThread);
  bool tooMuch = false;
  // Reads while this thread waits for the process; a child facing a full pipe would block and
  // never end.
  std::thread reader([&] {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      if (outcome.output.size() + n > limits.outputBytes) {
        tooMuch = true;
        // Ending the child also wakes the wait below, which then looks like a normal end;
        // `tooMuch` tells them apart.
        TerminateProcess(info.hProcess, 1);
        break;
      }
      outcome.output.append(buffer, n);
    }
  });
  const DWORD waited =
      WaitForSingleObject(info.hProcess, static_cast<DWORD>(limits.seconds) * 1000);
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, INFINITE);
  }
  // Only after the join may this thread read `tooMuch` and the output, which the reader writes
  // without a lock.
  reader.join();
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(readEnd);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  if (job) CloseHandle(job);
  if (tooMuch) {
    outcome.ending = ChildEnding::TooMuchOutput;
  } else if (waited != WAIT_OBJECT_0) {
    outcome.ending = ChildEnding::TimedOut;
  } else if (code >= 0xC0000000u) {
    // An exception the program did not handle (access violation, stack overflow, ...).
    outcome.ending = ChildEnding::Signalled;
    outcome.code = static_cast<int>(code);
  } else {
    outcome.ending = ChildEnding::Exited;
    outcome.code = static_cast<int>(code);
  }
  return outcome;
}

namespace {

[[noreturn]] void endWith(DWORD code) {
  // Ends the process without running exit handlers or destructors, which a crashed program could
  // hang in.
  TerminateProcess(GetCurrentProcess(), code);
  std::_Exit(static_cast<int>(code));
}

// A stack that overflowed leaves too little room for the search of a handler (Wine then ends
// the process with code 0): it ends here, on the first sight of the overflow.
LONG WINAPI endOnOverflow(EXCEPTION_POINTERS* e) {
  if (e->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
    endWith(EXCEPTION_STACK_OVERFLOW);
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI endOnUnhandled(EXCEPTION_POINTERS* e) { endWith(e->ExceptionRecord->ExceptionCode); }

// The C runtime's abort() (a failed assertion, std::terminate) ends with exit code 3, which is
// not a crash to the parent; this is the code a failing check of the system's runtime ends with.
void endOnAbort(int) { endWith(0xC0000409u); }

}  // namespace

void EndAtOnceOnCrash() {
  // An error box would keep the crashed process alive until someone closes it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  // The 1 puts this handler ahead of those already registered.
  AddVectoredExceptionHandler(1, endOnOverflow);
  SetUnhandledExceptionFilter(endOnUnhandled);
  std::signal(SIGABRT, endOnAbort);
}

std::string OwnExecutablePath() {
  std::wstring name(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  // A name that was cut short fills the whole buffer, so a length equal to its size counts as
  // failure.
  if (n == 0 || n >= name.size()) return {};
  name.resize(n);
  return Utf8FromPath(std::filesystem::path(name));
}

std::string DescribeSignal(int signal) {
  char buf[32];
  // RunChild stores the code as an int; cast back, -1073741819 prints as 0xC0000005.
  std::snprintf(buf, sizeof buf, "exception 0x%08X", static_cast<unsigned>(signal));
  return buf;
}

#endif

}  // namespace cme
