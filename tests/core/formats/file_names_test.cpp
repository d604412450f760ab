// A model in a folder whose name has letters beyond ASCII opens with the texture beside it, and
// saves there over an older file of the same name.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/file_names.h"
#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "support/scratch_folder.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

TEST(FileNames, AModelInAFolderNamedBeyondAsciiOpensWithItsTextureAndSavesThere) {
  const test::ScratchFolder scratch;
  const std::string folder = Utf8FromPath(scratch.path()) + "/Mod\u00e8les \u00fc \u6a21\u578b";
  fs::create_directories(PathFromUtf8(folder));
  const fs::path examples = fs::path(CME_TEST_DATA) / ".." / ".." / "examples";
  fs::copy_file(examples / "crate.x", PathFromUtf8(folder + "/Kiste \u00e4.x"));
  fs::copy_file(examples / "crate.tga", PathFromUtf8(folder + "/crate.tga"));

  Model model;
  const LoadResult r = ReadModelFile(folder + "/Kiste \u00e4.x", model);
  ASSERT_TRUE(r.ok()) << r.caption << ": " << r.text;
  bool textured = false;
  for (const auto& m : model.materials) {
    if (m.textureFile == "crate.tga") textured = m.texture->width > 1 && m.texture->height > 1;
  }
  EXPECT_TRUE(textured) << "the texture beside the model was not loaded";

  const std::string saved = folder + "/Kiste \u00e4.xsi";
  Model older;
  older.root.name = "older";
  ASSERT_TRUE(SaveFileXSI(older, saved));
  ASSERT_TRUE(SaveFileXSI(model, saved));
  Model back;
  ASSERT_TRUE(ReadModelFile(saved, back).ok());
  EXPECT_EQ(back.root.children.size(), model.root.children.size());
  EXPECT_EQ(XsiText(back), XsiText(model));
}

}  // namespace
}  // namespace cme
