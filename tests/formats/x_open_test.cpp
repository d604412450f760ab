// Which reader's model OpenModelFile keeps: the strict reader's when it read a mesh, the
// complete reader's when the strict one refused the file, ended early or found no mesh in a file
// that holds one; --strict's way (strictOnly) keeps the strict reader's answer always.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/model_open.h"
#include "support/scratch_folder.h"
#include "x_test_files.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

class OpenModel : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratch_.path(); }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  test::ScratchFolder scratch_;
  fs::path dir_;
};

const char* const kTriangle = "{\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,2;;\n}\n";

TEST_F(OpenModel, EachFileGoesToTheReaderThatReadsIt) {
  test::BinaryX binary;
  binary.object("Mesh", "Tri").ints({3}).reals({0, 0, 0, 1, 0, 0, 0, 1, 0});
  binary.ints({1, 3, 0, 1, 2}).close();
  struct Case {
    const char* name;
    std::string bytes;
    LoadStatus status;
    const char* reader;
    bool mesh;
  };
  const Case cases[] = {
      {"strict.x", std::string("xof 0302txt 0032\nFrame a {\nMesh m ") + kTriangle + "}\n",
       LoadStatus::Loaded, "strict", true},
      {"binary.x", binary.bytes, LoadStatus::Loaded, "complete", true},
      {"version.x", std::string("xof 0303txt 0032\nMesh m ") + kTriangle, LoadStatus::Loaded,
       "complete", true},
      {"comment.x",
       std::string("xof 0302txt 0032\nFrame a {\nMesh m {\n 3; // count\n") +
           " 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n}\n}\n",
       LoadStatus::Loaded, "complete", true},
      {"toplevel.x", std::string("xof 0302txt 0032\nMesh m ") + kTriangle, LoadStatus::Loaded,
       "complete", true},
      {"empty.x", "xof 0302txt 0032\nFrame a {\n}\n", LoadStatus::Loaded, "strict", false},
      // The complete reader stops at the quote, the strict one only at the bad number.
      {"both_stop.x",
       std::string("xof 0302txt 0032\nFrame a {\n Junk {\n  \"no closing quote\n }\nMesh m ") +
           kTriangle + "Mesh q {\n 2;\n 1;2;3;,\n 4;oops;6;;\n}\n}\n",
       LoadStatus::EndedEarly, "strict", true},
      {"foreign.xsi", "not a model file", LoadStatus::NotValid, "strict", false},
  };
  for (const Case& c : cases) {
    Model model;
    ImportReport report;
    const LoadResult r = OpenModelFile(write(c.name, c.bytes), model, report);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.text;
    EXPECT_EQ(report.reader, c.reader) << c.name;
    EXPECT_EQ(
        model.root.hasMesh || (!model.root.children.empty() && model.root.children[0].hasMesh),
        c.mesh)
        << c.name;
    EXPECT_EQ(model.root.selectState, 1) << c.name;
  }
}

TEST_F(OpenModel, StrictOnlyKeepsTheStrictReadersAnswer) {
  test::BinaryX binary;
  binary.object("Frame", "a").close();
  Model model;
  ImportReport report;
  const LoadResult r =
      OpenModelFile(write("binary.x", binary.bytes), model, report, OpenOptions{true});
  EXPECT_EQ(r.status, LoadStatus::NotValid);
  EXPECT_EQ(report.reader, "strict");
  EXPECT_TRUE(report.notes.empty());

  ImportReport missing;
  EXPECT_EQ(OpenModelFile((dir_ / "no_such.x").string(), model, missing).status,
            LoadStatus::Missing);
  EXPECT_EQ(missing.reader, "strict");
}

// A load told to stop at its next report ends early, and the second reader is not tried; left
// alone it reports its way to the end of the file.
TEST_F(OpenModel, AStopAskedForEndsTheLoad) {
  const std::string file =
      write("mesh.x", std::string("xof 0302txt 0032\nFrame a {\nMesh m ") + kTriangle + "}\n");
  for (bool stop : {false, true}) {
    LoadProgress progress;
    progress.cancel = stop;
    OpenOptions options;
    options.progress = &progress;
    Model model;
    ImportReport report;
    const LoadResult result = OpenModelFile(file, model, report, options);
    EXPECT_EQ(result.status, stop ? LoadStatus::EndedEarly : LoadStatus::Loaded) << stop;
    EXPECT_EQ(report.reader, "strict") << stop;
    EXPECT_GT(progress.done.load(), 0u) << stop;
    EXPECT_EQ(progress.total.load(), fs::file_size(file)) << stop;
  }
}

}  // namespace
}  // namespace cme
