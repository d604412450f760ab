/*
 * Turns an import result into one flat byte string and back: EncodeImportTransfer writes through
 * Out, DecodeImportTransfer reads through In. The bytes hold the load status and texts, the notes,
 * the materials with their texture paths, then the frame tree. Values carry no tags, so each write
 * function and its read counterpart must handle the same fields in the same order and width. The
 * decoder treats the bytes as possibly damaged: counts are measured against the bytes left,
 * indices against their lists, and any failure gives nullopt instead of a partial model.
 */
#include "core/interchange/model_transfer.h"

#include <cstring>

namespace cme {

namespace {

// The only mark of the layout. A reader with another layout but these same bytes would take values
// from the wrong places, so change them together with any field.
constexpr char kMagic[8] = {'C', 'M', 'E', 'I', 'M', 'P', '0', '1'};

// Appends values to a string with the lowest byte first, whatever the machine's own order:
// 0x01020304 goes out as 04 03 02 01.
class Out {
 public:
  void u8(std::uint8_t v) { s_.push_back(static_cast<char>(v)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  // The bits are copied, not converted, so negative zero, infinities and NaNs arrive as they were.
  void f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  void vec(const Vector& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  // The length goes first and there is no terminator, so zero bytes inside the text survive.
  void text(const std::string& t) {
    u32(static_cast<std::uint32_t>(t.size()));
    s_ += t;
  }
  void floats(const float* v, int n) {
    for (int i = 0; i < n; ++i) f32(v[i]);
  }
  void vectors(const std::vector<Vector>& list) {
    u32(static_cast<std::uint32_t>(list.size()));
    for (const Vector& v : list) vec(v);
  }
  void ints(const std::vector<int>& list) {
    u32(static_cast<std::uint32_t>(list.size()));
    for (int v : list) i32(v);
  }
  void faces(const std::vector<FaceP>& list) {
    u32(static_cast<std::uint32_t>(list.size()));
    for (const FaceP& f : list) {
      u32(static_cast<std::uint32_t>(f.indices.size()));
      for (int v : f.indices) i32(v);
    }
  }
  // Moves the string out, so this is the last call on the object.
  std::string take() { return std::move(s_); }

 private:
  std::string s_;
};

// Reads what Out wrote. The first failure sticks: later reads return zero or empty values, so
// callers can read a whole record and test ok() afterwards. It points into the caller's bytes,
// which must outlive it.
class In {
 public:
  explicit In(std::string_view bytes) : p_(bytes.data()), e_(bytes.data() + bytes.size()) {}
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  bool atEnd() const { return p_ == e_; }

  std::uint8_t u8() { return need(1) ? static_cast<std::uint8_t>(*p_++) : 0; }
  std::uint32_t u32() {
    if (!need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(*p_++)} << (8 * i);
    return v;
  }
  std::uint64_t u64() {
    // The low half is read in a statement of its own because the operands of | have no fixed order
    // of evaluation.
    const std::uint64_t low = u32();
    return low | (std::uint64_t{u32()} << 32);
  }
  int i32() { return static_cast<int>(u32()); }
  float f32() {
    const std::uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  bool boolean() {
    const std::uint8_t v = u8();
    // Out writes a bool as 0 or 1, so any other value means the bytes are damaged or out of step.
    if (v > 1) ok_ = false;
    return v == 1;
  }
  Vector vec() {
    const float x = f32(), y = f32();
    // Elements in a braced list are evaluated left to right, so z is read last, after x and y.
    return {x, y, f32()};
  }
  std::string text() {
    const std::uint32_t n = u32();
    if (!need(n)) return {};
    std::string t(p_, n);
    p_ += n;
    return t;
  }
  void floats(float* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = f32();
  }
  // A count of records of at least `size` bytes each, checked against the bytes left.
  std::uint32_t count(std::size_t size) {
    const std::uint32_t n = u32();
    // Dividing the bytes left avoids an overflow that multiplying n could cause. With 100 bytes
    // left and records of 12, 100 / 12 gives 8, so a count of 9 fails. This comes before the
    // caller's resize, so a damaged count cannot ask for a huge list.
    if (ok_ && static_cast<std::size_t>(e_ - p_) / size < n) ok_ = false;
    return ok_ ? n : 0;
  }
  void vectors(std::vector<Vector>& list) {
    list.resize(count(12));
    for (Vector& v : list) v = vec();
  }
  void ints(std::vector<int>& list) {
    list.resize(count(4));
    for (int& v : list) v = i32();
  }
  void faces(std::vector<FaceP>& list) {
    list.resize(count(4));
    std::vector<int> corners;
    for (FaceP& f : list) {
      corners.resize(count(4));
      for (int& v : corners) v = i32();
      f.indices = IndexList(corners.data(), corners.size());
    }
  }

 private:
  bool need(std::size_t n) {
    if (ok_ && static_cast<std::size_t>(e_ - p_) >= n) return true;
    ok_ = false;
    // Skipping to the end makes atEnd() true after a short read, so atEnd() means nothing without
    // ok().
    p_ = e_;
    return false;
  }
  const char* p_;
  const char* e_;
  bool ok_ = true;
};

void writeMaterial(Out& o, const MaterialData& m, const std::string& texturePath) {
  o.vec(m.diffuse);
  o.f32(m.alpha);
  o.f32(m.power);
  o.vec(m.specular);
  o.vec(m.emissive);
  o.i32(m.shadingModel);
  o.vec(m.ambient);
  o.u8(m.hasTexture);
  o.text(m.textureFile);
  o.text(texturePath);
  // These thirteen integers share one type, so an order differing from readMaterial would swap
  // values without any error.
  for (int v :
       {m.mappingType, m.imageWidth, m.imageHeight, m.cropUMin, m.cropUMax, m.cropVMin, m.cropVMax,
        m.uvSwap, m.uRepeat, m.vRepeat, m.uAlternate, m.vAlternate, m.blendingType})
    o.i32(v);
  for (float v : {m.uScale, m.vScale, m.uOffset, m.vOffset, m.blending, m.ambientFactor,
                  m.diffuseFactor, m.specularFactor, m.transparency, m.reflectivity, m.roughness})
    o.f32(v);
  o.floats(m.projectionMatrix, 16);
}

void readMaterial(In& in, MaterialData& m, std::string& texturePath) {
  m.diffuse = in.vec();
  m.alpha = in.f32();
  m.power = in.f32();
  m.specular = in.vec();
  m.emissive = in.vec();
  m.shadingModel = in.i32();
  m.ambient = in.vec();
  m.hasTexture = in.boolean();
  m.textureFile = in.text();
  texturePath = in.text();
  for (int* v : {&m.mappingType, &m.imageWidth, &m.imageHeight, &m.cropUMin, &m.cropUMax,
                 &m.cropVMin, &m.cropVMax, &m.uvSwap, &m.uRepeat, &m.vRepeat, &m.uAlternate,
                 &m.vAlternate, &m.blendingType})
    *v = in.i32();
  for (float* v :
       {&m.uScale, &m.vScale, &m.uOffset, &m.vOffset, &m.blending, &m.ambientFactor,
        &m.diffuseFactor, &m.specularFactor, &m.transparency, &m.reflectivity, &m.roughness})
    *v = in.f32();
  in.floats(m.projectionMatrix, 16);
}

// A frame without its children; the count of children follows it.
void writeFrame(Out& o, const Frame& f) {
  // A field added to Frame crosses only when it is listed both here and in readFrame, at the same
  // place.
  o.text(f.name);
  o.floats(f.frameMatrix.m, 16);
  o.floats(f.basePoseMatrix.m, 16);
  for (bool b : {f.hasBasePose, f.renderBackwards, f.emissive, f.animated, f.gFlag, f.visibleA,
                 f.visibleB, f.visibleC, f.hasMesh, f.hasMaterialList, f.hasNormals,
                 f.hasTextureCoords, f.hasVertexColors, f.hasAnimation})
    o.u8(b);
  o.vectors(f.vertices);
  o.faces(f.faces);
  o.i32(f.materialList.currentSlot);
  o.ints(f.materialList.faceIndexes);
  o.ints(f.materialList.materials);
  o.vectors(f.normals.normals);
  o.faces(f.normals.faceNormalIndices);
  o.u32(static_cast<std::uint32_t>(f.textureCoords.textureCoords.size()));
  for (const TwoDVect& t : f.textureCoords.textureCoords) {
    o.f32(t.u);
    o.f32(t.v);
  }
  o.faces(f.textureCoords.textureFaces);
  o.u32(static_cast<std::uint32_t>(f.vertexColors.vertexColors.size()));
  // Relies on the colour being four consecutive floats starting at r.
  for (const fRGBA& c : f.vertexColors.vertexColors) o.floats(&c.r, 4);
  o.faces(f.vertexColors.colorFaces);
  o.i32(f.animationKey.keyType);
  o.u32(static_cast<std::uint32_t>(f.animationKey.keys.size()));
  for (const TimedFloatKeys& k : f.animationKey.keys) {
    o.i32(k.time);
    o.u32(static_cast<std::uint32_t>(k.values.size()));
    o.floats(k.values.data(), static_cast<int>(k.values.size()));
  }
  o.u32(static_cast<std::uint32_t>(f.children.size()));
}

// Every corner of `faces` inside a list of `size` entries.
bool cornersInside(const std::vector<FaceP>& faces, std::size_t size) {
  // Faces without corners pass; with a size of 0 any corner at all fails.
  for (const FaceP& f : faces) {
    for (int v : f.indices) {
      if (v < 0 || static_cast<std::size_t>(v) >= size) return false;
    }
  }
  return true;
}

// Fills one frame and returns how many children follow; the caller makes room for them and reads
// them. `materials` is the size of the model's material list, which therefore has to be read
// before any frame.
std::uint32_t readFrame(In& in, Frame& f, std::size_t materials) {
  f.name = in.text();
  in.floats(f.frameMatrix.m, 16);
  in.floats(f.basePoseMatrix.m, 16);
  for (bool* b : {&f.hasBasePose, &f.renderBackwards, &f.emissive, &f.animated, &f.gFlag,
                  &f.visibleA, &f.visibleB, &f.visibleC, &f.hasMesh, &f.hasMaterialList,
                  &f.hasNormals, &f.hasTextureCoords, &f.hasVertexColors, &f.hasAnimation})
    *b = in.boolean();
  in.vectors(f.vertices);
  in.faces(f.faces);
  f.materialList.currentSlot = in.i32();
  in.ints(f.materialList.faceIndexes);
  in.ints(f.materialList.materials);
  in.vectors(f.normals.normals);
  in.faces(f.normals.faceNormalIndices);
  f.textureCoords.textureCoords.resize(in.count(8));
  for (TwoDVect& t : f.textureCoords.textureCoords) {
    t.u = in.f32();
    t.v = in.f32();
  }
  in.faces(f.textureCoords.textureFaces);
  f.vertexColors.vertexColors.resize(in.count(16));
  for (fRGBA& c : f.vertexColors.vertexColors) in.floats(&c.r, 4);
  in.faces(f.vertexColors.colorFaces);
  f.animationKey.keyType = in.i32();
  // A key takes at least 8 bytes: its time and the count of its values.
  f.animationKey.keys.resize(in.count(8));
  for (TimedFloatKeys& k : f.animationKey.keys) {
    k.time = in.i32();
    k.values.resize(in.count(4));
    in.floats(k.values.data(), static_cast<int>(k.values.size()));
  }
  // Each child takes more than 200 bytes, so a count cannot claim more frames than the answer
  // holds.
  const std::uint32_t children = in.count(200);
  const std::size_t slots = f.materialList.materials.size();
  bool inside = cornersInside(f.faces, f.vertices.size()) &&
                cornersInside(f.normals.faceNormalIndices, f.normals.normals.size()) &&
                cornersInside(f.textureCoords.textureFaces, f.textureCoords.textureCoords.size()) &&
                cornersInside(f.vertexColors.colorFaces, f.vertexColors.vertexColors.size());
  // Two steps of indexing are checked: a face index picks a slot of this frame, and the slot names
  // a material of the model. With slots {4, 7}, face index 1 leads to material 7, so the model
  // needs at least 8 materials.
  for (int m : f.materialList.materials) inside = inside && m >= 0 && std::size_t(m) < materials;
  for (int s : f.materialList.faceIndexes) inside = inside && s >= 0 && std::size_t(s) < slots;
  if (!inside) in.fail();
  return children;
}

}  // namespace

std::string EncodeImportTransfer(const ImportTransfer& t) {
  Out o;
  for (char c : kMagic) o.u8(static_cast<std::uint8_t>(c));
  o.u8(static_cast<std::uint8_t>(t.result.status));
  o.text(t.result.text);
  o.text(t.result.caption);
  o.text(t.result.reason);
  o.text(t.report.reader);
  o.u32(static_cast<std::uint32_t>(t.report.notes.size()));
  for (const ImportNote& n : t.report.notes) {
    o.u8(static_cast<std::uint8_t>(n.kind));
    o.u8(static_cast<std::uint8_t>(n.at));
    o.u64(n.position);
    o.text(n.text);
  }
  o.u32(static_cast<std::uint32_t>(t.model.materials.size()));
  for (std::size_t i = 0; i < t.model.materials.size(); ++i) {
    // A material without an entry in texturePaths gets an empty path, so the shorter list still
    // gives one path per material.
    writeMaterial(o, t.model.materials[i], i < t.texturePaths.size() ? t.texturePaths[i] : "");
  }
  // The tree in pre-order, each frame followed by its children.
  std::vector<const Frame*> stack{&t.model.root};
  while (!stack.empty()) {
    const Frame* f = stack.back();
    stack.pop_back();
    writeFrame(o, *f);
    // Pushed in reverse so that the first child is popped first. For a root with children A and B,
    // where A has a child A1, the order written is root, A, A1, B.
    for (auto c = f->children.rbegin(); c != f->children.rend(); ++c) stack.push_back(&*c);
  }
  return o.take();
}

std::optional<ImportTransfer> DecodeImportTransfer(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return std::nullopt;
  }
  In in(bytes.substr(sizeof kMagic));
  ImportTransfer t;
  const std::uint8_t status = in.u8();
  // A value above EndedEarly is refused before the cast; a status numbered higher needs this bound
  // moved.
  if (status > static_cast<std::uint8_t>(LoadStatus::EndedEarly)) return std::nullopt;
  t.result.status = static_cast<LoadStatus>(status);
  t.result.text = in.text();
  t.result.caption = in.text();
  t.result.reason = in.text();
  t.report.reader = in.text();
  // The smallest note is 14 bytes: kind 1, place 1, position 8 and an empty text's length 4.
  t.report.notes.resize(in.count(14));
  for (ImportNote& n : t.report.notes) {
    const std::uint8_t kind = in.u8(), at = in.u8();
    if (kind > static_cast<std::uint8_t>(NoteKind::Damaged) ||
        at > static_cast<std::uint8_t>(NoteAt::Offset)) {
      return std::nullopt;
    }
    n.kind = static_cast<NoteKind>(kind);
    n.at = static_cast<NoteAt>(at);
    n.position = in.u64();
    n.text = in.text();
  }
  // A material with empty texts takes 229 bytes, so 200 is a lower bound that refuses no genuine
  // list.
  const std::uint32_t materials = in.count(200);
  t.model.materials.resize(materials);
  t.texturePaths.resize(materials);
  for (std::uint32_t i = 0; i < materials; ++i) {
    readMaterial(in, t.model.materials[i], t.texturePaths[i]);
  }
  // One entry per frame from the root down to the one whose children are being read, in place of
  // recursion.
  struct Open {
    Frame* frame;
    std::uint32_t left;  // children still to read
  };
  std::vector<Open> open;
  const std::uint32_t rootChildren = readFrame(in, t.model.root, materials);
  // Sized once, before pointers to the children are kept; resizing this list later would leave
  // them dangling.
  t.model.root.children.resize(rootChildren);
  open.push_back({&t.model.root, rootChildren});
  while (in.ok() && !open.empty()) {
    Open& top = open.back();
    if (top.left == 0) {
      open.pop_back();
      continue;
    }
    // Children are filled front to back: with 3 children, `left` runs 3, 2, 1 and the index 0, 1,
    // 2.
    Frame& child = top.frame->children[top.frame->children.size() - top.left--];
    const std::uint32_t n = readFrame(in, child, materials);
    // The open entries are the child's ancestors, so open.size() + 1 is its depth with the root as
    // 1. Only a child that has children itself is refused, so a childless frame may lie one level
    // below kMaxFrameDepth.
    if (n && open.size() + 1 > static_cast<std::size_t>(kMaxFrameDepth)) return std::nullopt;
    child.children.resize(n);
    // This may move the entries, so `top` must not be used after it.
    open.push_back({&child, n});
  }
  // Both tests are needed: ok() catches short or inconsistent data, atEnd() catches bytes left
  // over after the last frame.
  if (!in.ok() || !in.atEnd()) return std::nullopt;
  return t;
}

}  // namespace cme
