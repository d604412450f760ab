// What a file format cannot hold of a model, said before the model is written: one note per
// kind of loss, with its count, in the ImportNote form the readers use for what they pass over.
// The rules follow what each writer writes:
//   .xsi  keeps everything of the model but animation keys and options of frames without a mesh
//         (the game's rule); reals are written to 6 significant digits.
//   .x    as .xsi but with the keys of every frame, and no base poses, ambient colours or
//         shading models; faces with fewer than three corners or a wrong index, and normals,
//         texture coordinates or colours that do not cover every face, are left out.
//   .obj  no frame tree (meshes in world space), animation, options, base poses or vertex
//         colours.
//   .gltf, .glb  no options, base poses or ambient colours; polygons as triangles. What they
//         hold of the animation keys the glTF writer says (GltfAnimationNotes, gltf_writer.h).
// No writer writes a number that is not finite: each is written as 0, and a note counts them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/formats/import_report.h"
#include "core/scene/model.h"

namespace cme {

// The losses of writing `model` to a file of that name's extension (.xsi, .x, .obj, .gltf,
// .glb; none for any other).
std::vector<ImportNote> WriteLosses(const Model& model, const std::string& fileName);

// The notes for people, before the file is written: "Saving as .xsi leaves out: 1 050
// animation keys on 45 frames without a mesh", then a line per note of another kind. Empty
// without notes. `doing` names the act ("Saving as .xsi").
std::string LossSummary(std::string_view doing, const std::vector<ImportNote>& notes);

}  // namespace cme
