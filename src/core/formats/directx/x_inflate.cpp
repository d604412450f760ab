#include "core/formats/directx/x_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/formats/directx/x_tokenizer.h"
#include "core/formats/load_progress.h"

namespace cme::x {

namespace {

constexpr std::size_t kWindow = 32 * 1024;
// Progress is reported each time this much of the compressed data has been inflated.
constexpr std::size_t kReportEvery = std::size_t{1} << 20;

std::uint32_t little(const char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// One raw inflate stream, reset for every block.
class Inflater {
 public:
  Inflater() { ok_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK; }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ok_) inflateEnd(&zs_);
  }
  bool ok() const { return ok_; }
  z_stream& stream() { return zs_; }

 private:
  z_stream zs_{};
  bool ok_ = false;
};

}  // namespace

bool InflateBlocks(std::string_view in, std::string& out, InflateFault& fault) {
  out.clear();
  const auto failAt = [&](std::size_t offset, std::string reason) {
    fault.offset = offset;
    fault.reason = std::move(reason);
    return false;
  };
  if (in.size() < 4) return failAt(0, "the compressed data ends before its size");
  // The claimed size only sizes the first allocation, and never beyond what deflate can make of
  // the bytes there are.
  const std::uint64_t claimed = little(in.data(), 4);
  out.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(claimed, static_cast<std::uint64_t>(in.size()) * 8)));
  Inflater inflater;
  if (!inflater.ok()) return failAt(0, "the inflater could not be set up");
  z_stream& zs = inflater.stream();
  std::string block(0xFFFF, '\0');
  std::size_t pos = 4;
  std::size_t reported = 0;
  ReportLoadProgress(kHeaderSize, in.size() + kHeaderSize);  // the file's size, for the bar
  while (pos < in.size()) {
    if (LoadCancelled()) return failAt(pos, "cancelled");
    if (pos >= reported + kReportEvery) {
      reported = pos;
      ReportLoadProgress(pos + kHeaderSize, in.size() + kHeaderSize);
    }
    if (in.size() - pos < 6) return failAt(pos, "a compressed block cut short");
    const std::size_t size = little(in.data() + pos, 2);
    if (in[pos + 4] != 'C' || in[pos + 5] != 'K') {
      return failAt(pos, "a compressed block without its CK signature");
    }
    const std::size_t start = pos + 6;
    inflateReset(&zs);
    if (!out.empty()) {
      const std::size_t dict = std::min(out.size(), kWindow);
      inflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(out.data() + out.size() - dict),
                           static_cast<uInt>(dict));
    }
    // The compressed size is not trusted: the deflate stream says where it ends.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + start));
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size() - start, 0xFFFFFFFFu));
    zs.next_out = reinterpret_cast<Bytef*>(block.data());
    zs.avail_out = static_cast<uInt>(size);
    const int r = inflate(&zs, Z_FINISH);
    if (r != Z_STREAM_END) {
      return failAt(pos, r == Z_BUF_ERROR ? "a compressed block inflates to more than its size"
                                          : "a damaged compressed block");
    }
    out.append(block.data(), size - zs.avail_out);
    pos = start + static_cast<std::size_t>(zs.total_in);
  }
  return true;
}

}  // namespace cme::x
