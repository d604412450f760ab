// Case-insensitive file lookup: the exact name first, so the common case costs one stat.
#include "core/textures/file_lookup.h"

#include <algorithm>
#include <filesystem>

#include "core/base/file_names.h"

namespace cme {

namespace {

namespace fs = std::filesystem;

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::optional<std::string> FindFileIgnoringCase(const std::string& path) {
  return FolderListings().find(path);
}

std::optional<std::string> FolderListings::find(const std::string& path) {
  std::error_code ec;
  const fs::path wanted = PathFromUtf8(path);
#ifndef _WIN32  // where the system itself ignores case, the folder's spelling is wanted
  if (fs::is_regular_file(wanted, ec)) return path;
#endif

  const std::string name = Utf8FromPath(wanted.filename());
  if (name.empty()) return std::nullopt;
  const fs::path folder = wanted.parent_path();
  auto [listing, fresh] = folders_.try_emplace(Utf8FromPath(folder));
  if (fresh) {
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
      const std::string candidate = Utf8FromPath(it->path().filename());
      listing->second[AsciiLower(candidate)].push_back(candidate);
    }
    for (auto& [lower, names] : listing->second) std::sort(names.begin(), names.end());
  }
  const auto same = listing->second.find(AsciiLower(name));
  if (same != listing->second.end()) {
    for (const std::string& candidate : same->second) {
      std::error_code statError;
      const fs::path found = folder / PathFromUtf8(candidate);
      if (fs::is_regular_file(found, statError)) return Utf8FromPath(found);
    }
  }
#ifdef _WIN32
  // Windows finds a name in any case, and one file must have one name: the folder's, above;
  // this for letters beyond ASCII in another case.
  if (fs::is_regular_file(wanted, ec)) return path;
#endif
  return std::nullopt;
}

}  // namespace cme
