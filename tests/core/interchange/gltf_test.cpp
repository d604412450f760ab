// glTF files as another tool reads them: Assimp opens what we write and finds the frames with
// their matrices, the faces of each material with their corners, normals and texture
// coordinates, and the materials.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/interchange/axes.h"
#include "core/interchange/model_export.h"
#include "core/scene/derived.h"
#include "core/scene/frame.h"
#include "fixtures.h"

namespace cme {
namespace {

// A body with a wheel of three faces (a quad and a triangle of one material, a triangle of a
// textured other, and one of no material at all), a hub without a mesh moved by less than a
// hundredth, and colours on the wheel's corners.
Model sampleModel() {
  Model model = test::BodyWithWheel();
  Frame& wheel = model.root.children[0];
  wheel.faces = {{0, 3, 2, 1}, {1, 2, 4}, {2, 5, 4}, {0, 1, 4}};
  wheel.hasNormals = true;
  wheel.normals.normals = {{0, 0, -2}, {0, 0.6f, -0.8f}, {0, 0, -1},
                           {0, 0, -1}, {0, 0, -1},       {0.3f, 0, -1}};
  wheel.normals.faceNormalIndices = wheel.faces;
  wheel.hasTextureCoords = true;
  wheel.textureCoords.textureCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 0.3f}, {0.5f, 0.1f}, {0.5f, 1}};
  wheel.textureCoords.textureFaces = wheel.faces;
  wheel.hasVertexColors = true;
  wheel.vertexColors.vertexColors.assign(6, {0.25f, 0.5f, 0.75f, 1});
  wheel.vertexColors.colorFaces = wheel.faces;
  wheel.hasMaterialList = true;
  wheel.materialList.materials = {0, 1, -1};
  wheel.materialList.faceIndexes = {0, 0, 1, 2};
  MaterialData paint = test::Paint();
  paint.specular = {0.5f, 0.5f, 0.5f};
  paint.power = 20;
  model.materials = {paint, test::Wood()};
  Nonfiledata(wheel);
  Frame& hub = model.root.children.emplace_back("hub");
  hub.frameMatrix.m[12] = 0.005f;
  return model;
}

bool near(const aiVector3D& a, const aiVector3D& b) { return (a - b).Length() < 1e-6f; }

void expectSameNodes(const Frame& f, const aiNode& n) {
  SCOPED_TRACE(f.name);
  EXPECT_EQ(std::string(n.mName.C_Str()), f.name);
  float rows[16];
  ChangeFor(AxesChoice::YUp).fromGame(f.frameMatrix, rows);
  for (int i = 0; i < 16; ++i) EXPECT_EQ((&n.mTransformation.a1)[i], rows[i]) << i;
  ASSERT_EQ(n.mNumChildren, f.children.size());
  for (std::size_t i = 0; i < f.children.size(); ++i) {
    expectSameNodes(f.children[i], *n.mChildren[i]);
  }
}

TEST(Gltf, AssimpReadsTheFramesFacesAndMaterialsWritten) {
  for (const char* name : {"model.gltf", "model.glb"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path dir = test::FreshFolder("gltf");
    const Model model = sampleModel();
    const ExportResult written = ExportModelFile(model, (dir / name).string());
    ASSERT_TRUE(written.ok) << written.error;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile((dir / name).string(), 0);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    expectSameNodes(model.root, *scene->mRootNode);

    // The wheel's faces, each material's as triangles, corners the other way round (the axes
    // are mirrored), with the attributes of each corner.
    const Frame& wheel = model.root.children[0];
    const aiNode& node = *scene->mRootNode->mChildren[0];
    ASSERT_EQ(node.mNumMeshes, 3u);  // materials 0, 1 and the default one
    const unsigned expectedMaterial[3] = {0, 1, 2};
    const std::vector<std::vector<int>> expectedTriangles[3] = {
        {{1, 2, 3}, {1, 3, 0}, {4, 2, 1}}, {{4, 5, 2}}, {{4, 1, 0}}};
    for (unsigned p = 0; p < 3; ++p) {
      SCOPED_TRACE(p);
      const aiMesh& mesh = *scene->mMeshes[node.mMeshes[p]];
      EXPECT_EQ(mesh.mMaterialIndex, expectedMaterial[p]);
      ASSERT_EQ(mesh.mNumFaces, expectedTriangles[p].size());
      ASSERT_TRUE(mesh.HasNormals() && mesh.HasTextureCoords(0) && mesh.HasVertexColors(0));
      for (unsigned t = 0; t < mesh.mNumFaces; ++t) {
        ASSERT_EQ(mesh.mFaces[t].mNumIndices, 3u);
        for (unsigned k = 0; k < 3; ++k) {
          const unsigned i = mesh.mFaces[t].mIndices[k];
          const auto v = static_cast<std::size_t>(expectedTriangles[p][t][k]);
          const Vector& q = wheel.vertices[v];
          EXPECT_TRUE(near(mesh.mVertices[i], {q.x, q.y, -q.z})) << t << " " << k;
          const Vector& n = wheel.normals.normals[v];
          const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
          EXPECT_TRUE(near(mesh.mNormals[i], {n.x / length, n.y / length, -n.z / length}));
          const TwoDVect& uv = wheel.textureCoords.textureCoords[v];
          EXPECT_TRUE(near(mesh.mTextureCoords[0][i], {uv.u, uv.v, 0}));
          EXPECT_EQ(mesh.mColors[0][i], aiColor4D(0.25f, 0.5f, 0.75f, 1));
        }
      }
    }

    ASSERT_GE(scene->mNumMaterials, 3u);  // Assimp adds a default material of its own
    for (unsigned i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const aiMaterial& m = *scene->mMaterials[i];
      const MaterialData expected = i < 2 ? model.materials[i] : MaterialData{};
      aiString materialName;
      ASSERT_EQ(m.Get(AI_MATKEY_NAME, materialName), AI_SUCCESS);
      EXPECT_EQ(std::string(materialName.C_Str()),
                i < 2 ? "material" + std::to_string(i) : std::string("default"));
      aiColor4D diffuse;
      ASSERT_EQ(m.Get(AI_MATKEY_BASE_COLOR, diffuse), AI_SUCCESS);
      EXPECT_EQ(diffuse, aiColor4D(expected.diffuse.x, expected.diffuse.y, expected.diffuse.z,
                                   expected.alpha));
      aiColor3D specular, emissive;
      ASSERT_EQ(m.Get(AI_MATKEY_COLOR_SPECULAR, specular), AI_SUCCESS);
      EXPECT_EQ(specular, aiColor3D(expected.specular.x, expected.specular.y, expected.specular.z));
      ASSERT_EQ(m.Get(AI_MATKEY_COLOR_EMISSIVE, emissive), AI_SUCCESS);
      EXPECT_EQ(emissive, aiColor3D(expected.emissive.x, expected.emissive.y, expected.emissive.z));
      float shininess = 0;
      if (expected.power > 0) {
        ASSERT_EQ(m.Get(AI_MATKEY_SHININESS, shininess), AI_SUCCESS);
        EXPECT_NEAR(shininess, expected.power, 1e-3f);
      }
      aiString texture;
      const bool textured = m.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS;
      EXPECT_EQ(textured, expected.hasTexture);
      if (textured) {
        EXPECT_EQ(std::string(texture.C_Str()), expected.textureFile);
      }
    }
  }
}

// glTF allows no empty list: a model of frames without faces or keys (a skeleton) has no
// accessors, and opens.
TEST(Gltf, AModelWithoutFacesHasNoEmptyList) {
  const std::filesystem::path dir = test::FreshFolder("gltf_empty");
  Model model;
  model.root.name = "root";
  model.root.children.emplace_back("bone").frameMatrix.m[12] = 1;
  ASSERT_TRUE(ExportModelFile(model, (dir / "bones.gltf").string()).ok);
  std::ifstream in(dir / "bones.gltf");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("[]"), std::string::npos) << text;
  Assimp::Importer importer;
  EXPECT_NE(importer.ReadFile((dir / "bones.gltf").string(), 0), nullptr)
      << importer.GetErrorString();
}

}  // namespace
}  // namespace cme
