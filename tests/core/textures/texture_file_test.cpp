// Loading texture files by name: extension probing, letter case, the white fallback, the
// conversion to an Image, and the bitmaps that ship with real models.
#include "core/textures/texture_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "texture_bytes.h"

namespace cme::test {
namespace {

// Three files that tell apart which one was read: the PIC is 3 wide, the TGA 2, the BMP 1.
Bytes PicFile() { return Pic(3, 1, {0, 8, 2, 0xE0, 0xA2, 1, 2, 3}); }
Bytes TgaFile() { return Tga({.width = 2}, {3, 2, 1, 3, 2, 1}); }
Bytes BmpFile() { return Bmp(1, 1, 24, 0, {}, {3, 2, 1, 0}); }

TEST(LoadTexture, ANameWithoutExtensionIsCompletedInTheOrderPicTgaBmp) {
  struct Case {
    std::vector<const char*> files;
    int expectedWidth;              // 0: one white texel
    const char* expectedExtension;  // nullptr: no file found
  };
  const Case cases[] = {
      {{"wood", "wood.PIC", "wood.TGA", "wood.BMP"}, 3, ".PIC"},
      {{"wood.TGA", "wood.BMP"}, 2, ".TGA"},
      {{"wood.BMP"}, 1, ".BMP"},
      {{"wood.pic", "wood.tga"}, 3, ".PIC"},  // probing matches any letter case
      {{"wood.bmp"}, 1, ".BMP"},
      {{"wood"}, 0, ""},  // found, but a file without extension is of no kind we read
      {{"wood.png"}, 0, nullptr},
      {{}, 0, nullptr},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    for (const char* name : c.files) {
      const std::string ext = std::filesystem::path(name).extension().string();
      folder.write(name, ext == ".PIC" || ext == ".pic"   ? PicFile()
                         : ext == ".TGA" || ext == ".tga" ? TgaFile()
                                                          : BmpFile());
    }
    const std::string name = folder / "wood";
    const std::string what = c.files.empty() ? "no files" : c.files[0];
    Texture t;
    LoadTexture(t, name);
    if (c.expectedWidth == 0) {
      EXPECT_TRUE(IsOneWhiteTexel(t)) << what;
    } else {
      EXPECT_EQ(t.width, c.expectedWidth) << what;
      EXPECT_EQ(t.at(0, 0), Rgb(0x010203)) << what;
    }
    const auto found = FindTextureFile(name);
    ASSERT_EQ(found.has_value(), c.expectedExtension != nullptr) << what;
    if (!found) continue;
    EXPECT_EQ(found->extension, c.expectedExtension) << what;
    EXPECT_TRUE(std::filesystem::is_regular_file(found->path)) << found->path;
  }
}

TEST(LoadTexture, FileNamesMatchInAnyLetterCaseButTheExactNameComesFirst) {
  ScratchFolder folder;
  folder.write("wood.bmp", BmpFile());
  folder.write("Grain.Tga", TgaFile());
  Texture t;
  EXPECT_EQ(LoadTexture(t, folder / "WOOD.BMP").width, 1);
  EXPECT_EQ(t.at(0, 0), Rgb(0x010203));
  EXPECT_EQ(LoadTexture(t, folder / "grain.tga").width, 2);
  EXPECT_EQ(LoadTexture(t, folder / "GRAIN").width, 2);  // probed ".TGA" finds Grain.Tga

  if (!std::filesystem::exists(folder / "WOOD.bmp")) {  // a case-sensitive file system
    folder.write("WOOD.BMP", Bmp(2, 1, 24, 0, {}, {3, 2, 1, 3, 2, 1, 0, 0}));
    EXPECT_EQ(LoadTexture(t, folder / "wood.bmp").width, 1);
    EXPECT_EQ(LoadTexture(t, folder / "WOOD.BMP").width, 2);
    EXPECT_EQ(LoadTexture(t, folder / "Wood.Bmp").width, 2);  // several matches: byte order
  }
  // The folder part is taken as given.
  EXPECT_TRUE(IsOneWhiteTexel(LoadTexture(t, folder / "missing/wood.bmp")));
}

TEST(LoadTexture, TheExtensionChoosesTheDecoderWhateverItsCase) {
  ScratchFolder folder;
  folder.write("a.tGa", TgaFile());
  folder.write("b.Pic", PicFile());
  folder.write("c.bmp", BmpFile());
  folder.write("d.tga", PicFile());  // contents of the wrong kind
  Texture t;
  EXPECT_EQ(LoadTexture(t, folder / "a.tGa").width, 2);
  EXPECT_EQ(LoadTexture(t, folder / "b.Pic").width, 3);
  EXPECT_EQ(LoadTexture(t, folder / "c.bmp").width, 1);
  EXPECT_TRUE(IsOneWhiteTexel(LoadTexture(t, folder / "d.tga")));
}

TEST(LoadTexture, UnreadableFilesGiveOneWhiteTexel) {
  ScratchFolder folder;
  for (const char* name : {"icon.ico", "meta.WMF", "meta.emf"}) folder.write(name, BmpFile());
  folder.write("broken.bmp", Bytes{'B', 'M', 0, 0});
  folder.write("empty.tga", Bytes{});
  folder.write("huge.tga", Tga({.width = 32767, .height = 32767}));
  std::filesystem::create_directory(folder.path() / "folder.tga");
  const std::string good = folder.write("good.pic", PicFile());
  for (const char* name : {"icon.ico", "meta.WMF", "meta.emf", "broken.bmp", "empty.tga",
                           "huge.tga", "folder.tga", "missing.tga", "missing"}) {
    Texture t;
    LoadTexture(t, good);  // whatever was there before goes
    t.hasAlpha = true;
    t.glTexture = 4;
    LoadTexture(t, folder / name);
    EXPECT_TRUE(IsOneWhiteTexel(t)) << name;
  }
}

TEST(LoadTexture, AFileOfAnotherKindLeavesTheTextureAsItWas) {
  ScratchFolder folder;
  folder.write("wood.tga", TgaFile());
  folder.write("wood.png", BmpFile());
  Texture fresh;
  EXPECT_TRUE(IsOneWhiteTexel(LoadTexture(fresh, folder / "wood.png")));

  Texture loaded;
  LoadTexture(loaded, folder / "wood.tga");
  loaded.glTexture = 12;
  const Texture before = loaded;
  LoadTexture(loaded, folder / "wood.png");
  EXPECT_EQ(loaded.texels, before.texels);
  EXPECT_EQ(loaded.width, 2);
  EXPECT_EQ(loaded.glTexture, 12u);

  // A texture without any image is given one white texel.
  Texture empty;
  empty.texels.clear();
  empty.width = 0;
  EXPECT_TRUE(IsOneWhiteTexel(LoadTexture(empty, folder / "wood.png")));
}

// The textures of one model: a file named by many materials is read once and shared, and an
// image beyond what is left of the model's budget is one white texel with a note.
TEST(TextureSet, ReadsEachFileOnceAndKeepsToTheBudget) {
  ScratchFolder folder;
  folder.write("a.tga", Tga({.width = 4, .height = 4}));
  folder.write("b.tga", Tga({.width = 4, .height = 4}));
  TextureSet set(20);
  const auto a = set.load(folder.path().string(), "a.tga");
  EXPECT_EQ(a->width, 4);
  EXPECT_EQ(set.load(folder.path().string(), "A.TGA"), a) << "the same file, read once";
  EXPECT_TRUE(set.notes().empty());
  const auto b = set.load(folder.path().string(), "b.tga");
  EXPECT_TRUE(IsOneWhiteTexel(*b));
  ASSERT_EQ(set.notes().size(), 1u);
  EXPECT_NE(set.notes()[0].find("b.tga"), std::string::npos) << set.notes()[0];
}

TEST(SetSize, ReplacesTheImageByOpaqueWhite) {
  Texture t;
  t.at(0, 0) = Texel{1, 2, 3, 4};
  t.hasAlpha = true;
  t.glTexture = 5;
  SetSize(t, 3, 2);
  EXPECT_EQ(t.width, 3);
  EXPECT_EQ(t.height, 2);
  EXPECT_EQ(t.texels, std::vector<Texel>(6, kWhite));
  EXPECT_FALSE(t.hasAlpha);
  EXPECT_EQ(t.glTexture, 0u);
}

TEST(TextureToBitmap, KeepsColoursAndDropsAlpha) {
  Texture t;
  SetSize(t, 3, 2);
  t.at(2, 0) = Texel{0x11, 0x22, 0x33, 0x00};
  t.at(0, 1) = Texel{0xAA, 0xBB, 0xCC, 0x80};
  const Image img = TextureToBitmap(t);
  ASSERT_EQ(img.width(), 3);
  ASSERT_EQ(img.height(), 2);
  EXPECT_EQ(img.at(2, 0), 0xFF112233u);
  EXPECT_EQ(img.at(0, 1), 0xFFAABBCCu);
  EXPECT_EQ(img.at(1, 1), 0xFFFFFFFFu);
}

// The bitmaps of the sample models; the expected pixels were read from the files' bytes with an
// independent script.
TEST(LoadTexture, SampleModelBitmaps) {
  const std::filesystem::path corpus = std::filesystem::path(CME_CORPUS_DIR) / "directx7-sdk";
  CME_REQUIRE_SAMPLE(corpus);
  struct Pixel {
    int x, y;
    std::uint32_t rgb;
  };
  struct Case {
    const char* file;
    int size;
    std::vector<Pixel> pixels;
  };
  const Case cases[] = {
      {"dolphin.bmp",
       64,
       {{0, 0, 0xC3C3C3}, {0, 63, 0xC7C7C7}, {31, 17, 0xC9C9C9}, {50, 40, 0xFFFFFF}}},
      {"seafloor.bmp",  // 8 bits with a palette
       256,
       {{0, 0, 0xEFD69C},
        {255, 0, 0xFFF7D6},
        {0, 255, 0xC6AD84},
        {100, 200, 0xADA57B},
        {128, 3, 0x947342}}},
      {"env3.bmp", 256, {{0, 0, 0x69708C}, {255, 255, 0x4D526C}, {7, 200, 0x0A1011}}},
  };
  for (const Case& c : cases) {
    Texture t;
    LoadTexture(t, (corpus / c.file).string());
    ASSERT_EQ(t.width, c.size) << c.file;
    ASSERT_EQ(t.height, c.size) << c.file;
    EXPECT_FALSE(t.hasAlpha);
    for (const Pixel& p : c.pixels)
      EXPECT_EQ(t.at(p.x, p.y), Rgb(p.rgb)) << c.file << " " << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace cme::test
