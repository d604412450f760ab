// One command of the corvanta-model tool. Each command lives in its own file and is listed once
// in the table of main.cpp.
#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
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

// The value that `word` names among `choices`, or nothing when it names none of them.
template <class T>
std::optional<T> ChoiceOf(std::string_view word,
                          std::initializer_list<std::pair<std::string_view, T>> choices) {
  for (const auto& [name, value] : choices)
    if (word == name) return value;
  return std::nullopt;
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
