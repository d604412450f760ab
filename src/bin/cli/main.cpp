// corvanta-model: batch work on Corvanta model files with the editor's own reader and writer.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bin/cli/command.h"
#include "bin/cli/model_loading.h"
#include "core/base/command_line.h"
#include "core/formats/file_replace.h"

namespace {

using cme::cli::Command;

// Every command of the tool, in the order --help lists them.
const Command kCommands[] = {
    cme::cli::InfoCommand(),
    cme::cli::ConvertCommand(),
    cme::cli::RenderCommand(),
};

constexpr const char* kVersion = "0.1.0";

void printHelp(std::ostream& out) {
  out << "Usage: corvanta-model COMMAND [ARGS]\n\n"
         "Works on Corvanta models: DirectX .x (text, binary or compressed) and dotXSI .xsi\n"
         "files. Reads the models of other 3D tools too, by their extension: OBJ, glTF, FBX,\n"
         "COLLADA, 3DS, PLY, STL, LightWave. Messages about files go to standard error.\n\n"
         "Commands:\n";
  for (const Command& c : kCommands) {
    out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
  }
  out << "\nOptions:\n  --help     show this help\n  --version  show the version\n"
         "\nExit status:\n  0  done: every file was read (and written)\n"
         "  1  a file was refused, ended early, made its importer fail (crashed, timed out, ran\n"
         "     out of memory) or could not be written; a batch still does every other file and\n"
         "     ends with one line per file not converted and why\n"
         "  2  the command line was wrong\n";
}

// An interruption (Ctrl-C, a terminal closed, kill) takes the temporary file of a save in
// progress with it, then ends the tool as the signal would have.
extern "C" void onInterrupt(int signal) {
  cme::RemovePendingTemporaryFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Output that could not be written (a full disk, a closed pipe) is a failure, not a success.
int checkedOutput(int code) {
  std::cout.flush();
  if (std::cout) return code;
  std::cerr << "corvanta-model: unable to write to standard output\n";
  return code == cme::cli::kExitOk ? cme::cli::kExitFailed : code;
}

}  // namespace

int main(int argc, char** argv) {
  cme::UseBinaryStandardStreams();
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, onInterrupt);
#ifdef SIGHUP
  std::signal(SIGHUP, onInterrupt);
#endif
  std::vector<std::string> args = cme::CommandLineArguments(argc, argv);
  if (args.empty()) {
    printHelp(std::cerr);
    return cme::cli::kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    printHelp(std::cout);
    return checkedOutput(cme::cli::kExitOk);
  }
  if (args[0] == "--version") {
    std::cout << "corvanta-model " << kVersion << '\n';
    return checkedOutput(cme::cli::kExitOk);
  }
  if (args[0] == cme::kImportForParentCommand) {
    args.erase(args.begin());
    return cme::cli::RunImportForParent(args, std::cout);
  }
  for (const Command& c : kCommands) {
    if (args[0] != c.name) continue;
    args.erase(args.begin());
    for (const std::string& a : args) {
      if (a == "--help" || a == "-h") {
        std::cout << "Usage: corvanta-model " << c.name << ' ' << c.usage << "\n  " << c.summary
                  << '\n';
        return checkedOutput(cme::cli::kExitOk);
      }
    }
    return checkedOutput(c.run(args, std::cout, std::cerr));
  }
  std::cerr << "corvanta-model: unknown command \"" << args[0] << "\" (see --help)\n";
  return cme::cli::kExitUsage;
}
