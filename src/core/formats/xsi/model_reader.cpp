#include "core/formats/xsi/model_reader.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/base/file_names.h"
#include "core/base/mapped_file.h"
#include "core/base/parallel.h"
#include "core/formats/format_constants.h"
#include "core/formats/load_progress.h"
#include "core/formats/xsi/text_source.h"
#include "core/scene/derived.h"
#include "core/scene/frame_cursor.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace {

// A frame's name and flag letters as a keyword line gives them.
struct FrameName {
  std::string name;
  LetterOptions flags;
};

// "frm-" right before `i` and nothing of a name after it: the writer's form of an empty name.
bool emptyNameAt(std::string_view line, std::size_t i, char end) {
  if (i < 4 || line.substr(i - 4, 4) != "frm-") return false;
  return line[i] == end || line.substr(i, 2) == "__";
}

FrameName frameNameFromLine(std::string_view line) {
  FrameName n;
  const std::size_t p = line.find("frame");
  std::size_t i = p + (line.find("frm-") != std::string_view::npos ? 10 : 6);
  if (i >= line.size()) return n;
  bool suffix = false;
  if (emptyNameAt(line, i, ' ')) {
    suffix = line[i] == '_';
    i += suffix ? 2 : 0;
  } else {
    n.name += line[i++];  // the first character is taken whatever it is
  }
  for (; !suffix && i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '{') break;
    if (c == '_' && i + 1 < line.size() && line[i + 1] == '_') {
      suffix = true;
      i += 2;
      break;
    }
    n.name += c;
  }
  if (!suffix) return n;
  const std::size_t end = std::min(line.find_first_of(" {", i), line.size());
  n.flags = ParseFlagLetters(line.substr(i, end - i));
  return n;
}

// The frame an animation refers to: "{frm-name__flags}".
std::string referenceName(std::string_view line) {
  std::size_t i = line.find("frm-") + 4;
  std::string name;
  if (i >= line.size() || emptyNameAt(line, i, '}') || line[i] == ' ') return name;
  name += line[i++];
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '}' || (c == '_' && i + 1 < line.size() && line[i + 1] == '_')) break;
    name += c;
  }
  return name;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A material given by reference: a line holding only a name in braces.
bool isMaterialReference(std::string_view line) {
  line = trim(line);
  if (line.size() < 3 || line.front() != '{' || line.back() != '}') return false;
  const std::string_view inner = trim(line.substr(1, line.size() - 2));
  return !inner.empty() && inner.find_first_of("{};,\"") == std::string_view::npos;
}

// Every keyword by which the reader recognises a block.
constexpr std::string_view kBlockKeywords[] = {"template",
                                               "frame",
                                               "frametransformmatrix",
                                               "mesh",
                                               "meshmateriallist",
                                               "material",
                                               "si_material",
                                               "si_texture2d",
                                               "texturefilename",
                                               "meshnormals",
                                               "si_meshnormals",
                                               "meshtexturecoords",
                                               "si_meshtexturecoords",
                                               "si_meshvertexcolors",
                                               "animationset",
                                               "animation",
                                               "animationkey",
                                               "si_animationkey"};

// The word a line starts with: letters, digits and underscores after leading blanks.
std::string_view firstWord(std::string_view line) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  std::size_t e = b;
  while (e < line.size() && ((line[e] >= 'a' && line[e] <= 'z') ||
                             (line[e] >= '0' && line[e] <= '9') || line[e] == '_')) {
    ++e;
  }
  return line.substr(b, e - b);
}

bool isBlockKeyword(std::string_view word) {
  return std::find(std::begin(kBlockKeywords), std::end(kBlockKeywords), word) !=
         std::end(kBlockKeywords);
}

class MeshScouts;

class ModelReader {
 public:
  ModelReader(TextSource& in, Model& model, std::string folder, bool loadTextures)
      : in_(in), model_(model), folder_(std::move(folder)), loadTextures_(loadTextures) {
    for (std::size_t i = 0; i < model_.materials.size(); ++i)
      materialIndex_.emplace(MergeHash(model_.materials[i]), static_cast<int>(i));
  }

  void readFile();
  // Meshes read ahead on other threads, which the reader takes where it comes to them.
  void useScouts(MeshScouts* scouts) { scouts_ = scouts; }
  // A mesh block read on its own, its keyword line just read: its materials are kept as they
  // come (left for the reader to merge and load), and whether a colour was read that an
  // emissive frame would change.
  void readMeshAhead(Frame& frame) {
    deferMaterials_ = true;
    readMesh(frame);
  }
  bool colourSwapMatters() const { return colourSwapMatters_; }
  const std::vector<std::string>& notes() const { return textures_.notes(); }
  std::size_t passedOverColours() const { return passedOverColours_; }
  // The text ended while a frame or an animation set was still open.
  bool endedInsideBlock() const { return endedInsideBlock_; }
  bool animationNotPlaced() const { return animationNotPlaced_; }

 private:
  bool has(std::string_view keyword) const { return in_.contains(keyword); }
  // Whether the line starts the block of `keyword`. A line that starts with a block keyword is
  // that block, whatever names follow ("Mesh frame01 {" is a mesh); on other lines the keyword
  // may stand anywhere.
  bool opens(std::string_view keyword) const {
    const std::string_view word = firstWord(in_.line());
    if (!isBlockKeyword(word)) return has(keyword);
    return !in_.failed() && word.find(keyword) != std::string_view::npos;
  }
  // A template declaration is only a line that starts with the word.
  bool opensTemplate() const { return !in_.failed() && firstWord(in_.line()) == "template"; }
  int readInt() { return in_.readInt(); }
  float readReal() { return in_.readReal(); }
  void sep() { in_.readSeparator(); }
  // Reserves room for `count` elements, but never more than the rest of the text can hold.
  template <class List>
  void reserveFor(List& list, int count, std::size_t minBytes) {
    if (count <= 0) return;
    const std::uint64_t fit = in_.remaining() / minBytes + 1;
    grow(list, list.size() + static_cast<std::size_t>(
                                 std::min<std::uint64_t>(static_cast<std::uint64_t>(count), fit)));
  }
  // Room for `size` elements; a list that many blocks add to grows by doubling.
  template <class List>
  static void grow(List& list, std::size_t size) {
    if (size > list.capacity()) list.reserve(std::max(size, 2 * list.capacity()));
  }

  void parseFrame(Frame& frame, const FrameName& n, int nesting);
  void beginFrame(Frame& frame, const FrameName& n);
  void endFrame(Frame& frame);
  void readMatrix(FrameTransformMatrix& m);
  void readMesh(Frame& frame);
  // The mesh whose keyword line was just read, from a scout; false when the reader reads it.
  bool takeScoutedMesh(Frame& frame);
  void readIndexedFaces(std::vector<FaceP>& faces);
  void readFaceIndices(FaceP& face, int count);
  void readNormals(Frame& frame);
  void readTextureCoords(Frame& frame, bool xForm, bool& meshFacesTaken);
  void readVertexColors(Frame& frame);
  void readMaterialList(Frame& frame);
  Vector readColour(const Frame& frame);
  MaterialData& appendMaterial(Frame& frame);
  void readXsiMaterial(Frame& frame);
  void readXMaterial(Frame& frame);
  void takeTextureName(MaterialData& material, std::string_view keyword);
  void finishMaterial(Frame& frame);
  void readAnimationSet();
  void readAnimationKey(Frame* target);
  Frame* animationTarget();
  void findAnimationTarget(const std::string& name);
  void skipTemplate();
  void skipBlock(bool readOneMore);
  void readLinesUntilClose();
  // -1 for a line holding "}", +1 for one holding "{".
  void countBraces(int& depth) const {
    if (has("}")) --depth;
    if (has("{")) ++depth;
  }

  TextSource& in_;
  Model& model_;
  std::string folder_;
  bool loadTextures_;
  TextureSet textures_;
  std::size_t passedOverColours_ = 0;
  // The materials of the model by their merge hash, so that merging costs no scan.
  std::unordered_multimap<std::size_t, int> materialIndex_;
  // Frame names to the address of the first frame of that name in traversal order; built when an
  // animation first names a frame, dropped when the tree changes.
  struct Address {
    int depth;
    std::vector<int> path;
  };
  std::unordered_map<std::string, Address> frameIndex_;
  bool frameIndexValid_ = false;

  // The frame that animation keys go to: at first the root; an address once a reference line
  // has named a frame; none when the reference named no frame (its keys are dropped).
  enum class Target { Root, Address, None } target_ = Target::Root;
  bool endedInsideBlock_ = false;
  MeshScouts* scouts_ = nullptr;
  bool deferMaterials_ = false;
  bool colourSwapMatters_ = false;
  bool animationNotPlaced_ = false;
  int targetDepth_ = 0;
  std::vector<int> targetPath_;
};

void ModelReader::readFile() {
  int topFrames = 0;
  while (!in_.stopped()) {
    in_.readLine();
    if (opensTemplate()) {
      skipTemplate();
      continue;
    }
    if (opens("frame")) {
      const FrameName n = frameNameFromLine(in_.line());
      ++topFrames;
      frameIndexValid_ = false;
      if (topFrames == 1) {
        model_.root.name = n.name;
        parseFrame(model_.root, n, 0);
      } else {
        // Several top-level frames: an unnamed root holds them all, in file order.
        if (topFrames == 2) {
          Frame first = std::move(model_.root);
          model_.root = Frame();
          model_.root.children.push_back(std::move(first));
          if (target_ == Target::Address) {
            targetPath_.insert(targetPath_.begin(), 1);
            ++targetDepth_;
          }
        }
        model_.root.children.emplace_back(n.name);
        parseFrame(model_.root.children.back(), n, 1);
      }
    }
    if (opens("animationset")) readAnimationSet();
    if (has("animtickspersecond")) animationNotPlaced_ = true;
  }
}

void ModelReader::skipTemplate() {
  // A template declaration is passed over whole, so that its body lines (such as
  // "Matrix4x4 frameMatrix;") are not taken for frames.
  int depth = 0;
  bool opened = false;
  for (;;) {
    if (has("}")) --depth;
    if (has("{")) {
      ++depth;
      opened = true;
    }
    if ((opened && depth <= 0) || in_.stopped()) return;
    in_.readLine();
  }
}

void ModelReader::skipBlock(bool readOneMore) {
  int depth = 1;
  while (!in_.stopped()) {
    in_.readLine();
    countBraces(depth);
    if (depth == 0) {
      if (readOneMore) in_.readLine();
      return;
    }
  }
}

void ModelReader::readLinesUntilClose() {
  do {
    in_.readLine();
  } while (!in_.stopped() && !has("}"));
}

void ModelReader::beginFrame(Frame& frame, const FrameName& n) {
  frame.vertices.clear();
  frame.faces.clear();
  frame.children.clear();
  frame.worldVertices.clear();
  frame.worldNormals.clear();
  n.flags.applyTo(frame);
  frame.hasMesh = frame.hasMaterialList = frame.hasNormals = frame.hasTextureCoords =
      frame.hasBasePose = frame.hasVertexColors = false;
}

void ModelReader::endFrame(Frame& frame) {
  // One face normal per normal face is appended: room for them in one piece.
  frame.faceNormals.normals.reserve(frame.faceNormals.normals.size() +
                                    frame.normals.faceNormalIndices.size());
  TextSource::prepareRoom(frame.faceNormals.normals);
  Nonfiledata(frame);
}

void ModelReader::parseFrame(Frame& top, const FrameName& n, int nesting) {
  // Each nested frame is read by the same loop; the frames being read are kept on a list
  // instead of the call stack, so that no file can nest deep enough to exhaust the stack.
  struct Open {
    Frame* frame;
    int nesting;
  };
  std::vector<Open> open{{&top, nesting}};
  beginFrame(top, n);
  bool childEnded = false;  // the frame on top goes on after the child frame it just read
  while (!open.empty()) {
    Frame& frame = *open.back().frame;
    bool fresh = false;
    if (!childEnded) {
      if (in_.stopped()) {
        endedInsideBlock_ = endedInsideBlock_ || in_.eof();
        endFrame(frame);
        open.pop_back();
        childEnded = true;
        continue;
      }
      in_.readLine();
      fresh = true;
      if (opens("frametransformmatrix")) {
        readMatrix(frame.frameMatrix);
        in_.readUntil('}');
        fresh = false;
      }
      if (opens("frame")) {
        if (open.back().nesting >= kMaxFrameDepth) {
          in_.failLine("frames nested deeper than " + std::to_string(kMaxFrameDepth) + " levels");
          endFrame(frame);
          open.pop_back();
          childEnded = true;
          continue;
        }
        const FrameName child = frameNameFromLine(in_.line());
        Frame& added = frame.children.emplace_back(child.name);
        beginFrame(added, child);
        open.push_back({&added, open.back().nesting + 1});
        continue;
      }
    }
    childEnded = false;
    if (opens("mesh")) {
      if (!takeScoutedMesh(frame)) readMesh(frame);
      fresh = false;
    }
    if (has("{")) {
      skipBlock(false);
      fresh = false;
    }
    if (fresh && has("}")) {
      endFrame(frame);
      open.pop_back();
      childEnded = true;
    }
  }
}

void ModelReader::readMatrix(FrameTransformMatrix& m) {
  for (int i = 0; i < 16; ++i) {
    const float v = readReal();
    if (in_.stopped()) return;
    m.m[i] = v;
    if (i < 15) sep();
  }
}

void ModelReader::readFaceIndices(FaceP& face, int count) {
  if (count > 0) {
    face.indices.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(count), in_.remaining() / 2 + 1)));
  }
  in_.readSeparatedInts(face.indices, count);
}

void ModelReader::readMesh(Frame& frame) {
  frame.hasMesh = true;
  const int nVertices = readInt();
  reserveFor(frame.vertices, nVertices, 6);
  in_.readRealRecords<3>(nVertices, frame.vertices, [](const float* v) {
    return Vector{v[0], v[1], v[2]};
  });
  sep();
  const int nFaces = readInt();
  sep();
  reserveFor(frame.faces, nFaces, 4);
  in_.readFaces(frame.faces, nFaces, false, false, true);

  int depth = 1;
  bool meshFacesTaken = false;
  while (!in_.stopped()) {
    in_.readLine();
    if (opens("meshmateriallist")) {
      readMaterialList(frame);
    } else if (opens("meshnormals")) {
      readNormals(frame);
    } else if (opens("si_meshtexturecoords")) {
      readTextureCoords(frame, false, meshFacesTaken);
    } else if (opens("meshtexturecoords")) {
      readTextureCoords(frame, true, meshFacesTaken);
    } else if (opens("si_meshvertexcolors")) {
      readVertexColors(frame);
    } else {
      // DirectX vertex colours have no place in this reader's model: the block is passed over.
      if (opens("meshvertexcolors")) ++passedOverColours_;
      countBraces(depth);
      if (depth == 0) return;
    }
  }
}

void ModelReader::readIndexedFaces(std::vector<FaceP>& faces) {
  sep();
  const int n = readInt();
  reserveFor(faces, n, 4);
  bool leadingIndex = false;
  if (n > 0 && !in_.stopped()) {
    FaceP& face = faces.emplace_back();
    sep();
    int count = readInt();
    sep();
    // dotXSI entries start with their face number; the first one is 0.
    if (count == 0) {
      leadingIndex = true;
      count = readInt();
      sep();
    }
    readFaceIndices(face, count);
    if (in_.stopped()) faces.pop_back();
  }
  in_.readFaces(faces, n > 0 ? n - 1 : 0, true, leadingIndex, false);
}

void ModelReader::readNormals(Frame& frame) {
  frame.hasNormals = true;
  auto& normals = frame.normals.normals;
  const int n = readInt();
  reserveFor(normals, n, 6);
  in_.readRealRecords<3>(n, normals, [](const float* v) { return Vector{v[0], v[1], v[2]}; });
  readIndexedFaces(frame.normals.faceNormalIndices);
  readLinesUntilClose();
}

void ModelReader::readTextureCoords(Frame& frame, bool xForm, bool& meshFacesTaken) {
  frame.hasTextureCoords = true;
  auto& coords = frame.textureCoords.textureCoords;
  const int n = readInt();
  reserveFor(coords, n, 4);
  // X coordinates are per vertex with v downwards; ours grow upwards.
  in_.readRealRecords<2>(n, coords, [xForm](const float* t) {
    return TwoDVect{t[0], xForm ? 1 - t[1] : t[1]};
  });
  auto& faces = frame.textureCoords.textureFaces;
  if (xForm) {
    // Per-vertex coordinates take the mesh's own faces, once per mesh however many blocks
    // follow, so that a small file cannot copy a large face list over and over.
    if (!meshFacesTaken) {
      grow(faces, faces.size() + frame.faces.size());
      TextSource::prepareRoom(faces);
      faces.insert(faces.end(), frame.faces.begin(), frame.faces.end());
      meshFacesTaken = true;
    }
  } else {
    readIndexedFaces(faces);
  }
  readLinesUntilClose();
}

void ModelReader::readVertexColors(Frame& frame) {
  frame.hasVertexColors = true;
  auto& colors = frame.vertexColors.vertexColors;
  const int n = readInt();
  reserveFor(colors, n, 8);
  for (int i = 0; i < n && !in_.stopped(); ++i) {
    float rgba[4];
    in_.readSeparatedReals(rgba, 4);
    if (!in_.stopped()) colors.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
  }
  readIndexedFaces(frame.vertexColors.colorFaces);
  readLinesUntilClose();
}

void ModelReader::readMaterialList(Frame& frame) {
  frame.hasMaterialList = true;
  const int nMaterials = readInt();
  sep();
  const int nFaceIndexes = readInt();
  sep();
  auto& faceIndexes = frame.materialList.faceIndexes;
  reserveFor(faceIndexes, nFaceIndexes, 2);
  in_.readIntList(faceIndexes, nFaceIndexes);
  for (int m = 0; m < nMaterials && !in_.stopped(); ++m) {
    int depth = 1;
    while (!in_.stopped()) {
      in_.readLine();
      if (isMaterialReference(in_.line())) {
        in_.failLine("materials given by reference (a name in braces) are not supported");
        return;
      }
      if (opens("si_material")) readXsiMaterial(frame);
      if (opens("material")) readXMaterial(frame);
      countBraces(depth);
      if (depth == 0) break;
    }
  }
  int depth = 1;
  while (!in_.stopped()) {
    in_.readLine();
    countBraces(depth);
    if (depth == 0) return;
  }
}

Vector ModelReader::readColour(const Frame& frame) {
  Vector c;
  c.x = readReal();
  sep();
  c.y = readReal();
  sep();
  c.z = readReal();
  colourSwapMatters_ = colourSwapMatters_ || c.z == 0.0f;
  if (frame.emissive) ExchangeEmissiveColour(c);
  return c;
}

MaterialData& ModelReader::appendMaterial(Frame& frame) {
  model_.materials.emplace_back();
  frame.materialList.materials.push_back(static_cast<int>(model_.materials.size() - 1));
  MaterialData& m = model_.materials.back();
  m.diffuse = readColour(frame);
  sep();
  m.alpha = readReal();
  sep();
  sep();
  m.power = readReal();
  sep();
  m.specular = readColour(frame);
  sep();
  sep();
  m.emissive = readColour(frame);
  sep();
  sep();
  return m;
}

void ModelReader::readXsiMaterial(Frame& frame) {
  MaterialData& m = appendMaterial(frame);
  m.shadingModel = readInt();
  sep();
  m.ambient = readColour(frame);
  int depth = 1;
  while (!in_.stopped()) {
    in_.readLine();
    if (opens("si_texture2d")) takeTextureName(m, "si_texture2d");
    if (opens("texturefilename")) takeTextureName(m, "texturefilename");
    countBraces(depth);
    if (depth == 0) break;
  }
  finishMaterial(frame);
}

void ModelReader::readXMaterial(Frame& frame) {
  MaterialData& m = appendMaterial(frame);
  int depth = 1;
  while (!in_.stopped()) {
    in_.readLine();
    if (opens("texturefilename")) takeTextureName(m, "texturefilename");
    countBraces(depth);
    if (depth == 0) break;
  }
  finishMaterial(frame);
}

void ModelReader::takeTextureName(MaterialData& material, std::string_view keyword) {
  std::string name;
  // A name written on the block's own keyword line is taken from there; when the line also
  // closes the block, the block ends with it.
  const std::string_view raw = in_.rawLine();
  const std::size_t open = raw.find('"', in_.line().find(keyword) + keyword.size());
  bool closedHere = false;
  if (open != std::string_view::npos) {
    const std::size_t close = raw.find('"', open + 1);
    name = std::string(raw.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    closedHere = close != std::string_view::npos && raw.find('}', close) != std::string_view::npos;
  } else {
    name = in_.readQuoted();
    if (in_.failed()) return;
  }
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  material.hasTexture = true;
  material.textureFile = name;
  if (closedHere) return;
  readLinesUntilClose();
  in_.readLine();
}

void ModelReader::finishMaterial(Frame& frame) {
  if (deferMaterials_) return;
  auto& materials = model_.materials;
  const MaterialData& added = materials.back();
  const std::size_t hash = MergeHash(added);
  // The first equal material in index order, as a scan of the list would find it.
  int equal = -1;
  for (auto [it, end] = materialIndex_.equal_range(hash); it != end; ++it) {
    if (materials[static_cast<std::size_t>(it->second)] == added &&
        (equal < 0 || it->second < equal)) {
      equal = it->second;
    }
  }
  if (equal >= 0) {
    materials.pop_back();
    frame.materialList.materials.back() = equal;
    return;
  }
  materialIndex_.emplace(hash, static_cast<int>(materials.size() - 1));
  if (added.hasTexture && loadTextures_) {
    materials.back().texture = textures_.load(folder_, added.textureFile);
  }
}

Frame* ModelReader::animationTarget() {
  switch (target_) {
    case Target::Root:
      return &model_.root;
    case Target::Address:
      return FrameAt(model_.root, targetDepth_, targetPath_);
    case Target::None:
      return nullptr;
  }
  return nullptr;
}

void ModelReader::findAnimationTarget(const std::string& name) {
  if (!frameIndexValid_) {
    frameIndex_.clear();
    FrameCursor cursor(model_.root);
    cursor.ResetRenderList();
    do {
      frameIndex_.try_emplace(cursor.GetFramePtr().name, Address{cursor.depth, cursor.Address()});
    } while (cursor.IncRenderList());
    frameIndexValid_ = true;
  }
  const auto found = frameIndex_.find(name);
  if (found == frameIndex_.end()) {
    target_ = Target::None;
    return;
  }
  target_ = Target::Address;
  targetDepth_ = found->second.depth;
  targetPath_ = found->second.path;
}

void ModelReader::readAnimationKey(Frame* target) {
  AnimationKey dropped;
  AnimationKey& key = target ? target->animationKey : dropped;
  if (target) target->hasAnimation = true;
  key.keyType = readInt();
  sep();
  const int nKeys = readInt();
  sep();
  reserveFor(key.keys, nKeys, 6);
  std::vector<float> values;
  for (int k = 0; k < nKeys && !in_.stopped(); ++k) {
    const int time = readInt();
    sep();
    const int nValues = readInt();
    sep();
    values.clear();
    for (int v = 0; v < nValues && !in_.stopped(); ++v) {
      values.push_back(readReal());
      sep();
    }
    sep();
    sep();
    if (in_.stopped()) break;
    key.keys.emplace_back(time, static_cast<int>(values.size()), values.data());
  }
}

void ModelReader::readAnimationSet() {
  while (!in_.stopped()) {
    in_.readLine();
    if (opens("animation")) {
      int keyLists = 0;
      while (!in_.stopped()) {
        in_.readLine();
        if (has("frm-")) {
          findAnimationTarget(referenceName(in_.line()));
          in_.readLine();
        }
        if (opens("animationkey")) {
          readAnimationKey(animationTarget());
          readLinesUntilClose();
          in_.overwriteInLine('}', '0');
          if (++keyLists > 1) animationNotPlaced_ = true;
        }
        if (has("{")) {
          // Not this reader's layout: a frame named as "{name}", or another object.
          animationNotPlaced_ = true;
          skipBlock(true);
        }
        if (has("}")) {
          in_.overwriteInLine('}', '0');
          break;
        }
      }
    }
    if (has("{")) skipBlock(true);
    if (has("}")) return;
  }
  endedInsideBlock_ = endedInsideBlock_ || in_.eof();
}

// A mesh block read ahead by a scout: from its keyword line on, into a frame of its own.
struct ScoutedMesh {
  std::size_t offset = 0;                         // where the keyword line starts
  enum State { Waiting, Reading, Done, Reader };  // Reader: left to the reader
  State state = Waiting;
  bool usable = false;  // read to its end without a failure
  Frame frame;
  std::vector<MaterialData> materials;
  bool colourSwapMatters = false;
  std::optional<TextSource> end;  // where the block ended
};

// Files of many meshes: the text after the reader's own first part is cut into parts, and on
// each a scout lists the lines that start a mesh block, then reads those blocks one by one. The
// reader reads on as ever; where it comes to a mesh keyword line that a scout has read, it
// takes the mesh and goes on where the scout's reading ended, so the model, its messages and
// their lines are those of reading alone. A mesh that a scout has not begun, or could not read
// to its end, the reader reads itself.
class MeshScouts {
 public:
  // `dropRange(from, to)`, when given, hands back the memory of text that was read ahead.
  MeshScouts(std::string_view text, std::size_t parts,
             std::function<void(std::size_t, std::size_t)> dropRange)
      : text_(text), parts_(parts), dropRange_(std::move(dropRange)) {
    for (std::size_t k = 0; k <= parts; ++k) bounds_.push_back(text.size() / parts * k);
    bounds_.back() = text.size();
  }

  std::size_t parts() const { return parts_.size(); }

  // Scout k reads part k (part 0 is the reader's own).
  void scout(std::size_t k) {
    Part& part = parts_[k];
    try {
      list(k, part.meshes);
    } catch (...) {  // no list: the reader reads this part's meshes itself
      part.meshes.clear();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      part.listed = true;
    }
    changed_.notify_all();
    for (const std::unique_ptr<ScoutedMesh>& mesh : part.meshes) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        if (mesh->state != ScoutedMesh::Waiting) continue;
        mesh->state = ScoutedMesh::Reading;
      }
      read(*mesh);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        mesh->state = ScoutedMesh::Done;
      }
      changed_.notify_all();
    }
  }
  // A part without a scout (no thread could be had).
  void noScout(std::size_t k) {
    const std::lock_guard<std::mutex> lock(mutex_);
    parts_[k].listed = true;
  }
  // The scouts stop after the mesh they are reading.
  void stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }

  // The mesh whose keyword line starts at `offset`, read to its end by a scout; null when the
  // reader is to read it.
  ScoutedMesh* take(std::uint64_t offset) {
    const auto k = static_cast<std::size_t>(
        std::upper_bound(bounds_.begin(), bounds_.end(), offset) - bounds_.begin() - 1);
    if (k == 0 || k >= parts_.size()) return nullptr;
    Part& part = parts_[k];
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return part.listed; });
    const auto found = std::lower_bound(
        part.meshes.begin(), part.meshes.end(), offset,
        [](const std::unique_ptr<ScoutedMesh>& m, std::uint64_t at) { return m->offset < at; });
    if (found == part.meshes.end() || (*found)->offset != offset) return nullptr;
    ScoutedMesh& mesh = **found;
    if (mesh.state == ScoutedMesh::Waiting) {
      mesh.state = ScoutedMesh::Reader;
      return nullptr;
    }
    changed_.wait(lock, [&] { return mesh.state == ScoutedMesh::Done; });
    return mesh.usable ? &mesh : nullptr;
  }

 private:
  struct Part {
    std::vector<std::unique_ptr<ScoutedMesh>> meshes;
    bool listed = false;
  };

  // The lines of part k whose first word is "mesh", in any letter case.
  void list(std::size_t k, std::vector<std::unique_ptr<ScoutedMesh>>& out) const {
    const char* const text = text_.data();
    std::size_t at = bounds_[k];
    const std::size_t end = bounds_[k + 1];
    if (at > 0 && text[at - 1] != '\n') {
      const void* nl = std::memchr(text + at, '\n', end - at);
      if (!nl) return;
      at = static_cast<std::size_t>(static_cast<const char*>(nl) - text) + 1;
    }
    while (at < end) {
      std::size_t p = at;
      while (p < text_.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
      if (text_.size() - p >= 4) {
        const auto lower = [&](std::size_t i) {
          const char c = text[i];
          return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        const bool word =
            p + 4 == text_.size() ||
            !(std::isalnum(static_cast<unsigned char>(text[p + 4])) != 0 || text[p + 4] == '_');
        if (lower(p) == 'm' && lower(p + 1) == 'e' && lower(p + 2) == 's' && lower(p + 3) == 'h' &&
            word) {
          out.push_back(std::make_unique<ScoutedMesh>());
          out.back()->offset = at;
        }
      }
      const void* nl = std::memchr(text + p, '\n', text_.size() - p);
      if (!nl) break;
      at = static_cast<std::size_t>(static_cast<const char*>(nl) - text) + 1;
    }
  }

  void read(ScoutedMesh& mesh) const {
    try {
      TextSource in(text_, mesh.offset);
      in.readLine();
      if (in.stopped() || firstWord(in.line()) != "mesh") return;
      Model scratch;
      ModelReader reader(in, scratch, std::string(), false);
      reader.readMeshAhead(mesh.frame);
      if (in.stopped()) return;
      mesh.materials = std::move(scratch.materials);
      mesh.colourSwapMatters = reader.colourSwapMatters();
      mesh.end.emplace(in);
      mesh.usable = true;
      // The reader goes on after it (and reads it from the file again if it must).
      if (dropRange_) dropRange_(mesh.offset, in.position());
    } catch (...) {  // out of memory: the reader reads it
      mesh.frame = Frame();
      mesh.materials.clear();
    }
  }

  std::string_view text_;
  std::vector<std::size_t> bounds_;
  std::vector<Part> parts_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::function<void(std::size_t, std::size_t)> dropRange_;
};

bool ModelReader::takeScoutedMesh(Frame& frame) {
  if (scouts_ == nullptr || firstWord(in_.line()) != "mesh" || frame.hasMesh ||
      !frame.vertices.empty() || !frame.faces.empty() || !frame.normals.normals.empty() ||
      !frame.normals.faceNormalIndices.empty() || !frame.textureCoords.textureCoords.empty() ||
      !frame.textureCoords.textureFaces.empty() || !frame.vertexColors.vertexColors.empty() ||
      !frame.vertexColors.colorFaces.empty() || !frame.materialList.materials.empty() ||
      !frame.materialList.faceIndexes.empty()) {
    return false;
  }
  ScoutedMesh* mesh = scouts_->take(in_.lineStart());
  if (mesh == nullptr || (frame.emissive && mesh->colourSwapMatters)) return false;
  Frame& read = mesh->frame;
  frame.hasMesh = read.hasMesh;
  frame.vertices = std::move(read.vertices);
  frame.faces = std::move(read.faces);
  frame.hasNormals = read.hasNormals;
  frame.normals = std::move(read.normals);
  frame.hasTextureCoords = read.hasTextureCoords;
  frame.textureCoords = std::move(read.textureCoords);
  frame.hasVertexColors = read.hasVertexColors;
  frame.vertexColors = std::move(read.vertexColors);
  frame.hasMaterialList = read.hasMaterialList;
  frame.materialList.faceIndexes = std::move(read.materialList.faceIndexes);
  // The materials are merged and loaded here, in file order, as the reader does it.
  for (MaterialData& m : mesh->materials) {
    model_.materials.push_back(std::move(m));
    frame.materialList.materials.push_back(static_cast<int>(model_.materials.size() - 1));
    finishMaterial(frame);
  }
  in_.takePosition(*mesh->end);
  in_.reportPosition();
  return true;
}

// Reads the text, with scouts reading its meshes ahead when the process may use several
// processors and the text is in memory.
void readWithScouts(ModelReader& reader, TextSource& in,
                    const std::function<void(std::size_t, std::size_t)>& dropRange) {
  constexpr std::size_t kBytesPerPart = std::size_t{4} << 20;
  const std::string_view text = in.text();
  const std::size_t parts = text.empty() ? 1 : ThreadsFor(text.size(), kBytesPerPart, 16);
  if (parts < 2) {
    reader.readFile();
    return;
  }
  MeshScouts scouts(text, parts, dropRange);
  reader.useScouts(&scouts);
  OnThreads(
      parts,
      [&](std::size_t k) {
        if (k > 0) {
          scouts.scout(k);
          return;
        }
        reader.readFile();
        scouts.stop();
      },
      [&](std::size_t k) { scouts.noScout(k); });
  reader.useScouts(nullptr);
}

LoadResult finish(ModelReader* reader, TextSource* in, const std::string& name,
                  const std::function<void(std::size_t, std::size_t)>& dropRange = {}) {
  LoadResult result;
  if (reader && in) {
    readWithScouts(*reader, *in, dropRange);
  } else if (reader) {
    reader->readFile();
  }
  if (in && in->failed()) {
    result.status = LoadStatus::EndedEarly;
    result.line = in->failLine();
    result.reason = in->failReason();
    result.caption = kEndedEarlyCaption;
    result.text = name + ", line " + std::to_string(result.line) + ": " + result.reason;
  } else if (reader) {
    result.endedInsideBlock = reader->endedInsideBlock();
    result.animationNotPlaced = reader->animationNotPlaced();
  }
  if (reader) result.notes = reader->notes();
  if (reader && reader->passedOverColours()) {
    const std::size_t n = reader->passedOverColours();
    result.passedOver.push_back("vertex colours of " + std::to_string(n) +
                                (n == 1 ? " mesh" : " meshes") +
                                " (MeshVertexColors; this reader keeps those of dotXSI files)");
  }
  return result;
}

bool headerMatches(std::string_view header) {
  if (header.size() != kHeaderLength) return false;
  std::string lower(header);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == kHeaderXsi || lower == kHeaderX32 || lower == kHeaderX64;
}

LoadResult notValid(const std::string& fileName) {
  LoadResult r;
  r.status = LoadStatus::NotValid;
  r.text = fileName;
  r.caption = NotValidCaption(fileName);
  return r;
}

}  // namespace

std::span<const std::string_view> BlockKeywords() { return kBlockKeywords; }

LoadResult ReadModelText(std::string_view text, const std::string& name, Model& model,
                         const std::string& folder, bool loadTextures) {
  LoadResult result;
  if (!headerMatches(text.substr(0, std::min(text.size(), kHeaderLength)))) {
    result = notValid(name);
  } else {
    TextSource in(text.substr(kHeaderLength));
    ModelReader reader(in, model, folder, loadTextures);
    result = finish(&reader, &in, name);
  }
  MarkLoaded(model.root);
  return result;
}

LoadResult UnreadableModelFile(const std::string& fileName) {
  namespace fs = std::filesystem;
  LoadResult result;
  std::error_code ec;
  // Only a name that leads nowhere is a missing file; a folder that may not be searched, or
  // anything else that stops the lookup, is a file that cannot be opened.
  if (fs::status(PathFromUtf8(fileName), ec).type() == fs::file_type::not_found) {
    result.status = LoadStatus::Missing;
    return result;
  }
  result.status = LoadStatus::CannotOpen;
  result.text = fileName;
  result.caption = kUnableToOpen;
  return result;
}

void MarkShortened(LoadResult& result, const std::string& fileName, int line) {
  result.status = LoadStatus::EndedEarly;
  result.caption = kEndedEarlyCaption;
  result.reason = "the file was shortened while it was read";
  result.line = line;
  result.text = fileName + ": " + result.reason;
}

LoadResult ReadModelFile(const std::string& fileName, Model& model) {
  MappedFile file(fileName);
  if (!file.ok()) {
    MarkLoaded(model.root);
    return UnreadableModelFile(fileName);
  }
  LoadResult result;
  const std::filesystem::path path = PathFromUtf8(fileName);
  const std::string_view text = file.text();
  if (!headerMatches(text.substr(0, std::min(text.size(), kHeaderLength)))) {
    result = notValid(fileName);
  } else {
    TextSource in(text.substr(kHeaderLength));
    in.setDropBehind([&](std::size_t offset) {
      file.dropBefore(offset + kHeaderLength);
      if (!ReportLoadProgress(offset + kHeaderLength, text.size())) in.fail("cancelled");
    });
    ModelReader reader(in, model, Utf8FromPath(path.parent_path()), true);
    result = finish(&reader, &in, fileName, [&file](std::size_t from, std::size_t to) {
      file.dropRange(from + kHeaderLength, to + kHeaderLength);
    });
    if (file.truncated()) MarkShortened(result, fileName, in.failed() ? in.failLine() : 0);
  }
  MarkLoaded(model.root);
  return result;
}

}  // namespace cme
