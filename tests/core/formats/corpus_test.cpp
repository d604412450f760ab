// Real model files made by other tools: each text file loads or ends with its message, the
// binary one is refused, and every loaded model survives a trip through dotXSI.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "support/scratch_folder.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

std::size_t frameCount(const Frame& f) {
  std::size_t n = 1;
  for (const Frame& c : f.children) n += frameCount(c);
  return n;
}

TEST(Corpus, EveryFileLoadsOrEndsWithItsMessageAndConverts) {
  const fs::path dir = fs::path(CME_CORPUS_DIR) / "directx7-sdk";
  CME_REQUIRE_SAMPLE(dir);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".x") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    Model model;
    const LoadResult r = ReadModelFile(entry.path().string(), model);
    if (name == "tpot1-binary.x") {
      EXPECT_EQ(r.status, LoadStatus::NotValid);
      EXPECT_EQ(r.caption, "Not a valid .X file");
      continue;
    }
    if (name == "envcube.x") {
      // Comments after values: the load stops there with a message and keeps what it read.
      EXPECT_EQ(r.status, LoadStatus::EndedEarly);
      EXPECT_NE(r.text.find("envcube.x, line "), std::string::npos) << r.text;
      EXPECT_EQ(model.root.name, "cube_root");
      continue;
    }
    ASSERT_EQ(r.status, LoadStatus::Loaded) << name << ": " << r.text;
    EXPECT_FALSE(model.root.name.empty()) << name;

    // Reals are written with six digits, so the first trip may round; from then on the text is
    // a fixed point and the structure is unchanged.
    const std::string text = XsiText(model);
    Model again;
    const LoadResult back = ReadModelText(text, name + ".xsi", again, dir.string());
    ASSERT_TRUE(back.ok()) << name << ": " << back.text;
    EXPECT_EQ(XsiText(again), text) << name;
    EXPECT_EQ(frameCount(again.root), frameCount(model.root)) << name;
    EXPECT_EQ(again.materials.size(), model.materials.size()) << name;
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
      EXPECT_EQ(again.materials[i].textureFile, model.materials[i].textureFile) << name;
    }
  }
  EXPECT_GE(files, 6);
}

// Every fixture that loads converts to a text that converts to itself.
TEST(Corpus, EveryFixtureConvertsToAFixedPoint) {
  int converted = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(CME_TEST_DATA) / "models")) {
    const std::string name = entry.path().filename().string();
    Model model;
    if (!ReadModelFile(entry.path().string(), model).ok()) continue;
    ++converted;
    const std::string text = XsiText(model);
    Model again;
    const LoadResult back = ReadModelText(text, name + ".xsi", again, "", false);
    ASSERT_TRUE(back.ok()) << name << ": " << back.text;
    EXPECT_EQ(XsiText(again), text) << name;
  }
  EXPECT_GE(converted, 4);
}

TEST(Corpus, TexturesAreFoundBesideTheModel) {
  const fs::path model = fs::path(CME_CORPUS_DIR) / "directx7-sdk" / "dolphin.x";
  CME_REQUIRE_SAMPLE(model);
  Model m;
  ASSERT_TRUE(ReadModelFile(model.string(), m).ok());
  ASSERT_EQ(m.materials.size(), 1u);
  EXPECT_EQ(m.materials[0].textureFile, "dolphin.bmp");
  EXPECT_EQ(m.root.vertices.size(), 285u);
}

}  // namespace
}  // namespace cme
