// Small DirectX files for the tests of the complete reader: a writer of binary tokens, and the
// compressed encoding made with zlib the way the format describes it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace cme::test {

// Binary tokens, written in file order.
class BinaryX {
 public:
  explicit BinaryX(int floatBits = 32) : floatBits_(floatBits) {
    bytes = floatBits == 64 ? "xof 0302bin 0064" : "xof 0302bin 0032";
  }
  BinaryX& name(std::string_view n) {
    token(1);
    dword(static_cast<std::uint32_t>(n.size()));
    bytes += n;
    return *this;
  }
  // A string and its separator, which exporters write as a 2-byte token or as a 4-byte one.
  BinaryX& string(std::string_view s, int separatorBytes = 2) {
    token(2);
    dword(static_cast<std::uint32_t>(s.size()));
    bytes += s;
    return separatorBytes == 4 ? dword(20) : token(20);
  }
  BinaryX& guid() {
    token(5);
    bytes.append(16, '\x11');
    return *this;
  }
  BinaryX& open() { return token(10); }
  BinaryX& close() { return token(11); }
  BinaryX& ints(const std::vector<int>& values) {
    token(6);
    dword(static_cast<std::uint32_t>(values.size()));
    for (int v : values) dword(static_cast<std::uint32_t>(v));
    return *this;
  }
  BinaryX& reals(const std::vector<double>& values) {
    token(7);
    dword(static_cast<std::uint32_t>(values.size()));
    for (double v : values) {
      if (floatBits_ == 64) {
        append(&v, 8);
      } else {
        const float f = static_cast<float>(v);
        append(&f, 4);
      }
    }
    return *this;
  }
  // An object's start: its identifier, optional name and "{".
  BinaryX& object(std::string_view identifier, std::string_view objectName = "") {
    name(identifier);
    if (!objectName.empty()) name(objectName);
    return open();
  }
  BinaryX& token(std::uint16_t t) {
    append(&t, 2);
    return *this;
  }
  BinaryX& dword(std::uint32_t v) {
    append(&v, 4);
    return *this;
  }

  std::string bytes;

 private:
  void append(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
  int floatBits_;
};

// The compressed form of `file` (header included): its header with "tzip" or "bzip", the
// inflated size, then blocks of `blockSize` bytes, each deflated with the block before it as
// its dictionary.
inline std::string Compress(const std::string& file, std::size_t blockSize = 32 * 1024) {
  std::string header = file.substr(0, 16);
  header.replace(8, 4, header.compare(8, 4, "bin ") == 0 ? "bzip" : "tzip");
  std::string out = header;
  const auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(static_cast<std::uint32_t>(file.size()), 4);
  const std::string_view body = std::string_view(file).substr(16);
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> buf(blockSize * 2 + 64);
  for (std::size_t at = 0; at < body.size(); at += blockSize) {
    const std::size_t n = std::min(blockSize, body.size() - at);
    deflateReset(&zs);
    if (at > 0) {
      const std::size_t dict = std::min<std::size_t>(at, 32 * 1024);
      deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(body.data() + at - dict),
                           static_cast<uInt>(dict));
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = buf.data();
    zs.avail_out = static_cast<uInt>(buf.size());
    deflate(&zs, Z_FINISH);
    const std::size_t packed = buf.size() - zs.avail_out;
    put(static_cast<std::uint32_t>(n), 2);
    put(static_cast<std::uint32_t>(packed + 2), 2);
    out += "CK";
    out.append(reinterpret_cast<const char*>(buf.data()), packed);
  }
  deflateEnd(&zs);
  return out;
}

}  // namespace cme::test
