/*
 * Gives a writer a TextOut over a string or over ReplaceFile's file; nothing here flushes it, so
 * the writer itself must call finish().
 */
#include "core/formats/model_text.h"

#include "core/formats/file_replace.h"

namespace cme {

std::string ModelText(const Model& model, ModelTextWriter write) {
  std::string text;
  TextOut out(text);
  write(model, out);
  return text;
}

bool SaveModelText(const Model& model, const std::string& fileName, ModelTextWriter write) {
  return ReplaceFile(fileName, [&model, write](std::FILE* file) {
    TextOut out(file);
    return write(model, out);
  });
}

}  // namespace cme
