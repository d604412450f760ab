// The `render` command as a user runs it: the pictures it writes (a hand-made model, a real
// model compared with a checked golden), the 2D planes, and its refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/image/png_io.h"
#include "support/golden.h"
#include "support/run_tool.h"
#include "support/scratch_folder.h"

namespace cme::test {
namespace {

namespace fs = std::filesystem;

class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<ScratchFolder>();
    dir_ = scratch_->path();
  }
  void TearDown() override { scratch_.reset(); }

  // Runs the tool; returns its exit code and keeps its standard error in err_.
  int run(const std::string& args) {
    const std::string errPath = (dir_ / "stderr").string();
    const int code = RunTool("render " + args, kNoOutput, errPath);
    std::stringstream s;
    s << std::ifstream(errPath).rdbuf();
    err_ = s.str();
    return code;
  }
  std::string out(const char* name) const { return (dir_ / name).string(); }
  static std::string model(const std::string& name) {
    return std::string(CME_TEST_DATA) + "/models/" + name;
  }

  std::unique_ptr<ScratchFolder> scratch_;
  fs::path dir_;
  std::string err_;
};

int CountNot(const Image& image, std::uint32_t background) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += (image.at(x, y) & 0xFFFFFFu) != background;
  }
  return n;
}

TEST_F(RenderCommand, DrawsTheModelInEachModeAndPlane) {
  const struct {
    const char* options;
    std::uint32_t background;
  } cases[] = {{"--mode wire", 0x000000},
               {"--mode flat", 0x000000},
               {"", 0x000000},
               {"--no-transparency --mode wire --angles 0.3,1,0 --distance 9", 0x000000},
               {"--plane xy", 0xFFFFFF},
               {"--plane xz", 0xFFFFFF},
               {"--plane zy", 0xFFFFFF}};
  for (const auto& c : cases) {
    ASSERT_EQ(run(model("two_children.xsi") + " " + out("a.png") + " --size 80x60 " + c.options), 0)
        << c.options << ": " << err_;
    const std::optional<Image> image = ReadPng(out("a.png"));
    ASSERT_TRUE(image) << c.options;
    EXPECT_EQ(image->width(), 80);
    EXPECT_EQ(image->height(), 60);
    EXPECT_GT(CountNot(*image, c.background), 20) << c.options;
  }
  // One number: a square, as a thumbnailer asks for it.
  ASSERT_EQ(run(model("two_children.xsi") + " " + out("a.png") + " --size 48"), 0) << err_;
  const std::optional<Image> square = ReadPng(out("a.png"));
  ASSERT_TRUE(square);
  EXPECT_EQ(square->width(), 48);
  EXPECT_EQ(square->height(), 48);
  EXPECT_GT(CountNot(*square, 0x000000), 20);
}

TEST_F(RenderCommand, RefusesBadArguments) {
  const std::string in = model("two_children.xsi"), png = out("a.png");
  const std::string usage[] = {
      "",
      in,
      in + " " + png + " extra",
      in + " " + png + " --mode shiny",
      in + " " + png + " --size 0x10",
      in + " " + png + " --size 20x",
      in + " " + png + " --size 0",
      in + " " + png + " --size 99999x10",
      in + " " + png + " --angles 1,2",
      in + " " + png + " --angles 1,2,x",
      in + " " + png + " --distance -1",
      in + " " + png + " --plane yz",
      in + " " + png + " --plane",
      in + " " + png + " --shiny",
  };
  for (const std::string& args : usage) {
    EXPECT_EQ(run(args), 2) << args;
    EXPECT_NE(err_.find("corvanta-model render: "), std::string::npos) << args;
    EXPECT_FALSE(fs::exists(png)) << args;
  }
  EXPECT_EQ(run(model("no_such_model.x") + " " + png), 1);
  EXPECT_NE(err_.find("Unable to open file"), std::string::npos) << err_;
  EXPECT_EQ(run(model("binary.x") + " " + png), 1);
  EXPECT_FALSE(fs::exists(png));
  EXPECT_EQ(run(in + " " + (dir_ / "no_such_folder" / "a.png").string()), 1);
}

// A walking mech of DirectX keys of every kind (160 ticks per second), posed an eighth of a
// second in: the same picture by seconds and by ticks, other than the rest pose, in each mode.
TEST_F(RenderCommand, PosesAnAnimatedModelAtATime) {
  const std::string mech = model("walking_mech.x") + " --size 120x90 --distance 9 ";
  const struct {
    const char* options;
    const char* golden;
  } cases[] = {{"--mode wire", "3d_mech_posed_wire"},
               {"--mode flat", "3d_mech_posed_flat"},
               {"--mode smooth", "3d_mech_posed_smooth"},
               {"--plane zy", "2d_mech_posed_zy"}};
  for (const auto& c : cases) {
    ASSERT_EQ(run(mech + out("time.png") + " --time 0.125 " + c.options), 0) << c.options << err_;
    ASSERT_EQ(run(mech + out("tick.png") + " --tick 20 " + c.options), 0) << c.options << err_;
    ASSERT_EQ(run(mech + out("rest.png") + " " + c.options), 0) << c.options << err_;
    const std::optional<Image> time = ReadPng(out("time.png")), tick = ReadPng(out("tick.png")),
                               rest = ReadPng(out("rest.png"));
    ASSERT_TRUE(time && tick && rest) << c.options;
    EXPECT_TRUE(MatchesGolden(*time, c.golden)) << c.options;
    EXPECT_EQ(*time, *tick) << c.options;
    EXPECT_NE(*time, *rest) << c.options;
  }
  // A sequence: pictures numbered from 0, a quarter of a second apart from the first key.
  ASSERT_EQ(run(mech + out("seq%03d.png") + " --plane zy --frames 3 --fps 4"), 0) << err_;
  ASSERT_EQ(run(mech + out("start.png") + " --plane zy --time 0"), 0) << err_;
  ASSERT_EQ(run(mech + out("quarter.png") + " --plane zy --time 0.25"), 0) << err_;
  EXPECT_EQ(ReadPng(out("seq000.png")), ReadPng(out("start.png")));
  EXPECT_EQ(ReadPng(out("seq001.png")), ReadPng(out("quarter.png")));
  EXPECT_TRUE(fs::exists(out("seq002.png")));
  EXPECT_FALSE(fs::exists(out("seq003.png")));
  // The refusals of the animation options.
  const std::string bad[] = {"--time soon", "--tick 1.5", "--time 1 --tick 2", "--fps 10",
                             "--frames 0",  "--frames 2", "--frames 2 --fps 0"};
  for (const std::string& args : bad) {
    EXPECT_EQ(run(mech + out("bad.png") + " " + args), 2) << args;
    EXPECT_FALSE(fs::exists(out("bad.png"))) << args;
  }
}

// A real model from another tool: a one-entry material list per mesh, a frame scaled by 3.
TEST_F(RenderCommand, RealModelAsTheEditorShowsIt) {
  const fs::path car = fs::path(CME_CORPUS_DIR) / "directx7-sdk" / "car.x";
  CME_REQUIRE_SAMPLE(car);
  ASSERT_EQ(run(car.string() + " " + out("car.png") + " --size 160x120"), 0) << err_;
  const std::optional<Image> image = ReadPng(out("car.png"));
  ASSERT_TRUE(image);
  EXPECT_TRUE(MatchesGolden(*image, "3d_corpus_car"));
}

}  // namespace
}  // namespace cme::test
