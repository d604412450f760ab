/*
 * Turns one tool setting into calls on the meshes it reaches, and their results into a one-line
 * note. meshesOf settles the reach, which is the selected frame's mesh or, without a selection,
 * every mesh in the model; the face count, the list of affected frames and the run itself all use
 * it. MeshToolFrames lists in advance what RunMeshTool will change, so a tool whose reach changes
 * in one must change in the other too.
 */
#include "core/mesh/mesh_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/mesh/optimise.h"
#include "core/mesh/simplify.h"
#include "core/mesh/weld.h"
#include "core/mesh/winding.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

// The pointers lead into the frame tree and hold only while no frame is added, removed or moved.
std::vector<Frame*> allFrames(Frame& root) {
  std::vector<Frame*> frames;
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    frames.push_back(&cursor.GetFramePtr());
  } while (cursor.IncRenderList());
  return frames;
}

std::vector<Frame*> meshFrames(Frame& root) {
  std::vector<Frame*> frames;
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    Frame& f = cursor.GetFramePtr();
    if (f.hasMesh) frames.push_back(&f);
  } while (cursor.IncRenderList());
  return frames;
}

// Six significant digits without trailing zeros: 2 gives "2", 0.5 gives "0.5" and 0.00001 gives
// "1e-05".
std::string real(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string fromTo(std::size_t before, std::size_t after, const char* what) {
  return std::to_string(before) + " -> " + std::to_string(after) + " " + what;
}

std::vector<Frame*> meshesOf(Model& model, Frame* selected) {
  if (!selected) return meshFrames(model.root);
  // A selected frame without a mesh gives an empty list and does not fall back to the whole model,
  // so the tool's note then reports zeros.
  if (selected->hasMesh) return {selected};
  return {};
}

}  // namespace

std::vector<MeshToolFrame> MeshToolFrames(const MeshTool& tool, Model& model, Frame* selected) {
  using K = MeshTool::Kind;
  std::vector<MeshToolFrame> out;
  // True when frame matrices change as well as meshes. Scale and Mirror on one selected frame
  // touch its mesh alone, so they count here only without a selection.
  const bool matrices = tool.kind == K::ApplyTransforms ||
                        (!selected && (tool.kind == K::Scale || tool.kind == K::Mirror));
  if (!matrices) {
    for (Frame* f : meshesOf(model, selected)) out.push_back({f, true});
  } else if (!selected) {
    for (Frame* f : allFrames(model.root)) out.push_back({f, f->hasMesh});
  } else {
    out.push_back({selected, selected->hasMesh});
    // Direct children are enough: deeper frames are placed relative to their own parents, whose
    // matrices make up for the change.
    for (Frame& child : selected->children) out.push_back({&child, false});
  }
  return out;
}

std::size_t MeshToolFaces(Model& model, Frame* selected) {
  std::size_t faces = 0;
  for (const Frame* f : meshesOf(model, selected)) faces += f->faces.size();
  return faces;
}

std::string RunMeshTool(const MeshTool& step, Model& model, Frame* selected) {
  const std::vector<Frame*> meshes = meshesOf(model, selected);
  // Counted before the switch, since a tool may drop faces and the notes and the Simplify budget
  // need the starting number.
  const std::size_t faces = MeshToolFaces(model, selected);
  using K = MeshTool::Kind;
  switch (step.kind) {
    case K::Weld: {
      WeldResult total;
      for (Frame* f : meshes) {
        // Each mesh is welded by itself, so vertices of two different frames do not merge even at
        // the same position.
        const WeldResult r = WeldMesh(*f, step.value);
        total.verticesBefore += r.verticesBefore;
        total.verticesAfter += r.verticesAfter;
        total.facesBefore += r.facesBefore;
        total.facesAfter += r.facesAfter;
      }
      return "weld: " + fromTo(total.verticesBefore, total.verticesAfter, "vertices") + ", " +
             fromTo(total.facesBefore, total.facesAfter, "faces");
    }
    case K::Normals: {
      std::size_t normals = 0;
      for (Frame* f : meshes) normals += RecomputeNormals(*f, step.normals, step.value);
      return step.normals == NormalMode::Flat
                 ? "normals: flat, " + std::to_string(normals) + " normals"
                 : "normals: smooth within " + real(step.value) + " degrees, " +
                       std::to_string(normals) + " normals";
    }
    case K::Flip:
      for (Frame* f : meshes) FlipMesh(*f);
      return "flip: " + std::to_string(faces) + " faces turned round";
    case K::FixWinding: {
      WindingResult total;
      for (Frame* f : meshes) {
        const WindingResult r = FixWinding(*f);
        total.pieces += r.pieces;
        total.closedPieces += r.closedPieces;
        total.facesFlipped += r.facesFlipped;
      }
      return "fix winding: " + std::to_string(total.facesFlipped) + " faces turned round in " +
             std::to_string(total.pieces) + " pieces (" + std::to_string(total.closedPieces) +
             " closed)";
    }
    case K::ApplyTransforms: {
      std::size_t baked = 0;
      if (selected) {
        // Only frames for which ApplyFrameTransform returns true are counted, so the note may name
        // fewer than were visited.
        baked = ApplyFrameTransform(*selected) ? 1 : 0;
      } else {
        for (Frame* f : allFrames(model.root)) baked += ApplyFrameTransform(*f) ? 1 : 0;
      }
      return "apply transforms: " + std::to_string(baked) +
             " frame transforms baked into their meshes";
    }
    case K::Scale:
      if (selected) {
        for (Frame* f : meshes) ScaleMesh(*f, step.value);
      } else {
        ScaleModel(model.root, step.value);
      }
      return "scale: " + real(step.value) + " times, " + std::to_string(meshes.size()) + " meshes";
    case K::Mirror: {
      if (selected) {
        for (Frame* f : meshes) MirrorMesh(*f, step.axis);
      } else {
        MirrorModel(model.root, step.axis);
      }
      const char* axis = step.axis == Axis::X ? "x" : step.axis == Axis::Y ? "y" : "z";
      return std::string("mirror: across ") + axis + ", " + std::to_string(meshes.size()) +
             " meshes";
    }
    case K::Simplify:
    case K::MaxFaces: {
      // One budget covers all the meshes together. A ratio is rounded down: 33 faces at 0.5 give
      // 16.
      const std::size_t budget =
          step.kind == K::MaxFaces
              ? step.maxFaces
              : static_cast<std::size_t>(std::floor(static_cast<double>(faces) * step.value));
      std::size_t wanted = 0;
      const SimplifyResult total = SimplifyMeshes(meshes, budget, &wanted);
      std::string note = "simplify: " + fromTo(total.facesBefore, total.facesAfter, "faces") +
                         ", " + fromTo(total.verticesBefore, total.verticesAfter, "vertices");
      if (total.damagedFaces)
        note += ", " + std::to_string(total.damagedFaces) + " damaged faces dropped";
      // The comparison uses wanted, passed to SimplifyMeshes to be filled in, and not budget, so
      // the note speaks of the target the simplifier reports.
      if (total.facesAfter > wanted) {
        note += "; its borders, seams and material edges allow no fewer than " +
                std::to_string(total.facesAfter) + " faces (asked for " + std::to_string(wanted) +
                ")";
      }
      return note;
    }
    case K::Optimise: {
      OptimiseResult total;
      double before = 0, after = 0;
      for (Frame* f : meshes) {
        const OptimiseResult r = OptimiseMesh(*f, model.materials);
        total.verticesBefore += r.verticesBefore;
        total.verticesAfter += r.verticesAfter;
        // The misses are per triangle, so each mesh is weighted by its faces before the sum is
        // divided: 100 faces at 1 and 300 at 2 average 1.75, where a plain mean would say 1.5.
        before += r.cacheMissesBefore * static_cast<double>(r.faces);
        after += r.cacheMissesAfter * static_cast<double>(r.faces);
      }
      // At least 1, so that a run without faces reports 0 and does not divide by zero.
      const double n = static_cast<double>(std::max<std::size_t>(faces, 1));
      return "optimise: " + real(before / n) + " -> " + real(after / n) +
             " vertex cache misses per triangle, " +
             fromTo(total.verticesBefore, total.verticesAfter, "vertices");
    }
  }
  // Each enumerator's case returns its own note, so this is reached only with a kind outside the
  // enumeration.
  return {};
}

}  // namespace cme
