// Which file a document was read from or last saved to, as it was then: enough to tell, before
// a save replaces that file or when its folder changes, whether another program has written it
// since.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cme {

struct FileIdentity {
  std::string path;           // the name the file was read or saved by
  std::uint64_t size = 0;     // in bytes
  std::int64_t modified = 0;  // the last write, in the file system's own ticks
  std::uint32_t hash = 0;     // CRC-32 of the bytes
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The file as it is now; nullopt when it is not a regular file that can be read.
std::optional<FileIdentity> IdentifyFile(const std::string& fileName);

// Whether the file `known` describes is still as it was: the same size and time, and then, since
// a time kept in coarse ticks cannot tell two writes of one tick apart, the same bytes. A file
// that is gone is not the same.
bool StillTheSameFile(const FileIdentity& known);

// Only the cheap part of that: the same size and time, without reading the file. A watcher that
// hears of every change in a folder asks this first.
bool SameSizeAndTime(const FileIdentity& known);

// Whether `fileName` names the file `known` describes (by any name or link that leads there).
bool NamesTheFile(const FileIdentity& known, const std::string& fileName);

}  // namespace cme
