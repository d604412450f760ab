// Encoding and decoding of the clipboard block. Everything is little-endian without padding; the
// writer sizes the block first and fills it in one pass, the reader checks every count against
// the bytes that are left before it allocates, and refuses the block at the first fault.
#include "core/edit/clipboard_block.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "core/textures/texture_file.h"

namespace cme {

namespace {

// Block type and payload size, four bytes each.
constexpr std::size_t kHeader = 8;
// 60 bytes from diffuse to ambient, 1 for the texture flag, 4 for the name's length, 48 for twelve
// ints, 16 for four floats, 64 for the matrix, 4 for the blending type and 28 for seven floats. A
// new field in writeMaterial has to be added here too.
constexpr std::size_t kMaterialFixed = 225;  // a material record without name and image
// Two matrices make 128 bytes, eight flags 8, the name's length 4, the mesh flag 1 and the child
// count 4.
constexpr std::size_t kFrameFixed = 145;     // a frame record without name, mesh and children
// Width and height as ints, then one byte for the alpha flag.
constexpr std::size_t kTextureFixed = 9;
// Each of the four channels is stored as a 32-bit int.
constexpr std::size_t kTexel = 16;

std::size_t indexListSize(std::size_t n) { return 4 + 4 * n; }

// One count for the list plus a counted index list per face: two triangles take 4 + 2 * 16 = 36
// bytes.
template <class List>
std::size_t facesSize(const List& faces) {
  std::size_t s = 4;
  for (const FaceP& f : faces) s += indexListSize(f.indices.size());
  return s;
}

// A missing image behind a set flag counts as one texel, so the default Texture that writeTexture
// puts in its place has to be 1 x 1.
std::size_t textureSize(const MaterialData& m) {
  if (!m.hasTexture) return 0;
  if (!m.texture) return kTextureFixed + kTexel;
  return kTextureFixed + kTexel * static_cast<std::size_t>(m.texture->width) *
                             static_cast<std::size_t>(m.texture->height);
}

// Has to agree byte for byte with the mesh part of writeFrame. The 24 covers the two bounds, and
// the closing 5 the flags for material list, normals, texture coordinates, vertex colours and
// animation.
std::size_t meshSize(const Frame& f) {
  std::size_t s = 24 + 4 + 12 * f.vertices.size() + facesSize(f.faces) + 4 +
                  12 * f.faceNormals.normals.size() + 5;
  if (f.hasMaterialList)
    s += 4 + indexListSize(f.materialList.faceIndexes.size()) +
         indexListSize(f.materialList.materials.size());
  if (f.hasNormals) s += 4 + 12 * f.normals.normals.size() + facesSize(f.normals.faceNormalIndices);
  if (f.hasTextureCoords)
    s += 4 + 8 * f.textureCoords.textureCoords.size() + facesSize(f.textureCoords.textureFaces);
  if (f.hasVertexColors)
    s += 4 + 16 * f.vertexColors.vertexColors.size() + facesSize(f.vertexColors.colorFaces);
  if (f.hasAnimation) {
    // Key type and key count; each key then adds its time, its value count and its values.
    s += 8;
    for (const TimedFloatKeys& k : f.animationKey.keys) s += 4 + 4 + 4 * k.values.size();
  }
  return s;
}

// Writes into a buffer that was sized beforehand.
class Writer {
 public:
  // The buffer gets its full length here and does not grow, so each byte written must have been
  // counted by the size functions.
  explicit Writer(std::size_t size) : bytes_(size) {}

  void u32(std::uint32_t v) {
    // Both branches leave the same bytes: 0x01020304 is stored as 04 03 02 01. The copy merely
    // spares the shifts where memory already has that order.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(bytes_.data() + pos_, &v, 4);
    } else {
      for (int i = 0; i < 4; ++i)
        bytes_[pos_ + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xFF;
    }
    pos_ += 4;
  }
  void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void boolean(bool v) { bytes_[pos_++] = v ? 1 : 0; }
  // The narrowing keeps the value because the encoders refuse a payload above the int range before
  // writing, and each counted element takes at least one byte.
  void count(std::size_t n) { i32(static_cast<int>(n)); }
  void text(const std::string& s) {
    count(s.size());
    std::memcpy(bytes_.data() + pos_, s.data(), s.size());
    pos_ += s.size();
  }
  void vec(const Vector& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void floats(const float* v, int n) {
    for (int i = 0; i < n; ++i) f32(v[i]);
  }
  template <class Ints>
  void indexList(const Ints& list) {
    count(list.size());
    for (int v : list) i32(v);
  }
  template <class List>
  void faces(const List& list) {
    count(list.size());
    for (const FaceP& f : list) indexList(f.indices);
  }
  void vectors(const std::vector<Vector>& list) {
    count(list.size());
    for (const Vector& v : list) vec(v);
  }

  std::size_t pos() const { return pos_; }
  // Gives the buffer away, so it is the last call on a writer.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

void writeTexture(Writer& w, const Texture* t) {
  static const Texture white;
  // A null image is written as a default Texture, which gives the reader the size and texels it
  // expects after a set texture flag.
  if (!t) t = &white;
  w.i32(t->width);
  w.i32(t->height);
  w.boolean(t->hasAlpha);
  for (int y = 0; y < t->height; ++y) {
    for (int x = 0; x < t->width; ++x) {
      const Texel& p = t->at(x, y);
      w.i32(p.r);
      w.i32(p.g);
      w.i32(p.b);
      w.i32(p.a);
    }
  }
}

// The field order is the format: ReadMaterial takes the fields in the same sequence, and nothing
// in the bytes names them.
void writeMaterial(Writer& w, const MaterialData& m) {
  w.vec(m.diffuse);
  w.f32(m.alpha);
  w.f32(m.power);
  w.vec(m.specular);
  w.vec(m.emissive);
  w.i32(m.shadingModel);
  w.vec(m.ambient);
  w.boolean(m.hasTexture);
  w.text(m.textureFile);
  for (int v : {m.mappingType, m.imageWidth, m.imageHeight, m.cropUMin, m.cropUMax, m.cropVMin,
                m.cropVMax, m.uvSwap, m.uRepeat, m.vRepeat, m.uAlternate, m.vAlternate})
    w.i32(v);
  for (float v : {m.uScale, m.vScale, m.uOffset, m.vOffset}) w.f32(v);
  w.floats(m.projectionMatrix, 16);
  w.i32(m.blendingType);
  for (float v : {m.blending, m.ambientFactor, m.diffuseFactor, m.specularFactor, m.transparency,
                  m.reflectivity, m.roughness})
    w.f32(v);
  // Follows all fixed fields; the reader knows from the flag stored earlier whether an image comes
  // here.
  if (m.hasTexture) writeTexture(w, m.texture.get());
}

// Writes a frame and then its children, depth first. Optional parts follow a flag byte and take no
// other space when absent, so the order here, in FrameRecordSize and in ReadFrame has to change
// together.
void writeFrame(Writer& w, const Frame& f) {
  w.floats(f.frameMatrix.m, 16);
  w.floats(f.basePoseMatrix.m, 16);
  for (bool b : {f.hasBasePose, f.renderBackwards, f.emissive, f.animated, f.gFlag, f.visibleA,
                 f.visibleB, f.visibleC})
    w.boolean(b);
  w.text(f.name);
  w.boolean(f.hasMesh);
  if (f.hasMesh) {
    w.vec(f.boundsMin);
    w.vec(f.boundsMax);
    w.vectors(f.vertices);
    w.faces(f.faces);
    w.vectors(f.faceNormals.normals);
    w.boolean(f.hasMaterialList);
    if (f.hasMaterialList) {
      w.i32(f.materialList.currentSlot);
      w.indexList(f.materialList.faceIndexes);
      w.indexList(f.materialList.materials);
    }
    w.boolean(f.hasNormals);
    if (f.hasNormals) {
      w.vectors(f.normals.normals);
      w.faces(f.normals.faceNormalIndices);
    }
    w.boolean(f.hasTextureCoords);
    if (f.hasTextureCoords) {
      w.count(f.textureCoords.textureCoords.size());
      for (const TwoDVect& t : f.textureCoords.textureCoords) {
        w.f32(t.u);
        w.f32(t.v);
      }
      w.faces(f.textureCoords.textureFaces);
    }
    w.boolean(f.hasVertexColors);
    if (f.hasVertexColors) {
      w.count(f.vertexColors.vertexColors.size());
      for (const fRGBA& c : f.vertexColors.vertexColors) {
        w.f32(c.r);
        w.f32(c.g);
        w.f32(c.b);
        w.f32(c.a);
      }
      w.faces(f.vertexColors.colorFaces);
    }
    w.boolean(f.hasAnimation);
    if (f.hasAnimation) {
      w.i32(f.animationKey.keyType);
      w.count(f.animationKey.keys.size());
      for (const TimedFloatKeys& k : f.animationKey.keys) {
        w.i32(k.time);
        w.count(k.values.size());
        for (float v : k.values) w.f32(v);
      }
    }
  }
  w.count(f.children.size());
  for (const Frame& c : f.children) writeFrame(w, c);
}

// A material list counts only together with a mesh, since writeFrame stores the list inside the
// mesh part.
bool usesMaterials(const Frame& f) { return f.hasMesh && f.hasMaterialList; }

// Turns the entries of used materials from -1 to 0. The 0 is only a mark here; EncodeFrameBlock
// replaces it with the final index.
void markUsedMaterials(const Frame& f, std::vector<int>& table) {
  if (usesMaterials(f))
    for (int e : f.materialList.materials)
      if (e >= 0 && static_cast<std::size_t>(e) < table.size())
        table[static_cast<std::size_t>(e)] = 0;
  for (const Frame& c : f.children) markUsedMaterials(c, table);
}

// ---- reading ----

class Reader {
 public:
  // Keeps a view and no copy, so the bytes have to outlive the reader.
  Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t left() const { return bytes_.size() - pos_; }
  // Keeps the first fault only and returns false, so a caller can return its result directly. The
  // position counts from the start of the block: 12 bytes into the payload is reported as byte 20.
  bool fail(std::string why) {
    if (error_.empty())
      error_ = std::move(why) + " (at byte " + std::to_string(pos_ + kHeader) + ")";
    return false;
  }

  bool u32(std::uint32_t& v) {
    if (left() < 4) return fail("the block ends inside a record");
    const std::uint8_t* p = bytes_.data() + pos_;
    // Put together byte by byte, so neither the alignment of the buffer nor the byte order of the
    // machine matters.
    v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
        std::uint32_t{p[3]} << 24;
    pos_ += 4;
    return true;
  }
  bool i32(int& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    // Bit patterns above the int range become negative, 0xFFFFFFFF giving -1; count() relies on
    // this to refuse them.
    v = static_cast<int>(u);
    return true;
  }
  bool f32(float& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
  }
  bool boolean(bool& v) {
    if (left() < 1) return fail("the block ends inside a record");
    v = bytes_[pos_++] != 0;
    return true;
  }
  // A count of elements of at least `each` bytes, which must all fit in what is left.
  bool count(std::size_t& n, std::size_t each) {
    int v = 0;
    if (!i32(v)) return false;
    if (v < 0) return fail("negative count " + std::to_string(v));
    n = static_cast<std::size_t>(v);
    // Dividing what is left avoids a product that could overflow. With 40 bytes left and 12 per
    // element, 3 pass and 4 are refused.
    if (each && n > left() / each) return fail("count " + std::to_string(v) + " exceeds the block");
    return true;
  }
  bool text(std::string& s) {
    std::size_t n = 0;
    // The count has already been held against the bytes left, so the copy below stays inside the
    // block.
    if (!count(n, 1)) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  bool vec(Vector& v) { return f32(v.x) && f32(v.y) && f32(v.z); }
  bool floats(float* v, int n) {
    for (int i = 0; i < n; ++i)
      if (!f32(v[i])) return false;
    return true;
  }
  template <class Ints>
  bool indexList(Ints& list) {
    std::size_t n = 0;
    if (!count(n, 4)) return false;
    // Allocates only after the count has passed, which ties the list's size to the bytes really
    // present.
    list.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      if (!i32(list[i])) return false;
    return true;
  }
  bool faces(std::vector<FaceP>& list) {
    std::size_t n = 0;
    // Even an empty face takes four bytes for its own count, hence the smallest element size of 4.
    if (!count(n, 4)) return false;
    list.resize(n);
    for (FaceP& f : list)
      if (!indexList(f.indices)) return false;
    return true;
  }
  bool vectors(std::vector<Vector>& list) {
    std::size_t n = 0;
    if (!count(n, 12)) return false;
    list.resize(n);
    for (Vector& v : list)
      if (!vec(v)) return false;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::string error_;
};

bool ReadTexture(Reader& r, Texture& t) {
  int width = 0, height = 0;
  if (!r.i32(width) || !r.i32(height)) return false;
  if (width <= 0 || height <= 0)
    return r.fail("texture size " + std::to_string(width) + " x " + std::to_string(height));
  // Widened before multiplying: two large positive ints would overflow 32 bits, but their product
  // fits in 64.
  const std::uint64_t texels = std::uint64_t(width) * std::uint64_t(height);
  // One byte is set aside for the alpha flag, and the test for an empty rest comes first so that
  // the subtraction cannot wrap. A 2 x 2 image needs 65 bytes: (65 - 1) / 16 = 4 texels.
  if (r.left() < 1 || texels > (r.left() - 1) / kTexel) return r.fail("texture exceeds the block");
  SetSize(t, width, height);
  if (!r.boolean(t.hasAlpha)) return false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int c[4] = {};
      for (int& v : c)
        if (!r.i32(v)) return false;
      // Only the low byte of each channel is kept, so 256 reads as 0 and -1 as 255.
      t.at(x, y) =
          Texel{static_cast<std::uint8_t>(c[0] & 0xFF), static_cast<std::uint8_t>(c[1] & 0xFF),
                static_cast<std::uint8_t>(c[2] & 0xFF), static_cast<std::uint8_t>(c[3] & 0xFF)};
    }
  }
  return true;
}

// Reads straight into `m`, which is left half filled on failure; the parser then drops the whole
// block.
bool ReadMaterial(Reader& r, MaterialData& m) {
  if (!(r.vec(m.diffuse) && r.f32(m.alpha) && r.f32(m.power) && r.vec(m.specular) &&
        r.vec(m.emissive) && r.i32(m.shadingModel) && r.vec(m.ambient) && r.boolean(m.hasTexture) &&
        r.text(m.textureFile)))
    return false;
  for (int* v :
       {&m.mappingType, &m.imageWidth, &m.imageHeight, &m.cropUMin, &m.cropUMax, &m.cropVMin,
        &m.cropVMax, &m.uvSwap, &m.uRepeat, &m.vRepeat, &m.uAlternate, &m.vAlternate})
    if (!r.i32(*v)) return false;
  for (float* v : {&m.uScale, &m.vScale, &m.uOffset, &m.vOffset})
    if (!r.f32(*v)) return false;
  if (!r.floats(m.projectionMatrix, 16) || !r.i32(m.blendingType)) return false;
  for (float* v : {&m.blending, &m.ambientFactor, &m.diffuseFactor, &m.specularFactor,
                   &m.transparency, &m.reflectivity, &m.roughness})
    if (!r.f32(*v)) return false;
  if (m.hasTexture) {
    // The image is attached only once it has been read completely.
    auto t = std::make_shared<Texture>();
    if (!ReadTexture(r, *t)) return false;
    m.texture = std::move(t);
  }
  return true;
}

// `nesting` is 1 for the copied frame itself and grows by one per level. The limit stops the
// recursion before a damaged block can exhaust the stack.
bool ReadFrame(Reader& r, Frame& f, int nesting) {
  if (nesting > kMaxBlockFrameNesting) return r.fail("frames nested too deeply");
  if (!(r.floats(f.frameMatrix.m, 16) && r.floats(f.basePoseMatrix.m, 16))) return false;
  for (bool* b : {&f.hasBasePose, &f.renderBackwards, &f.emissive, &f.animated, &f.gFlag,
                  &f.visibleA, &f.visibleB, &f.visibleC})
    if (!r.boolean(*b)) return false;
  if (!r.text(f.name) || !r.boolean(f.hasMesh)) return false;
  if (f.hasMesh) {
    if (!(r.vec(f.boundsMin) && r.vec(f.boundsMax) && r.vectors(f.vertices) && r.faces(f.faces) &&
          r.vectors(f.faceNormals.normals) && r.boolean(f.hasMaterialList)))
      return false;
    if (f.hasMaterialList &&
        !(r.i32(f.materialList.currentSlot) && r.indexList(f.materialList.faceIndexes) &&
          r.indexList(f.materialList.materials)))
      return false;
    if (!r.boolean(f.hasNormals)) return false;
    if (f.hasNormals && !(r.vectors(f.normals.normals) && r.faces(f.normals.faceNormalIndices)))
      return false;
    if (!r.boolean(f.hasTextureCoords)) return false;
    if (f.hasTextureCoords) {
      std::size_t n = 0;
      // Two floats per coordinate.
      if (!r.count(n, 8)) return false;
      f.textureCoords.textureCoords.resize(n);
      for (TwoDVect& t : f.textureCoords.textureCoords)
        if (!(r.f32(t.u) && r.f32(t.v))) return false;
      if (!r.faces(f.textureCoords.textureFaces)) return false;
    }
    if (!r.boolean(f.hasVertexColors)) return false;
    if (f.hasVertexColors) {
      std::size_t n = 0;
      // Four floats per colour.
      if (!r.count(n, 16)) return false;
      f.vertexColors.vertexColors.resize(n);
      for (fRGBA& c : f.vertexColors.vertexColors)
        if (!(r.f32(c.r) && r.f32(c.g) && r.f32(c.b) && r.f32(c.a))) return false;
      if (!r.faces(f.vertexColors.colorFaces)) return false;
    }
    if (!r.boolean(f.hasAnimation)) return false;
    if (f.hasAnimation) {
      std::size_t n = 0;
      // A key without values still takes 8 bytes, its time and its value count.
      if (!r.i32(f.animationKey.keyType) || !r.count(n, 8)) return false;
      f.animationKey.keys.resize(n);
      for (TimedFloatKeys& k : f.animationKey.keys) {
        std::size_t values = 0;
        if (!r.i32(k.time) || !r.count(values, 4)) return false;
        k.values.resize(values);
        for (float& v : k.values)
          if (!r.f32(v)) return false;
      }
    }
  }
  std::size_t children = 0;
  // A child takes at least the fixed part of a record, so with 300 bytes left a count of 2 passes
  // and 3 is refused before any Frame is allocated.
  if (!r.count(children, kFrameFixed)) return false;
  f.children.resize(children);
  for (Frame& c : f.children)
    if (!ReadFrame(r, c, nesting + 1)) return false;
  return true;
}

// Every material reference of the pasted subtree must name a source material the block carries.
bool checkReferences(Reader& r, const Frame& f, const std::vector<int>& table) {
  // Pasting later looks up each reference in the table without a range check of its own, so both
  // the index and the entry behind it have to be settled here.
  if (usesMaterials(f)) {
    for (int e : f.materialList.materials) {
      if (e < 0 || static_cast<std::size_t>(e) >= table.size())
        return r.fail("material reference " + std::to_string(e) + " outside the table");
      if (table[static_cast<std::size_t>(e)] < 0)
        return r.fail("material reference " + std::to_string(e) + " to a material not carried");
    }
  }
  for (const Frame& c : f.children)
    if (!checkReferences(r, c, table)) return false;
  return true;
}

// The payload size field is a signed 32-bit int; a larger payload would wrap.
bool payloadFits(std::size_t payload) {
  return payload <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

// Sizes the buffer for header and payload together and writes the header; the caller then has to
// write exactly `payload` bytes.
Writer startBlock(int type, std::size_t payload) {
  Writer w(kHeader + payload);
  w.i32(type);
  w.count(payload);
  return w;
}

}  // namespace

// The name's length field is already in the fixed part, so a material without an image and with a
// five-letter file name takes 225 + 5 = 230 bytes.
std::size_t MaterialRecordSize(const MaterialData& m) {
  return kMaterialFixed + m.textureFile.size() + textureSize(m);
}

// Includes the whole subtree, just as writeFrame writes it.
std::size_t FrameRecordSize(const Frame& f) {
  std::size_t s = kFrameFixed + f.name.size();
  if (f.hasMesh) s += meshSize(f);
  for (const Frame& c : f.children) s += FrameRecordSize(c);
  return s;
}

std::vector<std::uint8_t> EncodeFrameBlock(const Frame& frame,
                                           const std::vector<MaterialData>& modelMaterials) {
  // Even under the root the copy would lie deeper than a frame may.
  if (1 + SubtreeHeight(frame) > kMaxFrameDepth) return {};
  // One entry per model material, -1 meaning not carried. If only materials 1 and 3 of four are
  // used, the marks -1, 0, -1, 0 become the indexes -1, 0, -1, 1, and the frame's own references
  // can be written unchanged.
  std::vector<int> table(modelMaterials.size(), -1);
  markUsedMaterials(frame, table);
  int carried = 0;
  // The table with its count, the number of carried materials and the frame records; the materials
  // are added in the loop.
  std::size_t payload = 4 + 4 * table.size() + 4 + FrameRecordSize(frame);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == 0) {
      table[i] = carried++;
      payload += MaterialRecordSize(modelMaterials[i]);
    }
  }
  // An empty result means that no block could be made, which Copy reports as too large.
  if (!payloadFits(payload)) return {};
  Writer w = startBlock(kFrameBlock, payload);
  w.count(table.size());
  for (int e : table) w.i32(e);
  w.i32(carried);
  // Ascending order matches the numbering given above, so table entry n names the nth record,
  // counted from 0.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] >= 0) writeMaterial(w, modelMaterials[i]);
  writeFrame(w, frame);
  return w.take();
}

// Takes pointers that must not be null. A material listed twice is written twice, as this kind of
// block has no table to share records through.
std::vector<std::uint8_t> EncodeMaterialsBlock(std::span<const MaterialData* const> materials) {
  std::size_t payload = 4;
  for (const MaterialData* m : materials) payload += MaterialRecordSize(*m);
  if (!payloadFits(payload)) return {};
  Writer w = startBlock(kMaterialsBlock, payload);
  w.count(materials.size());
  for (const MaterialData* m : materials) writeMaterial(w, *m);
  return w.take();
}

// Needs only the first four bytes, so CanPaste can ask with a short peek. Fewer bytes give 0.
int ClipboardBlockTypeOf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return 0;
  Reader r(bytes.first(4));
  int type = 0;
  r.i32(type);
  return type;
}

// Reads the header, then the table and materials, then the frame, and stops at the first fault.
// The block is handed out only when everything has passed; otherwise just `error` is set.
ClipboardParse ParseClipboardBlock(std::span<const std::uint8_t> bytes) {
  ClipboardParse out;
  if (bytes.size() < kHeader) {
    out.error = "the block is shorter than its header";
    return out;
  }
  Reader head(bytes.first(kHeader));
  int type = 0, size = 0;
  // These two reads cannot fail, as the header's length was checked above.
  head.i32(type);
  head.i32(size);
  if (type != kFrameBlock && type != kMaterialsBlock) {
    out.error = "unknown block type " + std::to_string(type);
    return out;
  }
  // The sign is tested before the cast, which would turn a negative size into a huge one. Bytes
  // beyond the stated payload are allowed and ignored.
  if (size < 0 || static_cast<std::size_t>(size) > bytes.size() - kHeader) {
    out.error = "payload size " + std::to_string(size) + " does not fit the block of " +
                std::to_string(bytes.size()) + " bytes";
    return out;
  }
  // Limited to the payload, so no record can run on into bytes behind it.
  Reader r(bytes.subspan(kHeader, static_cast<std::size_t>(size)));
  ClipboardBlock block;
  block.type = type;
  std::size_t nMat = 0, k = 0;
  bool ok = true;
  if (type == kFrameBlock) {
    ok = r.count(nMat, 4);
    if (ok) {
      block.table.resize(nMat);
      for (int& e : block.table)
        if (!(ok = r.i32(e))) break;
    }
    ok = ok && r.count(k, kMaterialFixed);
    for (std::size_t i = 0; ok && i < nMat; ++i) {
      const int e = block.table[i];
      // -1 and the indexes of carried materials are the only valid entries: with 2 carried, -1, 0
      // and 1 pass. References are checked against the table once the frame has been read.
      if (e < -1 || (e >= 0 && static_cast<std::size_t>(e) >= k))
        ok = r.fail("table entry " + std::to_string(e) + " for " + std::to_string(k) +
                    " carried materials");
    }
  } else {
    // A materials block has no table, only the count and the records.
    ok = r.count(k, kMaterialFixed);
  }
  if (ok) {
    block.materials.resize(k);
    for (MaterialData& m : block.materials)
      if (!(ok = ReadMaterial(r, m))) break;
  }
  if (ok && type == kFrameBlock)
    ok = ReadFrame(r, block.frame, 1) && checkReferences(r, block.frame, block.table);
  // The records have to use up the payload exactly; a remainder means that size and content
  // disagree.
  if (ok && r.left() != 0) ok = r.fail(std::to_string(r.left()) + " bytes left after the records");
  if (!ok) {
    out.error = r.error();
    return out;
  }
  out.block = std::move(block);
  return out;
}

}  // namespace cme
