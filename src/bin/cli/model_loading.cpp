/*
 * Loads models for the commands and parses the import options they share. LoadForCommand has
 * foreign formats read in a child process, by default this same program, and turns the outcome
 * into messages. RunImportForParent is the child's side: it reads one file and writes the result
 * to its output stream for the parent.
 */
#include "bin/cli/model_loading.h"

#include <cstdlib>
#include <new>

#include "bin/cli/command.h"
#include "core/formats/format_constants.h"
#include "core/interchange/child_process.h"

namespace cme::cli {

namespace {

// A child that cannot have the memory it asks for says so by its exit code.
void outOfMemory() { std::_Exit(kImporterOutOfMemory); }

}  // namespace

LoadResult LoadForCommand(const std::string& fileName, Model& model, std::ostream& err,
                          const ImportOptions& options, ImportReport* kept) {
  LoadResult result;
  ImportReport report;
  // A name that fits neither kind of reader is refused here, without trying to read the file.
  if (ReaderPathFor(fileName) != ReaderPath::Model && !IsForeignModelFile(fileName)) {
    result.status = LoadStatus::NotValid;
    result.text = fileName;
    result.caption = NotValidCaption(fileName);
  } else {
    ImportOptions isolated = options;
    // Foreign files are read by this same program in a child process, so that a file that
    // crashes or hangs the library does not end the command.
    if (isolated.importer.empty()) isolated.importer = OwnExecutablePath();
    result = ImportModelFile(fileName, model, report, isolated);
    for (const ImportNote& note : report.notes) {
      // Where a read stopped is said by its message below.
      if (note.kind == NoteKind::Damaged && !result.caption.empty()) continue;
      err << fileName << ": " << FormatNote(note) << '\n';
    }
    // A missing file gets its text and caption here, so that the shared message below covers it
    // too.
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
  // Moved only after the notes have been printed. It is also handed over after a refusal, so
  // `kept` never holds the notes of an earlier file.
  if (kept) *kept = std::move(report);
  return result;
}

int RunImportForParent(const std::vector<std::string>& args, std::ostream& out) {
  ImportOptions options;
  std::size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--axes" && i + 1 < args.size() && ParseAxesChoice(args[i + 1])) {
      options.axes = *ParseAxesChoice(args[++i]);
    } else if ((args[i] == "--textures-to" || args[i] == "--textures-said") &&
               i + 1 < args.size()) {
      options.texturesToTga = true;
      // The option's name must be read before the next line moves `i` to its value.
      options.onlySayConversions = args[i] == "--textures-said";
      options.textureFolder = args[++i];
    } else {
      return kExitUsage;
    }
  }
  // Exactly one file name must follow "--": for "--axes y-up -- a.fbx", i is 2 and the size is 4.
  // Without "--", i equals the size and this refuses.
  if (i + 2 != args.size()) return kExitUsage;
  // Both handlers must be in place before the import starts, as that is where memory can run out
  // or a crash happen.
  std::set_new_handler(outOfMemory);
  EndAtOnceOnCrash();
  out << ImportForParent(args[i + 1], options);
  out.flush();
  return out ? kExitOk : kExitFailed;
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
  // `i` is left on the value, so the caller's own increment steps past it; the option's name is
  // now at i - 1.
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
