#include "core/interchange/model_export.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Exporter.hpp>
#include <filesystem>
#include <map>
#include <memory>

#include "core/formats/directx/x_writer.h"
#include "core/formats/format_constants.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/interchange/axes.h"
#include "core/interchange/obj_writer.h"
#include "core/interchange/texture_copy.h"
#include "core/scene/corner_mesh.h"

namespace cme {

namespace fs = std::filesystem;

namespace {

aiMaterial* makeMaterial(const MaterialData& m, const std::string& name) {
  auto* out = new aiMaterial();
  const aiString aiName(name);
  out->AddProperty(&aiName, AI_MATKEY_NAME);
  // Alpha goes as the opacity only: glTF's exporter multiplies the colour's alpha by it.
  const aiColor4D diffuse(m.diffuse.x, m.diffuse.y, m.diffuse.z, 1.0f);
  out->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  out->AddProperty(&diffuse, 1, AI_MATKEY_BASE_COLOR);
  out->AddProperty(&m.alpha, 1, AI_MATKEY_OPACITY);
  const aiColor3D specular(m.specular.x, m.specular.y, m.specular.z);
  out->AddProperty(&specular, 1, AI_MATKEY_COLOR_SPECULAR);
  out->AddProperty(&m.power, 1, AI_MATKEY_SHININESS);
  const aiColor3D emissive(m.emissive.x, m.emissive.y, m.emissive.z);
  out->AddProperty(&emissive, 1, AI_MATKEY_COLOR_EMISSIVE);
  if (m.hasTexture) {
    const aiString file(m.textureFile);
    out->AddProperty(&file, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0));
    out->AddProperty(&file, AI_MATKEY_TEXTURE(aiTextureType_BASE_COLOR, 0));
  }
  return out;
}

// The model as an Assimp scene in right-handed, Y-up axes: a node per frame, and per frame with
// a mesh one Assimp mesh per material it uses (glTF keeps them as the primitives of one mesh).
class SceneBuilder {
 public:
  explicit SceneBuilder(const Model& model) : model_(model), change_(ChangeFor(AxesChoice::YUp)) {}

  std::unique_ptr<aiScene> build() {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = node(model_.root);
    // The default material, last, only for faces without one (or a model with none at all).
    const std::size_t nMaterials =
        model_.materials.size() + (usesDefault_ || model_.materials.empty() ? 1 : 0);
    scene->mNumMaterials = static_cast<unsigned>(nMaterials);
    scene->mMaterials = new aiMaterial*[nMaterials];
    for (std::size_t i = 0; i < model_.materials.size(); ++i) {
      scene->mMaterials[i] = makeMaterial(model_.materials[i], "material" + std::to_string(i));
      textured = textured || model_.materials[i].hasTexture;
    }
    if (nMaterials > model_.materials.size()) {
      scene->mMaterials[model_.materials.size()] = makeMaterial(MaterialData{}, "default");
    }
    scene->mNumMeshes = static_cast<unsigned>(meshes_.size());
    scene->mMeshes = new aiMesh*[std::max<std::size_t>(meshes_.size(), 1)];
    for (std::size_t i = 0; i < meshes_.size(); ++i) scene->mMeshes[i] = meshes_[i].release();
    meshes_.clear();
    return scene;
  }

  std::size_t dropped = 0;
  std::size_t polygons = 0;
  bool textured = false;

 private:
  aiNode* node(const Frame& f) {
    auto* n = new aiNode(f.name);
    change_.fromGame(f.frameMatrix, &n->mTransformation.a1);
    if (f.hasMesh) addMeshes(f, *n);
    if (!f.children.empty()) {
      n->mNumChildren = static_cast<unsigned>(f.children.size());
      n->mChildren = new aiNode*[f.children.size()];
      for (std::size_t i = 0; i < f.children.size(); ++i) {
        n->mChildren[i] = node(f.children[i]);
        n->mChildren[i]->mParent = n;
      }
    }
    return n;
  }

  void addMeshes(const Frame& f, aiNode& n) {
    const CornerMesh m = MakeCornerMesh(f, model_.materials.size());
    dropped += m.droppedFaces;
    std::vector<int> order;  // the materials in the order of the frame's slots
    for (int material : m.materials) {
      if (std::find(order.begin(), order.end(), material) == order.end()) {
        order.push_back(material);
      }
    }
    std::vector<unsigned> made;
    for (int material : order) {
      std::map<int, unsigned> vertexOf;
      std::vector<int> used;
      std::vector<std::size_t> faces;
      for (std::size_t i = 0; i < m.faces.size(); ++i) {
        if (m.materials[i] != material) continue;
        faces.push_back(i);
        for (int v : m.faces[i].indices) {
          if (vertexOf.emplace(v, static_cast<unsigned>(used.size())).second) used.push_back(v);
        }
      }
      auto mesh = std::make_unique<aiMesh>();
      mesh->mName = f.name;
      usesDefault_ = usesDefault_ || material < 0;
      mesh->mMaterialIndex =
          material < 0 ? static_cast<unsigned>(model_.materials.size()) : unsigned(material);
      mesh->mNumVertices = static_cast<unsigned>(used.size());
      mesh->mVertices = new aiVector3D[used.size()];
      if (!m.normals.empty()) mesh->mNormals = new aiVector3D[used.size()];
      if (!m.uvs.empty()) {
        mesh->mTextureCoords[0] = new aiVector3D[used.size()];
        mesh->mNumUVComponents[0] = 2;
      }
      if (!m.colours.empty()) mesh->mColors[0] = new aiColor4D[used.size()];
      for (std::size_t k = 0; k < used.size(); ++k) {
        const auto v = static_cast<std::size_t>(used[k]);
        const Vector p = change_.unapply(m.positions[v]);
        mesh->mVertices[k] = aiVector3D(p.x, p.y, p.z);
        if (mesh->mNormals) {
          const Vector q = change_.unapply(m.normals[v]);
          mesh->mNormals[k] = aiVector3D(q.x, q.y, q.z);
        }
        if (mesh->mTextureCoords[0]) mesh->mTextureCoords[0][k] = {m.uvs[v].u, m.uvs[v].v, 0};
        if (mesh->mColors[0]) {
          const fRGBA& c = m.colours[v];
          mesh->mColors[0][k] = aiColor4D(c.r, c.g, c.b, c.a);
        }
      }
      mesh->mNumFaces = static_cast<unsigned>(faces.size());
      mesh->mFaces = new aiFace[faces.size()];
      for (std::size_t i = 0; i < faces.size(); ++i) {
        const FaceP& face = m.faces[faces[i]];
        aiFace& out = mesh->mFaces[i];
        out.mNumIndices = static_cast<unsigned>(face.indices.size());
        out.mIndices = new unsigned[face.indices.size()];
        // The axes are mirrored, so the corners go the other way round.
        for (std::size_t k = 0; k < face.indices.size(); ++k) {
          out.mIndices[face.indices.size() - 1 - k] = vertexOf[face.indices[k]];
        }
        if (face.indices.size() > 3) ++polygons;
        mesh->mPrimitiveTypes |=
            face.indices.size() == 3 ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POLYGON;
      }
      made.push_back(static_cast<unsigned>(meshes_.size()));
      meshes_.push_back(std::move(mesh));
    }
    if (made.empty()) return;
    n.mNumMeshes = static_cast<unsigned>(made.size());
    n.mMeshes = new unsigned[made.size()];
    std::copy(made.begin(), made.end(), n.mMeshes);
  }

  const Model& model_;
  AxisChange change_;
  std::vector<std::unique_ptr<aiMesh>> meshes_;
  bool usesDefault_ = false;
};

ExportResult exportGltf(const Model& model, const std::string& fileName, bool binary) {
  ExportResult result;
  SceneBuilder builder(model);
  const std::unique_ptr<aiScene> scene = builder.build();
  Assimp::Exporter exporter;
  // glTF holds triangles only.
  if (exporter.Export(scene.get(), binary ? "glb2" : "gltf2", fileName, aiProcess_Triangulate) !=
      AI_SUCCESS) {
    result.error = exporter.GetErrorString();
    return result;
  }
  result.ok = true;
  result.notes.push_back(
      "glTF keeps specular colour and power in the KHR_materials_pbrSpecularGlossiness "
      "extension, which not every tool reads; ambient colour and vertex order are not kept");
  if (builder.textured) {
    result.notes.push_back(
        "textures are named as the model names them (TGA, BMP, PIC); glTF "
        "viewers read PNG and JPEG images only");
  }
  if (builder.polygons) {
    result.notes.push_back(std::to_string(builder.polygons) +
                           " faces of more than three corners were written as triangles");
  }
  if (builder.dropped) {
    result.notes.push_back(std::to_string(builder.dropped) +
                           " faces with fewer than three corners or a wrong index were left out");
  }
  return result;
}

}  // namespace

bool IsExportFile(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  return ext == ".GLTF" || ext == ".GLB" || ext == ".OBJ" || ext == ".X" || ext == ".XSI";
}

namespace {

ExportResult writeModel(const Model& model, const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  if (ext == ".GLTF" || ext == ".GLB") return exportGltf(model, fileName, ext == ".GLB");
  ExportResult result;
  if (ext == ".OBJ") {
    result.ok = WriteObj(model, fileName, result.notes);
  } else if (ext == ".X") {
    result.ok = SaveFileX(model, fileName);
  } else if (ext == ".XSI") {
    result.ok = SaveFileXSI(model, fileName);
  } else {
    result.error = "not a format that is written: " + fileName;
    return result;
  }
  if (!result.ok) result.error = "cannot write " + fileName;
  return result;
}

}  // namespace

ExportResult ExportModelFile(const Model& model, const std::string& fileName,
                             const ExportOptions& options) {
  ExportResult result = writeModel(model, fileName);
  if (result.ok && !options.textureFolder.empty()) {
    CopyTexturesBeside(model, options.textureFolder, fileName, result.notes);
  }
  return result;
}

}  // namespace cme
