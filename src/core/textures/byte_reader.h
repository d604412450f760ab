// Bounds-checked reading of little- and big-endian numbers from a file held in memory. Every
// decoder reads through it, so a header that claims more data than the file holds can only make a
// read fail, never reach past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace cme {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t pos = 0)
      : bytes_(bytes), pos_(pos < bytes.size() ? pos : bytes.size()) {}

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  std::optional<std::uint8_t> u8() {
    if (pos_ >= bytes_.size()) return std::nullopt;
    return bytes_[pos_++];
  }
  std::optional<std::uint16_t> be16() {
    if (remaining() < 2) return std::nullopt;
    const std::uint16_t v = static_cast<std::uint16_t>((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  // Skips `count` bytes, or to the end when fewer remain.
  void skip(std::size_t count) { pos_ += count < remaining() ? count : remaining(); }

  // Fixed-offset reads for headers; the caller has checked that the header is complete.
  std::uint8_t at8(std::size_t offset) const { return bytes_[offset]; }
  std::uint16_t le16At(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  std::uint16_t be16At(std::size_t offset) const {
    return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
  }
  std::uint32_t le32At(std::size_t offset) const {
    return std::uint32_t{le16At(offset)} | (std::uint32_t{le16At(offset + 2)} << 16);
  }
  std::uint32_t be32At(std::size_t offset) const {
    return (std::uint32_t{be16At(offset)} << 16) | std::uint32_t{be16At(offset + 2)};
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
};

}  // namespace cme
