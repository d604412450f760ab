#include "core/edit/file_identity.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/base/file_names.h"
#include "core/base/mapped_file.h"

namespace cme {

namespace {

namespace fs = std::filesystem;

// Size and time without reading the file; false when it is not a regular file.
bool Stat(const std::string& fileName, FileIdentity& id) {
  std::error_code ec;
  const fs::path path = PathFromUtf8(fileName);
  if (!fs::is_regular_file(path, ec)) return false;
  id.size = fs::file_size(path, ec);
  if (ec) return false;
  const fs::file_time_type time = fs::last_write_time(path, ec);
  if (ec) return false;
  id.modified = static_cast<std::int64_t>(time.time_since_epoch().count());
  return true;
}

std::optional<std::uint32_t> Hash(const std::string& fileName) {
  const MappedFile file(fileName);
  if (!file.ok()) return std::nullopt;
  uLong crc = crc32(0L, Z_NULL, 0);
  const std::uint8_t* bytes = file.bytes();
  for (std::size_t done = 0; done < file.size();) {
    const std::size_t part = std::min<std::size_t>(file.size() - done, 1u << 30);
    crc = crc32(crc, bytes + done, static_cast<uInt>(part));
    done += part;
  }
  if (file.truncated()) return std::nullopt;
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& fileName) {
  FileIdentity id;
  id.path = fileName;
  if (!Stat(fileName, id)) return std::nullopt;
  const std::optional<std::uint32_t> hash = Hash(fileName);
  if (!hash) return std::nullopt;
  id.hash = *hash;
  return id;
}

bool SameSizeAndTime(const FileIdentity& known) {
  FileIdentity now;
  return Stat(known.path, now) && now.size == known.size && now.modified == known.modified;
}

bool StillTheSameFile(const FileIdentity& known) {
  if (!SameSizeAndTime(known)) return false;
  const std::optional<std::uint32_t> hash = Hash(known.path);
  return hash && *hash == known.hash;
}

bool NamesTheFile(const FileIdentity& known, const std::string& fileName) {
  std::error_code ec;
  return fs::equivalent(PathFromUtf8(known.path), PathFromUtf8(fileName), ec);
}

}  // namespace cme
