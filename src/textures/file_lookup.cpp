// Case-insensitive file lookup: the exact name first, so the common case costs one stat.
#include "textures/file_lookup.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_names.h"

namespace cme {

namespace {

namespace fs = std::filesystem;

// Changes A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 characters are
// compared exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace

std::optional<std::string> FindFileIgnoringCase(const std::string& path) {
  std::error_code ec;
  const fs::path wanted = PathFromUtf8(path);
  if (fs::is_regular_file(wanted, ec)) return path;

  const std::string name = Utf8FromPath(wanted.filename());
  if (name.empty()) return std::nullopt;
  const fs::path folder = wanted.parent_path();
  // A bare file name has an empty parent path, which cannot be listed, so "." stands in for it
  // here. The result is still joined to the empty folder and stays a bare name.
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return std::nullopt;

  std::optional<std::string> best;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string candidate = Utf8FromPath(it->path().filename());
    // Directory order is unspecified, so the smallest name wins: "Wood.bmp" comes before
    // "wood.bmp".
    if (!EqualIgnoringCase(candidate, name) || (best && *best <= candidate)) continue;
    std::error_code statError;
    // A folder with a matching name is passed over and does not hide a file.
    if (it->is_regular_file(statError)) best = candidate;
  }
  if (!best) return std::nullopt;
  return Utf8FromPath(folder / PathFromUtf8(*best));
}

}  // namespace cme
