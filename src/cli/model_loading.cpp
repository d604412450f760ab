/*
 * Reads a model on behalf of a command and prints the outcome's caption and text when it has a
 * caption, leaving the caller to act on the returned status.
 */
#include "cli/model_loading.h"

#include "formats/format_constants.h"

namespace cme::cli {

LoadResult LoadForCommand(const std::string& fileName, Model& model, std::ostream& err) {
  LoadResult result;
  // ReadModelFile is not called for a refused name, so `model` stays untouched.
  if (ReaderPathFor(fileName) != ReaderPath::Model) {
    result.status = LoadStatus::NotValid;
    result.text = fileName;
    result.caption = NotValidCaption(fileName);
  } else {
    result = ReadModelFile(fileName, model);
    if (result.status == LoadStatus::Missing) {
      result.text = fileName;
      result.caption = kUnableToOpen;
    }
  }
  if (!result.caption.empty()) err << result.caption << ": " << result.text << '\n';
  return result;
}

}  // namespace cme::cli
