// The mesh tools as one call each, the way the editor's Frame menu and the tool's `convert`
// options use them: on the selected frame's mesh or on every mesh of the model, with a note of
// what changed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/mesh/normals.h"
#include "core/mesh/transforms.h"
#include "core/scene/material.h"
#include "core/scene/model.h"

namespace cme {

struct MeshTool {
  enum class Kind {
    Weld,
    Normals,
    Flip,
    FixWinding,
    ApplyTransforms,
    Scale,
    Mirror,
    Simplify,  // to a ratio of the faces
    MaxFaces,  // to a number of faces
    Optimise
  };
  Kind kind = Kind::Weld;
  float value = 0;  // weld tolerance, smoothing angle, scale factor or face ratio
  NormalMode normals = NormalMode::Smooth;
  Axis axis = Axis::X;
  std::size_t maxFaces = 0;
};

// A frame the tool changes: its mesh, or only its matrix.
struct MeshToolFrame {
  Frame* frame;
  bool mesh;
};

// What the tool changes when it runs on `selected` (nullptr: the whole model). On one frame:
// its mesh, and for Apply Transforms its children's matrices, which take over its transform. On
// the whole model: every mesh, and for Apply Transforms, Scale and Mirror every frame's matrix.
std::vector<MeshToolFrame> MeshToolFrames(const MeshTool& tool, Model& model, Frame* selected);

// Runs the tool there and says what it changed ("weld: 96 -> 25 vertices, 32 -> 32 faces").
std::string RunMeshTool(const MeshTool& tool, Model& model, Frame* selected);

// The faces the tool would start from there, for Simplify's budget.
std::size_t MeshToolFaces(Model& model, Frame* selected);

}  // namespace cme
