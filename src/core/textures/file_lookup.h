// Finding a file whose name may differ in letter case from the one asked for. Models written on
// Windows name their textures in any case ("WOOD.BMP" for wood.bmp); on a case-sensitive file
// system they must still be found.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cme {

// The path of the regular file `path` names: `path` itself when it exists, otherwise the file in
// the same folder whose name equals its last component ignoring ASCII letter case (the first in
// byte order when several do). Folder components are taken as given. nullopt when none exists.
std::optional<std::string> FindFileIgnoringCase(const std::string& path);

// The same lookups for many names, each folder listed once: a model naming a thousand missing
// textures costs one listing of its folder, not a thousand.
class FolderListings {
 public:
  std::optional<std::string> find(const std::string& path);

 private:
  // Per folder: lower-cased name to the names of that spelling, in byte order.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> folders_;
};

}  // namespace cme
