// Files as the model and texture readers see them: only regular files open, without waiting,
// a file another program shortens while it is mapped reads as zeros past its new end, and
// pages given back read their bytes again.
#include "core/base/mapped_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_folder.h"

// FIFOs and shortening a file in place are POSIX matters.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

namespace cme {
namespace {

TEST(MappedFile, AFileShortenedWhileMappedReadsZerosInsteadOfEndingTheProcess) {
  const test::ScratchFolder scratch;
  const long page = sysconf(_SC_PAGESIZE);
  const std::string text(static_cast<std::size_t>(3 * page), 'x');
  const std::string path = scratch.write("shrinks.x", text);
  MappedFile file(path);
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(file.size(), text.size());
  EXPECT_EQ(file.text()[0], 'x');
  ASSERT_EQ(truncate(path.c_str(), page), 0);
  EXPECT_EQ(file.text()[static_cast<std::size_t>(page) - 1], 'x') << "what is still there";
  EXPECT_EQ(file.text()[text.size() - 1], '\0') << "what is gone";
  EXPECT_TRUE(file.truncated());
}

// Pages given back are read from the file again when they are looked at after all, and still
// read as zeros once the file has lost them.
TEST(MappedFile, PagesGivenBackReadTheirBytesAgain) {
  const test::ScratchFolder scratch;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::string text(5 * page, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
  const std::string path = scratch.write("pages.x", text);
  MappedFile file(path);
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(file.text(), text);
  file.dropRange(page / 2, 3 * page + 10);
  file.dropBefore(2 * page + 1);
  file.dropRange(4 * page, 100 * page);
  EXPECT_EQ(file.text(), text);
  EXPECT_FALSE(file.truncated());
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(page)), 0);
  file.dropRange(0, text.size());
  EXPECT_EQ(file.text()[page - 1], text[page - 1]);
  EXPECT_EQ(file.text()[2 * page], '\0');
  EXPECT_TRUE(file.truncated());
}

TEST(MappedFile, OnlyRegularFilesOpen) {
  const test::ScratchFolder scratch;
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(MappedFile(scratch / "fifo").ok()) << "a FIFO without a writer";
  EXPECT_FALSE(MappedFile(scratch.path().string()).ok()) << "a folder";
  EXPECT_FALSE(MappedFile(scratch / "missing").ok());
  const MappedFile empty(scratch.write("empty", std::string()));
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.size(), 0u);
}

}  // namespace
}  // namespace cme
#endif
