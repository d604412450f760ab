/*
 * Writes a model as OBJ text and its materials as an MTL library, both through pending files.
 * ObjText walks the frame tree from the root, carrying the world matrix down and writing a frame's
 * mesh before its children, so the running vertex number in base_ follows the order of the output.
 * mtlText then writes the library. Both take material names from ObjText::materialName, which ties
 * a usemtl line to its newmtl entry. The target files are replaced once both texts have been
 * finished without error.
 */
#include "core/interchange/obj_writer.h"

#include <filesystem>

#include "core/base/file_names.h"
#include "core/base/view_math.h"
#include "core/formats/file_replace.h"
#include "core/formats/text_out.h"
#include "core/interchange/axes.h"
#include "core/scene/corner_mesh.h"

namespace cme {

namespace {

class ObjText {
 public:
  ObjText(const Model& model, TextOut& out)
      : obj(out), model_(model), change_(ChangeFor(AxesChoice::YUp)) {}

  void frame(const Frame& f, const FrameTransformMatrix& parent) {
    const FrameTransformMatrix world = MatrixMatrix(f.frameMatrix, parent);
    if (f.hasMesh) mesh(f, world);
    for (const Frame& c : f.children) frame(c, world);
  }

  TextOut& obj;

 private:
  void real(float v) { obj.shortestReal(v); }
  void triple(const char* tag, const Vector& v) {
    obj += tag;
    for (float c : {v.x, v.y, v.z}) {
      obj += ' ';
      real(c);
    }
    obj += '\n';
  }

  void mesh(const Frame& f, const FrameTransformMatrix& world) {
    const CornerMesh m = MakeCornerMesh(f, model_.materials.size());
    // Leaving before any "v" line is written keeps base_ in step with the file.
    if (m.faces.empty()) return;
    obj += "o ";
    obj += f.name;
    obj += '\n';
    for (const Vector& p : m.positions) triple("v", change_.unapply(VectorMatrix(p, world)));
    for (const TwoDVect& t : m.uvs) {
      obj += "vt ";
      real(t.u);
      obj += ' ';
      real(t.v);
      obj += '\n';
    }
    for (const Vector& n : m.normals) {
      triple("vn", change_.unapply(Normalize(NormMatrix(n, world))));
    }
    // -1 is a real value here, written as "default". Starting from -2 gives a mesh whose first
    // face has -1 its usemtl line too.
    int material = -2;
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
      if (m.materials[i] != material) {
        material = m.materials[i];
        obj += "usemtl ";
        obj += materialName(material);
        obj += '\n';
      }
      obj += 'f';
      // Right-handed axes mirror the game's, so the corners go the other way round.
      const FaceP& face = m.faces[i];
      // Counts down on an unsigned index: the test comes before the decrement, so corners 0, 1, 2
      // come out as 2, 1, 0 and the loop ends without wrapping.
      for (std::size_t k = face.indices.size(); k-- > 0;) {
        const long long index = base_ + face.indices[k];
        obj += ' ';
        obj.integer(index);
        // The corner forms are "7/7/7", "7/7" without normals, "7//7" without texture coordinates
        // and plain "7" with neither.
        if (!m.uvs.empty() || !m.normals.empty()) obj += '/';
        if (!m.uvs.empty()) obj.integer(index);
        if (!m.normals.empty()) {
          obj += '/';
          obj.integer(index);
        }
      }
      obj += '\n';
    }
    // OBJ numbers vertices from 1 through the whole file, not per object: after a first mesh of 8
    // positions, corner 0 of the next one is written as 9.
    base_ += static_cast<int>(m.positions.size());
  }

 public:
  static std::string materialName(int index) {
    return index < 0 ? "default" : "material" + std::to_string(index);
  }

 private:
  const Model& model_;
  AxisChange change_;
  long long base_ = 1;
};

void mtlText(const Model& model, TextOut& text) {
  const auto real = [&](float v) { text.shortestReal(v); };
  const auto colour = [&](const char* tag, const Vector& c) {
    text += tag;
    for (float v : {c.x, c.y, c.z}) {
      text += ' ';
      real(v);
    }
    text += '\n';
  };
  const auto material = [&](int index, const MaterialData& m) {
    text += "newmtl ";
    text += ObjText::materialName(index);
    text += '\n';
    colour("Kd", m.diffuse);
    colour("Ka", m.ambient);
    colour("Ks", m.specular);
    colour("Ke", m.emissive);
    text += "Ns ";
    real(m.power);
    text += "\nd ";
    real(m.alpha);
    text += "\nillum 2\n";
    if (m.hasTexture) {
      text += "map_Kd ";
      text += m.textureFile;
      text += '\n';
    }
    text += '\n';
  };
  // Defines the "default" that faces with a negative material index refer to.
  material(-1, MaterialData{});
  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    material(static_cast<int>(i), model.materials[i]);
  }
}

}  // namespace

bool WriteObj(const Model& model, const std::string& objPath) {
  namespace fs = std::filesystem;
  const fs::path mtl = PathFromUtf8(objPath).replace_extension(".mtl");
  // Both files are written before either is put in place.
  PendingFile objFile(objPath, PendingFile::Mode::Replace);
  PendingFile mtlFile(Utf8FromPath(mtl), PendingFile::Mode::Replace);
  if (!objFile.file() || !mtlFile.file()) return false;
  TextOut out(objFile.file());
  ObjText text(model, out);
  out += "mtllib ";
  // Only the file name, since the library lies in the same folder as the OBJ.
  out += Utf8FromPath(mtl.filename());
  out += '\n';
  text.frame(model.root, FrameTransformMatrix{});
  TextOut library(mtlFile.file());
  mtlText(model, library);
  return out.finish() && library.finish() && objFile.Finish() && mtlFile.Finish() &&
         mtlFile.Replace() && objFile.Replace();
}

}  // namespace cme
