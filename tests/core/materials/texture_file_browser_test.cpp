// The Load Texture dialog's browsing, mask, filter and preview, on a scratch folder.
#include "core/materials/texture_file_browser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/materials/test_textures.h"

namespace cme {
namespace {
namespace fs = std::filesystem;

// Gives each test a folder of its own on disk, named after the test and emptied first, so that
// leftovers of an earlier run cannot change a listing. A browser is then started on that folder
// and driven as the dialog would drive it: by list positions, by text typed into the edit box and
// by taking the preview at the end. Folder, mask, selection and preview live on in the browser
// between calls, so the order of steps in a test matters. The mask matching is tested separately,
// without any files.
class TextureFileBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::absolute(fs::path(CME_BINARY_DIR) / "browser_scratch" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    fs::create_directories(dir_ / "Other");
    WriteTga(dir_ / "red.tga", 4, 2, [](int, int) { return Texel{255, 0, 0, 255}; });
    // Halving brings 0 to 511 into the range of a byte, so red and green tell which part of the
    // image is shown, to within two texels.
    WriteTga(dir_ / "GRADIENT.TGA", 512, 512, [](int x, int y) {
      return Texel{static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y / 2), 7, 255};
    });
    // These contain plain text. Listing goes by name alone, so three of them still appear under
    // the default mask, and broken.tga serves as the file that cannot be read.
    for (const char* name : {"wall.bmp", "sky.pic", "notes.txt", "broken.tga"})
      std::ofstream(dir_ / name) << "not an image";
  }
  fs::path dir_;
};

TEST_F(TextureFileBrowserTest, ListsFoldersAndTheFilesOfTheMaskSorted) {
  TextureFileBrowser browser(dir_);
  EXPECT_EQ(browser.mask(), "*.bmp;*.tga;*.pic");
  EXPECT_EQ(browser.editText(), "*.bmp;*.tga;*.pic");
  // Sorting ignores case: GRADIENT.TGA comes between broken and red, where a comparison by
  // character code would put it first. It also matches *.tga despite its capitals.
  EXPECT_EQ(browser.files(), (std::vector<std::string>{"broken.tga", "GRADIENT.TGA", "red.tga",
                                                       "sky.pic", "wall.bmp"}));

  const auto& folders = browser.folders();
  ASSERT_GE(folders.size(), 3u);
  // The folder list runs from the root down to the current folder and ends with its subfolders, so
  // the last two entries are the ones made in the set-up.
  EXPECT_EQ(folders[folders.size() - 2].label, "Other");
  EXPECT_EQ(folders.back().label, "sub");
  const auto current =
      std::find_if(folders.begin(), folders.end(), [](const auto& f) { return f.isCurrent; });
  ASSERT_NE(current, folders.end());
  EXPECT_EQ(current->path, dir_.lexically_normal());
  EXPECT_EQ(folders.front().path, dir_.root_path());

  ASSERT_TRUE(browser.ChooseFolder(static_cast<int>(folders.size()) - 1));
  EXPECT_EQ(browser.folder(), (dir_ / "sub").lexically_normal());
  EXPECT_TRUE(browser.files().empty());
  // A failed change must leave the browser where it was, which the next check confirms.
  EXPECT_FALSE(browser.ChangeFolder(dir_ / "missing"));
  EXPECT_EQ(browser.folder(), (dir_ / "sub").lexically_normal());
}

TEST_F(TextureFileBrowserTest, FileTypeSelectorSetsTheMask) {
  TextureFileBrowser browser(dir_);
  const auto filters = TextureFileBrowser::filterEntries();
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_EQ(filters[0].description, "Compatible Files");
  EXPECT_EQ(filters[2].description, "TGA Files");
  // The filter is chosen by its position in filterEntries, counted from 0.
  browser.ChooseFilter(2);
  EXPECT_EQ(browser.mask(), "*.tga");
  EXPECT_EQ(browser.files(), (std::vector<std::string>{"broken.tga", "GRADIENT.TGA", "red.tga"}));
  browser.ChooseFilter(3);
  EXPECT_EQ(browser.files(), (std::vector<std::string>{"sky.pic"}));
  // A typed mask works like a chosen one.
  EXPECT_FALSE(browser.EditAccepted("*.txt"));
  EXPECT_EQ(browser.files(), (std::vector<std::string>{"notes.txt"}));
}

TEST(TextureFileBrowserMask, MatchesEachPatternIgnoringCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {{"a.TGA", "*.tga", true},       {"a.tga.bak", "*.tga", false},
               {"a.bmp", "*.bmp;*.tga", true}, {"x.pic", "*.bmp; *.pic", true},
               {"tex1.bmp", "tex?.bmp", true}, {"tex12.bmp", "tex?.bmp", false},
               {"anything", "*", true},        {"a.tga", "", false}};
  for (const auto& c : cases)
    EXPECT_EQ(TextureFileBrowser::MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST_F(TextureFileBrowserTest, SelectingAFilePreviewsItAndNamesItInTheCaption) {
  TextureFileBrowser browser(dir_);
  browser.BeginOpening();
  EXPECT_EQ(browser.caption(), "Load Texture");
  EXPECT_FALSE(browser.TakePreview()) << "Load before any selection hands nothing over";

  // Looks up the position in the current listing, because LoadPreview takes a position and not a
  // name. For a name that is not listed it gives the size of the list, which is no valid position.
  const auto index = [&](const std::string& name) {
    const auto& f = browser.files();
    return static_cast<int>(std::find(f.begin(), f.end(), name) - f.begin());
  };
  browser.LoadPreview(index("red.tga"));
  EXPECT_EQ(browser.caption(), "Load Texture - [red.tga]");
  EXPECT_EQ(browser.editText(), "red.tga");
  ASSERT_TRUE(browser.preview());
  ASSERT_EQ(browser.preview()->width, 4);
  ASSERT_EQ(browser.preview()->height, 2);
  EXPECT_EQ(browser.preview()->at(3, 1), (Texel{255, 0, 0, 255}));
  const Image area = browser.PreviewArea(0xFF102030u);
  // The image is centred in an area of 256 by 256 at its own size: (256 - 4)/2 = 126 and (256 -
  // 2)/2 = 127. It covers columns 126 to 129 and rows 127 to 128, and the points just outside show
  // the background passed in.
  EXPECT_EQ(area.at(126, 127), 0xFFFF0000u);
  EXPECT_EQ(area.at(129, 128), 0xFFFF0000u);
  EXPECT_EQ(area.at(130, 128), 0xFF102030u);
  EXPECT_EQ(area.at(126, 126), 0xFF102030u);

  // An unreadable file still previews, as one white texel.
  browser.LoadPreview(index("broken.tga"));
  EXPECT_EQ(browser.caption(), "Load Texture - [broken.tga]");
  ASSERT_TRUE(browser.preview());
  EXPECT_EQ(browser.preview()->width, 1);
  // A single texel lands at (256 - 1)/2, rounded down to 127.
  EXPECT_EQ(browser.PreviewArea(0xFF000000u).at(127, 127), 0xFFFFFFFFu);

  // A large image shows its centre part.
  browser.LoadPreview(index("GRADIENT.TGA"));
  const Image big = browser.PreviewArea(0);
  // The part shown starts at (512 - 256)/2 = 128 in both directions. Texel 128 gives 128/2 = 64,
  // and the last one shown, 383, gives 191.
  EXPECT_EQ(big.at(0, 0), 0xFF000000u | (64u << 16) | (64u << 8) | 7u);
  EXPECT_EQ(big.at(255, 255), 0xFF000000u | (191u << 16) | (191u << 8) | 7u);

  // Taking the preview moves it out together with the file's full path, so a second take without a
  // new selection has nothing to give.
  const auto chosen = browser.TakePreview();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->texture->width, 512);
  EXPECT_EQ(fs::path(chosen->fileName), dir_.lexically_normal() / "GRADIENT.TGA");
  EXPECT_FALSE(browser.preview()) << "the dialog keeps no reference after Load";

  // The next opening starts without a preview but in the same folder.
  browser.BeginOpening();
  EXPECT_FALSE(browser.TakePreview());
  EXPECT_EQ(browser.caption(), "Load Texture");
  EXPECT_EQ(browser.folder(), dir_.lexically_normal());
}

TEST_F(TextureFileBrowserTest, EditBoxOpensFoldersSelectsFilesAndEnterLoadsTheSelection) {
  TextureFileBrowser browser(dir_);
  EXPECT_FALSE(browser.EditAccepted("sub"));
  EXPECT_EQ(browser.folder(), (dir_ / "sub").lexically_normal());
  // A full path does two things at once: it changes back to the file's folder and selects the file
  // there. Loading takes a second Enter on the same name.
  EXPECT_FALSE(browser.EditAccepted((dir_ / "red.tga").string()));
  EXPECT_EQ(browser.folder(), dir_.lexically_normal());
  EXPECT_EQ(browser.caption(), "Load Texture - [red.tga]");
  EXPECT_EQ(browser.files()[static_cast<std::size_t>(browser.selectedFile())], "red.tga");
  EXPECT_TRUE(browser.EditAccepted("red.tga")) << "Enter on the previewed file means Load";
  // A name that leads nowhere leaves the selection and its caption untouched.
  EXPECT_FALSE(browser.EditAccepted("nothing-here.tga"));
  EXPECT_EQ(browser.caption(), "Load Texture - [red.tga]");
}

TEST_F(TextureFileBrowserTest, DrivesIncludeTheRootAndTheDriveOfTheFolderIsKnown) {
  TextureFileBrowser browser(dir_);
  ASSERT_FALSE(browser.drives().empty());
  const int drive = browser.currentDrive();
  ASSERT_GE(drive, 0);
  const std::string root = browser.drives()[static_cast<std::size_t>(drive)].path.generic_string();
  // Checks that the folder's path starts with the drive's. A trailing slash is cut off first
  // unless it is the whole path: "D:/" is compared as "D:", while "/" stays as it is. Searching
  // backwards from position 0 can match just at the start.
  EXPECT_EQ(dir_.lexically_normal().generic_string().rfind(
                root.substr(0, root.size() - (root.size() > 1 && root.back() == '/')), 0),
            0u);
  ASSERT_TRUE(browser.ChooseDrive(0));
  EXPECT_EQ(browser.folder(), browser.drives()[0].path.lexically_normal());
}

}  // namespace
}  // namespace cme
