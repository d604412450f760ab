/*
 * Clears the report, names the strict reader in it, and leaves the load to ReadModelFile.
 */
#include "formats/model_open.h"

namespace cme {

LoadResult OpenModelFile(const std::string& fileName, Model& model, ImportReport& report,
                         const OpenOptions& options) {
  (void)options;
  report = {};
  report.reader = "strict";
  return ReadModelFile(fileName, model);
}

}  // namespace cme
