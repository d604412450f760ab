// Save as the model window runs it, with fake dialogs: what the file leaves out is said before
// anything is written, and the textures go beside the saved file by the one copy rule.
#include "core/edit/model_saving.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/formats/xsi/model_reader.h"
#include "support/scratch_folder.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

struct Messages : MessagePort {
  std::vector<std::pair<std::string, std::string>> shown, asked;  // text, caption
  std::deque<Answer> answers;
  void ShowMessage(const std::string& text, const std::string& caption) override {
    shown.emplace_back(text, caption);
  }
  Answer AskYesNoCancel(const std::string& text, const std::string& caption) override {
    asked.emplace_back(text, caption);
    if (answers.empty()) return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

struct Files : FileDialogPort {
  std::optional<std::string> OpenFileName(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&,
                                          const std::string&) override {
    return std::nullopt;
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A skeleton: 45 bone frames without a mesh, with 23 or 24 keys each (1 050 in all), and one
// frame with a mesh and keys of its own, which the file keeps.
void makeSkeleton(DataHandler& data) {
  data.root.name = "root";
  for (int i = 0; i < 45; ++i) {
    Frame& bone = data.root.children.emplace_back("bone" + std::to_string(i));
    bone.hasAnimation = true;
    const float values[3] = {1, 2, 3};
    for (int k = 0; k < (i < 15 ? 24 : 23); ++k) bone.animationKey.keys.emplace_back(k, 3, values);
  }
  Frame& skin = data.root.children.emplace_back("skin");
  skin.hasMesh = true;
  skin.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  skin.faces = {{0, 1, 2}};
  skin.hasAnimation = true;
  const float values[3] = {4, 5, 6};
  skin.animationKey.keys.emplace_back(0, 3, values);
}

TEST(SaveModel, SaysWhatTheXsiFileLeavesOutBeforeItWrites) {
  test::ScratchFolder dir;
  DataHandler data;
  makeSkeleton(data);
  data.Modified = true;
  std::string fileName = dir / "skeleton.xsi";
  Messages messages;
  Files files;
  std::string accepted;
  SavePorts ports{files, messages, {}, {}, &accepted};

  // No: nothing is written and nothing changes.
  messages.answers = {Answer::No};
  EXPECT_EQ(SaveModel(data, fileName, ports), SaveOutcome::Cancelled);
  ASSERT_EQ(messages.asked.size(), 1u);
  EXPECT_EQ(messages.asked[0].first,
            "Saving as .xsi leaves out: 1 050 animation keys on 45 frames without a mesh"
            "\n\nSave anyway?");
  EXPECT_EQ(messages.asked[0].second, "Save");
  EXPECT_FALSE(fs::exists(fileName));
  EXPECT_TRUE(data.Modified);

  // Yes: written as the game's rule says, with the mesh frame's keys only.
  messages.answers = {Answer::Yes};
  EXPECT_EQ(SaveModel(data, fileName, ports), SaveOutcome::Saved);
  EXPECT_FALSE(data.Modified);
  Model back;
  ASSERT_TRUE(ReadModelFile(fileName, back).ok());
  std::size_t keys = 0;
  for (const Frame& f : back.root.children) keys += f.animationKey.keys.size();
  EXPECT_EQ(keys, 1u);

  // The same losses once agreed to are not asked about again; new ones are.
  messages.asked.clear();
  EXPECT_EQ(SaveModel(data, fileName, ports), SaveOutcome::Saved);
  EXPECT_TRUE(messages.asked.empty());
  data.root.children[0].emissive = true;
  EXPECT_EQ(SaveModel(data, fileName, ports), SaveOutcome::Cancelled);
  ASSERT_EQ(messages.asked.size(), 1u);
  EXPECT_NE(messages.asked[0].first.find("; 1 frame option on 1 frame without a mesh"),
            std::string::npos)
      << messages.asked[0].first;

  // A model the file holds whole is saved without a question.
  DataHandler whole;
  whole.root.name = "whole";
  std::string wholeName = dir / "whole.xsi";
  messages.asked.clear();
  EXPECT_EQ(SaveModel(whole, wholeName, ports), SaveOutcome::Saved);
  EXPECT_TRUE(messages.asked.empty());
}

// Save copies the textures beside the saved file by the copy rule everyone follows: an equal file
// is used as it is, a different file of the name is never replaced (the copy takes a free name,
// which the model then names), and names are UTF-8 on every system.
TEST(SaveModel, TexturesGoBesideTheSavedFileWithoutReplacingAny) {
  test::ScratchFolder dir;
  const fs::path source = dir.path() / "source", target = dir.path() / "cible-é";
  fs::create_directories(source);
  fs::create_directories(target);
  std::ofstream(source / "wood.tga", std::ios::binary) << "the model's wood";
  std::ofstream(source / "stone.tga", std::ios::binary) << "stone";
  std::ofstream(target / "WOOD.TGA", std::ios::binary) << "another wood";
  std::ofstream(target / "stone.tga", std::ios::binary) << "stone";
  DataHandler data;
  data.textureFolder = source.string();
  for (const char* name : {"wood.tga", "stone.tga", "missing.tga"}) {
    MaterialData m;
    m.hasTexture = true;
    m.textureFile = name;
    m.diffuse.x = static_cast<float>(data.materials.size());
    data.materials.push_back(m);
  }
  std::vector<std::string> previous;
  const std::vector<std::string> copies = GatherTextures(data, (target).string(), &previous);
  EXPECT_EQ(copies, std::vector<std::string>{"wood.tga as wood-2.tga"});
  EXPECT_EQ(previous, (std::vector<std::string>{"wood.tga", "stone.tga", "missing.tga"}));
  EXPECT_EQ(data.materials[0].textureFile, "wood-2.tga");
  EXPECT_EQ(data.materials[1].textureFile, "stone.tga");
  EXPECT_EQ(data.materials[2].textureFile, "missing.tga");
  EXPECT_EQ(slurp(target / "WOOD.TGA"), "another wood");
  EXPECT_EQ(slurp(target / "wood-2.tga"), "the model's wood");
  // Saved again, the copy made before is found equal: nothing more is copied.
  data.textureFolder = source.string();
  data.materials[0].textureFile = "wood.tga";
  EXPECT_TRUE(GatherTextures(data, target.string()).empty());
  EXPECT_EQ(data.materials[0].textureFile, "wood-2.tga");
}

}  // namespace
}  // namespace cme
