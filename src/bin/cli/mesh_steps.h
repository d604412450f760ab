// The mesh tools as options of `convert`: parsed in the order given, run in that order on the
// model that was read, before it is written, each with a note of what it changed.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "core/mesh/mesh_tool.h"
#include "core/scene/model.h"

namespace cme::cli {

// 1 when args[i] was a mesh option (appended to `steps`), 0 when it was not, -1, with the reason
// on `err`, when its value is wrong: --weld[=EPS], --normals=smooth[:ANGLE]|flat, --flip,
// --fix-winding, --apply-transforms, --scale=F, --mirror=x|y|z, --simplify=RATIO,
// --max-faces=N, --optimise.
int TakeMeshOption(const std::string& arg, std::vector<MeshTool>& steps, std::ostream& err);

// Runs the steps on every mesh of the model; one note per step.
std::vector<std::string> RunMeshSteps(Model& model, const std::vector<MeshTool>& steps);

}  // namespace cme::cli
