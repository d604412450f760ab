// One command of the corvanta-model tool. Each command lives in its own file and is listed once
// in the table of main.cpp.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cme::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file was refused, ended early or could not be saved
inline constexpr int kExitUsage = 2;

// Says why the arguments of `command` were refused, followed by its usage line; kExitUsage.
inline int UsageError(std::ostream& err, const char* command, const std::string& why,
                      const char* usage) {
  err << "corvanta-model " << command << ": " << why << "\nUsage: corvanta-model " << command << ' '
      << usage << '\n';
  return kExitUsage;
}

struct Command {
  const char* name;
  const char* usage;    // the arguments, e.g. "[--json] FILE..."
  const char* summary;  // one line for --help
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

Command InfoCommand();
Command ConvertCommand();
Command RenderCommand();

}  // namespace cme::cli
