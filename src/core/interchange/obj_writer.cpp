#include "core/interchange/obj_writer.h"

#include <charconv>
#include <filesystem>
#include <fstream>

#include "core/base/file_names.h"
#include "core/base/view_math.h"
#include "core/interchange/axes.h"
#include "core/scene/corner_mesh.h"

namespace cme {

namespace {

class ObjText {
 public:
  explicit ObjText(const Model& model) : model_(model), change_(ChangeFor(AxesChoice::YUp)) {}

  void frame(const Frame& f, const FrameTransformMatrix& parent) {
    const FrameTransformMatrix world = MatrixMatrix(f.frameMatrix, parent);
    if (f.hasMesh) mesh(f, world);
    for (const Frame& c : f.children) frame(c, world);
  }

  std::string obj;
  std::size_t dropped = 0;
  bool coloursLost = false;

 private:
  void real(float v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    obj.append(buffer, r.ptr);
  }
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
    dropped += m.droppedFaces;
    coloursLost = coloursLost || !m.colours.empty();
    if (m.faces.empty()) return;
    obj += "o " + f.name + '\n';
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
    int material = -2;
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
      if (m.materials[i] != material) {
        material = m.materials[i];
        obj += "usemtl " + materialName(material) + '\n';
      }
      obj += 'f';
      // Right-handed axes mirror the game's, so the corners go the other way round.
      const FaceP& face = m.faces[i];
      for (std::size_t k = face.indices.size(); k-- > 0;) {
        const std::string index = std::to_string(base_ + face.indices[k]);
        obj += ' ' + index;
        if (!m.uvs.empty() || !m.normals.empty()) obj += '/';
        if (!m.uvs.empty()) obj += index;
        if (!m.normals.empty()) obj += '/' + index;
      }
      obj += '\n';
    }
    base_ += static_cast<int>(m.positions.size());
  }

 public:
  static std::string materialName(int index) {
    return index < 0 ? "default" : "material" + std::to_string(index);
  }

 private:
  const Model& model_;
  AxisChange change_;
  int base_ = 1;
};

std::string mtlText(const Model& model) {
  std::string text;
  char buffer[32];
  const auto real = [&](float v) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    text.append(buffer, r.ptr);
  };
  const auto colour = [&](const char* tag, const Vector& c) {
    text += tag;
    for (float v : {c.x, c.y, c.z}) {
      text += ' ';
      real(v);
    }
    text += '\n';
  };
  const auto material = [&](int index, const MaterialData& m) {
    text += "newmtl " + ObjText::materialName(index) + '\n';
    colour("Kd", m.diffuse);
    colour("Ka", m.ambient);
    colour("Ks", m.specular);
    colour("Ke", m.emissive);
    text += "Ns ";
    real(m.power);
    text += "\nd ";
    real(m.alpha);
    text += "\nillum 2\n";
    if (m.hasTexture) text += "map_Kd " + m.textureFile + '\n';
    text += '\n';
  };
  material(-1, MaterialData{});
  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    material(static_cast<int>(i), model.materials[i]);
  }
  return text;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool WriteObj(const Model& model, const std::string& objPath, std::vector<std::string>& notes) {
  namespace fs = std::filesystem;
  const fs::path mtl = PathFromUtf8(objPath).replace_extension(".mtl");
  ObjText text(model);
  text.obj = "mtllib " + Utf8FromPath(mtl.filename()) + '\n';
  text.frame(model.root, FrameTransformMatrix{});
  notes.push_back(
      "OBJ holds no frame tree or matrices: each frame with a mesh is an object with "
      "its vertices in world space");
  if (text.coloursLost) notes.push_back("OBJ holds no vertex colours: they were left out");
  if (text.dropped) {
    notes.push_back(std::to_string(text.dropped) +
                    " faces with fewer than three corners or a wrong index were left out");
  }
  return writeText(objPath, text.obj) && writeText(Utf8FromPath(mtl), mtlText(model));
}

}  // namespace cme
