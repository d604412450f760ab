// A whole regular file as bytes in memory, for the model and texture readers. Where the system
// can map files, the file is mapped and its pages are read as they are touched; if another
// program shortens the file meanwhile, the pages past its new end read as zeros instead of
// ending the process (a bus error), and truncated() says so. Elsewhere the file is read whole.
//
// Only regular files are opened: a FIFO, a device or a folder is refused without waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cme {

class MappedFile {
 public:
  // Opens `path`; ok() is false when it is not a regular file or cannot be opened or read.
  explicit MappedFile(const std::string& path);
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  bool ok() const { return ok_; }
  std::string_view text() const { return {data_, size_}; }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(data_); }
  std::size_t size() const { return size_; }
  // Some of the file could not be read because it was shortened after it was opened; those
  // bytes read as zeros.
  bool truncated() const;
  // The bytes before `offset` are not needed again: a mapping gives their pages back.
  void dropBefore(std::size_t offset);
  // The bytes from `from` to `to` are not needed again: a mapping gives back the pages that lie
  // wholly between them. Pages given back are read from the file again if they are looked at
  // after all. Several threads may call it at once.
  void dropRange(std::size_t from, std::size_t to) const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = false;
  bool mapped_ = false;
  std::size_t dropped_ = 0;
  int region_ = -1;               // the slot of the mapping in the table the fault handler reads
  std::unique_ptr<char[]> copy_;  // the file read whole, where it is not mapped
};

}  // namespace cme
