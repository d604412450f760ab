// Folders and sample files for tests that touch the disk: a fresh folder of its own for every
// test of every run (two runs at once never meet), and the sample models made by other tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace cme::test {

// A new folder under the system's temporary folder, named after the running test with a random
// suffix, removed with everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "cme-";
    if (info != nullptr) name += std::string(info->test_suite_name()) + "-" + info->name() + "-";
    for (char& c : name)
      if (c == '/') c = '_';
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
      path_ =
          std::filesystem::temp_directory_path() / (name + std::to_string(random() % 1000000007));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) break;
      if (ec) ADD_FAILURE() << "cannot make a scratch folder at " << path_ << ": " << ec.message();
      if (ec) break;
    }
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Writes `bytes` (a string or a vector of bytes) to the file `name` in the folder and returns
  // its path.
  template <class Bytes>
  std::string write(const std::string& name, const Bytes& bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

// True when the tests run in continuous integration, where every sample must be present.
inline bool RunningInCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace cme::test

// Skips the test when `path` (a sample from the shared corpus) is absent, as in a user's clone;
// in continuous integration a missing sample is a failure.
#define CME_REQUIRE_SAMPLE(path)                                                     \
  do {                                                                               \
    if (!std::filesystem::exists(path)) {                                            \
      if (::cme::test::RunningInCI()) FAIL() << "the sample is missing: " << (path); \
      GTEST_SKIP() << "no sample at " << (path);                                     \
    }                                                                                \
  } while (false)
