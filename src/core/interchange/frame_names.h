// Names from other tools made into names the model files keep: frame names as the readers give
// them back (lower case, no spaces, no "__", which starts the flag letters) and file names.
#pragma once

#include <string>

namespace cme {

// Lower case; every character but letters, digits, '-', '_' and '.' becomes '_'; runs of '_'
// become one and a trailing '_' is dropped; "frame" when nothing is left.
std::string GameFrameName(const std::string& name);

// Letters, digits, '-', '_' and '.' kept, everything else '_'; "texture" when empty.
std::string SafeFileName(const std::string& name);

}  // namespace cme
