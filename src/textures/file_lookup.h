// Finding a file whose name may differ in letter case from the one asked for. Models written on
// Windows name their textures in any case ("WOOD.BMP" for wood.bmp); on a case-sensitive file
// system they must still be found.
#pragma once

#include <optional>
#include <string>

namespace cme {

// The path of the regular file `path` names: `path` itself when it exists, otherwise the file in
// the same folder whose name equals its last component ignoring ASCII letter case (the first in
// byte order when several do). Folder components are taken as given. nullopt when none exists.
std::optional<std::string> FindFileIgnoringCase(const std::string& path);

}  // namespace cme
