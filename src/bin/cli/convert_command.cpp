// `convert`: reads .x or .xsi models and writes them as dotXSI, one file or a batch into a
// folder. A model that is refused or ends early is not written.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bin/cli/batch_runner.h"
#include "bin/cli/command.h"
#include "bin/cli/mesh_steps.h"
#include "bin/cli/model_loading.h"
#include "core/base/file_names.h"
#include "core/formats/format_constants.h"
#include "core/interchange/model_export.h"

namespace cme::cli {

namespace {

constexpr const char* kUsage =
    "[--strict] [--axes auto|y-up|z-up|none] [--textures tga] [--weld[=EPS]] "
    "[--normals=smooth[:ANGLE]|flat] [--flip] [--fix-winding] [--apply-transforms] [--scale=F] "
    "[--mirror=x|y|z] [--simplify=RATIO|--max-faces=N] [--optimise] "
    "IN OUT.xsi|.x|.gltf|.glb|.obj | [-j N] IN... -o DIR";
// More threads than this are refused: it is a typing error, not a machine.
constexpr int kMaxJobs = 256;

int usage(std::ostream& err, const std::string& why) {
  return UsageError(err, "convert", why, kUsage);
}

// Why a file of a batch was not converted, in a word or two.
std::string failureCause(const LoadResult& result) {
  switch (result.status) {
    case LoadStatus::Loaded:
      return {};
    case LoadStatus::Missing:
    case LoadStatus::CannotOpen:
      return "cannot be opened";
    case LoadStatus::NotValid:
      return result.importerFailure.empty() ? "refused" : result.importerFailure;
    case LoadStatus::EndedEarly:
      return "ended early";
  }
  return "refused";
}

// Converts one file; returns why it was not converted, or nothing when it was.
std::string convertOne(const std::string& in, const std::string& out, ImportOptions options,
                       const std::vector<MeshTool>& steps, std::ostream& err) {
  Model model;
  // Converted textures go beside the output.
  const std::filesystem::path folder = PathFromUtf8(out).parent_path();
  options.textureFolder = folder.empty() ? "." : Utf8FromPath(folder);
  std::string cause = failureCause(LoadForCommand(in, model, err, options));
  if (!cause.empty()) return cause;
  for (const std::string& note : RunMeshSteps(model, steps)) err << out << ": " << note << '\n';
  // The textures the model names go beside the output, from beside the input.
  const std::filesystem::path inFolder = PathFromUtf8(in).parent_path();
  const ExportResult written =
      ExportModelFile(model, out, {inFolder.empty() ? "." : Utf8FromPath(inFolder)});
  if (!written.ok) {
    err << kUnableToSave << ": " << out;
    if (!written.error.empty()) err << " (" << written.error << ')';
    err << '\n';
    return "not written";
  }
  for (const ImportNote& note : written.notes) err << out << ": " << FormatNote(note) << '\n';
  return {};
}

int runConvert(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  std::vector<std::string> files;
  std::string folder;
  bool haveFolder = false;
  ImportOptions options;
  std::vector<MeshTool> steps;
  int jobs = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (const int taken = TakeImportOption(args, i, options, err)) {
      if (taken < 0) return kExitUsage;
    } else if (const int mesh = TakeMeshOption(args[i], steps, err)) {
      if (mesh < 0) return kExitUsage;
    } else if (args[i] == "-j") {
      const std::string value = i + 1 < args.size() ? args[++i] : "";
      const char* end = value.data() + value.size();
      const auto parsed = std::from_chars(value.data(), end, jobs);
      if (parsed.ec != std::errc() || parsed.ptr != end || jobs < 1 || jobs > kMaxJobs) {
        return usage(err, "-j takes a number of threads from 1 to " + std::to_string(kMaxJobs));
      }
    } else if (args[i] == "-o") {
      if (i + 1 >= args.size()) return usage(err, "-o needs a folder");
      folder = args[++i];
      haveFolder = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return usage(err, "unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (!haveFolder) {
    if (files.size() != 2) return usage(err, "give one input and one output, or -o DIR");
    if (!IsExportFile(files[1])) {
      return usage(err, "the output must be an .xsi, .x, .gltf, .glb or .obj file");
    }
    return convertOne(files[0], files[1], options, steps, err).empty() ? kExitOk : kExitFailed;
  }
  if (files.empty()) return usage(err, "no input files");
  namespace fs = std::filesystem;
  std::vector<std::string> outputs;
  std::map<std::string, std::size_t> firstInput;  // output to the input that writes it
  for (std::size_t i = 0; i < files.size(); ++i) {
    outputs.push_back(Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(files[i]).stem()) + ".xsi");
    const auto [at, fresh] =
        firstInput.emplace(Utf8FromPath(PathFromUtf8(outputs[i]).lexically_normal()), i);
    if (!fresh) {
      // One output for two inputs: the second would silently replace the first.
      err << "corvanta-model convert: " << files[at->second] << " and " << files[i]
          << " would both be written to " << outputs[i] << "; nothing was written\n";
      return kExitUsage;
    }
  }
  std::error_code ec;
  fs::create_directories(PathFromUtf8(folder), ec);
  std::vector<std::string> causes(files.size());
  const BatchJob job = [&](std::size_t i, std::ostream& messages) {
    causes[i] = convertOne(files[i], outputs[i], options, steps, messages);
    return causes[i].empty();
  };
  const bool progress = &err == &std::cerr && StandardErrorIsTerminal();
  if (RunBatch(files.size(), jobs, job, err, progress) == 0) return kExitOk;
  // After the messages of every file, the files that were not converted, one line each.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!causes[i].empty()) err << files[i] << ": not converted: " << causes[i] << '\n';
  }
  return kExitFailed;
}

}  // namespace

Command ConvertCommand() {
  return {"convert", kUsage,
          "write models as dotXSI, DirectX text, glTF or OBJ by OUT's extension, or each IN to "
          "DIR/<name>.xsi (-j: on N threads); the mesh options change every mesh, in the order "
          "given, after reading",
          runConvert};
}

}  // namespace cme::cli
