#include "core/interchange/model_import.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/DefaultIOSystem.h>
#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/animation/key_channel.h"
#include "core/base/file_names.h"
#include "core/formats/finite_values.h"
#include "core/formats/format_constants.h"
#include "core/formats/real_format.h"
#include "core/interchange/frame_names.h"
#include "core/interchange/model_transfer.h"
#include "core/interchange/texture_convert.h"
#include "core/scene/derived.h"
#include "core/scene/frame_cursor.h"
#include "core/textures/decode_limits.h"
#include "core/textures/file_lookup.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace fs = std::filesystem;

namespace {

// Whether `path` lies in `folder` or below it, links resolved.
bool insideFolder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(PathFromUtf8(path), ec), ec);
  if (ec) return false;
  const fs::path f = fs::weakly_canonical(fs::absolute(PathFromUtf8(folder), ec), ec);
  if (ec) return false;
  const fs::path relative = p.lexically_relative(f);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Assimp reads the model file and the files it names (materials, buffers, images) through this,
// only from the model's folder and below, and for reading only. The others are refused and
// named in the report.
class FolderIOSystem : public Assimp::DefaultIOSystem {
 public:
  FolderIOSystem(std::string folder, const std::string& model)
      : folder_(std::move(folder)), model_(PathFromUtf8(model).lexically_normal()) {}

  // Importers look for files under several names; only the ones they open are named.
  bool Exists(const char* file) const override {
    return !namesNoFile(file) && allowed(file) && isRegularFile(file);
  }
  Assimp::IOStream* Open(const char* file, const char* mode) override {
    if (namesNoFile(file)) return nullptr;
    if (!allowed(file)) {
      refused_.insert(Utf8FromPath(PathFromUtf8(file).lexically_normal()));
      return nullptr;
    }
    if (std::string_view(mode).find_first_of("wa+") != std::string_view::npos) return nullptr;
    // Only a regular file: a FIFO would wait for a writer, and on Windows a device's name (CON,
    // COM1) opens the device wherever it lies.
    if (!isRegularFile(file)) return nullptr;
    return Assimp::DefaultIOSystem::Open(file, mode);
  }
  const std::set<std::string>& refused() const { return refused_; }

 private:
  // The model itself may be a link to a file elsewhere.
  bool allowed(const char* file) const {
    return PathFromUtf8(file).lexically_normal() == model_ || insideFolder(file, folder_);
  }
  // An absolute name that the library joined to the model's folder takes a drive in the middle
  // on Windows ("C:\model\C:\maps\wood.tga"): that names no file, as "/model//maps/wood.tga"
  // names one below the folder elsewhere.
  static bool namesNoFile(const char* file) {
    const fs::path p = PathFromUtf8(file);
    return std::any_of(std::next(p.begin(), p.empty() ? 0 : 1), p.end(), [](const fs::path& part) {
      // Parsed afresh: a part keeps the kind it has in the whole path.
      return fs::path(part.native()).has_root_name();
    });
  }
  static bool isRegularFile(const char* file) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(PathFromUtf8(file), ec));
  }
  std::string folder_;
  fs::path model_;
  std::set<std::string> refused_;
};

// A message of the library without what it quotes of the file: every quoted part is left out,
// and only its first line is kept, within a line's length.
std::string libraryMessage(std::string_view raw) {
  std::string out;
  char quote = 0;
  for (char c : raw.substr(0, raw.find('\n'))) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'' || c == '`') {
      quote = c;
      while (!out.empty() && out.back() == ' ') out.pop_back();
    } else if (static_cast<unsigned char>(c) >= 0x20 && out.size() < 200) {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ':')) out.pop_back();
  return out.empty() ? std::string("the file was refused") : out;
}

// The change of axes for the file, and the convention it was taken from, for the report.
struct ChosenAxes {
  AxisChange change;
  std::string source;
};

ChosenAxes chooseAxes(const aiScene& scene, const std::string& fileName, AxesChoice choice) {
  if (choice == AxesChoice::Auto && scene.mMetaData) {
    // FBX files say which axes are right, up and toward the viewer.
    int up = 0, upSign = 0, front = 0, frontSign = 0, coord = 0, coordSign = 0;
    const aiMetadata& m = *scene.mMetaData;
    if (m.Get("UpAxis", up) && m.Get("UpAxisSign", upSign) && m.Get("FrontAxis", front) &&
        m.Get("FrontAxisSign", frontSign) && m.Get("CoordAxis", coord) &&
        m.Get("CoordAxisSign", coordSign) && up >= 0 && up < 3 && front >= 0 && front < 3 &&
        coord >= 0 && coord < 3 && up != front && up != coord && front != coord) {
      static const char* const kAxis[3] = {"x", "y", "z"};
      return {ChangeFromAxes(coord, coordSign, up, upSign, front, frontSign),
              std::string("the file's axes (") + (upSign < 0 ? "-" : "") + kAxis[up] + " up)"};
    }
  }
  if (choice == AxesChoice::Auto) {
    // Models for 3D printing and scanning are Z up by custom; the other formats Y up, or
    // turned to Y up by Assimp (COLLADA, 3DS), or made right-handed by it (LightWave).
    const std::string ext = UpperExtension(fileName);
    if (ext == ".LWO") {
      return {ChangeFor(AxesChoice::YUp),
              "right-handed Y up (LightWave's left-handed axes as Assimp turns them)"};
    }
    choice = (ext == ".STL" || ext == ".PLY") ? AxesChoice::ZUp : AxesChoice::YUp;
  }
  switch (choice) {
    case AxesChoice::ZUp:
      return {ChangeFor(choice), "right-handed Z up"};
    case AxesChoice::None:
      return {ChangeFor(choice), "left-handed Y up (no change)"};
    default:
      return {ChangeFor(AxesChoice::YUp), "right-handed Y up"};
  }
}

// The factor from the file's unit to the game's, where one unit is one metre as in glTF and in
// COLLADA as Assimp brings it in. FBX files give their unit in centimetres (UnitScaleFactor: 1
// for centimetres, 100 for metres), which Assimp reports and leaves unapplied; the note says the
// change. The other formats have no unit and come in as they are.
float chooseScale(const aiScene& scene, const std::string& fileName, std::string& note) {
  float centimetres = 0;
  if (UpperExtension(fileName) != ".FBX" || !scene.mMetaData ||
      !scene.mMetaData->Get("UnitScaleFactor", centimetres) || !std::isfinite(centimetres) ||
      centimetres <= 0) {
    return 1;
  }
  const float scale = centimetres / 100;
  note = "units: the file's unit of ";
  AppendReal(note, centimetres);
  note += " cm to the game's unit of 1 m (";
  if (scale == 1) {
    note += "no change)";
  } else {
    note += "scaled by ";
    AppendReal(note, scale);
    note += ')';
  }
  return scale;
}

class SceneImporter {
 public:
  SceneImporter(const aiScene& scene, const std::string& fileName, Model& model,
                ImportReport& report, const ImportOptions& options, const AxisChange& change,
                float scale)
      : scene_(scene),
        model_(model),
        report_(report),
        options_(options),
        change_(change),
        scale_(scale),
        folder_(Utf8FromPath(PathFromUtf8(fileName).parent_path())),
        stem_(Utf8FromPath(PathFromUtf8(fileName).stem())) {}

  // Per model material: the file its texture is to be read from ("" for none).
  std::vector<std::string>& texturePaths() { return texturePaths_; }

  void run() {
    struct Pending {
      const aiNode* node;
      Frame* frame;
      int depth;
    };
    std::vector<Pending> stack{{scene_.mRootNode, &model_.root, 0}};
    bool tooDeep = false;
    while (!stack.empty()) {
      const Pending p = stack.back();
      stack.pop_back();
      fillFrame(*p.node, *p.frame);
      frameOfNode_.try_emplace(p.node->mName.C_Str(), p.frame);
      if (p.node->mNumChildren && p.depth + 1 > kMaxFrameDepth) {
        tooDeep = true;
        continue;
      }
      p.frame->children.resize(p.node->mNumChildren);
      for (unsigned i = p.node->mNumChildren; i-- > 0;) {
        stack.push_back({p.node->mChildren[i], &p.frame->children[i], p.depth + 1});
      }
    }
    if (tooDeep) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  "nodes nested deeper than " + std::to_string(kMaxFrameDepth) + " levels");
    }
    if (droppedFaces_) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  std::to_string(droppedFaces_) +
                      " points and lines (faces of fewer than 3 "
                      "corners)");
    }
    if (scene_.mNumAnimations) importAnimation();
    if (bones_) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  "skin weights of " + std::to_string(bones_) + " bone(s)");
    }
    if (scene_.mNumCameras || scene_.mNumLights) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  std::to_string(scene_.mNumCameras) + " camera(s) and " +
                      std::to_string(scene_.mNumLights) + " light(s)" +
                      (placeNodes_ ? "; their " + std::to_string(placeNodes_) +
                                         " node(s) are kept as empty frames"
                                   : std::string()));
    }
    if (transformed_) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  "texture transforms of " + std::to_string(transformed_) +
                      " material(s): the texture coordinates are kept as the file gives them, "
                      "without the transform, and materials that differ only in it are merged");
    }
    if (zeroPower_) {
      report_.add(NoteKind::Converted, NoteAt::File, 0,
                  std::to_string(zeroPower_) +
                      " material(s) of specular power 0 take the game's default power of 200");
    }
  }

 private:
  void fillFrame(const aiNode& node, Frame& frame) {
    frame.name = GameFrameName(node.mName.C_Str());
    if (!node.mNumMeshes && placesCameraOrLight(node.mName)) ++placeNodes_;
    frame.frameMatrix = change_.toGame(&node.mTransformation.a1);
    // A uniform scale of the whole tree scales the offsets of the frames and their vertices.
    for (int i = 12; i < 15; ++i) frame.frameMatrix.m[i] *= scale_;
    if (node.mNumMeshes) fillMesh(node, frame);
  }

  // A key's value as the game's part of a frame transform: the key made a matrix in the file's
  // axes, changed to the game's, and the part taken out of it.
  void keyValues(aiMatrix4x4 m, int keyType, float* out) const {
    FrameTransformMatrix g = change_.toGame(&m.a1);
    for (int i = 12; i < 15; ++i) g.m[i] *= scale_;
    KeyValuesOf(g, keyType, out);
  }

  // The first animation's channels become the keys of their frames: a node whose keys are of
  // one kind keeps them as they are, one with several kinds gets matrix keys at every time any
  // of them has a key. Times become ticks at the DirectX default speed.
  void importAnimation() {
    const aiAnimation& anim = *scene_.mAnimations[0];
    const double ticksPerSecond = anim.mTicksPerSecond > 0 ? anim.mTicksPerSecond : 25.0;
    const auto tick = [&](double time) {
      const double t = std::round(time / ticksPerSecond * kDefaultTicksPerSecond);
      return static_cast<int>(std::clamp(t, -2.0e9, 2.0e9));
    };
    std::size_t placed = 0, merged = 0, missing = 0;
    for (unsigned c = 0; c < anim.mNumChannels; ++c) {
      const aiNodeAnim& channel = *anim.mChannels[c];
      const auto found = frameOfNode_.find(channel.mNodeName.C_Str());
      if (found == frameOfNode_.end()) {
        ++missing;
        continue;
      }
      Frame& frame = *found->second;
      std::vector<AnimationKey> kinds;
      const auto add = [&](int keyType, unsigned count, auto matrixOf, auto timeOf) {
        if (count == 0) return;
        AnimationKey k;
        k.keyType = keyType;
        const int n = KeyValueCount(keyType);
        float v[16];
        for (unsigned i = 0; i < count; ++i) {
          keyValues(matrixOf(i), keyType, v);
          k.keys.emplace_back(tick(timeOf(i)), n, v);
        }
        // Keys that only repeat the frame's own part (importers fill the kinds a file leaves
        // out so) move nothing.
        float own[16];
        KeyValuesOf(frame.frameMatrix, keyType, own);
        const bool still =
            std::all_of(k.keys.begin(), k.keys.end(), [&](const TimedFloatKeys& key) {
              for (int i = 0; i < n; ++i) {
                if (std::abs(own[i] - key.values[static_cast<std::size_t>(i)]) >= 1e-6f)
                  return false;
              }
              return true;
            });
        if (!still) kinds.push_back(std::move(k));
      };
      add(
          kRotationKeys, channel.mNumRotationKeys,
          [&](unsigned i) { return aiMatrix4x4(channel.mRotationKeys[i].mValue.GetMatrix()); },
          [&](unsigned i) { return channel.mRotationKeys[i].mTime; });
      add(
          kScaleKeys, channel.mNumScalingKeys,
          [&](unsigned i) {
            aiMatrix4x4 m;
            return aiMatrix4x4::Scaling(channel.mScalingKeys[i].mValue, m);
          },
          [&](unsigned i) { return channel.mScalingKeys[i].mTime; });
      add(
          kPositionKeys, channel.mNumPositionKeys,
          [&](unsigned i) {
            aiMatrix4x4 m;
            return aiMatrix4x4::Translation(channel.mPositionKeys[i].mValue, m);
          },
          [&](unsigned i) { return channel.mPositionKeys[i].mTime; });
      if (kinds.empty()) continue;
      frame.hasAnimation = true;
      if (kinds.size() == 1) {
        frame.animationKey = std::move(kinds[0]);
      } else {
        frame.animationKey = MergeChannels(kinds, frame.frameMatrix);
        ++merged;
      }
      ++placed;
    }
    const std::string name = anim.mName.length ? anim.mName.C_Str() : "(unnamed)";
    report_.add(NoteKind::Converted, NoteAt::File, 0,
                "animation " + name + ": the keys of " + std::to_string(placed) + " node(s), at " +
                    std::to_string(kDefaultTicksPerSecond) + " ticks a second");
    if (merged) {
      report_.add(NoteKind::Converted, NoteAt::File, 0,
                  "the position, rotation and scale keys of " + std::to_string(merged) +
                      " node(s) became matrix keys at every time of any of them");
    }
    if (missing) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  "the keys of " + std::to_string(missing) + " node(s) that are not in the file");
    }
    if (scene_.mNumAnimations > 1) {
      std::string others;
      for (unsigned a = 1; a < scene_.mNumAnimations; ++a) {
        const aiString& n = scene_.mAnimations[a]->mName;
        others += (a > 1 ? ", " : "") + std::string(n.length ? n.C_Str() : "(unnamed)");
      }
      report_.add(
          NoteKind::PassedOver, NoteAt::File, 0,
          std::to_string(scene_.mNumAnimations - 1) + " animation(s) after the first: " + others);
    }
  }

  bool placesCameraOrLight(const aiString& name) const {
    for (unsigned i = 0; i < scene_.mNumCameras; ++i) {
      if (scene_.mCameras[i]->mName == name) return true;
    }
    for (unsigned i = 0; i < scene_.mNumLights; ++i) {
      if (scene_.mLights[i]->mName == name) return true;
    }
    return false;
  }

  // The node's meshes (Assimp gives one per material) become one frame mesh with a material
  // slot per material.
  void fillMesh(const aiNode& node, Frame& frame) {
    bool normals = true, uvs = true, colours = true;
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[k]];
      normals = normals && mesh.HasNormals();
      uvs = uvs && mesh.HasTextureCoords(0);
      colours = colours && mesh.HasVertexColors(0);
      bones_ += mesh.mNumBones;
    }
    std::map<int, int> slotOfMaterial;
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[k]];
      const int base = static_cast<int>(frame.vertices.size());
      for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D& p = mesh.mVertices[v];
        frame.vertices.push_back(change_.apply({p.x * scale_, p.y * scale_, p.z * scale_}));
        if (normals) {
          const aiVector3D& n = mesh.mNormals[v];
          frame.normals.normals.push_back(change_.apply({n.x, n.y, n.z}));
        }
        if (uvs) {
          const aiVector3D& t = mesh.mTextureCoords[0][v];
          frame.textureCoords.textureCoords.push_back({t.x, t.y});
        }
        if (colours) {
          const aiColor4D& c = mesh.mColors[0][v];
          frame.vertexColors.vertexColors.push_back({c.r, c.g, c.b, c.a});
        }
      }
      const int material = modelMaterial(mesh.mMaterialIndex);
      const auto [slot, added] =
          slotOfMaterial.emplace(material, static_cast<int>(frame.materialList.materials.size()));
      if (added) frame.materialList.materials.push_back(material);
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices < 3) {
          ++droppedFaces_;
          continue;
        }
        corners_.clear();
        for (unsigned i = 0; i < face.mNumIndices; ++i) {
          corners_.push_back(base + static_cast<int>(face.mIndices[i]));
        }
        if (change_.mirrors()) std::reverse(corners_.begin(), corners_.end());
        frame.faces.emplace_back(static_cast<int>(corners_.size()), corners_.data());
        frame.materialList.faceIndexes.push_back(slot->second);
      }
    }
    if (frame.faces.empty()) {
      frame.vertices.clear();
      frame.normals = {};
      frame.textureCoords = {};
      frame.vertexColors = {};
      frame.materialList = {};
      return;
    }
    frame.hasMesh = true;
    frame.hasMaterialList = true;
    // Every attribute is per vertex, so its faces are the mesh's own.
    if (normals) {
      frame.hasNormals = true;
      frame.normals.faceNormalIndices = frame.faces;
    }
    if (uvs) {
      frame.hasTextureCoords = true;
      frame.textureCoords.textureFaces = frame.faces;
    }
    if (colours) {
      frame.hasVertexColors = true;
      frame.vertexColors.colorFaces = frame.faces;
    }
  }

  // The model material for an Assimp material: merged with an equal one already there, its
  // texture loaded when it is new.
  int modelMaterial(unsigned index) {
    const auto known = materialOf_.find(index);
    if (known != materialOf_.end()) return known->second;
    MaterialData m = convertMaterial(*scene_.mMaterials[index]);
    int at = -1;
    for (std::size_t k = 0; k < model_.materials.size(); ++k) {
      if (model_.materials[k] == m) at = static_cast<int>(k);
    }
    if (at < 0) {
      std::string path;
      if (m.hasTexture) {
        // A texture the file names in a folder of its own is read from there.
        const auto inFolder = readableAt_.find(m.textureFile);
        path = inFolder != readableAt_.end()
                   ? inFolder->second
                   : ResolveTextureName(textureFolder(m.textureFile), m.textureFile);
      }
      model_.materials.push_back(m);
      texturePaths_.push_back(std::move(path));
      at = static_cast<int>(model_.materials.size() - 1);
    }
    materialOf_[index] = at;
    return at;
  }

  std::string textureFolder(const std::string& name) const {
    if (converted_.count(name) && !options_.textureFolder.empty()) return options_.textureFolder;
    return folder_;
  }

  MaterialData convertMaterial(const aiMaterial& source) {
    MaterialData m;
    aiColor4D c;
    if (source.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) {
      m.diffuse = {c.r, c.g, c.b};
      m.alpha = c.a;
    } else if (source.Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS) {
      m.diffuse = {c.r, c.g, c.b};
      m.alpha = c.a;
    }
    float f = 0;
    if (source.Get(AI_MATKEY_OPACITY, f) == AI_SUCCESS) m.alpha = f;
    if (source.Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS) m.specular = {c.r, c.g, c.b};
    if (source.Get(AI_MATKEY_SHININESS, f) == AI_SUCCESS) {
      if (f > 0) {
        m.power = f;
      } else if (f == 0) {
        ++zeroPower_;
      }
    }
    if (source.Get(AI_MATKEY_COLOR_EMISSIVE, c) == AI_SUCCESS) m.emissive = {c.r, c.g, c.b};
    aiUVTransform uv;
    for (aiTextureType type : {aiTextureType_DIFFUSE, aiTextureType_BASE_COLOR}) {
      if (source.Get(AI_MATKEY_UVTRANSFORM(type, 0), uv) == AI_SUCCESS &&
          (uv.mTranslation != aiVector2D(0, 0) || uv.mScaling != aiVector2D(1, 1) ||
           uv.mRotation != 0)) {
        ++transformed_;
        break;
      }
    }
    aiString path;
    if (source.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS ||
        source.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS) {
      takeTexture(path.C_Str(), m);
    }
    return m;
  }

  void takeTexture(const std::string& path, MaterialData& m) {
    const auto done = textureNames_.find(path);
    if (done != textureNames_.end()) {
      m.hasTexture = !done->second.empty();
      m.textureFile = done->second;
      return;
    }
    std::string name = textureName(path);
    textureNames_[path] = name;
    m.hasTexture = !name.empty();
    m.textureFile = name;
  }

  // The name a material keeps for a texture path of the file, after any conversion; empty when
  // it keeps none.
  std::string textureName(const std::string& path) {
    const aiTexture* embedded = scene_.GetEmbeddedTexture(path.c_str());
    std::string base = path;
    std::replace(base.begin(), base.end(), '\\', '/');
    std::string relative = base;
    if (const std::size_t slash = base.find_last_of('/'); slash != std::string::npos) {
      base.erase(0, slash + 1);
    }
    if (!embedded && relative != base && !insideFolder(inFolder(relative), folderOrHere())) {
      // Named outside the model's folder: only a file of its name beside the model is read.
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  "texture " + path + ": not read from there, it lies outside the model's folder");
      relative = base;
    }
    if (!embedded && GameReadsTexture(base)) {
      if (relative != base) {
        if (auto found = FindFileIgnoringCase(inFolder(relative))) readableAt_[base] = *found;
      }
      return base;
    }
    const std::string label = embedded ? "embedded texture " + path : "texture " + base;
    if (!options_.texturesToTga) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  label +
                      ": the game reads BMP, TGA and PIC images only; convert it to TGA to "
                      "see it");
      return embedded ? std::string() : base;
    }
    std::string tga;
    if (embedded) {
      std::string n = path;
      n.erase(std::remove_if(n.begin(), n.end(), [](char ch) { return ch == '*'; }), n.end());
      tga = stem_ + "_" + SafeFileName(n) + ".tga";
    } else {
      tga = Utf8FromPath(PathFromUtf8(base).stem()) + ".tga";
    }
    const std::string folder = options_.textureFolder.empty() ? folder_ : options_.textureFolder;
    if (folder != folder_) {
      // Written elsewhere (beside a converted model), the image takes a name that no file beside
      // the model has: a copy of the model's textures from there would take that file for it.
      const std::string wanted = tga;
      for (int n = 2; n <= 1000 &&
                      FindFileIgnoringCase(Utf8FromPath(PathFromUtf8(folder_) / PathFromUtf8(tga)));
           ++n) {
        tga = CandidateTextureName(wanted, n);
      }
    }
    const std::string out = Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(tga));
    if (options_.onlySayConversions) {
      report_.add(
          NoteKind::PassedOver, NoteAt::File, 0,
          label + " would be converted to " + out +
              (FindFileIgnoringCase(out) ? " (or a free name beside it: that file is there)" : ""));
      return embedded ? std::string() : base;
    }
    PlacedTexture placed;
    if (embedded && embedded->mHeight == 0) {
      placed = EncodedImageToTga(reinterpret_cast<const std::uint8_t*>(embedded->pcData),
                                 embedded->mWidth, folder, tga);
    } else if (embedded) {
      std::vector<std::uint8_t> rgba;
      if (DecodeLimits{}.accepts(embedded->mWidth, embedded->mHeight)) {
        rgba.reserve(static_cast<std::size_t>(embedded->mWidth) * embedded->mHeight * 4);
        for (std::size_t i = 0; i < static_cast<std::size_t>(embedded->mWidth) * embedded->mHeight;
             ++i) {
          const aiTexel& t = embedded->pcData[i];
          rgba.insert(rgba.end(), {t.r, t.g, t.b, t.a});
        }
      }
      placed = RgbaToTga(rgba, static_cast<int>(embedded->mWidth),
                         static_cast<int>(embedded->mHeight), folder, tga);
    } else {
      placed = ImageFileToTga(findSource(relative, base), folder, tga);
    }
    if (placed.path.empty()) {
      report_.add(NoteKind::PassedOver, NoteAt::File, 0,
                  label + ": not converted to TGA (" + placed.error + ")");
      return embedded ? std::string() : base;
    }
    converted_.insert(placed.name);
    report_.add(NoteKind::Converted, NoteAt::File, 0,
                label + " converted to " + placed.path +
                    (placed.name != tga ? " (" + out + " is a different image)" : ""));
    return placed.name;
  }

  std::string folderOrHere() const { return folder_.empty() ? "." : folder_; }
  // A path the file names, relative to the model's folder.
  std::string inFolder(const std::string& relative) const {
    return Utf8FromPath(PathFromUtf8(folderOrHere()) / PathFromUtf8(relative));
  }

  // The image a texture path names: as given relative to the model, else beside the model.
  std::string findSource(const std::string& relative, const std::string& base) const {
    for (const std::string& candidate :
         {Utf8FromPath(PathFromUtf8(folder_) / PathFromUtf8(relative)),
          Utf8FromPath(PathFromUtf8(folder_) / PathFromUtf8(base))}) {
      if (auto found = FindFileIgnoringCase(candidate)) return *found;
    }
    return Utf8FromPath(PathFromUtf8(folder_) / PathFromUtf8(base));
  }

  const aiScene& scene_;
  Model& model_;
  ImportReport& report_;
  const ImportOptions& options_;
  AxisChange change_;
  float scale_;
  std::string folder_;
  std::string stem_;
  std::map<unsigned, int> materialOf_;
  std::map<std::string, std::string> textureNames_;
  std::set<std::string> converted_;
  std::map<std::string, std::string> readableAt_;  // textures found below the model's folder
  std::vector<std::string> texturePaths_;
  std::vector<int> corners_;
  std::size_t droppedFaces_ = 0;
  unsigned bones_ = 0;
  std::map<std::string, Frame*> frameOfNode_;  // the first frame of each node name
  unsigned placeNodes_ = 0;                    // nodes of cameras and lights
  unsigned transformed_ = 0;                   // materials whose texture transform is left out
  unsigned zeroPower_ = 0;                     // materials of specular power 0
};

// What every foreign import ends with in the process that keeps the model: derived data, the
// textures (read only from the model's folder or the folder converted ones went to), fresh
// addresses and the selection marks.
void finishForeign(Model& model, ImportReport& report, const std::vector<std::string>& texturePaths,
                   const std::string& fileName, const ImportOptions& options) {
  const std::string folder = Utf8FromPath(PathFromUtf8(fileName).parent_path());
  const std::string modelFolder = folder.empty() ? "." : folder;
  if (const std::size_t repaired = RepairNonFinite(model))
    report.add(NoteKind::Repaired, NoteAt::File, 0, NonFiniteNote(repaired));
  FrameCursor cursor(model.root);
  cursor.ResetRenderList();
  do {
    Nonfiledata(cursor.GetFramePtr());
  } while (cursor.IncRenderList());
  for (std::size_t i = 0; i < model.materials.size() && i < texturePaths.size(); ++i) {
    MaterialData& m = model.materials[i];
    const std::string& path = texturePaths[i];
    if (!m.hasTexture || path.empty()) continue;
    if (insideFolder(path, modelFolder) ||
        (!options.textureFolder.empty() && insideFolder(path, options.textureFolder))) {
      LoadTexture(*m.texture, path);
    }
  }
  MarkLoaded(model.root);
}

// Reads the foreign file with Assimp in this process, up to the model without derived data and
// textures.
LoadResult readForeign(const std::string& fileName, Model& model, ImportReport& report,
                       const ImportOptions& options, std::vector<std::string>& texturePaths) {
  report = {};
  report.reader = "assimp";
  LoadResult result;
  std::error_code ec;
  // Only a regular file is opened: opening a FIFO would wait for a writer.
  const auto status = fs::status(PathFromUtf8(fileName), ec);
  if (!fs::is_regular_file(status) || !std::ifstream(PathFromUtf8(fileName), std::ios::binary)) {
    return UnreadableModelFile(fileName);
  }
  Assimp::Importer importer;
  const std::string folder = Utf8FromPath(PathFromUtf8(fileName).parent_path());
  auto* files = new FolderIOSystem(folder.empty() ? "." : folder, fileName);
  importer.SetIOHandler(files);  // the importer owns it
  // Points and lines are passed over, so they need not be kept apart; vertices that are
  // identical in every attribute are shared, as a model of the game shares them.
  const aiScene* scene = importer.ReadFile(
      fileName, aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure);
  for (const std::string& refused : files->refused()) {
    report.add(NoteKind::PassedOver, NoteAt::File, 0,
               "file " + refused + ": not read, it lies outside the model's folder");
  }
  if (!scene || !scene->mRootNode) {
    result.status = LoadStatus::NotValid;
    result.text = fileName;
    result.caption = NotValidCaption(fileName);
    result.reason = libraryMessage(importer.GetErrorString());
    return result;
  }
  ChosenAxes axes = chooseAxes(*scene, fileName, options.axes);
  // Assimp turns some formats (COLLADA, FBX) to Y up by a turn of the root node; that turn is
  // folded into the one change of axes so the frames keep the file's own matrices.
  AxisChange rootTurn;
  const bool folded = options.axes == AxesChoice::Auto &&
                      AxisTurnOf(&scene->mRootNode->mTransformation.a1, rootTurn);
  if (folded) {
    axes.change = axes.change.after(rootTurn);
    axes.source += " (the file's up axis, which Assimp turns at the root)";
  }
  report.add(
      NoteKind::Converted, NoteAt::File, 0,
      "axes: " + axes.source + " to the game's left-handed Y up (" + axes.change.describe() + ")");
  std::string unitNote;
  const float scale = chooseScale(*scene, fileName, unitNote);
  if (!unitNote.empty()) report.add(NoteKind::Converted, NoteAt::File, 0, unitNote);
  SceneImporter sceneImporter(*scene, fileName, model, report, options, axes.change, scale);
  sceneImporter.run();
  if (folded) model.root.frameMatrix = FrameTransformMatrix{};
  texturePaths = std::move(sceneImporter.texturePaths());
  return result;
}

// The words of the child's command line for `options`.
std::vector<std::string> childArguments(const std::string& fileName, const ImportOptions& options) {
  std::vector<std::string> args{kImportForParentCommand, "--axes", AxesChoiceName(options.axes)};
  if (options.texturesToTga) {
    args.push_back(options.onlySayConversions ? "--textures-said" : "--textures-to");
    args.push_back(options.textureFolder);
  }
  args.push_back("--");
  args.push_back(fileName);
  return args;
}

// Reads the foreign file in a child process: the program `options.importer` run with
// kImportForParentCommand. Its failures become the load's message.
LoadResult importInChild(const std::string& fileName, Model& model, ImportReport& report,
                         const ImportOptions& options) {
  report = {};
  report.reader = "assimp";
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(PathFromUtf8(fileName), ec);
  const ChildLimits limits =
      options.importLimits ? *options.importLimits : DefaultImportLimits(ec ? 0 : size);
  const ChildOutcome outcome =
      RunChild(options.importer, childArguments(fileName, options), limits);
  std::optional<ImportTransfer> answer;
  if (outcome.ending == ChildEnding::Exited && outcome.code == 0) {
    answer = DecodeImportTransfer(outcome.output);
  }
  if (answer) {
    model = std::move(answer->model);
    report = std::move(answer->report);
    finishForeign(model, report, answer->texturePaths, fileName, options);
    return answer->result;
  }
  LoadResult result;
  result.status = LoadStatus::NotValid;
  result.text = fileName;
  result.caption = kUnableToImport;
  std::string why;
  switch (outcome.ending) {
    case ChildEnding::Signalled:
      result.importerFailure = "crashed";
      why = "it crashed (" + DescribeSignal(outcome.code) + ")";
      break;
    case ChildEnding::TimedOut:
      result.importerFailure = "timed out";
      why = "it did not finish within " + std::to_string(limits.seconds) + " seconds";
      break;
    case ChildEnding::TooMuchOutput:
      result.importerFailure = "ran out of memory";
      why = "its model is larger than " + std::to_string(limits.outputBytes >> 20) + " MB";
      break;
    case ChildEnding::NotStarted:
      result.importerFailure = "failed";
      why = "the importer " + options.importer + " could not be run (" +
            std::system_category().message(outcome.code) + ")";
      break;
    case ChildEnding::Exited:
      if (outcome.code == kImporterOutOfMemory) {
        result.importerFailure = "ran out of memory";
        why = "it needed more than " + std::to_string(limits.memoryBytes >> 20) + " MB of memory";
      } else {
        result.importerFailure = "failed";
        why = outcome.code == 0 ? "its answer was damaged"
                                : "it ended with exit code " + std::to_string(outcome.code);
      }
      break;
  }
  result.reason = "This file made the importer fail: " + why;
  MarkLoaded(model.root);
  return result;
}

}  // namespace

bool IsForeignModelFile(const std::string& fileName) {
  static const char* const kExtensions[] = {".OBJ", ".GLTF", ".GLB", ".FBX", ".DAE",
                                            ".3DS", ".PLY",  ".STL", ".LWO"};
  const std::string ext = UpperExtension(fileName);
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return ext == e; });
}

ChildLimits DefaultImportLimits(std::uint64_t fileBytes) {
  ChildLimits limits;
  const std::uint64_t megabytes = fileBytes >> 20;
  limits.seconds = 60 + static_cast<int>(std::min<std::uint64_t>(megabytes, 3600));
  limits.memoryBytes = std::max<std::uint64_t>(std::uint64_t{2} << 30, 48 * fileBytes);
  limits.outputBytes = limits.memoryBytes;
  return limits;
}

LoadResult ImportModelFile(const std::string& fileName, Model& model, ImportReport& report,
                           const ImportOptions& options) {
  if (!IsForeignModelFile(fileName)) return OpenModelFile(fileName, model, report, options.open);
  if (!options.importer.empty()) {
    // A file that cannot be opened is said as for any file, without a child.
    std::error_code ec;
    if (fs::is_regular_file(fs::status(PathFromUtf8(fileName), ec))) {
      return importInChild(fileName, model, report, options);
    }
  }
  std::vector<std::string> texturePaths;
  LoadResult result = readForeign(fileName, model, report, options, texturePaths);
  finishForeign(model, report, texturePaths, fileName, options);
  return result;
}

std::string ImportForParent(const std::string& fileName, const ImportOptions& options) {
  ImportTransfer transfer;
  transfer.result =
      readForeign(fileName, transfer.model, transfer.report, options, transfer.texturePaths);
  return EncodeImportTransfer(transfer);
}

}  // namespace cme
