/*
 * Turns a Model into dotXSI text, pushed piece by piece into a TextOut. The frame tree is first
 * flattened into a list of frames with depths; one pass over that list writes nested frames with
 * their transforms and meshes, and a second writes the animations. Nesting exists only as a depth
 * number passed down, from which indentation and closing braces are worked out. The helpers report
 * no errors themselves: the outcome comes from finishing the TextOut at the end. The public
 * functions differ only in where the text goes.
 */
#include "core/formats/xsi/xsi_writer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/formats/format_constants.h"
#include "core/formats/model_text.h"
#include "core/formats/text_out.h"

namespace cme {

namespace {

// Fixed text that goes out unchanged for every model; no value in it is taken from the Model.
constexpr std::string_view kPreamble =
    "SI_CoordinateSystem coord {\n"
    "   1;\n"
    "   0;\n"
    "   1;\n"
    "   0;\n"
    "   2;\n"
    "   5;\n"
    "}\n"
    "\n"
    "\n"
    "\n"
    "SI_Angle {\n"
    "   0;\n"
    "}\n"
    "\n"
    "SI_Camera  Camera1 {\n"
    "   1.297981; 2.646989; 3.466687;;\n"
    "   -1.766339; 1.376721; 2.805893;;\n"
    "   0.000000;\n"
    "   60.000031;\n"
    "   0.100000;\n"
    "   32768.000000;\n"
    "}\n"
    "\n"
    "SI_Ambience {\n"
    "   0.500000; 0.500000; 0.500000;;\n"
    "}\n"
    "\n"
    "SI_Fog {\n"
    "   0;\n"
    "   0;\n"
    "   0.500000; 0.500000; 0.500000;;\n"
    "   20.000000;\n"
    "   100.000000;\n"
    "}\n"
    "\n"
    "SI_Light  light1 {\n"
    "   0;\n"
    "   1.000000; 1.000000; 1.000000;;\n"
    "   0.000000; 5.966998; 0.000000;;\n"
    "}\n"
    "\n";

// Holds nothing but a reference to the sink, so the TextOut must outlive the writer. In the
// helpers, d is the depth of the frame being written, and their contents are indented relative to
// it.
class XsiWriter {
 public:
  explicit XsiWriter(TextOut& out) : out_(out) {}
  // Writes everything; false when the sink refused any piece.
  bool write(const Model& model);

 private:
  // Three spaces per level. k must not be negative, since the cast to size_t would turn it into a
  // huge count.
  void indent(int k) { out_.spaces(static_cast<std::size_t>(3 * k)); }
  void real(float v) { out_.real(v); }
  void integer(long long v) { out_.integer(v); }
  // Reals each followed by ";".
  void reals(std::initializer_list<float> values) {
    for (float v : values) {
      real(v);
      out_ += ';';
    }
  }
  // Closes a list row: a comma between rows, a semicolon after the last. The row has already ended
  // its own values with ";", so a vertex reads "x;y;z;," in the middle of a list and "x;y;z;;" at
  // its end.
  void end(bool last) { out_ += last ? ";\n" : ",\n"; }

  void matrixRows(const float* m, int k);
  void transformBlock(std::string_view keyword, const FrameTransformMatrix& m, int d);
  void colour(Vector c, bool exchange);
  void indices(const FaceP& face);
  void mesh(const Frame& f, const std::vector<MaterialData>& materials, int d);
  void material(const MaterialData& m, bool emissive, int d);
  template <class Item, class WriteItem>
  void indexedBlock(std::string_view keyword, const std::vector<Item>& items,
                    const std::vector<FaceP>& faces, int d, WriteItem writeItem);
  void animation(const Frame& f);

  TextOut& out_;
};

// Reads 16 floats stored row by row. The first three rows end in a comma and the fourth in ";;".
void XsiWriter::matrixRows(const float* m, int k) {
  for (int r = 0; r < 4; ++r) {
    indent(k);
    for (int c = 0; c < 4; ++c) {
      real(m[4 * r + c]);
      if (c < 3) out_ += ',';
    }
    out_ += r < 3 ? ",\n" : ";;\n";
  }
}

// The keyword brings its own opening brace; only the closing one is added here.
void XsiWriter::transformBlock(std::string_view keyword, const FrameTransformMatrix& m, int d) {
  indent(d + 1);
  out_ += keyword;
  out_ += '\n';
  matrixRows(m.m, d + 2);
  indent(d + 1);
  out_ += "}\n\n";
}

// The colour is taken by value, so the exchange never alters the model. No line break follows,
// which lets the caller append alpha or the closing ";".
void XsiWriter::colour(Vector c, bool exchange) {
  if (exchange) ExchangeEmissiveColour(c);
  reals({c.x, c.y, c.z});
}

// Commas between indices and ";" after the last, as in "0,1,2;". A face without indices writes
// nothing, not even the semicolon.
void XsiWriter::indices(const FaceP& face) {
  for (std::size_t i = 0; i < face.indices.size(); ++i) {
    integer(face.indices[i]);
    out_ += i + 1 < face.indices.size() ? ',' : ';';
  }
}

// The emissive flag comes from the frame that uses the material, not from the material, so one
// material can be written differently under two frames. It applies to all four colours alike.
void XsiWriter::material(const MaterialData& m, bool emissive, int d) {
  out_ += '\n';
  indent(d + 3);
  out_ += "SI_Material {\n";
  indent(d + 4);
  colour(m.diffuse, emissive);
  real(m.alpha);
  out_ += ";;\n";
  indent(d + 4);
  real(m.power);
  out_ += ";\n";
  indent(d + 4);
  colour(m.specular, emissive);
  out_ += ";\n";
  indent(d + 4);
  colour(m.emissive, emissive);
  out_ += ";\n";
  indent(d + 4);
  integer(m.shadingModel);
  out_ += ";\n";
  indent(d + 4);
  colour(m.ambient, emissive);
  out_ += ";\n";
  if (m.hasTexture) {
    out_ += '\n';
    indent(d + 4);
    out_ += "SI_Texture2D  {\n";
    const auto line = [&](std::initializer_list<long long> ints) {
      indent(d + 5);
      for (long long v : ints) {
        integer(v);
        out_ += ';';
      }
      out_ += '\n';
    };
    const auto realLine = [&](std::initializer_list<float> values) {
      indent(d + 5);
      reals(values);
      out_ += '\n';
    };
    indent(d + 5);
    out_ += '"';
    out_ += m.textureFile;
    out_ += "\";\n";
    line({m.mappingType});
    line({m.imageWidth, m.imageHeight});
    line({m.cropUMin, m.cropUMax, m.cropVMin, m.cropVMax});
    line({m.uvSwap});
    line({m.uRepeat, m.vRepeat});
    line({m.uAlternate, m.vAlternate});
    realLine({m.uScale, m.vScale});
    realLine({m.uOffset, m.vOffset});
    matrixRows(m.projectionMatrix, d + 5);
    line({m.blendingType});
    // These values carry no labels, so their order alone tells them apart.
    for (float v : {m.blending, m.ambientFactor, m.diffuseFactor, m.specularFactor, m.transparency,
                    m.reflectivity, m.roughness}) {
      realLine({v});
    }
    indent(d + 4);
    out_ += "}\n";
  }
  indent(d + 3);
  out_ += "}\n";
}

// Common layout of normals, texture coordinates and vertex colours: a counted item list, then a
// counted face list. writeItem must end its item's values with ";", because only the row separator
// is added here.
template <class Item, class WriteItem>
void XsiWriter::indexedBlock(std::string_view keyword, const std::vector<Item>& items,
                             const std::vector<FaceP>& faces, int d, WriteItem writeItem) {
  out_ += '\n';
  indent(d + 2);
  out_ += keyword;
  out_ += '\n';
  indent(d + 3);
  integer(static_cast<long long>(items.size()));
  out_ += ";\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    indent(d + 3);
    writeItem(items[i]);
    end(i + 1 == items.size());
  }
  out_ += '\n';
  indent(d + 3);
  integer(static_cast<long long>(faces.size()));
  out_ += ";\n";
  for (std::size_t k = 0; k < faces.size(); ++k) {
    indent(d + 3);
    // Unlike the faces of the mesh itself, these rows start with their own face number: face 2
    // with indices 4,5,6, if last, becomes "2;3;4,5,6;;".
    integer(static_cast<long long>(k));
    out_ += ';';
    integer(static_cast<long long>(faces[k].indices.size()));
    out_ += ';';
    indices(faces[k]);
    end(k + 1 == faces.size());
  }
  indent(d + 2);
  out_ += "}\n";
}

void XsiWriter::mesh(const Frame& f, const std::vector<MaterialData>& materials, int d) {
  indent(d + 1);
  out_ += "Mesh ";
  out_ += f.name;
  out_ += FlagSuffix(f);
  out_ += " {\n";
  indent(d + 2);
  integer(static_cast<long long>(f.vertices.size()));
  out_ += ";\n";
  for (std::size_t i = 0; i < f.vertices.size(); ++i) {
    indent(d + 2);
    const Vector& v = f.vertices[i];
    reals({v.x, v.y, v.z});
    end(i + 1 == f.vertices.size());
  }
  out_ += '\n';
  indent(d + 2);
  integer(static_cast<long long>(f.faces.size()));
  out_ += ";\n";
  for (std::size_t i = 0; i < f.faces.size(); ++i) {
    indent(d + 2);
    integer(static_cast<long long>(f.faces[i].indices.size()));
    out_ += ';';
    indices(f.faces[i]);
    end(i + 1 == f.faces.size());
  }
  if (f.hasMaterialList) {
    const MeshMaterialList& list = f.materialList;
    out_ += '\n';
    indent(d + 2);
    out_ += "MeshMaterialList {\n";
    indent(d + 3);
    integer(static_cast<long long>(list.materials.size()));
    out_ += ";\n";
    indent(d + 3);
    integer(static_cast<long long>(list.faceIndexes.size()));
    out_ += ";\n";
    for (std::size_t i = 0; i < list.faceIndexes.size(); ++i) {
      indent(d + 3);
      integer(list.faceIndexes[i]);
      end(i + 1 == list.faceIndexes.size());
    }
    // The slots index the model's material table. Each is written out in full in list order, so a
    // material used by two slots appears twice.
    for (int slot : list.materials) {
      // A slot that points nowhere is written as the default material, keeping the count.
      const bool valid = slot >= 0 && static_cast<std::size_t>(slot) < materials.size();
      material(valid ? materials[static_cast<std::size_t>(slot)] : MaterialData{}, f.emissive, d);
    }
    indent(d + 2);
    out_ += "}\n";
  }
  if (f.hasNormals) {
    indexedBlock("SI_MeshNormals {", f.normals.normals, f.normals.faceNormalIndices, d,
                 [this](const Vector& n) {
                   reals({n.x, n.y, n.z});
                 });
  }
  if (f.hasTextureCoords) {
    indexedBlock("SI_MeshTextureCoords {", f.textureCoords.textureCoords,
                 f.textureCoords.textureFaces, d, [this](const TwoDVect& t) {
                   reals({t.u, t.v});
                 });
  }
  if (f.hasVertexColors) {
    indexedBlock("SI_MeshVertexColors {", f.vertexColors.vertexColors, f.vertexColors.colorFaces, d,
                 [this](const fRGBA& c) {
                   reals({c.r, c.g, c.b, c.a});
                 });
  }
  indent(d + 1);
  out_ += "}\n";
}

// Indentation is fixed here because animations sit side by side in the set, however deep their
// frames are.
void XsiWriter::animation(const Frame& f) {
  const std::string suffix = FlagSuffix(f);
  out_ += "   Animation anim-";
  out_ += f.name;
  out_ += suffix;
  // This reference must spell the frame's name exactly as write() does on the "Frame frm-" line,
  // suffix included.
  out_ += " {\n      {frm-";
  out_ += f.name;
  out_ += suffix;
  out_ += "}\n      SI_AnimationKey {\n         ";
  integer(f.animationKey.keyType);
  out_ += ";\n         ";
  const auto& keys = f.animationKey.keys;
  integer(static_cast<long long>(keys.size()));
  out_ += ";\n";
  // A key at time 10 with three values gives "10; 3; a, b, c;;," or, as the last key, "10; 3; a,
  // b, c;;;".
  for (std::size_t k = 0; k < keys.size(); ++k) {
    out_ += "         ";
    integer(keys[k].time);
    out_ += "; ";
    integer(static_cast<long long>(keys[k].values.size()));
    out_ += "; ";
    for (std::size_t v = 0; v < keys[k].values.size(); ++v) {
      if (v) out_ += ", ";
      real(keys[k].values[v]);
    }
    // The last value's ";" (absent without values), then the key's own end.
    if (!keys[k].values.empty()) out_ += ';';
    out_ += k + 1 < keys.size() ? ";,\n" : ";;\n";
  }
  out_ += "      }\n   }\n";
}

bool XsiWriter::write(const Model& model) {
  out_ += kHeaderXsi;
  out_ += "\n\n";
  out_ += kPreamble;

  // Pre-order with depths, walked without recursion so that deep trees cannot exhaust the stack.
  std::vector<std::pair<const Frame*, int>> order;
  std::vector<std::pair<const Frame*, int>> stack{{&model.root, 0}};
  while (!stack.empty()) {
    // Copied rather than bound by reference, since pop_back destroys the element.
    const auto [f, d] = stack.back();
    stack.pop_back();
    order.emplace_back(f, d);
    // Pushed in reverse so that the first child is popped first and its whole subtree precedes its
    // siblings.
    for (auto c = f->children.rbegin(); c != f->children.rend(); ++c)
      stack.emplace_back(&*c, d + 1);
  }

  // Starting at -1 makes the loop below close nothing before the root.
  int prevDepth = -1;
  for (const auto& [f, d] : order) {
    out_ += '\n';
    // Closes every frame at depth d or deeper that is still open. Going from depth 3 to depth 1
    // closes levels 3, 2 and 1; a sibling closes one, and a first child none.
    for (int k = 0; k <= prevDepth - d; ++k) {
      indent(prevDepth - k);
      out_ += "}\n";
    }
    indent(d);
    out_ += "Frame frm-";
    out_ += f->name;
    // Only frames with a mesh get the suffix. animation() adds it unconditionally, which matches
    // because frames without a mesh are skipped there.
    if (f->hasMesh) out_ += FlagSuffix(*f);
    out_ += " {\n\n";
    transformBlock("FrameTransformMatrix {", f->frameMatrix, d);
    if (f->hasBasePose) transformBlock("SI_FrameBasePoseMatrix {", f->basePoseMatrix, d);
    if (f->hasMesh) mesh(*f, model.materials, d);
    prevDepth = d;
  }
  // Closes the last frame and all its ancestors down to the root.
  for (int k = 0; k <= prevDepth; ++k) {
    indent(prevDepth - k);
    out_ += "}\n";
  }

  bool any = false;
  for (const auto& [f, d] : order) {
    if (!f->hasAnimation || !f->hasMesh) continue;
    // Opened at the first animation that qualifies, so a model without any gets no empty set.
    if (!any) out_ += "\n\nAnimationSet {\n";
    any = true;
    animation(*f);
  }
  if (any) out_ += "}\n";
  return out_.finish();
}

}  // namespace

bool WriteXSI(const Model& model, TextOut& out) { return XsiWriter(out).write(model); }

void WriteXSI(const Model& model, std::ostream& out) {
  TextOut text(out);
  WriteXSI(model, text);
}

// WriteXSI is overloaded; the parameter type of ModelText selects which one is passed.
std::string XsiText(const Model& model) { return ModelText(model, WriteXSI); }

bool SaveFileXSI(const Model& model, const std::string& fileName) {
  return SaveModelText(model, fileName, WriteXSI);
}

}  // namespace cme
