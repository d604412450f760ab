// The small value records of the scene: colours, faces, mesh sub-records and animation keys, over
// the vectors and matrices of the math. Plain structures with public fields; lists own their
// elements by value.
#pragma once

#include <vector>

#include "core/base/vectors.h"
#include "core/scene/index_list.h"

namespace cme {

struct fRGBA {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const fRGBA&, const fRGBA&) = default;
};

// One polygon: indices into a vertex, normal, texture-coordinate or colour list.
struct FaceP {
  IndexList indices;
  FaceP() = default;
  FaceP(int count, const int* values) : indices(values, static_cast<std::size_t>(count)) {}
  FaceP(std::initializer_list<int> values) : indices(values) {}
  friend bool operator==(const FaceP&, const FaceP&) = default;
};

struct TempNormal {
  std::vector<Vector> normals;
  friend bool operator==(const TempNormal&, const TempNormal&) = default;
};

struct TimedFloatKeys {
  int time = 0;
  std::vector<float> values;
  TimedFloatKeys() = default;
  TimedFloatKeys(int t, int count, const float* v) : time(t), values(v, v + count) {}
  friend bool operator==(const TimedFloatKeys&, const TimedFloatKeys&) = default;
};

struct MeshMaterialList {
  int currentSlot = 0;           // the slot the material editor shows; never stored in files
  std::vector<int> faceIndexes;  // per face: a slot of this mesh
  std::vector<int> materials;    // per slot: an index into the model's material list
  friend bool operator==(const MeshMaterialList&, const MeshMaterialList&) = default;
};

// The material slot of face `face`: its faceIndexes entry. DirectX files write a mesh of one
// material as a single entry, so faces past the end of a shorter list take the last entry; -1
// when the list is empty.
inline int FaceSlot(const MeshMaterialList& list, std::size_t face) {
  if (list.faceIndexes.empty()) return -1;
  return face < list.faceIndexes.size() ? list.faceIndexes[face] : list.faceIndexes.back();
}

struct MeshNormals {
  std::vector<Vector> normals;
  std::vector<FaceP> faceNormalIndices;
  friend bool operator==(const MeshNormals&, const MeshNormals&) = default;
};

struct MeshTextureCoords {
  std::vector<TwoDVect> textureCoords;
  std::vector<FaceP> textureFaces;
  friend bool operator==(const MeshTextureCoords&, const MeshTextureCoords&) = default;
};

struct MeshVertexColors {
  std::vector<fRGBA> vertexColors;
  std::vector<FaceP> colorFaces;
  friend bool operator==(const MeshVertexColors&, const MeshVertexColors&) = default;
};

struct AnimationKey {
  int keyType = 0;
  std::vector<TimedFloatKeys> keys;
  friend bool operator==(const AnimationKey&, const AnimationKey&) = default;
};

}  // namespace cme
