// glTF 2.0 files of a model: the JSON text with one binary buffer, as a .gltf beside its .bin or
// as one .glb. A node per frame (its matrix unless it is the identity), one mesh per frame with
// a mesh, one primitive per material the frame uses, each with its own positions, normals,
// texture coordinates and colours, and triangles (a polygon is a fan from its first corner).
// Vertices and normals go to glTF's right-handed, Y-up axes, which reverses the winding.
// Materials keep their diffuse colour and alpha, emissive colour and texture, and the specular
// colour and power in the KHR_materials_pbrSpecularGlossiness extension, with a roughness worked
// out of them for readers without it.
// The frames' animation keys become one glTF animation: per animated node a sampler of linear
// interpolation for each part of its transform that the keys set (position keys its
// translation, rotation keys its rotation, scale keys its scale, matrix keys all three, taken
// apart at each key), at the keys' times in seconds. An animated node has its translation,
// rotation and scale in place of a matrix, as glTF wants.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/formats/import_report.h"
#include "core/scene/model.h"

namespace cme {

struct GltfWritten {
  bool ok = false;
  std::string error;         // why nothing was written
  std::size_t polygons = 0;  // faces of more than three corners, written as triangles
  std::size_t dropped = 0;   // faces of fewer than three corners or with a wrong index
  bool textured = false;     // a material names a texture
};

// Writes `fileName` (and for .gltf the .bin of the same name beside it) through ReplaceFile;
// `binary` makes one .glb.
GltfWritten WriteGltf(const Model& model, const std::string& fileName, bool binary);

// What the file holds of the model's animation another way or not at all, known before it is
// written: keys that are not played, shears of animated frames, matrix keys taken apart, and
// keys before tick 0 (the animation then starts at its first key).
std::vector<ImportNote> GltfAnimationNotes(const Model& model);

}  // namespace cme
