// The clipboard block byte for byte: record sizes and offsets, the material table of a frame
// block, round trips of every record, and damaged blocks refused as a whole.
#include "core/edit/clipboard_block.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

#include "edit_fixtures.h"

namespace cme {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes are joined low byte first through unsigned arithmetic, so a set top bit causes no signed
// overflow: FF FF FF FF reads as -1. No bounds are checked, so a test must have asserted the block
// size before it reads near the end.
int IntAt(const Bytes& b, std::size_t at) {
  return static_cast<int>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                          std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24);
}
// Takes the bit pattern unchanged, so the equality checks on floats below are exact and need no
// tolerance.
float FloatAt(const Bytes& b, std::size_t at) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(IntAt(b, at)));
}
// The inverse of IntAt. It overwrites four existing bytes and never grows the block; a negative
// value goes in as two's complement, so -1 becomes four FF bytes.
void PutInt(Bytes& b, std::size_t at, int v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Builds a material whose image has a different texel at each coordinate, so swapped axes or
// channels show up. Texel (1, 0) is {10, 0, 3, 201}. The values have to fit a byte, which keeps w
// and h small.
MaterialData Textured(int w, int h, const std::string& file) {
  MaterialData m = testing::Colored(0.5f, 0.25f, 0.125f);
  m.hasTexture = true;
  m.textureFile = file;
  m.texture = std::make_shared<Texture>();
  m.texture->width = w;
  m.texture->height = h;
  m.texture->texels.resize(static_cast<std::size_t>(w * h));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      m.texture->at(x, y) =
          Texel{std::uint8_t(x * 10 + y), std::uint8_t(y), 3, std::uint8_t(200 + x)};
  m.texture->hasAlpha = true;
  return m;
}

// A frame with every mesh part set.
Frame FullFrame() {
  Frame f = testing::MeshFrame("full", {1, 0}, {0, 1, 1});
  f.frameMatrix.m[13] = 4;
  f.basePoseMatrix.m[0] = 2;
  f.hasBasePose = f.renderBackwards = f.gFlag = true;
  // The flags here and below are moved away from the values a fresh frame would give, so a field
  // the block drops cannot pass by luck.
  f.visibleB = false;
  f.materialList.currentSlot = 1;
  f.hasNormals = true;
  f.normals.normals = {{0, 0, 1}, {0, 1, 0}};
  // The three faces use different corner lists, and the last has more corners than the others, so
  // the index lists must carry their own lengths.
  f.normals.faceNormalIndices = {FaceP{0, 1, 0}, FaceP{1, 1, 1}, FaceP{0, 0, 0, 1, 1}};
  f.hasTextureCoords = true;
  f.textureCoords.textureCoords = {{0, 1}, {0.5f, 0.25f}};
  // One texture face and one colour face stand beside three mesh faces: these lists are counted on
  // their own, not by the mesh.
  f.textureCoords.textureFaces = {FaceP{0, 1, 0}};
  f.hasVertexColors = true;
  f.vertexColors.vertexColors = {{1, 0, 0, 1}};
  f.vertexColors.colorFaces = {FaceP{0, 0, 0}};
  f.hasAnimation = true;
  f.animationKey.keyType = 2;
  // One key carries three values and the next none, which covers the empty value list as well.
  f.animationKey.keys = {TimedFloatKeys(0, 3, std::vector<float>{1, 2, 3}.data()),
                         TimedFloatKeys(10, 0, nullptr)};
  Frame child("child");
  child.emissive = true;
  // The mesh sits two levels down under a child without one, so the round trip has to recurse
  // through a frame that has no mesh.
  child.children.push_back(testing::MeshFrame("grandchild", {0}, {0}));
  f.children.push_back(child);
  return f;
}

TEST(ClipboardBlockTest, MaterialRecordIs225BytesPlusNameAndImage) {
  MaterialData plain;
  plain.textureFile = "wood.tga";  // kept in the record even without texture
  EXPECT_EQ(MaterialRecordSize(plain), 225u + 8);
  const MaterialData* one[] = {&plain};
  Bytes b = EncodeMaterialsBlock(one);
  // Eight header bytes (type, payload size), four for the material count, then the one record: 8 +
  // 4 + 225 + 8 = 245. The payload size excludes the header itself and is therefore 237.
  EXPECT_EQ(b.size(), 8u + 4 + 225 + 8);
  EXPECT_EQ(IntAt(b, 0), 8);
  EXPECT_EQ(IntAt(b, 4), static_cast<int>(b.size() - 8));

  MaterialData textured = Textured(2, 1, "wood.tga");
  // An image adds width, height and an alpha flag (4 + 4 + 1 = 9 bytes), then 16 bytes for each
  // texel, so 2 x 1 texels take 32.
  EXPECT_EQ(MaterialRecordSize(textured), 225u + 8 + 9 + 32);
  const MaterialData* two[] = {&textured};
  b = EncodeMaterialsBlock(two);
  ASSERT_EQ(b.size(), 8u + 4 + 225 + 8 + 41);
  // The name splits the record: 65 fixed bytes end with its length, the name follows, and the
  // other 160 fixed bytes start at r. Offsets past the name must count from r, because they shift
  // with its length.
  const std::size_t rec = 12, r = rec + 65 + 8;
  EXPECT_EQ(FloatAt(b, rec + 0), 0.5f);   // diffuse red
  EXPECT_EQ(FloatAt(b, rec + 12), 1.0f);  // alpha
  EXPECT_EQ(FloatAt(b, rec + 16), 200.0f);
  EXPECT_EQ(IntAt(b, rec + 44), 2);  // shading model
  EXPECT_EQ(b[rec + 60], 1);         // hasTexture
  EXPECT_EQ(IntAt(b, rec + 61), 8);
  EXPECT_EQ(std::memcmp(&b[rec + 65], "wood.tga", 8), 0);
  EXPECT_EQ(IntAt(b, r), 3);                 // mappingType
  // The matrix starts at r + 64 and its elements are four bytes each, so element 13 lies 52 bytes
  // in. Sixteen elements end at r + 128, where the next field begins.
  EXPECT_EQ(FloatAt(b, r + 64 + 52), 1.0f);  // projection element 13
  EXPECT_EQ(IntAt(b, r + 128), 3);           // blendingType
  EXPECT_EQ(FloatAt(b, r + 136), 0.75f);     // ambientFactor
  EXPECT_EQ(IntAt(b, r + 160), 2);           // texture width
  EXPECT_EQ(IntAt(b, r + 164), 1);
  EXPECT_EQ(b[r + 168], 1);                // hasAlpha
  // Each channel takes a whole four-byte integer, so the second texel starts 16 bytes in and its
  // alpha 12 bytes further, at 28. Textured gives them 1 * 10 + 0 = 10 and 200 + 1 = 201.
  EXPECT_EQ(IntAt(b, r + 169 + 16), 10);   // texel (1, 0) red
  EXPECT_EQ(IntAt(b, r + 169 + 28), 201);  // its alpha
}

TEST(ClipboardBlockTest, CropFieldsFollowTheImageSize) {
  MaterialData m;
  const MaterialData* one[] = {&m};
  Bytes b = EncodeMaterialsBlock(one);
  // The name is empty here, so the second part of the record follows the 65 fixed bytes directly.
  const std::size_t r = 12 + 65;
  EXPECT_EQ(IntAt(b, r + 4), 256);
  EXPECT_EQ(IntAt(b, r + 8), 256);
  EXPECT_EQ(IntAt(b, r + 12), 0);
  // The upper crop value is the last index and not the size: 256 gives 0 through 255.
  EXPECT_EQ(IntAt(b, r + 16), 255);
  EXPECT_EQ(IntAt(b, r + 24), 255);
  EXPECT_EQ(IntAt(b, r + 32), 1);  // uRepeat
}

TEST(ClipboardBlockTest, FrameWithoutMeshIs145BytesPlusName) {
  Frame f("hello");
  EXPECT_EQ(FrameRecordSize(f), 145u + 5);
  Bytes b = EncodeFrameBlock(f, {});
  // With no source materials the table has no entries, but its count and the carried count are
  // still written. The frame record therefore starts at 8 + 4 + 4 = 16.
  ASSERT_EQ(b.size(), 8u + 4 + 4 + 145 + 5);
  const std::size_t rec = 16;
  EXPECT_EQ(FloatAt(b, rec + 0), 1.0f);
  EXPECT_EQ(FloatAt(b, rec + 64 + 20), 1.0f);  // basePose m[5]
  EXPECT_EQ(b[rec + 133], 1);                  // visibleA
  // The name length is at 136 and the name at 140, so the mesh flag lands at 140 + 5 = 145 and the
  // child count right after it. With an empty name the whole record is 140 + 1 + 4 = 145 bytes,
  // which the nesting test relies on.
  EXPECT_EQ(IntAt(b, rec + 136), 5);
  EXPECT_EQ(b[rec + 145], 0);  // hasMesh
  EXPECT_EQ(IntAt(b, rec + 146), 0);
}

TEST(ClipboardBlockTest, FrameBlockCarriesOnlyTheMaterialsItsSubtreeUses) {
  std::vector<MaterialData> mats;
  // The red value equals the material's index, so the records in the block tell which material
  // they came from.
  for (int i = 0; i < 6; ++i) mats.push_back(testing::Colored(float(i)));
  Frame f = testing::MeshFrame("f", {5}, {0});
  f.children.push_back(testing::MeshFrame("g", {2, 5}, {1}));
  Frame notListed = testing::MeshFrame("h", {3}, {0});
  notListed.hasMaterialList = false;  // its list is not written, so it carries nothing
  f.children.push_back(notListed);
  Bytes b = EncodeFrameBlock(f, mats);
  EXPECT_EQ(IntAt(b, 8), 6);
  // One entry for each source material: its position among the carried ones, or -1. Carried
  // materials keep the model's order, not the order frames name them: the outer frame names 5
  // first, yet 2 gets position 0 and 5 gets position 1. Material 3 is named only by the
  // switched-off list and stays -1.
  const int table[] = {-1, -1, 0, -1, -1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(IntAt(b, 12 + 4 * std::size_t(i)), table[i]);
  // The table starts at 12 and holds six integers, so the carried count is at 36 and the first
  // record at 40. These names are empty, which puts the second record 225 bytes later.
  EXPECT_EQ(IntAt(b, 36), 2);
  EXPECT_EQ(FloatAt(b, 40), 2.0f);
  EXPECT_EQ(FloatAt(b, 40 + 225), 5.0f);

  ClipboardParse p = ParseClipboardBlock(b);
  ASSERT_TRUE(p.block) << p.error;
  // The parsed frames still hold the source model's indices; whoever uses the block has to go
  // through the table to find the carried records.
  EXPECT_EQ(p.block->frame.materialList.materials, (std::vector<int>{5}));
  EXPECT_EQ(p.block->frame.children[0].materialList.materials, (std::vector<int>{2, 5}));
  EXPECT_FALSE(SameFrameData(p.block->frame, f));  // the hidden list was not carried
  EXPECT_TRUE(p.block->frame.children[1].materialList.materials.empty());
}

TEST(ClipboardBlockTest, FrameWithoutMaterialsStillParses) {
  Frame f("bare");
  Bytes b = EncodeFrameBlock(f, {testing::Colored(1), testing::Colored(2)});
  // The table keeps one entry for each source material even when no frame uses them, so its length
  // depends on the model and not on the frame.
  EXPECT_EQ(IntAt(b, 12), -1);
  EXPECT_EQ(IntAt(b, 16), -1);
  EXPECT_EQ(IntAt(b, 20), 0);
  ClipboardParse p = ParseClipboardBlock(b);
  ASSERT_TRUE(p.block) << p.error;
  EXPECT_TRUE(p.block->materials.empty());
}

TEST(ClipboardBlockTest, EmptyMaterialsBlockIsTwelveBytes) {
  Bytes b = EncodeMaterialsBlock({});
  ASSERT_EQ(b.size(), 12u);
  // The payload is the zero count alone.
  EXPECT_EQ(IntAt(b, 4), 4);
  ClipboardParse p = ParseClipboardBlock(b);
  ASSERT_TRUE(p.block);
  EXPECT_EQ(p.block->type, kMaterialsBlock);
}

TEST(ClipboardBlockTest, EveryFieldSurvivesARoundTrip) {
  std::vector<MaterialData> mats = {testing::Colored(0.5f), Textured(4, 2, "Rock.PIC")};
  // These fields are set away from their defaults so that a skipped field would leave a visible
  // difference.
  mats[1].shadingModel = 3;
  mats[1].uvSwap = 1;
  mats[1].roughness = 0.5f;
  mats[1].projectionMatrix[15] = -2;
  const Frame f = FullFrame();
  ClipboardParse p = ParseClipboardBlock(EncodeFrameBlock(f, mats));
  ASSERT_TRUE(p.block) << p.error;
  EXPECT_TRUE(SameFrameData(p.block->frame, f));
  EXPECT_EQ(p.block->frame.visibleB, false);
  EXPECT_EQ(p.block->frame.materialList.currentSlot, 1);
  // The frame names both materials, so both are carried and their positions equal the model
  // indices; that is why the loop can compare them one to one.
  ASSERT_EQ(p.block->materials.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameMaterialData(p.block->materials[i], mats[i]));
  const Texture& t = *p.block->materials[1].texture;
  EXPECT_TRUE(t.hasAlpha);
  EXPECT_EQ(t.texels, mats[1].texture->texels);
  EXPECT_EQ(p.block->frame.selectState, 0);
}

TEST(ClipboardBlockTest, PlatformPaddingAfterTheBlockIsIgnored) {
  Bytes b = EncodeFrameBlock(Frame("x"), {});
  // The payload size in the header is left as it was, so the extra bytes lie outside the payload.
  // The damage case that adds a byte and also raises the size must be refused instead.
  b.resize(b.size() + 16, 0xEE);
  EXPECT_TRUE(ParseClipboardBlock(b).block);
}

// A valid frame block whose offsets the damage cases below rely on: two source materials, the
// second carried with a 2 x 1 texture, then the frame "F" using it.
struct Layout {
  // Two table entries of four bytes fill 12 to 19, so the carried count is at 20 and the only
  // carried record at 24.
  static constexpr std::size_t nMat = 8, table = 12, k = 20, material = 24;
  // Fixed part, the five letters of "t.tga", the image header and two texels: 271 bytes, so the
  // frame starts at 295. Changing the texture name or size in DamageBase has to be matched here.
  static constexpr std::size_t materialSize = 225 + 5 + 9 + 32;
  static constexpr std::size_t textureWidth = material + 65 + 5 + 160;
  static constexpr std::size_t frame = material + materialSize;
  static constexpr std::size_t frameName = frame + 136;
  // A one-letter name puts the mesh flag at 141 of the frame record. The vertex count comes after
  // that byte and 24 more.
  static constexpr std::size_t vertexCount = frame + 141 + 1 + 24;
};

Bytes DamageBase() {
  // Material 0 is not used, so the table reads -1, 0. That gives the cases below one entry that
  // carries nothing and one that is needed by the frame.
  std::vector<MaterialData> mats = {testing::Colored(1), Textured(2, 1, "t.tga")};
  return EncodeFrameBlock(testing::MeshFrame("F", {1}, {0, 0}), mats);
}

// One way to spoil a block. The function edits a valid block in place; without a reason any
// non-empty error text is accepted.
struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
  const char* reason = nullptr;  // a part of the expected refusal, where it matters
};

const Damage kDamages[] = {
    {"Empty", [](Bytes& b) { b.clear(); }},
    {"HeaderOnlyHalf", [](Bytes& b) { b.resize(7); }},
    {"UnknownType", [](Bytes& b) { PutInt(b, 0, 2); }},
    {"PayloadSizeBeyondTheBlock", [](Bytes& b) { PutInt(b, 4, IntAt(b, 4) + 1); }},
    {"NegativePayloadSize", [](Bytes& b) { PutInt(b, 4, -4); }},
    {"CutInTheLastRecord",
     [](Bytes& b) {
       b.pop_back();
       // The size is corrected to match the cut, so the check of the header against the block
       // passes and the record reader itself has to notice the missing byte.
       PutInt(b, 4, static_cast<int>(b.size() - 8));
     }},
    {"CutInsideTheTexture",
     [](Bytes& b) {
       // The texels start 9 bytes after the width, so this leaves 11 bytes of them, less than a
       // single texel.
       b.resize(Layout::textureWidth + 20);
       PutInt(b, 4, static_cast<int>(b.size() - 8));
     }},
    {"TrailingBytesInsideThePayload",
     [](Bytes& b) {
       b.push_back(0);
       // The added byte is counted as payload, so all records read well and only the leftover byte
       // gives the damage away.
       PutInt(b, 4, static_cast<int>(b.size() - 8));
     }},
    {"NegativeMaterialCount", [](Bytes& b) { PutInt(b, Layout::nMat, -1); }},
    {"HugeMaterialCount", [](Bytes& b) { PutInt(b, Layout::nMat, 0x7FFFFFFF); }},
    {"NegativeCarriedCount", [](Bytes& b) { PutInt(b, Layout::k, -1); }},
    {"HugeCarriedCount", [](Bytes& b) { PutInt(b, Layout::k, 1 << 30); }},
    {"TableEntryPastTheCarriedMaterials", [](Bytes& b) { PutInt(b, Layout::table, 1); }},
    {"TableEntryBelowMinusOne", [](Bytes& b) { PutInt(b, Layout::table, -2); }},
    {"ReferenceToAMaterialNotCarried", [](Bytes& b) { PutInt(b, Layout::table + 4, -1); }},
    {"ZeroTextureWidth", [](Bytes& b) { PutInt(b, Layout::textureWidth, 0); }},
    {"NegativeTextureHeight", [](Bytes& b) { PutInt(b, Layout::textureWidth + 4, -1); }},
    {"HugeTexture",
     [](Bytes& b) {
       // 65536 * 65536 is 2 to the power of 32, which wraps to 0 in 32-bit arithmetic. A size
       // check done in that width would take the image for an empty one.
       PutInt(b, Layout::textureWidth, 65536);
       PutInt(b, Layout::textureWidth + 4, 65536);
     }},
    {"NegativeNameLength", [](Bytes& b) { PutInt(b, Layout::frameName, -1); }},
    {"NameLongerThanTheBlock", [](Bytes& b) { PutInt(b, Layout::frameName, 1 << 20); }},
    {"NegativeVertexCount", [](Bytes& b) { PutInt(b, Layout::vertexCount, -5); }},
    {"HugeVertexCount", [](Bytes& b) { PutInt(b, Layout::vertexCount, 0x10000000); }},
    // As many vertices as bytes are left: the count fits the bytes but not 12-byte vertices,
    // and is refused before anything that size is made.
    {"VertexCountAsLargeAsTheBytesLeft",
     [](Bytes& b) {
       PutInt(b, Layout::vertexCount, static_cast<int>(b.size() - Layout::vertexCount - 4));
     },
     "exceeds the block"},
};

class DamagedBlockTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBlockTest, IsRefusedWithAReason) {
  Bytes b = DamageBase();
  // The block must be accepted before the damage, or a refusal afterwards would prove nothing.
  ASSERT_TRUE(ParseClipboardBlock(b).block);
  ASSERT_EQ(b[Layout::frameName + 4], 'F');  // the layout above is the real one
  // MeshFrame makes two more vertices than faces, so two faces give 4. If the record layout
  // changes, these asserts stop the test before a damage case writes into the wrong field.
  ASSERT_EQ(IntAt(b, Layout::vertexCount), 4);
  GetParam().apply(b);
  ClipboardParse p = ParseClipboardBlock(b);
  EXPECT_FALSE(p.block);
  EXPECT_FALSE(p.error.empty());
  if (GetParam().reason) {
    EXPECT_NE(p.error.find(GetParam().reason), std::string::npos) << p.error;
  }
}

// The case name becomes part of the test name, so names in the list must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedBlockTest, ::testing::ValuesIn(kDamages),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DamagedBlockTest, ReferenceOutsideTheTableIsRefused) {
  // The source list names material 5 of a model with two: nothing in the table covers it.
  Bytes b = EncodeFrameBlock(testing::MeshFrame("F", {5}, {0}),
                             {testing::Colored(1), testing::Colored(2)});
  ClipboardParse p = ParseClipboardBlock(b);
  // The encoder writes such a frame without complaint; it is the parser that turns it down.
  EXPECT_FALSE(p.block);
  EXPECT_NE(p.error.find("outside the table"), std::string::npos) << p.error;
}

TEST(DamagedBlockTest, DeepNestingIsRefused) {
  // A chain of `levels` frames, the first one included.
  const auto chain = [](int levels) {
    Frame f("deep");
    Frame* at = &f;
    // Each new frame is the only child of the one before, so no later insertion moves a frame that
    // the pointer has already reached.
    for (int i = 1; i < levels; ++i) {
      at->children.emplace_back();
      at = &at->children.back();
    }
    return f;
  };
  Bytes deepest = EncodeFrameBlock(chain(kMaxFrameDepth), {});
  ASSERT_TRUE(ParseClipboardBlock(deepest).block);
  // One level more than the encoder's limit gives no bytes at all instead of a shortened tree.
  EXPECT_TRUE(EncodeFrameBlock(chain(kMaxFrameDepth + 1), {}).empty());

  // Deeper blocks come only from other writers, made here by hand: the innermost frame (the
  // last 145 bytes, its child count last) gets a copy of itself as its child, again and again.
  const Bytes leaf(deepest.end() - 145, deepest.end());
  for (int level = kMaxFrameDepth; level <= kMaxBlockFrameNesting; ++level) {
    // The child count of the innermost frame must be raised before the append, while it still
    // forms the last four bytes. The copy was taken with a count of 0, so the block ends in a
    // proper leaf after each round.
    deepest[deepest.size() - 4] = 1;
    deepest.insert(deepest.end(), leaf.begin(), leaf.end());
    // Keeping the size right makes the nesting limit the reason for the refusal. The loop ends
    // with one level more than kMaxBlockFrameNesting.
    PutInt(deepest, 4, IntAt(deepest, 4) + 145);  // the payload size
  }
  ClipboardParse p = ParseClipboardBlock(deepest);
  EXPECT_FALSE(p.block);
  EXPECT_NE(p.error.find("nested too deeply"), std::string::npos) << p.error;
}

}  // namespace
}  // namespace cme
