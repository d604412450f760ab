// Whole pictures of the software renderer, compared pixel for pixel with checked golden images:
// the three render modes, transparency on and off, back-face culling, the near plane and
// texture wrapping.
#include <gtest/gtest.h>

#include "core/render/software/render_fixtures.h"
#include "support/golden.h"

namespace cme::test {
namespace {

const Texel kRed{220, 40, 40, 255}, kGreen{40, 200, 60, 255}, kBlue{50, 70, 230, 255},
    kYellow{240, 220, 40, 255}, kWhite{255, 255, 255, 255}, kGrey{90, 90, 90, 255},
    kClear{255, 0, 255, 0};

// Four by four squares of two texels each.
std::shared_ptr<Texture> Checker() {
  std::vector<Texel> rows;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) rows.push_back(((x / 2 + y / 2) % 2) != 0 ? kGrey : kWhite);
  }
  return MakeTexture(8, 8, rows);
}

// A selected box with a child box, and an unselected textured globe beside them.
Model Boxes() {
  Model model;
  model.materials = {Material({0.9f, 0.3f, 0.2f}), Material({0.2f, 0.8f, 0.3f}, 1, 5),
                     Material({0.8f, 0.8f, 0.8f}, 1, 10)};
  model.materials[2].specular = {1, 1, 1};
  model.materials[2].hasTexture = true;
  model.materials[2].textureFile = "checker.tga";
  model.materials[2].texture = Checker();
  model.root = Box("body", {-1, -0.6f, -0.8f}, {1, 0.6f, 0.8f});
  model.root.selectState = 1;
  Frame child = Box("child", {-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f});
  child.frameMatrix.m[13] = 1.0f;
  child.selectState = 2;
  UseSlot(child, 0, 1);
  Frame other = Globe("other", 0.8f, 12, 8);
  other.frameMatrix.m[12] = 0.6f;
  other.frameMatrix.m[14] = 1.9f;
  UseSlot(other, 0, 2);
  model.root.children = {child};
  Frame side("side");  // no mesh, carries the globe
  side.children = {other};
  model.root.children.push_back(side);
  return model;
}

TEST(SoftwareGolden, RenderModes) {
  const struct {
    int mode;
    const char* name;
  } cases[] = {{0, "3d_wire"}, {1, "3d_flat"}, {2, "3d_smooth"}};
  for (const auto& c : cases) {
    Model model = Boxes();
    const Shot shot{.width = 128, .height = 96, .renderMode = c.mode, .distance = 5};
    EXPECT_TRUE(MatchesGolden(Render(model, shot), c.name));
  }
}

// An opaque square behind a translucent box and a translucent square whose texture has a hole.
Model Translucent() {
  Model model;
  model.materials = {Material({0.9f, 0.2f, 0.2f}), Material({0.2f, 0.4f, 1.0f}, 0.5f),
                     Material({1, 1, 1}, 0.6f, 0)};
  model.materials[2].hasTexture = true;
  model.materials[2].textureFile = "hole.tga";
  model.materials[2].texture = MakeTexture(
      3, 3, {kYellow, kYellow, kYellow, kYellow, kClear, kYellow, kYellow, kYellow, kYellow});
  model.root = Square("wall", 1.5f, 1.5f);
  Frame glass = Box("glass", {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f});
  glass.frameMatrix.m[12] = 0.5f;
  UseSlot(glass, 0, 1);
  Frame pane = Square("pane", 0.5f, -1.0f);
  pane.frameMatrix.m[12] = -0.7f;
  pane.frameMatrix.m[13] = 0.5f;
  UseSlot(pane, 0, 2);
  model.root.children = {glass, pane};
  return model;
}

TEST(SoftwareGolden, Transparency) {
  const struct {
    bool on;
    const char* name;
  } cases[] = {{true, "3d_transparency_on"}, {false, "3d_transparency_off"}};
  for (const auto& c : cases) {
    Model model = Translucent();
    const Shot shot{.width = 96,
                    .height = 72,
                    .allowTransparent = c.on,
                    .angleX = 0.35f,
                    .angleY = 0.45f,
                    .distance = 4.5f};
    EXPECT_TRUE(MatchesGolden(Render(model, shot), c.name));
  }
}

// Three boxes open towards the eye: with normals the inside is culled; without normals it is
// drawn, each face lit as if turned towards the eye; rendered backwards it is drawn and lit.
TEST(SoftwareGolden, BackFaceCulling) {
  Model model;
  model.materials = {Material({0.9f, 0.8f, 0.3f})};
  const auto openBox = [](const char* name, float x, bool normals, bool backwards) {
    Frame f = Box(name, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, normals);
    f.faces.erase(f.faces.begin());  // the side facing the eye
    if (normals) f.normals.faceNormalIndices.erase(f.normals.faceNormalIndices.begin());
    f.materialList.faceIndexes.pop_back();
    f.frameMatrix.m[12] = x;
    f.renderBackwards = backwards;
    return f;
  };
  model.root = Frame("root");
  model.root.children = {openBox("culled", 1.3f, true, false),
                         openBox("no normals", 0, false, false),
                         openBox("backwards", -1.3f, true, true)};
  const Shot shot{.width = 96, .height = 72, .angleX = 0.3f, .angleY = 0.35f, .distance = 4};
  EXPECT_TRUE(MatchesGolden(Render(model, shot), "3d_backface"));
}

// A textured floor reaching behind the eye is cut at the near plane; a triangle wholly behind
// the eye draws nothing (it is red: no red may show).
TEST(SoftwareGolden, NearPlaneClipping) {
  Model model;
  model.materials = {Material({1, 1, 1}, 1, 8), Material({1, 0, 0})};
  model.materials[0].hasTexture = true;
  model.materials[0].textureFile = "checker.tga";
  model.materials[0].texture = Checker();
  const Frame floor = LaidDown(Square("floor", 20, 0, 0, 3, 0, 3));
  Frame behind("behind");
  behind.hasMesh = true;
  behind.vertices = {{-1, 1, -3}, {1, 1, -3}, {0, 2, -3}};
  behind.faces = {{0, 1, 2}, {0, 2, 1}};
  UseSlot(behind, 0, 1);
  model.root = Frame("root");
  model.root.children = {floor, behind};
  EXPECT_TRUE(MatchesGolden(Render(model, AlongTheFloor()), "3d_near_clip"));
}

// Texture coordinates -1..2 repeat a 4 by 4 texture three times in each direction.
TEST(SoftwareGolden, TextureWrapping) {
  Model model;
  model.materials = {Material({1, 1, 1}, 1, 0)};
  model.materials[0].ambient = {0, 0, 0};
  model.materials[0].hasTexture = true;
  model.materials[0].textureFile = "tiles.tga";
  model.materials[0].texture =
      MakeTexture(4, 4,
                  {kRed, kGreen, kBlue, kYellow, kGreen, kBlue, kYellow, kWhite, kBlue, kYellow,
                   kWhite, kRed, kYellow, kWhite, kRed, kGreen});
  model.root = Square("tiles", 1, 0, -1, 2, -1, 2);
  const Shot shot{.angleX = 0, .angleY = 0, .distance = 2.2f};
  EXPECT_TRUE(MatchesGolden(Render(model, shot), "3d_texture_wrap"));
}

}  // namespace
}  // namespace cme::test
