// `convert`: reads .x or .xsi models and writes them as dotXSI, one file or a batch into a
// folder. A model that is refused or ends early is not written.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/model_loading.h"
#include "formats/format_constants.h"
#include "formats/xsi_writer.h"

namespace cme::cli {

namespace {

// Shared by the usage message below and the command table entry, so both show the same forms.
constexpr const char* kUsage = "IN OUT.xsi | IN... -o DIR";

int usage(std::ostream& err, const std::string& why) {
  err << "corvanta-model convert: " << why << "\nUsage: corvanta-model convert " << kUsage << '\n';
  return kExitUsage;
}

// LoadForCommand has already reported its message when this returns false, so nothing is added
// here. The save comes after the status check, so a refused input never touches `out`.
bool convertOne(const std::string& in, const std::string& out, std::ostream& err) {
  Model model;
  if (LoadForCommand(in, model, err).status != LoadStatus::Loaded) return false;
  if (!SaveFileXSI(model, out)) {
    err << kUnableToSave << ": " << out << '\n';
    return false;
  }
  return true;
}

int runConvert(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  std::vector<std::string> files;
  std::string folder;
  bool haveFolder = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) return usage(err, "-o needs a folder");
      folder = args[++i];
      // A flag rather than a test of `folder`, so that an empty folder argument still selects the
      // batch form.
      haveFolder = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      // A lone "-" is one character long and passes as a file name.
      return usage(err, "unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (!haveFolder) {
    if (files.size() != 2) return usage(err, "give one input and one output, or -o DIR");
    // Checked before the input is read, so a wrong output name costs no load.
    if (!WritesXsi(files[1])) return usage(err, "the output must be an .xsi file");
    return convertOne(files[0], files[1], err) ? kExitOk : kExitFailed;
  }
  if (files.empty()) return usage(err, "no input files");
  namespace fs = std::filesystem;
  std::error_code ec;
  // With `ec` a failure here does not throw, and the loop still runs and reports each input by
  // itself.
  fs::create_directories(folder, ec);
  int status = kExitOk;
  for (const std::string& in : files) {
    // With -o out, models/tank.x becomes out/tank.xsi. Only the last extension is dropped: a.b.x
    // becomes a.b.xsi.
    const std::string out = (fs::path(folder) / fs::path(in).stem()).string() + ".xsi";
    // One failed input does not stop the batch, but it decides the exit code.
    if (!convertOne(in, out, err)) status = kExitFailed;
  }
  return status;
}

}  // namespace

Command ConvertCommand() {
  return {"convert", kUsage, "write models as dotXSI: IN to OUT.xsi, or each IN to DIR/<name>.xsi",
          runConvert};
}

}  // namespace cme::cli
