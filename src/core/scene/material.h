// MaterialData: one material of the model, shared by the meshes through their material slots.
#pragma once

#include <memory>
#include <string>

#include "core/scene/records.h"
#include "core/scene/texture.h"

namespace cme {

struct MaterialData {
  Vector diffuse{0.75f, 0.75f, 0.75f};
  float alpha = 1.0f;
  float power = 200.0f;
  Vector specular{0.5f, 0.5f, 0.5f};
  Vector emissive;
  int shadingModel = 2;
  Vector ambient;
  bool hasTexture = false;
  std::string textureFile;  // without directory

  // Parameters of the dotXSI SI_Texture2D block; never read from a file.
  int mappingType = 3;
  int imageWidth = 256, imageHeight = 256;
  int cropUMin = 0, cropUMax = 255, cropVMin = 0, cropVMax = 255;
  int uvSwap = 0;
  int uRepeat = 1, vRepeat = 1;
  int uAlternate = 0, vAlternate = 0;
  float uScale = 1.0f, vScale = 1.0f;
  float uOffset = 0.0f, vOffset = 0.0f;
  float projectionMatrix[16] = {0.944739f, 0.327827f, 0, 0, -0.327827f, 0.944739f, 0, 0,
                                0,         0,         1, 0, 0,          1,         0, 1};
  int blendingType = 3;
  float blending = 1.0f;
  float ambientFactor = 0.75f;
  float diffuseFactor = 1.0f;
  float specularFactor = 0.0f;
  float transparency = 0.0f;
  float reflectivity = 0.0f;
  float roughness = 0.0f;

  // The decoded image; copies of a material share it.
  std::shared_ptr<Texture> texture = std::make_shared<Texture>();

  // The merge rule: colours, alpha and power exactly equal, the same texture switch and, when
  // both have a texture, the same file name (case significant).
  friend bool operator==(const MaterialData& a, const MaterialData& b) {
    return a.diffuse == b.diffuse && a.alpha == b.alpha && a.power == b.power &&
           a.specular == b.specular && a.emissive == b.emissive && a.ambient == b.ambient &&
           a.hasTexture == b.hasTexture && (!a.hasTexture || a.textureFile == b.textureFile);
  }
};

// A hash of what the merge rule compares: materials equal by it hash alike, so a table of them
// finds a material's equal without a scan.
std::size_t MergeHash(const MaterialData& m);

// Every field compared (shadingModel and the SI_Texture2D parameters too), the texture by its
// decoded image size only. For tests and round trips, not for merging.
bool SameMaterialData(const MaterialData& a, const MaterialData& b);

}  // namespace cme
