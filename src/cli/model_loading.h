// Loading a model for a command: the reader's messages go to standard error as
// "<caption>: <text>", the way the editor shows them in a message box.
#pragma once

#include <ostream>
#include <string>

#include "formats/model_reader.h"

namespace cme::cli {

// Reads `fileName` into `model` and reports any message on `err`. Names whose extension is not
// read (anything but .x and .xsi) are refused like a file with a foreign header, and a missing
// file like one that cannot be opened.
LoadResult LoadForCommand(const std::string& fileName, Model& model, std::ostream& err);

}  // namespace cme::cli
