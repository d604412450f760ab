#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <functional>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/base/view_math.h"
#include "core/formats/directx/x_reader.h"
#include "core/formats/directx/x_writer.h"
#include "core/formats/xsi/model_reader.h"
#include "core/interchange/model_export.h"
#include "core/interchange/model_import.h"
#include "core/scene/derived.h"
#include "core/scene/frame_cursor.h"
#include "fixtures.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

// A body moved and turned, with a wheel below it: a quad of one material and a triangle of a
// textured other, with normals and texture coordinates.
Model sampleModel() {
  Model model = test::BodyWithWheel();
  Frame& wheel = model.root.children[0];
  wheel.faces = {{0, 3, 2, 1}, {1, 2, 4}};
  wheel.hasNormals = true;
  wheel.normals.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  wheel.normals.faceNormalIndices = wheel.faces;
  wheel.hasTextureCoords = true;
  wheel.textureCoords.textureCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0}, {0.5f, 1}};
  wheel.textureCoords.textureFaces = wheel.faces;
  wheel.hasMaterialList = true;
  wheel.materialList.materials = {0, 1};
  wheel.materialList.faceIndexes = {0, 1};
  model.materials = {test::Paint(), test::Wood()};
  Nonfiledata(wheel);
  return model;
}

Frame* find(Frame& f, const std::string& name) {
  if (f.name == name) return &f;
  for (Frame& c : f.children) {
    if (Frame* found = find(c, name)) return found;
  }
  return nullptr;
}

// Per material (by its diffuse colour): the corners of its faces in world space, and the sum of
// their faces' area vectors, which neither the split of a polygon into triangles nor the order
// of the faces changes, but a turned winding or a moved corner does.
struct Surface {
  std::vector<Vector> corners;
  Vector area;
};

std::vector<std::pair<Vector, Surface>> surfaces(Model& model) {
  std::vector<std::pair<Vector, Surface>> out;
  FrameCursor cursor(model.root);
  cursor.ResetRenderList();
  do {
    Frame& f = cursor.GetFramePtr();
    const FrameTransformMatrix world = cursor.GetFrameMatrix();
    for (std::size_t i = 0; i < f.faces.size(); ++i) {
      const auto& idx = f.faces[i].indices;
      const int slot = FaceSlot(f.materialList, i);
      const Vector diffuse = model.materials
                                 .at(static_cast<std::size_t>(
                                     f.materialList.materials.at(static_cast<std::size_t>(slot))))
                                 .diffuse;
      auto it =
          std::find_if(out.begin(), out.end(), [&](const auto& s) { return s.first == diffuse; });
      if (it == out.end()) it = out.insert(out.end(), {diffuse, Surface{}});
      std::vector<Vector> p;
      for (int k : idx) p.push_back(VectorMatrix(f.vertices[static_cast<std::size_t>(k)], world));
      it->second.corners.insert(it->second.corners.end(), p.begin(), p.end());
      for (std::size_t k = 2; k < p.size(); ++k) {
        const Vector u{p[k - 1].x - p[0].x, p[k - 1].y - p[0].y, p[k - 1].z - p[0].z};
        const Vector v{p[k].x - p[0].x, p[k].y - p[0].y, p[k].z - p[0].z};
        Vector& a = it->second.area;
        a = {a.x + u.y * v.z - u.z * v.y, a.y + u.z * v.x - u.x * v.z, a.z + u.x * v.y - u.y * v.x};
      }
    }
  } while (cursor.IncRenderList());
  return out;
}

bool near(const Vector& a, const Vector& b) {
  return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}

bool holds(const std::vector<Vector>& list, const Vector& v) {
  return std::any_of(list.begin(), list.end(), [&](const Vector& p) { return near(p, v); });
}

void expectSameSurfaces(Model& a, Model& b) {
  const auto sa = surfaces(a), sb = surfaces(b);
  ASSERT_EQ(sa.size(), sb.size());
  for (const auto& [diffuse, s] : sa) {
    const auto t =
        std::find_if(sb.begin(), sb.end(), [&](const auto& x) { return near(x.first, diffuse); });
    ASSERT_NE(t, sb.end());
    EXPECT_TRUE(near(s.area, t->second.area))
        << s.area.x << " " << s.area.y << " " << s.area.z << " / " << t->second.area.x << " "
        << t->second.area.y << " " << t->second.area.z;
    for (const Vector& v : s.corners) EXPECT_TRUE(holds(t->second.corners, v));
    for (const Vector& v : t->second.corners) EXPECT_TRUE(holds(s.corners, v));
  }
}

// glTF keeps the frames, their matrices, the faces (as triangles, front faces front), the
// colours and the texture name; OBJ keeps the faces in world space and every colour.
TEST(Export, ModelsComeBackFromGltfAndObjWithTheSameFaces) {
  for (const char* name : {"model.gltf", "model.glb", "model.obj"}) {
    SCOPED_TRACE(name);
    const fs::path dir = test::FreshFolder(std::string("export_") + (name + 6));
    Model model = sampleModel();
    const ExportResult written = ExportModelFile(model, (dir / name).string());
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_FALSE(written.notes.empty());
    Model back;
    ImportReport report;
    const LoadResult r = ImportModelFile((dir / name).string(), back, report);
    ASSERT_TRUE(r.ok()) << r.reason;
    expectSameSurfaces(model, back);
    Frame* wheel = find(back.root, "wheel");
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(wheel->hasMaterialList);
    EXPECT_EQ(wheel->materialList.materials.size(), 2u);
    bool textured = false;
    for (const MaterialData& m : back.materials) {
      textured = textured || (m.hasTexture && m.textureFile == "wood.tga");
      if (m.diffuse == model.materials[0].diffuse) {
        EXPECT_FLOAT_EQ(m.alpha, 0.75f);
      }
    }
    EXPECT_TRUE(textured);
    if (std::string(name) != "model.obj") {
      EXPECT_EQ(back.root.name, "body");
      for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(back.root.frameMatrix.m[i], model.root.frameMatrix.m[i], 1e-5f) << i;
        EXPECT_NEAR(wheel->frameMatrix.m[i], model.root.children[0].frameMatrix.m[i], 1e-5f);
      }
    } else {
      for (const MaterialData& m : back.materials) {
        if (m.hasTexture) {
          EXPECT_EQ(m.specular, model.materials[1].specular);
          EXPECT_EQ(m.power, 40.0f);
        }
      }
    }
  }
}

// OBJ, written without animation, says so when the model has keys, and only then; glTF
// writes the keys (what it cannot hold of them is tested with the animation).
TEST(Export, KeysLeftOutAreNamedInTheNotes) {
  const auto said = [](const ExportResult& r) {
    return std::any_of(r.notes.begin(), r.notes.end(), [](const ImportNote& n) {
      return NoteText(n) == "1 animation key on 1 frame" && n.kind == NoteKind::PassedOver;
    });
  };
  for (const char* name : {"model.gltf", "model.obj"}) {
    SCOPED_TRACE(name);
    const fs::path dir = test::FreshFolder("export_keys");
    Model model = sampleModel();
    EXPECT_FALSE(said(ExportModelFile(model, (dir / name).string())));
    model.root.children[0].hasAnimation = true;
    model.root.children[0].animationKey.keys = {{0, 4, std::vector<float>{1, 0, 0, 0}.data()}};
    EXPECT_EQ(said(ExportModelFile(model, (dir / name).string())),
              std::string(name) == "model.obj");
  }
}

// The DirectX text comes back through the model reader as the very same model.
TEST(Export, DirectXTextReadsBackAsTheSameModel) {
  Model model = sampleModel();
  model.root.children[0].emissive = true;
  model.root.children[0].gFlag = true;
  model.root.children[0].hasAnimation = true;
  model.root.children[0].animationKey.keyType = 2;
  model.root.children[0].animationKey.keys = {{0, 3, std::vector<float>{1, 2, 3}.data()},
                                              {10, 3, std::vector<float>{4, 5, 6}.data()}};
  // A frame without a mesh (a bone) keeps its keys too.
  Frame& bone = model.root.children.emplace_back("bone");
  bone.hasAnimation = true;
  bone.animationKey.keyType = 0;
  bone.animationKey.keys = {{5, 4, std::vector<float>{1, 0, 0, 0}.data()}};
  const std::string text = DirectXText(model);
  EXPECT_EQ(text.rfind("xof 0302txt 0032\n", 0), 0u);
  Model back;
  const LoadResult r = ReadModelText(text, "model.x", back, "", false);
  ASSERT_TRUE(r.ok()) << r.text;
  RefreshFrameAddresses(model.root);
  EXPECT_TRUE(SameFrameData(model.root, back.root));
  // The speed of the keys, when the model has one, comes back through the complete reader.
  model.animTicksPerSecond = 30;
  Model timed;
  ImportReport report;
  ASSERT_TRUE(ReadXData(DirectXText(model), "model.x", timed, report, "", false).ok());
  EXPECT_EQ(timed.animTicksPerSecond, 30);
  EXPECT_TRUE(SameFrameData(model.root, timed.root));
  ASSERT_EQ(back.materials.size(), model.materials.size());
  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    EXPECT_TRUE(back.materials[i] == model.materials[i]) << i;
  }
}

// Other programs read our DirectX text too: every real has a decimal point, so that a reader
// that takes "1,0" for one number with a decimal comma reads "1.0,0.0" as two; Assimp's reader
// finds the same faces at the same places.
TEST(Export, DirectXTextOpensInAssimpWithTheSameFaces) {
  const Model model = sampleModel();
  const std::string text = DirectXText(model);
  EXPECT_NE(text.find("1.0,2.0,3.0,1.0;;"), std::string::npos) << text;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(text.data(), text.size(), 0, "x");
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  // Each face as its corners in world space. Assimp turns the file's left-handed axes into its
  // right-handed ones: z is mirrored, and so the corners go the other way round.
  std::vector<std::vector<Vector>> theirs;
  const std::function<void(const aiNode&, const aiMatrix4x4&)> walk = [&](const aiNode& node,
                                                                          const aiMatrix4x4& up) {
    const aiMatrix4x4 world = up * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
      const aiMesh& mesh = *scene->mMeshes[node.mMeshes[i]];
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        std::vector<Vector>& face = theirs.emplace_back();
        for (unsigned k = 0; k < mesh.mFaces[f].mNumIndices; ++k) {
          const aiVector3D p = world * mesh.mVertices[mesh.mFaces[f].mIndices[k]];
          face.push_back({p.x, p.y, p.z});
        }
      }
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c) walk(*node.mChildren[c], world);
  };
  walk(*scene->mRootNode, aiMatrix4x4());
  std::vector<std::vector<Vector>> ours;
  const Frame& wheel = model.root.children[0];
  const FrameTransformMatrix world = MatrixMatrix(wheel.frameMatrix, model.root.frameMatrix);
  for (const FaceP& face : wheel.faces) {
    std::vector<Vector>& corners = ours.emplace_back();
    for (auto k = face.indices.size(); k-- > 0;) {
      const Vector p =
          VectorMatrix(wheel.vertices[static_cast<std::size_t>(face.indices[k])], world);
      corners.push_back({p.x, p.y, -p.z});
    }
  }
  ASSERT_EQ(theirs.size(), ours.size());
  for (std::size_t f = 0; f < ours.size(); ++f) {
    ASSERT_EQ(theirs[f].size(), ours[f].size()) << f;
    for (std::size_t k = 0; k < ours[f].size(); ++k) {
      EXPECT_TRUE(near(theirs[f][k], ours[f][k]))
          << "face " << f << " corner " << k << ": " << theirs[f][k].x << " " << theirs[f][k].y
          << " " << theirs[f][k].z;
    }
  }
}

// Texture faces of their own (a seam) give vertices of their own in formats that index every
// attribute of a corner together; the faces stay the same.
TEST(Export, SeamsSplitVerticesAndKeepTheFaces) {
  Model model = sampleModel();
  Frame& wheel = model.root.children[0];
  wheel.textureCoords.textureCoords.push_back({0.9f, 0.9f});
  wheel.textureCoords.textureFaces[1] = {1, 6, 4};
  Model back;
  ASSERT_TRUE(ReadModelText(DirectXText(model), "model.x", back, "", false).ok());
  Frame* seamed = find(back.root, "wheel");
  ASSERT_NE(seamed, nullptr);
  EXPECT_EQ(std::count(seamed->vertices.begin(), seamed->vertices.end(), Vector{1, 1, 0}), 2);
  expectSameSurfaces(model, back);
  const auto& t = seamed->textureCoords;
  const int corner = seamed->faces[1].indices[1];
  EXPECT_NEAR(t.textureCoords.at(static_cast<std::size_t>(corner)).u, 0.9f, 1e-6f);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Exported to another folder, the model takes its textures along: every format reads back with
// the image.
TEST(Export, TexturesAreCopiedBesideTheExportedFile) {
  for (const char* name : {"model.gltf", "model.glb", "model.obj", "model.x"}) {
    SCOPED_TRACE(name);
    const fs::path source = test::FreshFolder("copy_source");
    const fs::path out = test::FreshFolder("copy_out");
    test::WriteTga(source / "wood.tga", 3);
    const ExportResult written =
        ExportModelFile(sampleModel(), (out / name).string(), {source.string()});
    ASSERT_TRUE(written.ok) << written.error;
    ASSERT_FALSE(written.notes.empty());
    EXPECT_EQ(written.notes.back().text,
              "texture wood.tga copied to " + (out / "wood.tga").string());
    EXPECT_EQ(readFile(out / "wood.tga"), readFile(source / "wood.tga"));
    Model back;
    ImportReport report;
    ASSERT_TRUE(ImportModelFile((out / name).string(), back, report).ok());
    const auto wood = std::find_if(back.materials.begin(), back.materials.end(),
                                   [](const MaterialData& m) { return m.hasTexture; });
    ASSERT_NE(wood, back.materials.end());
    EXPECT_EQ(wood->texture->width, 3);
  }
}

std::vector<std::string> texts(const std::vector<ImportNote>& notes) {
  std::vector<std::string> out;
  for (const ImportNote& n : notes) out.push_back(n.text);
  return out;
}

// A copy goes under the name the model gives, and never over a file that is already there: a
// different file of the name keeps it, the copy takes a free name and the exported file names
// that. The notes say what was copied and what was not.
TEST(Export, TextureCopiesNeverReplaceAFileOfTheirName) {
  const struct {
    const char* what;
    const char* textureFile;
    int widthThere;    // of a wood.tga already beside the export, 0 for none
    const char* copy;  // the file the copy makes, relative to the export's folder
    const char* note;  // the note added, empty for none
  } cases[] = {
      {"copied", "wood.tga", 0, "wood.tga", "texture wood.tga copied to OUT/wood.tga"},
      {"a different file of the name", "wood.tga", 5, "wood-2.tga",
       "texture wood.tga copied to OUT/wood-2.tga: a different file has its name there; the "
       "exported file names wood-2.tga"},
      {"an equal file", "wood.tga", 3, nullptr, ""},
      {"an equal file in another letter case", "WOOD.TGA", 3, nullptr, ""},
      {"a folder and no extension", "maps/Wood", 0, "maps/Wood.tga",
       "texture maps/Wood copied to OUT/maps/Wood.tga"},
      {"outside the folder", "../wood.tga", 0, nullptr,
       "texture ../wood.tga not copied: it is named outside the exported file's folder"},
      {"not found", "missing.tga", 0, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path source = test::FreshFolder("rules_source");
    const fs::path out = test::FreshFolder("rules_out") / "inner";
    fs::create_directories(source / "maps");
    fs::create_directories(out);
    test::WriteTga(source / "wood.tga", 3);
    test::WriteTga(source / "maps" / "wood.tga", 3);
    if (c.widthThere) test::WriteTga(out / "wood.tga", c.widthThere);
    const std::string before = readFile(out / "wood.tga");
    Model model = sampleModel();
    model.materials[1].textureFile = c.textureFile;
    const std::string file = (out / "model.obj").string();
    const ExportResult named = ExportModelFile(model, file);
    const ExportResult copied = ExportModelFile(model, file, {source.string()});
    ASSERT_TRUE(copied.ok);
    std::vector<std::string> expected = texts(named.notes);
    if (*c.note) {
      std::string note = c.note;
      // OUT/NAME stands for the path the export makes of its folder and the name, with the
      // system's separator between them.
      if (const auto at = note.find("OUT/"); at != std::string::npos) {
        const auto end = std::min(note.find(' ', at), note.size());
        note.replace(at, end - at, (out / note.substr(at + 4, end - at - 4)).string());
      }
      expected.push_back(note);
    }
    EXPECT_EQ(texts(copied.notes), expected);
    if (c.widthThere) {
      EXPECT_EQ(readFile(out / "wood.tga"), before);
    }
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(out.parent_path())) {
      if (entry.is_regular_file()) made.push_back(fs::relative(entry.path(), out).generic_string());
    }
    std::sort(made.begin(), made.end());
    std::vector<std::string> files = {"model.mtl", "model.obj"};
    if (c.widthThere) files.push_back("wood.tga");
    if (c.copy) files.push_back(c.copy);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(made, files);
    if (c.copy) {
      EXPECT_EQ(readFile(out / c.copy), readFile(source / "wood.tga"));
    }
    // The exported file finds the model's own image (beside it: the importer looks for a name
    // without extension only there).
    Model back;
    ImportReport report;
    ASSERT_TRUE(ImportModelFile(file, back, report).ok());
    if ((c.copy && !std::strchr(c.copy, '/')) || c.widthThere == 3) {
      const auto wood = std::find_if(back.materials.begin(), back.materials.end(),
                                     [](const MaterialData& m) { return m.hasTexture; });
      ASSERT_NE(wood, back.materials.end());
      EXPECT_EQ(wood->texture->width, 3);
    }
  }
  // Exported where its textures are, the model copies nothing and says nothing more.
  const fs::path folder = test::FreshFolder("rules_same");
  test::WriteTga(folder / "wood.tga", 3);
  const std::string file = (folder / "model.gltf").string();
  EXPECT_EQ(ExportModelFile(sampleModel(), file, {folder.string()}).notes,
            ExportModelFile(sampleModel(), file).notes);
}

// A model holding numbers that are not finite is written with 0 in their place, which the
// notes count, so every file opens again.
TEST(Export, NoFileHoldsANumberThatIsNotFinite) {
  Model model = sampleModel();
  model.root.children[0].vertices[5].x = std::numeric_limits<float>::infinity();
  model.root.frameMatrix.m[12] = std::numeric_limits<float>::quiet_NaN();
  model.materials[0].power = -std::numeric_limits<float>::infinity();
  for (const char* name : {"model.xsi", "model.x", "model.obj", "model.gltf"}) {
    SCOPED_TRACE(name);
    const fs::path dir = test::FreshFolder("not_finite");
    const ExportResult written = ExportModelFile(model, (dir / name).string());
    ASSERT_TRUE(written.ok) << written.error;
    const ImportNote expected{NoteKind::Repaired, NoteAt::File, 0,
                              "numbers that are not finite written as 0", 3};
    EXPECT_NE(std::find(written.notes.begin(), written.notes.end(), expected), written.notes.end());
    std::string text = readFile(dir / name);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    Model back;
    ImportReport report;
    ASSERT_TRUE(ImportModelFile((dir / name).string(), back, report).ok());
    const Frame* wheel = find(back.root, "wheel");
    ASSERT_NE(wheel, nullptr);
    for (const Vector& v : wheel->vertices) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
  }
}

#ifndef _WIN32  // Windows has no permission bits, and symbolic links only for administrators
// Every file an export writes is written as Save writes: a name that is a link is written where
// it leads, the file keeps its permissions, a file named like our temporary files is left
// alone, and when one file of a set cannot be written none of them is replaced.
TEST(Export, EveryFileIsWrittenLikeASave) {
  const struct {
    const char* name;
    std::vector<std::string> files;  // every file the export writes
  } cases[] = {
      {"model.xsi", {"model.xsi"}},
      {"model.x", {"model.x"}},
      {"model.obj", {"model.obj", "model.mtl"}},
      {"model.gltf", {"model.gltf", "model.bin"}},
      {"model.glb", {"model.glb"}},
  };
  const auto listing = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = test::FreshFolder("like_a_save");
    fs::create_directory(dir / "real");
    for (const std::string& file : c.files) {
      test::WriteFile(dir / "real" / file, "old");
      fs::permissions(dir / "real" / file,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      fs::create_symlink(fs::path("real") / file, dir / file);
      test::WriteFile(dir / (file + ".tmp"), "keep");
    }
    const std::vector<std::string> before = listing(dir);
    const ExportResult written = ExportModelFile(sampleModel(), (dir / c.name).string());
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(listing(dir), before);
    for (const std::string& file : c.files) {
      SCOPED_TRACE(file);
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / file)));
      EXPECT_NE(readFile(dir / "real" / file), "old");
      EXPECT_EQ(fs::status(dir / "real" / file).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      EXPECT_EQ(readFile(dir / (file + ".tmp")), "keep");
    }
    if (c.files.size() < 2) continue;
    // The second file cannot be written (a folder has its name): the first stays as it was.
    const fs::path failing = test::FreshFolder("like_a_save_failing");
    test::WriteFile(failing / c.files[0], "old");
    fs::create_directory(failing / c.files[1]);
    EXPECT_FALSE(ExportModelFile(sampleModel(), (failing / c.name).string()).ok);
    EXPECT_EQ(readFile(failing / c.files[0]), "old");
    std::vector<std::string> expected = {c.files[0], c.files[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(failing), expected);
  }
}
#endif

}  // namespace
}  // namespace cme
