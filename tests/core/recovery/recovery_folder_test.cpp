// Recovery copies: the manifest text, which runs' copies a new start is offered, and reading a
// copy back as the model it stood for.
#include "core/recovery/recovery_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/recovery/recovery_writer.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace cme;

TEST(RecoveryManifest, RoundTripsEveryValue) {
  const RecoveryManifest cases[] = {
      {"/home/modder/ship.x", "/home/modder/ship.x", false, 1766000000},
      {"Untitled 2", "Untitled 2", true, 0},
      {"/odd/na=me\\with\nbreaks\r.xsi", "title = with \\n", false, -5},
  };
  for (const RecoveryManifest& m : cases) {
    const std::optional<RecoveryManifest> back = ParseManifest(ManifestText(m));
    ASSERT_TRUE(back) << m.originalPath;
    EXPECT_EQ(*back, m);
  }
  // Every field is on one line of its own, whatever the value holds.
  EXPECT_EQ(ManifestText(cases[2]),
            "corvanta-recovery 1\noriginal=/odd/na=me\\\\with\\nbreaks\\r.xsi\n"
            "title=title = with \\\\n\nuntitled=0\ntime=-5\n");
}

TEST(RecoveryManifest, RefusesOtherText) {
  for (const char* text :
       {"", "original=/a.x\n", "corvanta-recovery 2\noriginal=/a.x\n",
        "corvanta-recovery 1\ntitle=a\n", "corvanta-recovery 1\noriginal=/a\\q.x\n"}) {
    EXPECT_FALSE(ParseManifest(text)) << text;
  }
}

#ifndef _WIN32  // the XDG state home is a convention of Linux desktops
TEST(RecoveryRoot, FollowsTheStateHome) {
  const char* savedXdg = std::getenv("XDG_STATE_HOME");
  const std::string keep = savedXdg ? savedXdg : "";
  setenv("XDG_STATE_HOME", "/tmp/state-here", 1);
  EXPECT_EQ(DefaultRecoveryRoot(), "/tmp/state-here/corvanta-model-editor/recovery");
  setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored, as the rules say
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
  EXPECT_EQ(DefaultRecoveryRoot(), home + "/.local/state/corvanta-model-editor/recovery");
  if (savedXdg) {
    setenv("XDG_STATE_HOME", keep.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}
#endif

class RecoveryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<cme::test::ScratchFolder>();
    dir_ = scratch_->path();
    fs::create_directories(dir_ / "models");
    root_ = (dir_ / "recovery").string();
  }
  void TearDown() override { scratch_.reset(); }

  // The two-material box, as read from the test data.
  static Model Box() {
    Model model;
    EXPECT_EQ(ReadModelFile(std::string(CME_TEST_DATA) + "/models/x_form.x", model).status,
              LoadStatus::Loaded);
    return model;
  }
  static RecoveryManifest Manifest(const std::string& name, std::int64_t time) {
    return {name, "title of " + name, false, time};
  }
  // Every path under `p` (links not followed), relative to it, sorted.
  static std::vector<std::string> Tree(const fs::path& p) {
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(p); it != fs::recursive_directory_iterator();
         ++it)
      paths.push_back(it->path().lexically_relative(p).generic_string());
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // A folder holding what a run's folder holds and more: a lock nobody holds, a copy with its
  // manifest, the temporary files of a write cut short, a model without its manifest, and a file
  // and a folder of somebody else.
  static void FillLikeARun(const fs::path& folder) {
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "lock");
    SaveFileXSI(Box(), (folder / "1.xsi").string());
    std::ofstream(folder / "1.manifest", std::ios::binary)
        << ManifestText(Manifest("/m/there.x", 1));
    std::ofstream(folder / "2.xsi") << "not a whole model";
    std::ofstream(folder / "3.manifest.tmp") << "corvanta-recovery 1\n";
    std::ofstream(folder / ".4.xsi.0123abcd.tmp") << "half";
    std::ofstream(folder / "notes.txt") << "mine";
    std::ofstream(folder / "sub" / "5.xsi") << "mine too";
  }
  std::size_t FilesUnder(const fs::path& p) const {
    std::size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(p); it != fs::recursive_directory_iterator();
         ++it)
      n += it->is_regular_file();
    return n;
  }

  std::unique_ptr<cme::test::ScratchFolder> scratch_;
  fs::path dir_;
  std::string root_;
};

TEST_F(RecoveryFolder, OffersOnlyTheCopiesOfRunsThatEnded) {
  const Model box = Box();
  auto ended = std::make_unique<RecoverySession>(root_);
  ASSERT_TRUE(ended->ok());
  ASSERT_TRUE(ended->Write(1, box, Manifest("/m/late.x", 200)));
  ASSERT_TRUE(ended->Write(2, box, Manifest("/m/early.x", 100)));
  ASSERT_TRUE(ended->Write(3, box, Manifest("/m/saved.x", 150)));
  ended->Remove(3);  // saved or closed before the run ended

  RecoverySession running(root_);
  ASSERT_TRUE(running.ok());
  ASSERT_TRUE(running.Write(1, box, Manifest("/m/open-elsewhere.x", 50)));

  // While the first run holds its folder, nothing of it is offered.
  EXPECT_TRUE(LeftCopies(root_).empty());

  ended.reset();  // the run ends without removing its copies, as a killed one does
  LeftCopies left(root_);
  ASSERT_EQ(left.copies().size(), 2u);
  EXPECT_EQ(left.copies()[0].manifest, Manifest("/m/early.x", 100));
  EXPECT_EQ(left.copies()[1].manifest, Manifest("/m/late.x", 200));
  // A second start at the same moment does not get them too.
  EXPECT_TRUE(LeftCopies(root_).empty());
}

TEST_F(RecoveryFolder, DiscardedAndHalfWrittenCopiesLeaveNothingBehind) {
  std::string folder;
  {
    RecoverySession run(root_);
    folder = run.folder();
    ASSERT_TRUE(run.Write(1, Box(), Manifest("/m/a.x", 1)));
    ASSERT_TRUE(run.Write(2, Box(), Manifest("/m/b.x", 2)));
  }
  // A model whose manifest was never written, and a temporary file of a write cut short.
  fs::copy_file(fs::path(folder) / "1.xsi", fs::path(folder) / "7.xsi");
  std::ofstream(fs::path(folder) / "8.manifest.tmp") << "corvanta-recovery 1\n";
  {
    LeftCopies left(root_);
    ASSERT_EQ(left.copies().size(), 2u);
    LeftCopies::Discard(left.copies()[0]);
  }
  EXPECT_EQ(FilesUnder(folder), 3u);  // b's two files and the lock
  {
    LeftCopies left(root_);
    ASSERT_EQ(left.copies().size(), 1u);
    EXPECT_EQ(left.copies()[0].manifest.originalPath, "/m/b.x");
    LeftCopies::Discard(left.copies()[0]);
  }
  EXPECT_FALSE(fs::exists(folder));
  // A run that ends with every copy removed takes its folder with it.
  {
    RecoverySession run(root_);
    ASSERT_TRUE(run.Write(1, Box(), Manifest("/m/a.x", 1)));
    run.Remove(1);
  }
  EXPECT_TRUE(fs::is_empty(root_));
}

// Only "<pid>-<ms>" folders are runs: a folder of another name, and one whose run is still setting
// it up (named ".new" until its lock is taken), are never looked into, whatever they hold. In a
// run's own folder only the files a run writes are removed, one by one.
TEST_F(RecoveryFolder, ClearsOnlyTheFilesOfItsOwnRuns) {
  const fs::path foreign = fs::path(root_) / "photos";
  const fs::path settingUp = fs::path(root_) / "4242-1766000000000.new";
  const fs::path dead = fs::path(root_) / "4243-1766000000001";
  for (const fs::path& folder : {foreign, settingUp, dead}) FillLikeARun(folder);
  const std::vector<std::string> foreignBefore = Tree(foreign), setupBefore = Tree(settingUp);
  {
    LeftCopies left(root_);
    ASSERT_EQ(left.copies().size(), 1u);
    EXPECT_EQ(left.copies()[0].manifestPath, (dead / "1.manifest").string());
    EXPECT_FALSE(left.copies()[0].unknownOrigin);
    LeftCopies::Discard(left.copies()[0]);
  }
  EXPECT_EQ(Tree(foreign), foreignBefore);
  EXPECT_EQ(Tree(settingUp), setupBefore);
  // The copy, the half-written model and the temporary files went; what is not ours keeps the
  // folder.
  EXPECT_EQ(Tree(dead), (std::vector<std::string>{"lock", "notes.txt", "sub", "sub/5.xsi"}));
}

#ifndef _WIN32  // symbolic links need rights that Windows users seldom have
// A link is never followed: not a run folder's name leading elsewhere, not a lock or a copy
// inside a run's folder.
TEST_F(RecoveryFolder, NeverGoesThroughALink) {
  const fs::path outside = dir_ / "outside";
  FillLikeARun(outside);
  std::ofstream(outside / "7.manifest") << "corvanta-recovery 1\noriginal=/m/linked.x\n";
  const std::vector<std::string> outsideBefore = Tree(outside);
  fs::create_directories(root_);
  fs::create_directory_symlink(outside, fs::path(root_) / "4244-1766000000002");
  // A run's folder whose lock is a link: the run is not ours to claim.
  const fs::path linkedLock = fs::path(root_) / "4245-1766000000003";
  fs::create_directories(linkedLock);
  fs::create_symlink(outside / "lock", linkedLock / "lock");
  std::ofstream(linkedLock / "2.xsi") << "left alone";
  // A dead run whose copy names are links to the outside files.
  const fs::path dead = fs::path(root_) / "4246-1766000000004";
  fs::create_directories(dead);
  std::ofstream(dead / "lock");
  fs::create_symlink(outside / "1.xsi", dead / "7.xsi");
  fs::create_symlink(outside / "7.manifest", dead / "7.manifest");
  fs::create_symlink(outside / "2.xsi", dead / "2.xsi");
  { EXPECT_TRUE(LeftCopies(root_).empty()); }
  EXPECT_EQ(Tree(outside), outsideBefore);
  EXPECT_EQ(Tree(linkedLock), (std::vector<std::string>{"2.xsi", "lock"}));
  EXPECT_EQ(Tree(dead), (std::vector<std::string>{"2.xsi", "7.manifest", "7.xsi", "lock"}));
}
#endif

// A whole model whose manifest is damaged is still the user's work: it is offered as a copy of
// unknown origin, to be saved under a new name. With a damaged model too there is nothing to
// offer, and both go.
TEST_F(RecoveryFolder, ACopyWithADamagedManifestIsOfferedAsOfUnknownOrigin) {
  std::string folder;
  Model edited = Box();
  edited.root.name = "renamed";
  {
    RecoverySession run(root_);
    folder = run.folder();
    ASSERT_TRUE(run.Write(1, edited, Manifest("/m/a.x", 1)));
    ASSERT_TRUE(run.Write(2, edited, Manifest("/m/b.x", 2)));
  }
  std::ofstream(fs::path(folder) / "1.manifest") << "corvanta-rec";
  std::ofstream(fs::path(folder) / "2.manifest") << "corvanta-rec";
  std::ofstream(fs::path(folder) / "2.xsi") << "not a model at all";
  LeftCopies left(root_);
  ASSERT_EQ(left.copies().size(), 1u);
  const LeftCopy& copy = left.copies()[0];
  EXPECT_TRUE(copy.unknownOrigin);
  EXPECT_EQ(copy.modelPath, (fs::path(folder) / "1.xsi").string());
  EXPECT_EQ(copy.manifest.title, "a recovered model of unknown origin");
  EXPECT_TRUE(copy.manifest.untitled);
  EXPECT_GT(copy.manifest.savedAt, 1766000000);  // the model file's time
  EXPECT_FALSE(fs::exists(fs::path(folder) / "2.xsi"));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "2.manifest"));
  Model back;
  ASSERT_EQ(ReadLeftCopy(copy, back).status, LoadStatus::Loaded);
  EXPECT_EQ(back.root.name, "renamed");
}

TEST_F(RecoveryFolder, ACopyReadsBackWithTheTexturesBesideTheOriginal) {
  // The box names "Wood.BMP"; the original's folder holds it as one red pixel.
  const fs::path original = dir_ / "models" / "box.x";
  fs::copy_file(std::string(CME_TEST_DATA) + "/models/x_form.x", original);
  // A 1 by 1 24-bit bitmap: file header, info header, one blue-green-red pixel padded to 4.
  unsigned char bmp[58] = {'B', 'M', 58};
  bmp[10] = 54;
  bmp[14] = 40;
  bmp[18] = 1;  // width
  bmp[22] = 1;  // height
  bmp[26] = 1;  // planes
  bmp[28] = 24;
  bmp[34] = 4;
  bmp[56] = 255;  // red
  std::ofstream(dir_ / "models" / "wood.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  Model edited;
  ASSERT_EQ(ReadModelFile(original.string(), edited).status, LoadStatus::Loaded);
  ASSERT_EQ(edited.materials[0].texture->texels[0], (Texel{255, 0, 0, 255}));
  edited.root.name = "renamed";
  {
    RecoverySession run(root_);
    ASSERT_TRUE(run.Write(1, edited, Manifest(original.string(), 5)));
  }
  LeftCopies left(root_);
  ASSERT_EQ(left.copies().size(), 1u);
  Model back;
  ASSERT_EQ(ReadLeftCopy(left.copies()[0], back).status, LoadStatus::Loaded);
  EXPECT_EQ(back.root.name, "renamed");
  ASSERT_EQ(back.materials.size(), 2u);
  EXPECT_EQ(back.materials[0].texture->texels[0], (Texel{255, 0, 0, 255}));
}

// The writer's thread does what it is asked in order: a copy removed right after a write never
// survives it, and a write that fails says so.
TEST_F(RecoveryFolder, TheWriterKeepsTheOrderOfWritesAndRemovals) {
  RecoverySession run(root_);
  std::vector<std::pair<int, bool>> told;  // read only after Flush
  {
    RecoveryWriter writer(run);
    const Model box = Box();
    for (int slot = 1; slot <= 3; ++slot) {
      writer.Write(slot, box, Manifest("/m/" + std::to_string(slot) + ".x", slot),
                   [&told, slot](bool written) { told.emplace_back(slot, written); });
    }
    writer.Remove(2);
    writer.Flush();
    EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}}));
    EXPECT_TRUE(fs::exists(fs::path(run.folder()) / "1.xsi"));
    EXPECT_FALSE(fs::exists(fs::path(run.folder()) / "2.manifest"));
    EXPECT_FALSE(fs::exists(fs::path(run.folder()) / "2.xsi"));

#ifndef _WIN32  // Windows removes no folder that holds an open file, such as the lock
    fs::remove_all(run.folder());  // nowhere to write to any more
    writer.Write(4, box, Manifest("/m/4.x", 4),
                 [&told](bool written) { told.emplace_back(4, written); });
#endif
  }  // the writer finishes before it goes
#ifndef _WIN32
  EXPECT_EQ(told.back(), (std::pair<int, bool>{4, false}));
#endif
}

}  // namespace
