// Tiny hand-made models for the software renderer's tests and a one-call render of them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/render/software/software_renderer.h"
#include "core/render/view3d/three_d_view.h"
#include "core/scene/model.h"
#include "core/scene/view_state.h"

namespace cme::test {

inline MaterialData Material(Vector diffuse, float alpha = 1.0f, float power = 20.0f) {
  MaterialData m;
  m.diffuse = diffuse;
  m.ambient = {diffuse.x * 0.2f, diffuse.y * 0.2f, diffuse.z * 0.2f};
  m.specular = {0.6f, 0.6f, 0.6f};
  m.alpha = alpha;
  m.power = power;
  return m;
}

// Texels given row by row (as one reads a picture), stored column by column.
inline std::shared_ptr<Texture> MakeTexture(int w, int h, const std::vector<Texel>& rows) {
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->texels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t->at(x, y) = rows[static_cast<std::size_t>(y) * w + x];
  }
  for (const Texel& t2 : rows) t->hasAlpha = t->hasAlpha || t2.a != 255;
  return t;
}

// Gives every face of the frame the material slot `slot` and makes sure the slot exists.
inline void UseSlot(Frame& f, int slot, int material) {
  f.hasMaterialList = true;
  if (static_cast<int>(f.materialList.materials.size()) <= slot) {
    f.materialList.materials.resize(static_cast<std::size_t>(slot) + 1, 0);
  }
  f.materialList.materials[static_cast<std::size_t>(slot)] = material;
  f.materialList.faceIndexes.assign(f.faces.size(), slot);
}

// An axis-aligned box with one normal per side; its faces wind so that their outsides are front
// faces. Material slot 0.
inline Frame Box(const std::string& name, Vector lo, Vector hi, bool withNormals = true) {
  Frame f(name);
  f.hasMesh = true;
  for (int i = 0; i < 8; ++i) {
    f.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  }
  f.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  if (withNormals) {
    f.hasNormals = true;
    f.normals.normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int s = 0; s < 6; ++s) f.normals.faceNormalIndices.push_back({s, s, s, s});
  }
  UseSlot(f, 0, 0);
  return f;
}

// A square in the plane z = `z` from (−half, −half) to (half, half), facing −z, with texture
// coordinates spanning u0..u1 and v0..v1.
inline Frame Square(const std::string& name, float half, float z, float u0 = 0, float u1 = 1,
                    float v0 = 0, float v1 = 1) {
  Frame f(name);
  f.hasMesh = true;
  f.vertices = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
  f.faces = {{0, 3, 2, 1}};
  f.hasNormals = true;
  f.normals.normals = {{0, 0, -1}};
  f.normals.faceNormalIndices = {{0, 0, 0, 0}};
  f.hasTextureCoords = true;
  f.textureCoords.textureCoords = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  f.textureCoords.textureFaces = {{0, 3, 2, 1}};
  UseSlot(f, 0, 0);
  return f;
}

// A globe of `slices` by `stacks` quads with smooth normals and texture coordinates wrapping
// once around it. Material slot 0.
inline Frame Globe(const std::string& name, float radius, int slices, int stacks) {
  Frame f(name);
  f.hasMesh = true;
  f.hasNormals = true;
  f.hasTextureCoords = true;
  for (int j = 0; j <= stacks; ++j) {
    const double phi = 3.14159265358979 * j / stacks - 1.5707963267949;
    for (int i = 0; i <= slices; ++i) {
      const double theta = 2 * 3.14159265358979 * i / slices;
      const Vector n{static_cast<float>(std::cos(phi) * std::cos(theta)),
                     static_cast<float>(std::sin(phi)),
                     static_cast<float>(std::cos(phi) * std::sin(theta))};
      f.vertices.push_back({n.x * radius, n.y * radius, n.z * radius});
      f.normals.normals.push_back(n);
      f.textureCoords.textureCoords.push_back({static_cast<float>(i) / static_cast<float>(slices),
                                               static_cast<float>(j) / static_cast<float>(stacks)});
    }
  }
  const int row = slices + 1;
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      const int a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
      f.faces.push_back({a, d, c, b});
    }
  }
  f.normals.faceNormalIndices = f.faces;
  f.textureCoords.textureFaces = f.faces;
  UseSlot(f, 0, 0);
  return f;
}

struct Shot {
  int width = 64, height = 48;
  int renderMode = 2;  // a RenderMode's number, as the tables give it
  bool allowTransparent = true;
  bool showHiddenTransparent = true;
  float angleX = 0.574f, angleY = 4.168f, angleZ = 0;
  float distance = 6;
  Vector center{};
  ColorRef background = 0x000000;
};

// `f` laid down: its z becomes -y, so that a square in z = 0 lies in y = 0.
inline Frame LaidDown(Frame f) {
  f.frameMatrix.m[5] = 0;
  f.frameMatrix.m[6] = 1;
  f.frameMatrix.m[9] = -1;
  f.frameMatrix.m[10] = 0;
  return f;
}

// A 96 x 72 shot with the eye at (0, -1, 0), turned 0.3 about x: a grazing view along a floor
// laid down in y = 0.
inline Shot AlongTheFloor() {
  return {
      .width = 96, .height = 72, .angleX = 0.3f, .angleY = 0, .distance = 0, .center = {0, -1, 0}};
}

inline Image Render(Model& model, const Shot& shot) {
  ViewState state;
  state.cameraCenter = shot.center;
  state.cameraDistance = shot.distance;
  ThreeDView view;
  view.Attach(model, state);
  view.graphicsInterface = kSoftwareInterface;
  view.angleX = shot.angleX;
  view.angleY = shot.angleY;
  view.angleZ = shot.angleZ;
  view.settings.renderMode = static_cast<RenderMode>(shot.renderMode);
  view.settings.allowTransparent = shot.allowTransparent;
  view.settings.showHiddenTransparent = shot.showHiddenTransparent;
  view.settings.ThreeDWinColor = shot.background;
  SoftwareRenderer renderer;
  view.SetRenderer(&renderer);
  view.FrameResize(shot.width, shot.height);
  view.Render();
  return renderer.picture();
}

}  // namespace cme::test
