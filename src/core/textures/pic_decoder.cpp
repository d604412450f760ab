// PIC decoding. Header numbers are big-endian. Each row is coded once per channel packet, so a
// packet naming only alpha overlays the colours of the packets before it.
#include "core/textures/pic_decoder.h"

#include <algorithm>
#include <vector>

#include "core/textures/byte_reader.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace {

constexpr std::size_t kHeaderSize = 104;
constexpr std::uint32_t kMagic = 0x5380F634;
constexpr std::uint32_t kPictId = 0x50494354;  // "PICT"
constexpr std::uint8_t kAlphaBit = 0x10;

// The channels a packet carries, in the order their bytes appear: red, green, blue, alpha.
struct ChannelSet {
  std::uint8_t Texel::*members[4];
  int count = 0;
};

ChannelSet ChannelsOf(std::uint8_t mask) {
  ChannelSet set{};
  if (mask & 0x80) set.members[set.count++] = &Texel::r;
  if (mask & 0x40) set.members[set.count++] = &Texel::g;
  if (mask & 0x20) set.members[set.count++] = &Texel::b;
  if (mask & kAlphaBit) set.members[set.count++] = &Texel::a;
  return set;
}

class RowDecoder {
 public:
  RowDecoder(Texture& texture, ByteReader& in) : texture_(texture), in_(in) {}

  // Decodes one row of one packet; false when the file ends first.
  bool decodeRow(int y, const ChannelSet& channels, bool carriesAlpha) {
    const int width = texture_.width;
    int x = 0;
    while (x < width) {
      const auto count = in_.u8();
      if (!count) return false;
      if (*count >= 128) {
        int length = *count - 127;
        if (*count == 128) {
          const auto longLength = in_.be16();
          if (!longLength) return false;
          length = *longLength;
        }
        std::uint8_t values[4];
        if (!readPixel(channels, carriesAlpha, values)) return false;
        for (const int end = x + length < width ? x + length : width; x < end; ++x)
          write(x, y, channels, values);
      } else {
        for (int n = *count + 1; n > 0 && x < width; --n, ++x) {
          std::uint8_t values[4];
          if (!readPixel(channels, carriesAlpha, values)) return false;
          write(x, y, channels, values);
        }
      }
    }
    return true;
  }

 private:
  bool readPixel(const ChannelSet& channels, bool carriesAlpha, std::uint8_t* values) {
    for (int i = 0; i < channels.count; ++i) {
      const auto v = in_.u8();
      if (!v) return false;
      values[i] = *v;
    }
    // Alpha always comes last in a pixel's bytes.
    if (carriesAlpha && values[channels.count - 1] != 255) texture_.hasAlpha = true;
    return true;
  }
  void write(int x, int y, const ChannelSet& channels, const std::uint8_t* values) {
    Texel& texel = texture_.at(x, y);
    for (int i = 0; i < channels.count; ++i) texel.*channels.members[i] = values[i];
  }

  Texture& texture_;
  ByteReader& in_;
};

}  // namespace

void DecodePic(Texture& texture, std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() < kHeaderSize) {
    SetSize(texture, 1, 1);
    return;
  }
  ByteReader in(bytes);
  const int width = static_cast<std::int16_t>(in.be16At(92));
  const int height = static_cast<std::int16_t>(in.be16At(94));
  // A run of up to 65535 texels takes at least 4 bytes, and each row at least 2.
  const auto data = static_cast<std::int64_t>(bytes.size() - kHeaderSize);
  const std::int64_t texelsInFile =
      width > 0 ? std::min(data / 4 * 65535, data / 2 * std::int64_t{width}) : 0;
  if (in.be32At(0) != kMagic || in.be32At(88) != kPictId ||
      !limits.accepts(width, height, texelsInFile)) {
    SetSize(texture, 1, 1);
    return;
  }
  SetSize(texture, width, height);
  in.skip(kHeaderSize);

  std::vector<channelDesc> packets;
  for (;;) {
    if (in.remaining() < 4) return;
    channelDesc desc;
    desc.chained = *in.u8();
    desc.size = *in.u8();
    desc.type = *in.u8();
    desc.channel = *in.u8();
    packets.push_back(desc);
    if (desc.chained == 0) break;
  }

  std::vector<ChannelSet> channels;
  channels.reserve(packets.size());
  for (const channelDesc& desc : packets) channels.push_back(ChannelsOf(desc.channel));

  RowDecoder rows(texture, in);
  for (int y = 0; y < height; ++y)
    for (std::size_t p = 0; p < packets.size(); ++p)
      if (!rows.decodeRow(y, channels[p], (packets[p].channel & kAlphaBit) != 0)) return;
}

}  // namespace cme
