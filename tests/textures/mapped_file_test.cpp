// Files as the model and texture readers see them: only regular files open, without waiting,
// and a file another program shortens while it is mapped reads as zeros past its new end.
#include "textures/mapped_file.h"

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
