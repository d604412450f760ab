// Opening a DirectX `.x` or dotXSI `.xsi` model for the editor and the command-line tool: the
// strict reader first, and the complete DirectX reader for a file that the strict one refuses,
// ends early on, reads without a mesh although the file holds one, or whose animation it cannot
// place on the frames (with or without meshes).
#pragma once

#include <string>

#include "core/formats/import_report.h"
#include "core/formats/load_progress.h"
#include "core/formats/xsi/model_reader.h"

namespace cme {

struct OpenOptions {
  bool strictOnly = false;  // today's reader alone, for scripts that rely on its messages
  // Told how much of the file is read, from this thread; a stop asked for through it ends the
  // load early, without the second reader.
  LoadProgress* progress = nullptr;
};

// Loads `fileName` into the fresh `model`. `report.reader` says which reader's model was kept
// ("strict" or "complete"), `report.notes` what it converted, passed over or repaired. The
// LoadResult is the kept reader's: Loaded when the model was read. When both readers stop at a
// fault (EndedEarly), the model of the one that read more vertices is kept, the complete
// reader's on a tie.
LoadResult OpenModelFile(const std::string& fileName, Model& model, ImportReport& report,
                         const OpenOptions& options = {});

}  // namespace cme
