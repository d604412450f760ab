// Runs the command-line tool built beside the tests as a user's shell would, with its standard
// output and error sent to files.
#pragma once

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "core/base/file_names.h"
#else
#include <sys/wait.h>
#endif

namespace cme::test {

// Where standard output goes when no test reads it.
#ifdef _WIN32
inline constexpr const char* kNoOutput = "NUL";
#else
inline constexpr const char* kNoOutput = "/dev/null";
#endif

// The tool's exit code, or -1 when it did not exit normally.
inline int RunTool(const std::string& args, const std::string& outPath,
                   const std::string& errPath) {
#ifdef _WIN32
  // cmd.exe takes away the outer pair of quotes of the whole line.
  const std::string command = "\"\"" + std::string(CME_BINARY_DIR) + "/bin/corvanta-model.exe\" " +
                              args + " >\"" + outPath + "\" 2>\"" + errPath + "\"\"";
  // The wide call, so that names beyond the ANSI code page reach the tool intact.
  return _wsystem(PathFromUtf8(command).c_str());
#else
  const std::string command = std::string(CME_BINARY_DIR) + "/bin/corvanta-model " + args + " >" +
                              outPath + " 2>" + errPath;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace cme::test
