/*
 * Walks a model once into a set of counters, then turns them into notes by the rules of the format
 * that the file name's extension picks. The walk is the same for each known format; only the
 * choice of notes differs. A note's text leaves out its own count, which NoteText adds when
 * LossSummary joins the notes into one message. Nothing here asks a writer what it keeps, so a
 * change in a writer needs the matching change in these rules.
 */
#include "core/formats/write_losses.h"

#include <cmath>
#include <cstdint>

#include "core/base/file_names.h"
#include "core/scene/corner_mesh.h"

namespace cme {

namespace {

// What the loss rules count, in one walk of the model.
struct Census {
  std::uint64_t frames = 0, meshFrames = 0;
  // The counters without a mesh are part of the general ones: a frame with 10 keys and no mesh
  // adds 10 to both key counters and 1 to both frame counters.
  std::uint64_t keys = 0, keyFrames = 0;                        // on any frame
  std::uint64_t keysWithoutMesh = 0, keyFramesWithoutMesh = 0;  // on frames without a mesh
  std::uint64_t options = 0, optionFrames = 0;
  std::uint64_t optionsWithoutMesh = 0, optionFramesWithoutMesh = 0;
  std::uint64_t basePoses = 0;
  std::uint64_t colourFrames = 0;
  std::uint64_t droppedFaces = 0;
  std::uint64_t normalsLeft = 0, uvsLeft = 0, coloursLeft = 0;  // frames
  std::uint64_t polygons = 0;
  std::uint64_t nonFinite = 0;
  std::uint64_t ambientMaterials = 0;
  std::uint64_t texturedMaterials = 0;
};

// One instance gathers the count for the whole walk, so it must not be copied on the way. Each
// number adds 0 or 1, and a vector with two NaNs therefore adds 2.
struct NonFinite {
  std::uint64_t count = 0;
  void operator()(float v) { count += !std::isfinite(v); }
  void operator()(const Vector& v) {
    (*this)(v.x);
    (*this)(v.y);
    (*this)(v.z);
  }
  // The caller vouches for `n` readable floats at `m`; the matrices pass 16.
  void operator()(const float* m, int n) {
    for (int i = 0; i < n; ++i) (*this)(m[i]);
  }
};

int optionCount(const Frame& f) {
  return int{f.emissive} + int{f.renderBackwards} + int{f.animated} + int{f.gFlag};
}

Census takeCensus(const Model& model) {
  Census c;
  NonFinite bad;
  // The frames still to visit wait on a list of their own, so a deep tree does not use up the call
  // stack. The visiting order does not matter, since the results are sums. The pointers stay valid
  // because the model is not changed meanwhile.
  std::vector<const Frame*> stack{&model.root};
  while (!stack.empty()) {
    const Frame& f = *stack.back();
    stack.pop_back();
    for (const Frame& child : f.children) stack.push_back(&child);
    ++c.frames;
    bad(f.frameMatrix.m, 16);
    if (f.hasBasePose) {
      ++c.basePoses;
      bad(f.basePoseMatrix.m, 16);
    }
    // Keys left in a frame whose hasAnimation is off count as none.
    const std::uint64_t keys = f.hasAnimation ? f.animationKey.keys.size() : 0;
    if (keys) {
      c.keys += keys;
      ++c.keyFrames;
      if (!f.hasMesh) {
        c.keysWithoutMesh += keys;
        ++c.keyFramesWithoutMesh;
      } else {
        for (const TimedFloatKeys& k : f.animationKey.keys)
          for (float v : k.values) bad(v);
      }
    }
    if (const int options = optionCount(f)) {
      c.options += static_cast<std::uint64_t>(options);
      ++c.optionFrames;
      if (!f.hasMesh) {
        c.optionsWithoutMesh += static_cast<std::uint64_t>(options);
        ++c.optionFramesWithoutMesh;
      }
    }
    // What follows is counted for frames with a mesh only; the children are already on the stack,
    // so leaving here does not lose them.
    if (!f.hasMesh) continue;
    ++c.meshFrames;
    for (const Vector& v : f.vertices) bad(v);
    if (f.hasNormals)
      for (const Vector& n : f.normals.normals) bad(n);
    if (f.hasTextureCoords) {
      for (const TwoDVect& t : f.textureCoords.textureCoords) {
        bad(t.u);
        bad(t.v);
      }
    }
    if (f.hasVertexColors) {
      ++c.colourFrames;
      for (const fRGBA& k : f.vertexColors.vertexColors) {
        for (float v : {k.r, k.g, k.b, k.a}) bad(v);
      }
    }
    const CornerMeshLosses lost = CornerMeshLossesOf(f);
    c.droppedFaces += lost.droppedFaces;
    c.normalsLeft += lost.normals;
    c.uvsLeft += lost.uvs;
    c.coloursLeft += lost.colours;
    // The comparison adds 1 for a face of four or more corners and nothing for a triangle.
    for (const FaceP& face : f.faces) c.polygons += face.indices.size() > 3;
  }
  for (const MaterialData& m : model.materials) {
    bad(m.diffuse);
    bad(m.alpha);
    bad(m.power);
    bad(m.specular);
    bad(m.emissive);
    bad(m.ambient);
    // A material counts once, even when both its ambient colour and its shading model differ from
    // the defaults.
    c.ambientMaterials += !(m.ambient == Vector{}) || m.shadingModel != MaterialData{}.shadingModel;
    c.texturedMaterials += m.hasTexture;
  }
  c.nonFinite = bad.count;
  return c;
}

// A noun after its count (which NoteText writes): "key" for 1, "keys" for any other.
std::string noun(std::uint64_t n, const char* one) {
  std::string text = one;
  if (n != 1) text += 's';
  return text;
}

// Unlike noun(), this puts the number into the text, because a note carries just one count of its
// own and the number of frames is a second one.
std::string frames(std::uint64_t n) {
  std::string text = FormatCount(n);
  text += ' ';
  text += noun(n, "frame");
  return text;
}

enum class Format { Xsi, DirectX, Obj, Gltf, None };

// The comparison is with upper-case extensions including the dot, so "a.glb" and "A.GLB" are both
// glTF.
Format formatOf(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  if (ext == ".XSI") return Format::Xsi;
  if (ext == ".X") return Format::DirectX;
  if (ext == ".OBJ") return Format::Obj;
  if (ext == ".GLTF" || ext == ".GLB") return Format::Gltf;
  return Format::None;
}

}  // namespace

std::vector<ImportNote> WriteLosses(const Model& model, const std::string& fileName) {
  const Format format = formatOf(fileName);
  std::vector<ImportNote> notes;
  // An unknown extension returns before the model is walked.
  if (format == Format::None) return notes;
  const Census c = takeCensus(model);
  // A count of zero adds no note, so the rules below can call this without testing first. The text
  // is still built each time.
  const auto note = [&](NoteKind kind, std::uint64_t count, std::string text) {
    if (count) notes.push_back({kind, NoteAt::File, 0, std::move(text), count});
  };
  const bool tree = format == Format::Xsi || format == Format::DirectX;
  if (tree) {
    // DirectX text keeps the keys of every frame; dotXSI only those of frames with a mesh.
    if (format == Format::Xsi) {
      // Two frames without a mesh that hold 3 and 5 keys give the count 8 and the text "animation
      // keys on 2 frames without a mesh".
      note(NoteKind::PassedOver, c.keysWithoutMesh,
           noun(c.keysWithoutMesh, "animation key") + " on " + frames(c.keyFramesWithoutMesh) +
               " without a mesh");
    }
    note(NoteKind::PassedOver, c.optionsWithoutMesh,
         noun(c.optionsWithoutMesh, "frame option") + " on " + frames(c.optionFramesWithoutMesh) +
             " without a mesh");
  } else {
    // glTF's writer says itself what it holds of the keys (GltfAnimationNotes).
    if (format == Format::Obj) {
      note(NoteKind::PassedOver, c.keys,
           noun(c.keys, "animation key") + " on " + frames(c.keyFrames));
    }
    // Here the options of all frames are lost, with or without a mesh, hence the general counters.
    note(NoteKind::PassedOver, c.options,
         noun(c.options, "frame option") + " on " + frames(c.optionFrames));
  }
  if (format != Format::Xsi) {
    note(NoteKind::PassedOver, c.basePoses, noun(c.basePoses, "base pose"));
    note(NoteKind::PassedOver, c.droppedFaces,
         noun(c.droppedFaces, "face") + " with fewer than three corners or a wrong index");
    note(NoteKind::PassedOver, c.normalsLeft, "frames' normals that do not cover every face");
    note(NoteKind::PassedOver, c.uvsLeft,
         "frames' texture coordinates that do not cover every face");
    note(NoteKind::PassedOver, c.coloursLeft,
         "frames' vertex colours that do not cover every face");
  }
  if (format == Format::DirectX) {
    note(NoteKind::PassedOver, c.ambientMaterials, "materials' ambient colours and shading models");
  }
  if (format == Format::Obj) {
    note(NoteKind::PassedOver, c.colourFrames, "frames' vertex colours");
    note(NoteKind::Converted, c.meshFrames,
         "frames with a mesh written as objects with their vertices in world space (OBJ holds no "
         "frame tree or matrices)");
  }
  if (format == Format::Gltf) {
    note(NoteKind::PassedOver, c.ambientMaterials, "materials' ambient colours");
    note(NoteKind::Converted, model.materials.size(),
         "materials with their specular colour and power in the "
         "KHR_materials_pbrSpecularGlossiness extension, which not every tool reads");
    note(NoteKind::Converted, c.polygons, "faces of more than three corners written as triangles");
    note(NoteKind::Converted, c.texturedMaterials,
         "materials naming their textures as the model does (TGA, BMP, PIC); glTF viewers read "
         "PNG and JPEG images only");
  }
  // This holds for each known format, so it stands outside the format tests.
  note(NoteKind::Repaired, c.nonFinite, "numbers that are not finite written as 0");
  return notes;
}

// Notes of things left out are joined by "; " on the first line, wherever they stand in the list;
// the others follow in their own order.
std::string LossSummary(std::string_view doing, const std::vector<ImportNote>& notes) {
  std::string left, others;
  for (const ImportNote& n : notes) {
    if (n.kind == NoteKind::PassedOver) {
      left += left.empty() ? "" : "; ";
      left += NoteText(n);
    } else {
      // The line break goes before each note, so the message does not end in an empty line.
      others += '\n';
      others += NoteText(n);
    }
  }
  std::string text;
  if (!left.empty()) {
    text = doing;
    text += " leaves out: ";
    text += left;
  } else if (!others.empty()) {
    // With nothing left out, the first line is just `doing` and a colon, such as "Saving as
    // .obj:", and the other notes stand below it.
    text = doing;
    text += ':';
  }
  return text + others;
}

}  // namespace cme
