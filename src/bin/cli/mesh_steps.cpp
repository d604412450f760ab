#include "bin/cli/mesh_steps.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/mesh/optimise.h"
#include "core/mesh/simplify.h"
#include "core/mesh/weld.h"
#include "core/mesh/winding.h"
#include "core/scene/frame_cursor.h"

namespace cme::cli {

namespace {

bool parseNumber(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

bool parseCount(const std::string& text, std::size_t& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end;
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

std::string real(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string fromTo(std::size_t before, std::size_t after, const char* what) {
  return std::to_string(before) + " -> " + std::to_string(after) + " " + what;
}

}  // namespace

int TakeMeshOption(const std::string& arg, std::vector<MeshStep>& steps, std::ostream& err) {
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  const bool hasValue = eq != std::string::npos;
  const std::string value = hasValue ? arg.substr(eq + 1) : "";
  const auto refuse = [&](const char* wants) {
    err << "corvanta-model: " << name << " takes " << wants
        << (hasValue ? ", not " + value : std::string(", and no value was given")) << '\n';
    return -1;
  };
  MeshStep step;
  using K = MeshStep::Kind;
  const std::pair<const char*, K> flags[] = {{"--flip", K::Flip},
                                             {"--fix-winding", K::FixWinding},
                                             {"--apply-transforms", K::ApplyTransforms},
                                             {"--optimise", K::Optimise}};
  for (const auto& [flag, kind] : flags) {
    if (name != flag) continue;
    if (hasValue) {
      err << "corvanta-model: " << name << " takes no value\n";
      return -1;
    }
    step.kind = kind;
    steps.push_back(step);
    return 1;
  }
  if (name == "--weld") {
    step.kind = K::Weld;
    if (hasValue && (!parseNumber(value, step.value) || step.value < 0))
      return refuse("a distance of 0 or more");
  } else if (name == "--normals") {
    step.kind = K::Normals;
    const std::size_t colon = value.find(':');
    const std::string mode = value.substr(0, colon);
    step.value = kDefaultSmoothAngle;
    if (mode == "flat" && colon == std::string::npos) {
      step.normals = NormalMode::Flat;
    } else if (mode == "smooth") {
      if (colon != std::string::npos &&
          (!parseNumber(value.substr(colon + 1), step.value) || step.value < 0 || step.value > 180))
        return refuse("smooth, smooth:ANGLE (0 to 180 degrees) or flat");
    } else {
      return refuse("smooth, smooth:ANGLE (0 to 180 degrees) or flat");
    }
  } else if (name == "--scale") {
    step.kind = K::Scale;
    if (!parseNumber(value, step.value) || step.value == 0) return refuse("a factor other than 0");
  } else if (name == "--mirror") {
    step.kind = K::Mirror;
    if (value == "x") {
      step.axis = Axis::X;
    } else if (value == "y") {
      step.axis = Axis::Y;
    } else if (value == "z") {
      step.axis = Axis::Z;
    } else {
      return refuse("x, y or z");
    }
  } else if (name == "--simplify") {
    step.kind = K::Simplify;
    if (!parseNumber(value, step.value) || !(step.value > 0) || step.value > 1)
      return refuse("a ratio above 0 and at most 1");
  } else if (name == "--max-faces") {
    step.kind = K::MaxFaces;
    if (!parseCount(value, step.maxFaces)) return refuse("a number of faces");
  } else {
    return 0;
  }
  steps.push_back(step);
  return 1;
}

std::vector<std::string> RunMeshSteps(Model& model, const std::vector<MeshStep>& steps) {
  std::vector<std::string> notes;
  for (const MeshStep& step : steps) {
    const std::vector<Frame*> meshes = meshFrames(model.root);
    std::size_t faces = 0;
    for (const Frame* f : meshes) faces += f->faces.size();
    using K = MeshStep::Kind;
    switch (step.kind) {
      case K::Weld: {
        WeldResult total;
        for (Frame* f : meshes) {
          const WeldResult r = WeldMesh(*f, step.value);
          total.verticesBefore += r.verticesBefore;
          total.verticesAfter += r.verticesAfter;
          total.facesBefore += r.facesBefore;
          total.facesAfter += r.facesAfter;
        }
        notes.push_back("weld: " + fromTo(total.verticesBefore, total.verticesAfter, "vertices") +
                        ", " + fromTo(total.facesBefore, total.facesAfter, "faces"));
        break;
      }
      case K::Normals: {
        std::size_t normals = 0;
        for (Frame* f : meshes) normals += RecomputeNormals(*f, step.normals, step.value);
        notes.push_back(step.normals == NormalMode::Flat
                            ? "normals: flat, " + std::to_string(normals) + " normals"
                            : "normals: smooth within " + real(step.value) + " degrees, " +
                                  std::to_string(normals) + " normals");
        break;
      }
      case K::Flip:
        for (Frame* f : meshes) FlipMesh(*f);
        notes.push_back("flip: " + std::to_string(faces) + " faces turned round");
        break;
      case K::FixWinding: {
        WindingResult total;
        for (Frame* f : meshes) {
          const WindingResult r = FixWinding(*f);
          total.pieces += r.pieces;
          total.closedPieces += r.closedPieces;
          total.facesFlipped += r.facesFlipped;
        }
        notes.push_back("fix winding: " + std::to_string(total.facesFlipped) +
                        " faces turned round in " + std::to_string(total.pieces) + " pieces (" +
                        std::to_string(total.closedPieces) + " closed)");
        break;
      }
      case K::ApplyTransforms: {
        std::size_t baked = 0;
        FrameCursor cursor(model.root);
        cursor.ResetRenderList();
        do {
          baked += ApplyFrameTransform(cursor.GetFramePtr()) ? 1 : 0;
        } while (cursor.IncRenderList());
        notes.push_back("apply transforms: " + std::to_string(baked) +
                        " frame transforms baked into their meshes");
        break;
      }
      case K::Scale:
        ScaleModel(model.root, step.value);
        notes.push_back("scale: " + real(step.value) + " times, " + std::to_string(meshes.size()) +
                        " meshes");
        break;
      case K::Mirror: {
        MirrorModel(model.root, step.axis);
        const char* axis = step.axis == Axis::X ? "x" : step.axis == Axis::Y ? "y" : "z";
        notes.push_back(std::string("mirror: across ") + axis + ", " +
                        std::to_string(meshes.size()) + " meshes");
        break;
      }
      case K::Simplify:
      case K::MaxFaces: {
        SimplifyResult total;
        std::size_t wanted = 0;
        for (Frame* f : meshes) {
          const std::size_t own = f->faces.size();
          // A face budget is shared by the meshes in proportion to their faces.
          const std::size_t target =
              step.kind == K::Simplify
                  ? std::max<std::size_t>(
                        1, static_cast<std::size_t>(std::floor(own * double{step.value})))
                  : static_cast<std::size_t>(static_cast<double>(step.maxFaces) * own /
                                             static_cast<double>(std::max<std::size_t>(faces, 1)));
          const SimplifyResult r = SimplifyMesh(*f, target);
          total.facesBefore += r.facesBefore;
          total.facesAfter += r.facesAfter;
          total.verticesBefore += r.verticesBefore;
          total.verticesAfter += r.verticesAfter;
          total.damagedFaces += r.damagedFaces;
          wanted += std::min(target, own);
        }
        std::string note = "simplify: " + fromTo(total.facesBefore, total.facesAfter, "faces") +
                           ", " + fromTo(total.verticesBefore, total.verticesAfter, "vertices");
        if (total.damagedFaces)
          note += ", " + std::to_string(total.damagedFaces) + " damaged faces dropped";
        if (total.facesAfter > wanted) {
          note += "; its borders, seams and material edges allow no fewer than " +
                  std::to_string(total.facesAfter) + " faces (asked for " + std::to_string(wanted) +
                  ")";
        }
        notes.push_back(note);
        break;
      }
      case K::Optimise: {
        OptimiseResult total;
        double before = 0, after = 0;
        for (Frame* f : meshes) {
          const OptimiseResult r = OptimiseMesh(*f, model.materials);
          total.verticesBefore += r.verticesBefore;
          total.verticesAfter += r.verticesAfter;
          before += r.cacheMissesBefore * static_cast<double>(r.faces);
          after += r.cacheMissesAfter * static_cast<double>(r.faces);
        }
        const double n = static_cast<double>(std::max<std::size_t>(faces, 1));
        notes.push_back("optimise: " + real(before / n) + " -> " + real(after / n) +
                        " vertex cache misses per triangle, " +
                        fromTo(total.verticesBefore, total.verticesAfter, "vertices"));
        break;
      }
    }
  }
  return notes;
}

}  // namespace cme::cli
