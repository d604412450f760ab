#include "bin/cli/model_loading.h"

#include "core/formats/format_constants.h"

namespace cme::cli {

LoadResult LoadForCommand(const std::string& fileName, Model& model, std::ostream& err,
                          const ImportOptions& options, ImportReport* kept) {
  LoadResult result;
  ImportReport report;
  if (ReaderPathFor(fileName) != ReaderPath::Model && !IsForeignModelFile(fileName)) {
    result.status = LoadStatus::NotValid;
    result.text = fileName;
    result.caption = NotValidCaption(fileName);
  } else {
    result = ImportModelFile(fileName, model, report, options);
    for (const ImportNote& note : report.notes) {
      // Where a read stopped is said by its message below.
      if (note.kind == NoteKind::Damaged && !result.caption.empty()) continue;
      err << fileName << ": " << FormatNote(note) << '\n';
    }
    if (result.status == LoadStatus::Missing) {
      result.text = fileName;
      result.caption = kUnableToOpen;
    }
  }
  if (!result.caption.empty()) {
    err << result.caption << ": " << result.text;
    if (result.status == LoadStatus::NotValid && !result.reason.empty()) {
      err << " (" << result.reason << ')';
    }
    err << '\n';
  }
  if (kept) *kept = std::move(report);
  return result;
}

int TakeImportOption(const std::vector<std::string>& args, std::size_t& i, ImportOptions& options,
                     std::ostream& err) {
  if (args[i] == "--strict") {
    options.open.strictOnly = true;
    return 1;
  }
  if (args[i] != "--axes" && args[i] != "--textures") return 0;
  if (i + 1 >= args.size()) {
    err << "corvanta-model: " << args[i] << " needs a value\n";
    return -1;
  }
  const std::string& value = args[++i];
  if (args[i - 1] == "--textures") {
    if (value != "tga") {
      err << "corvanta-model: --textures takes tga, not " << value << '\n';
      return -1;
    }
    options.texturesToTga = true;
    return 1;
  }
  const auto axes = ParseAxesChoice(value);
  if (!axes) {
    err << "corvanta-model: --axes takes auto, y-up, z-up or none, not " << value << '\n';
    return -1;
  }
  options.axes = *axes;
  return 1;
}

}  // namespace cme::cli
