// Loading a model for a command: the reader's messages go to standard error as
// "<caption>: <text>", the way the editor shows them in a message box.
#pragma once

#include <ostream>
#include <string>

#include <vector>

#include "core/formats/xsi/model_reader.h"
#include "core/interchange/model_import.h"

namespace cme::cli {

// Reads `fileName` into `model` and reports any message and the reader's notes on `err`. Names
// whose extension is not read (anything but .x, .xsi and the formats of other tools) are refused
// like a file with a foreign header, and a missing file like one that cannot be opened.
// The report is left in `report` when one is given.
LoadResult LoadForCommand(const std::string& fileName, Model& model, std::ostream& err,
                          const ImportOptions& options = {}, ImportReport* report = nullptr);

// The options for models of other tools: `--axes auto|y-up|z-up|none` and `--textures tga`;
// and `--strict`: the strict reader alone for .x and .xsi, as before the complete reader.
// Returns 1 when args[i] was one (i then stands on its last word), 0 when it was not, and -1,
// with the reason on `err`, when its value is missing or wrong.
int TakeImportOption(const std::vector<std::string>& args, std::size_t& i, ImportOptions& options,
                     std::ostream& err);
// The internal command by which a parent has a foreign file read here (kImportForParentCommand):
// writes the answer to `out` and returns 0, or 2 for a wrong command line.
int RunImportForParent(const std::vector<std::string>& args, std::ostream& out);

inline constexpr const char* kImportOptionsUsage =
    "[--strict] [--axes auto|y-up|z-up|none] [--textures tga]";

}  // namespace cme::cli
