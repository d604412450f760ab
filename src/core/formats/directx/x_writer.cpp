/*
 * Writes a model as DirectX text in one pass: the header, an optional tick rate, the frame tree
 * with its meshes and materials, then the animations. Everything goes through one TextOut in file
 * order, each helper writing its own indentation and the separators that close its values.
 * Animations come last and refer to frames by name. Meshes are taken through CornerMeshView, and
 * the material list has to follow the faces that view kept, not those of the frame.
 */
#include "core/formats/directx/x_writer.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "core/formats/format_constants.h"
#include "core/formats/model_text.h"
#include "core/formats/text_out.h"
#include "core/scene/corner_mesh.h"

namespace cme {

namespace {

class XText {
 public:
  XText(const Model& model, TextOut& out) : model_(model), out_(out) {}

  // Success is known only from finish() at the end; the writing steps before it report nothing.
  bool write() {
    out_ += kHeaderX32;
    out_ += "\n\n";
    if (model_.animTicksPerSecond > 0) {
      out_ += "AnimTicksPerSecond {\n  ";
      out_.integer(model_.animTicksPerSecond);
      out_ += ";\n}\n\n";
    }
    frame(model_.root, 0);
    animations();
    return out_.finish();
  }

 private:
  void indent(int depth) { out_.spaces(static_cast<std::size_t>(depth) * 2); }

  // Every real with a decimal point: "1,0" would be one number to a reader that takes commas
  // for decimal points.
  void real(float v) { out_.pointedReal(v); }
  void integer(std::size_t v) { out_.integer(static_cast<long long>(v)); }

  // Takes the colour by value because the exchange changes it in place and the model is const.
  // vector() already ends with ";", so the result is "r;g;b;;", the last one closing the colour as
  // a member.
  void colour(const Frame& f, Vector c) {
    if (f.emissive) ExchangeEmissiveColour(c);
    vector(c);
    out_ += ';';
  }

  // Children are written before the closing brace, so the nesting of the blocks alone carries the
  // hierarchy. The flag suffix goes into the name only when the frame has a mesh.
  void frame(const Frame& f, int depth) {
    indent(depth);
    out_ += "Frame frm-" + f.name + (f.hasMesh ? FlagSuffix(f) : "") + " {\n";
    indent(depth + 1);
    out_ += "FrameTransformMatrix {\n";
    indent(depth + 2);
    for (int i = 0; i < 16; ++i) {
      real(f.frameMatrix.m[i]);
      out_ += i < 15 ? "," : ";;\n";
    }
    indent(depth + 1);
    out_ += "}\n";
    if (f.hasMesh) mesh(f, depth + 1);
    for (const Frame& child : f.children) frame(child, depth + 1);
    indent(depth);
    out_ += "}\n";
  }

  // Two triangles come out as "2;", "3;0,1,2;," and "3;0,2,3;;": the comma parts the faces and the
  // second semicolon of the last one closes the list.
  void faces(std::span<const FaceP> list, int depth) {
    indent(depth);
    integer(list.size());
    out_ += ";\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
      indent(depth);
      integer(list[i].indices.size());
      out_ += ';';
      for (std::size_t k = 0; k < list[i].indices.size(); ++k) {
        if (k) out_ += ',';
        out_.integer(list[i].indices[k]);
      }
      out_ += i + 1 < list.size() ? ";,\n" : ";;\n";
    }
  }

  // `put` must end its record with its own ";", as only the separator between records is added
  // here: two vectors give "x;y;z;," and "x;y;z;;". An empty list is just "0;".
  template <class List, class Put>
  void records(const List& list, int depth, Put put) {
    indent(depth);
    integer(list.size());
    out_ += ";\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
      indent(depth);
      put(list[i]);
      out_ += i + 1 < list.size() ? ",\n" : ";\n";
    }
  }

  // The same faces are written for positions and for normals, so both lists must be indexed alike.
  // Texture coordinates and colours have no faces of their own and go by the position's index.
  void mesh(const Frame& f, int depth) {
    const CornerMeshView m(f, model_.materials.size());
    indent(depth);
    // The mesh's name is not read back; a name holding "frame" would be taken for a frame.
    const std::string name = f.name + FlagSuffix(f);
    if (name.find("frame") == std::string::npos) {
      out_ += "Mesh ";
      out_ += name;
      out_ += " {\n";
    } else {
      out_ += "Mesh {\n";
    }
    records(m.positions, depth + 1, [&](const Vector& v) { vector(v); });
    faces(m.faces, depth + 1);
    if (f.hasMaterialList) materialList(f, m, depth + 1);
    if (!m.normals.empty()) {
      indent(depth + 1);
      out_ += "MeshNormals {\n";
      records(m.normals, depth + 2, [&](const Vector& v) { vector(v); });
      faces(m.faces, depth + 2);
      indent(depth + 1);
      out_ += "}\n";
    }
    if (!m.uvs.empty()) {
      indent(depth + 1);
      out_ += "MeshTextureCoords {\n";
      // Per vertex, v downwards.
      records(m.uvs, depth + 2, [&](const TwoDVect& t) {
        real(t.u);
        out_ += ';';
        // A stored v of 0.25 is written as 0.75.
        real(1 - t.v);
        out_ += ';';
      });
      indent(depth + 1);
      out_ += "}\n";
    }
    if (!m.colours.empty()) {
      indent(depth + 1);
      out_ += "MeshVertexColors {\n";
      // Each colour names its vertex. The counter is right because records() calls `put` exactly
      // once per element, in order.
      std::size_t index = 0;
      records(m.colours, depth + 2, [&](const fRGBA& c) {
        integer(index++);
        out_ += ';';
        for (float v : {c.r, c.g, c.b, c.a}) {
          real(v);
          out_ += ';';
        }
        out_ += ';';
      });
      indent(depth + 1);
      out_ += "}\n";
    }
    indent(depth);
    out_ += "}\n";
  }

  void vector(const Vector& v) {
    real(v.x);
    out_ += ';';
    real(v.y);
    out_ += ';';
    real(v.z);
    out_ += ';';
  }

  // Repeats the test for usable faces, at least three corners and every index inside the vertices,
  // so that entry i belongs to written face i. With two materials and faces of slot 1, a face of
  // two corners, and slot 5, the entries are 1 and 0. If the test here and the faces of the view
  // ever differ, materials shift to the wrong faces.
  void materialList(const Frame& f, const CornerMeshView& m, int depth) {
    // Faces that were dropped take no entry; slots keep their order, a slot naming no material
    // of the model is written as the default material.
    std::vector<int> slotOfFace;
    slotOfFace.reserve(m.faces.size());
    std::size_t kept = 0;
    for (std::size_t face = 0; face < f.faces.size() && kept < m.faces.size(); ++face) {
      const FaceP& original = f.faces[face];
      bool valid = original.indices.size() >= 3;
      for (int i : original.indices) {
        valid = valid && i >= 0 && static_cast<std::size_t>(i) < f.vertices.size();
      }
      if (!valid) continue;
      const int slot = FaceSlot(f.materialList, face);
      slotOfFace.push_back(
          slot >= 0 && static_cast<std::size_t>(slot) < f.materialList.materials.size() ? slot : 0);
      ++kept;
    }
    // At least one material is written even for an empty list, since the faces then all name slot
    // 0.
    const std::size_t slots = std::max<std::size_t>(f.materialList.materials.size(), 1);
    indent(depth);
    out_ += "MeshMaterialList {\n";
    indent(depth + 1);
    integer(slots);
    out_ += ";\n";
    indent(depth + 1);
    integer(slotOfFace.size());
    out_ += ";\n";
    for (std::size_t i = 0; i < slotOfFace.size(); ++i) {
      indent(depth + 1);
      out_.integer(slotOfFace[i]);
      out_ += i + 1 < slotOfFace.size() ? ",\n" : ";\n";
    }
    for (std::size_t s = 0; s < slots; ++s) {
      // -1 marks the slot added for an empty list; it fails the range test below like any other
      // bad index and takes the default material.
      const int index = s < f.materialList.materials.size() ? f.materialList.materials[s] : -1;
      const MaterialData fallback;
      const MaterialData& mat =
          index >= 0 && static_cast<std::size_t>(index) < model_.materials.size()
              ? model_.materials[static_cast<std::size_t>(index)]
              : fallback;
      material(f, mat, depth + 1);
    }
    indent(depth);
    out_ += "}\n";
  }

  // The values have no labels, so their order is the format: diffuse with alpha, power, specular,
  // emissive, then the optional texture. The exchange for emissive frames works on a copy of the
  // three colour parts and leaves alpha as it is.
  void material(const Frame& f, const MaterialData& m, int depth) {
    indent(depth);
    out_ += "Material {\n";
    indent(depth + 1);
    Vector d = m.diffuse;
    if (f.emissive) ExchangeEmissiveColour(d);
    for (float v : {d.x, d.y, d.z, m.alpha}) {
      real(v);
      out_ += ';';
    }
    out_ += ";\n";
    indent(depth + 1);
    real(m.power);
    out_ += ";\n";
    indent(depth + 1);
    colour(f, m.specular);
    out_ += '\n';
    indent(depth + 1);
    colour(f, m.emissive);
    out_ += '\n';
    if (m.hasTexture) {
      indent(depth + 1);
      out_ += "TextureFilename {\n";
      indent(depth + 2);
      out_ += '"';
      out_ += m.textureFile;
      out_ += "\";\n";
      indent(depth + 1);
      out_ += "}\n";
    }
    indent(depth);
    out_ += "}\n";
  }

  // Every animated frame, the bones of a skeleton too: other tools play them all (the game's
  // dotXSI files keep only the animation of frames with a mesh).
  void animated(const Frame& f, std::vector<const Frame*>& list) {
    if (f.hasAnimation) list.push_back(&f);
    for (const Frame& c : f.children) animated(c, list);
  }

  // Without an animated frame no set is written at all. The list is gathered first, parents before
  // children, because that has to be known before the opening line.
  void animations() {
    std::vector<const Frame*> list;
    animated(model_.root, list);
    if (list.empty()) return;
    out_ += "AnimationSet {\n";
    for (const Frame* f : list) {
      const std::string name = f->name + FlagSuffix(*f);
      out_ += "  Animation anim-" + name + " {\n    {frm-" + name + "}\n    AnimationKey {\n";
      const AnimationKey& key = f->animationKey;
      out_ += "      ";
      out_.integer(key.keyType);
      out_ += ";\n      ";
      integer(key.keys.size());
      out_ += ";\n";
      // A key at time 10 with three values reads "10;3;x,y,z;;,". The last key ends in ";;;"
      // instead, its third semicolon closing the whole list.
      for (std::size_t k = 0; k < key.keys.size(); ++k) {
        const TimedFloatKeys& t = key.keys[k];
        out_ += "      ";
        out_.integer(t.time);
        out_ += ';';
        integer(t.values.size());
        out_ += ';';
        for (std::size_t v = 0; v < t.values.size(); ++v) {
          if (v) out_ += ',';
          real(t.values[v]);
        }
        out_ += k + 1 < key.keys.size() ? ";;,\n" : ";;;\n";
      }
      out_ += "    }\n  }\n";
    }
    out_ += "}\n";
  }

  // Both are references held for the duration of write(); the caller keeps the model and the
  // output alive.
  const Model& model_;
  TextOut& out_;
};

}  // namespace

bool WriteDirectX(const Model& model, TextOut& out) { return XText(model, out).write(); }

// The text in memory and the saved file both come from WriteDirectX, so a change to the format
// reaches both.
std::string DirectXText(const Model& model) { return ModelText(model, WriteDirectX); }

bool SaveFileX(const Model& model, const std::string& fileName) {
  return SaveModelText(model, fileName, WriteDirectX);
}

}  // namespace cme
