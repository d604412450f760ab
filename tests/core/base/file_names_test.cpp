// UTF-8 file names reach the file system as the letters they spell, new files are made
// exclusively and written byte for byte, and a name's extension is that of its file part.
#include "core/base/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

class FileNames : public ::testing::Test {
 protected:
  static std::string contents(const fs::path& path) {
    std::FILE* file = OpenFile(path, "rb");
    if (!file) return "<cannot open>";
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, n);
    std::fclose(file);
    return text;
  }
  test::ScratchFolder scratch_;
  const fs::path dir_ = scratch_.path();
};

const char* const kNames[] = {"plain.x", "Mod\u00e8les \u00fc", "\u6a21\u578b.xsi",
                              "emoji \U0001F642.x"};

TEST_F(FileNames, Utf8NamesAreTheLettersTheFolderLists) {
  for (const char* name : kNames) {
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(name)), name);
    const std::string nested = Utf8FromPath(dir_) + "/" + name + "/" + name;
    fs::create_directories(PathFromUtf8(nested).parent_path());
    std::FILE* file = OpenFile(PathFromUtf8(nested), "wb");
    ASSERT_TRUE(file) << name;
    std::fclose(file);
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(nested).filename()), name);
  }
  // What the system lists is what was asked for, not the bytes read in another code page.
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    listed.push_back(Utf8FromPath(entry.path().filename()));
    EXPECT_TRUE(fs::is_regular_file(entry.path() / entry.path().filename())) << listed.back();
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST_F(FileNames, ANewFileIsWrittenByteForByteAndNeverTwice) {
  const fs::path path = PathFromUtf8(Utf8FromPath(dir_) + "/neu \u00df.tmp");
  std::FILE* file = CreateNewFile(path);
  ASSERT_TRUE(file);
  const std::string bytes = "line\nnext\r\nlast\n\x1a tail";
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fclose(file), 0);
  EXPECT_EQ(contents(path), bytes) << "line ends as written, nothing added";

  std::FILE* again = CreateNewFile(path);
  EXPECT_FALSE(again) << "the name was taken";
  if (again) std::fclose(again);
  EXPECT_EQ(contents(path), bytes);
  EXPECT_FALSE(CreateNewFile(dir_ / "missing" / "x.tmp"));
}

// Model files, texture names and saved names all take their extension by this one rule: the file
// part as the system splits the name.
TEST(UpperExtension, FromTheLastDotOfTheFilePart) {
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"model.x", ".X"},          {"dir/Model.Xsi", ".XSI"},
      {"archive.tar.gz", ".GZ"},  {"no extension", ""},
      {"folder.d/texture", ""},   {"", ""},
      {".hidden", ".HIDDEN"},     {"trailing.", "."},
#ifdef _WIN32
      {"maps.v2\\wood", ""},      {"C:wood", ""},
      {"maps\\wood.tga", ".TGA"},
#else
      // A backslash is a letter of a file name here, not a folder separator.
      {"maps.v2\\wood", ".V2\\WOOD"},
      {"maps\\wood.tga", ".TGA"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(UpperExtension(c.name), c.extension) << c.name;
}

}  // namespace
}  // namespace cme
