#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <functional>
#include <iterator>
#include <map>
#include <tuple>

#include "core/base/view_math.h"
#include "core/image/png_io.h"
#include "core/interchange/model_export.h"
#include "core/interchange/model_import.h"

#include "core/animation/frame_pose.h"
#include "core/animation/key_channel.h"
#include "core/scene/frame_cursor.h"
#include "fixtures.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

Frame* firstMesh(Frame& f) {
  if (f.hasMesh) return &f;
  for (Frame& c : f.children) {
    if (Frame* m = firstMesh(c)) return m;
  }
  return nullptr;
}

Vector cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector minus(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool hasVertex(const Frame& f, const Vector& v) {
  for (const Vector& p : f.vertices) {
    if (std::abs(p.x - v.x) < 1e-5f && std::abs(p.y - v.y) < 1e-5f && std::abs(p.z - v.z) < 1e-5f)
      return true;
  }
  return false;
}

void expectSelectionMarks(const Frame& f, int expected) {
  EXPECT_EQ(f.selectState, expected) << f.name;
  for (const Frame& c : f.children) expectSelectionMarks(c, 2);
}

struct Case {
  const char* file;
  std::function<void(const fs::path&)> write;
};

// Writes an FBX file with Assimp's ASCII exporter from a model `source` writes, in a unit of
// `centimetres` cm: the exporter writes centimetres, and the unit is changed in its text.
std::function<void(const fs::path&)> fbxFrom(std::function<void(const fs::path&)> source,
                                             const fs::path& sourceName, const char* centimetres) {
  return [=](const fs::path& out) {
    const fs::path in = out.parent_path() / sourceName;
    source(in);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(in.string(), 0);
    ASSERT_NE(scene, nullptr);
    Assimp::Exporter exporter;
    ASSERT_EQ(exporter.Export(scene, "fbxa", out.string()), AI_SUCCESS)
        << exporter.GetErrorString();
    std::string text;
    {
      std::ifstream file(out, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The exporter writes its text with the system's line ends: "\r\n" on Windows.
    const std::string unit = "\"UnitScaleFactor\", \"double\", \"Number\", \"\", ";
    std::size_t at = text.find(unit + "1\n");
    if (at == std::string::npos) at = text.find(unit + "1\r\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + unit.size(), 1, centimetres);
    test::WriteFile(out, text);
  };
}

// Every importer brings the triangle in the game's left-handed, Y-up axes in front of the
// viewer, which looks along +z: at z = -2, its face turned towards -z.
TEST(Import, TheTriangleFacesTheViewerInEveryFormat) {
  const Case cases[] = {
      {"tri.obj", test::WriteObjTriangle},
      {"tri.gltf", [](const fs::path& p) { test::WriteGltfTriangle(p); }},
      {"tri.dae", test::WriteColladaTriangle},
      {"tri.ply", test::WritePlyTriangle},
      {"tri.stl", test::WriteStlTriangle},
      {"tri.3ds", test::Write3dsTriangle},
      {"tri.fbx", fbxFrom(test::WriteObjTriangle, "source.obj", "100")},
      {"tri.lwo", test::WriteLwoTriangle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path dir = test::FreshFolder(fs::path(c.file).extension().string().substr(1));
    c.write(dir / c.file);
    Model model;
    ImportReport report;
    const LoadResult r = ImportModelFile((dir / c.file).string(), model, report);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(report.reader, "assimp");
    Frame* mesh = firstMesh(model.root);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->faces.size(), 1u);
    ASSERT_EQ(mesh->faces[0].indices.size(), 3u);
    for (const Vector& v : {Vector{0, 0, -2}, Vector{1, 0, -2}, Vector{0, 1, -2}}) {
      EXPECT_TRUE(hasVertex(*mesh, v)) << v.x << " " << v.y << " " << v.z;
    }
    const auto& i = mesh->faces[0].indices;
    const Vector& a = mesh->vertices[static_cast<std::size_t>(i[0])];
    const Vector n = cross(minus(mesh->vertices[static_cast<std::size_t>(i[1])], a),
                           minus(mesh->vertices[static_cast<std::size_t>(i[2])], a));
    EXPECT_NEAR(n.z, -1.0f, 1e-5f);
    ASSERT_TRUE(mesh->hasMaterialList);
    ASSERT_EQ(mesh->materialList.faceIndexes.size(), 1u);
    const int m = mesh->materialList.materials.at(0);
    if (std::string(c.file) != "tri.ply" && std::string(c.file) != "tri.stl") {
      EXPECT_EQ(model.materials.at(static_cast<std::size_t>(m)).diffuse, (Vector{1, 0, 0}));
    }
    EXPECT_EQ(mesh->boundsMin.z, -2.0f);
    expectSelectionMarks(model.root, 1);
    EXPECT_EQ(mesh->pathDepth, static_cast<int>(mesh->path.size()) - 1);
  }
}

TEST(Import, NodesBecomeFramesWithTheirMatricesInTheGameAxes) {
  const fs::path dir = test::FreshFolder("nodes");
  test::WriteGltfTriangle(dir / "tri.gltf");
  Model model;
  ImportReport report;
  ASSERT_TRUE(ImportModelFile((dir / "tri.gltf").string(), model, report).ok());
  ASSERT_EQ(model.root.name, "body");
  EXPECT_EQ(model.root.frameMatrix.m[14], -3.0f);
  // The mesh both nodes use is in each of their frames.
  ASSERT_EQ(model.root.children.size(), 2u);
  EXPECT_EQ(model.root.children[0].name, "tri");
  EXPECT_EQ(model.root.children[1].name, "copy");
  EXPECT_EQ(model.root.children[1].frameMatrix.m[12], 1.0f);
  EXPECT_EQ(model.root.children[1].vertices, model.root.children[0].vertices);
  EXPECT_EQ(model.root.children[1].faces, model.root.children[0].faces);
  EXPECT_EQ(model.materials.size(), 1u);
  ASSERT_FALSE(report.notes.empty());
  EXPECT_NE(report.notes[0].text.find("z = -z, winding reversed"), std::string::npos)
      << report.notes[0].text;
}

// FBX files give their unit in centimetres; the model comes in in metres, as glTF has it: the
// vertices and the offsets of the frames scaled alike, and the report says by how much.
TEST(Import, FbxFilesComeInInMetres) {
  const struct {
    const char* centimetres;
    float scale;
    const char* note;
  } cases[] = {
      {"1", 0.01f, "units: the file's unit of 1 cm to the game's unit of 1 m (scaled by 0.01)"},
      {"2.54", 0.0254f,
       "units: the file's unit of 2.54 cm to the game's unit of 1 m (scaled by 0.0254)"},
      {"100", 1, "units: the file's unit of 100 cm to the game's unit of 1 m (no change)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centimetres);
    const fs::path dir = test::FreshFolder("fbx_units");
    // The copy moved along every axis, so that each axis of its offset shows the scale.
    const auto source = [](const fs::path& p) {
      test::WriteGltfTriangle(p);
      std::ifstream in(p);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      in.close();
      const std::string moved = R"("translation":[1,0,0])";
      text.replace(text.find(moved), moved.size(), R"("translation":[1,2,4])");
      test::WriteFile(p, text);
    };
    fbxFrom(source, "source.gltf", c.centimetres)(dir / "tri.fbx");
    Model model;
    ImportReport report;
    ASSERT_TRUE(ImportModelFile((dir / "tri.fbx").string(), model, report).ok());
    std::vector<Vector> world;
    FrameCursor cursor(model.root);
    cursor.ResetRenderList();
    do {
      for (const Vector& v : cursor.GetFramePtr().vertices) {
        world.push_back(VectorMatrix(v, cursor.GetFrameMatrix()));
      }
    } while (cursor.IncRenderList());
    // The triangle at z = 2 (Assimp's exporter drops the matrix of the root node), and its
    // copy moved by (1, 2, 4): the copy's corners show the offset scaled on every axis.
    for (const Vector& v : {Vector{0, 0, -2}, Vector{1, 0, -2}, Vector{0, 1, -2}, Vector{1, 2, -6},
                            Vector{2, 2, -6}, Vector{1, 3, -6}}) {
      const Vector expected{v.x * c.scale, v.y * c.scale, v.z * c.scale};
      EXPECT_TRUE(std::any_of(world.begin(), world.end(),
                              [&](const Vector& p) {
                                return std::abs(p.x - expected.x) < 1e-5f &&
                                       std::abs(p.y - expected.y) < 1e-5f &&
                                       std::abs(p.z - expected.z) < 1e-5f;
                              }))
          << v.x << " " << v.y << " " << v.z;
    }
    const bool said = std::any_of(report.notes.begin(), report.notes.end(), [&](const auto& n) {
      return n.kind == NoteKind::Converted && n.text == c.note;
    });
    EXPECT_TRUE(said);
  }
}

// Node animation comes in as the keys of the nodes' frames: poses at and between the keys as
// computed by hand in the game's axes (z negated). (Assimp's own FBX and COLLADA exporters do not
// write these keys back faithfully, so they cannot make the fixtures of those formats.)
TEST(Import, NodeAnimationComesInAsKeysOfTheFrames) {
  const fs::path dir = test::FreshFolder("animated");
  test::WriteAnimatedGltf(dir / "walk.gltf");
  Model model;
  ImportReport report;
  ASSERT_TRUE(ImportModelFile((dir / "walk.gltf").string(), model, report).ok());
  const Frame* arm = test::FrameNamed(model.root, "arm");
  const Frame* head = test::FrameNamed(model.root, "head");
  ASSERT_TRUE(arm && head);
  ASSERT_TRUE(arm->hasAnimation && head->hasAnimation);
  const int armAt = test::WalkIndexOf(model.root, arm),
            headAt = test::WalkIndexOf(model.root, head);
  // One second in: the arm a quarter turned about z at (0, 2, 0); the head a quarter turned
  // about y, which takes x to the game's +z.
  FramePose pose;
  PoseFrames(model.root, kDefaultTicksPerSecond, pose);
  const float armEnd[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
  const float headEnd[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 3, 0, 1};
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(pose.world[armAt].m[i], armEnd[i], 1e-5) << i;
    EXPECT_NEAR(pose.world[headAt].m[i], headEnd[i], 1e-5) << i;
  }
  // Half a second in: the arm already at (0, 2, 0); its turn, sampled only at the times of
  // the keys of either kind, an eighth there.
  PoseFrames(model.root, kDefaultTicksPerSecond / 2, pose);
  const float c = std::sqrt(0.5f);
  EXPECT_NEAR(pose.world[armAt].m[0], c, 1e-5);
  EXPECT_NEAR(pose.world[armAt].m[1], c, 1e-5);
  EXPECT_NEAR(pose.world[armAt].m[13], 2, 1e-5);
  // Two kinds of keys at different times: one list of matrix keys at all their times; one kind
  // alone stays as it is.
  EXPECT_EQ(arm->animationKey.keyType, kMatrixKeys);
  EXPECT_EQ(arm->animationKey.keys.size(), 3u);
  EXPECT_EQ(head->animationKey.keyType, kRotationKeys);
  const auto noted = [&](const std::string& part) {
    return std::any_of(report.notes.begin(), report.notes.end(),
                       [&](const ImportNote& n) { return n.text.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(noted("animation Walk: the keys of 2 node(s)"));
  EXPECT_TRUE(noted("keys of 1 node(s) became matrix keys"));
  EXPECT_TRUE(noted("1 animation(s) after the first: Run"));
}

// COLLADA animates whole matrices: the frame's matrix keys give the file's matrices at their
// times, in the game's axes.
TEST(Import, ColladaMatrixAnimationComesInAtItsKeys) {
  const fs::path dir = test::FreshFolder("animated_dae");
  test::WriteAnimatedCollada(dir / "walk.dae");
  Model model;
  ImportReport report;
  ASSERT_TRUE(ImportModelFile((dir / "walk.dae").string(), model, report).ok());
  const Frame* arm = test::FrameNamed(model.root, "arm");
  ASSERT_TRUE(arm && arm->hasAnimation);
  const int armAt = test::WalkIndexOf(model.root, arm);
  FramePose pose;
  PoseFrames(model.root, 0, pose);
  const float start[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(pose.world[armAt].m[i], start[i], 1e-5) << i;
  PoseFrames(model.root, kDefaultTicksPerSecond, pose);
  const float end[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(pose.world[armAt].m[i], end[i], 1e-5) << i;
}

TEST(Import, TheAxesChoiceOverridesTheFormatsConvention) {
  const fs::path dir = test::FreshFolder("axes");
  test::WriteStlTriangle(dir / "tri.stl");
  Model model;
  ImportReport report;
  ImportOptions options;
  options.axes = AxesChoice::None;
  ASSERT_TRUE(ImportModelFile((dir / "tri.stl").string(), model, report, options).ok());
  Frame* mesh = firstMesh(model.root);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(hasVertex(*mesh, {0, -2, 1}));
  EXPECT_NE(report.notes[0].text.find("winding kept"), std::string::npos);
}

TEST(Import, MaterialsTakeEveryColourAndNameTexturesTheGameCannotRead) {
  const fs::path dir = test::FreshFolder("material");
  test::WriteObjTriangle(dir / "tri.obj");
  Model model;
  ImportReport report;
  ASSERT_TRUE(ImportModelFile((dir / "tri.obj").string(), model, report).ok());
  ASSERT_EQ(model.materials.size(), 1u);
  const MaterialData& m = model.materials[0];
  EXPECT_EQ(m.diffuse, (Vector{1, 0, 0}));
  EXPECT_EQ(m.alpha, 0.5f);
  EXPECT_EQ(m.specular, (Vector{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(m.power, 30.0f);
  EXPECT_EQ(m.emissive, (Vector{0, 0, 0.5f}));
  EXPECT_TRUE(m.hasTexture);
  EXPECT_EQ(m.textureFile, "wood.png");
  bool named = false;
  for (const ImportNote& n : report.notes) {
    named = named || (n.kind == NoteKind::PassedOver &&
                      n.text.find("texture wood.png") != std::string::npos);
  }
  EXPECT_TRUE(named);
  Frame* mesh = firstMesh(model.root);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name, "tri_angle");
  EXPECT_TRUE(mesh->hasNormals);
  EXPECT_TRUE(mesh->hasTextureCoords);
  ASSERT_EQ(mesh->faceNormals.normals.size(), 1u);
  EXPECT_NEAR(mesh->faceNormals.normals[0].z, -1.0f, 1e-5f);
}

TEST(Import, TexturesAreConvertedToTgaOnRequest) {
  const fs::path dir = test::FreshFolder("tga");
  const fs::path out = test::FreshFolder("tga_out");
  test::WriteObjTriangle(dir / "tri.obj");
  fs::create_directories(dir / "maps");
  Image image(2, 1);
  image.at(0, 0) = 0xFFFF0000u;
  image.at(1, 0) = 0xFF0000FFu;
  ASSERT_TRUE(WritePng(image, (dir / "maps" / "wood.png").string()));
  Model model;
  ImportReport report;
  ImportOptions options;
  options.texturesToTga = true;
  options.textureFolder = out.string();
  ASSERT_TRUE(ImportModelFile((dir / "tri.obj").string(), model, report, options).ok());
  const MaterialData& m = model.materials.at(0);
  EXPECT_EQ(m.textureFile, "wood.tga");
  EXPECT_TRUE(fs::exists(out / "wood.tga"));
  ASSERT_EQ(m.texture->width, 2);
  ASSERT_EQ(m.texture->height, 1);
  EXPECT_EQ(m.texture->at(0, 0), (Texel{255, 0, 0, 255}));
  EXPECT_EQ(m.texture->at(1, 0), (Texel{0, 0, 255, 255}));
}

// A converted texture is always a new file: a different file of its name stays as it is, a link
// of the next name is neither followed nor replaced, two images of one name from two folders
// get two files, and an image larger than the decoders take is not converted at all.
TEST(Import, ConvertedTexturesAreNewFilesThatReplaceNothing) {
  const fs::path dir = test::FreshFolder("tga_new");
  const fs::path out = test::FreshFolder("tga_new_out");
  test::WriteFile(dir / "two.obj",
                  "mtllib two.mtl\nv 0 0 2\nv 1 0 2\nv 0 1 2\nv 2 0 2\nvt 0 0\n"
                  "usemtl first\nf 1/1 2/1 3/1\nusemtl second\nf 2/1 4/1 3/1\n"
                  "usemtl third\nf 1/1 4/1 3/1\n");
  test::WriteFile(dir / "two.mtl",
                  "newmtl first\nKd 1 0 0\nmap_Kd a/foo.png\n"
                  "newmtl second\nKd 0 1 0\nmap_Kd b/foo.png\n"
                  "newmtl third\nKd 0 0 1\nmap_Kd c/huge.png\n");
  for (const char* sub : {"a", "b", "c"}) fs::create_directories(dir / sub);
  Image red(1, 1), blue(2, 1);
  red.at(0, 0) = 0xFFFF0000u;
  blue.at(0, 0) = blue.at(1, 0) = 0xFF0000FFu;
  ASSERT_TRUE(WritePng(red, (dir / "a" / "foo.png").string()));
  ASSERT_TRUE(WritePng(blue, (dir / "b" / "foo.png").string()));
  // A PNG whose header claims 16000 x 16000 pixels.
  std::vector<std::uint8_t> huge = EncodePng(red);
  for (int at : {16, 20}) {
    huge[static_cast<std::size_t>(at) + 2] = 16000 >> 8;
    huge[static_cast<std::size_t>(at) + 3] = 16000 & 0xFF;
  }
  test::WriteFile(dir / "c" / "huge.png", std::string(huge.begin(), huge.end()));
  test::WriteFile(out / "foo.tga", "someone else's");
#ifndef _WIN32
  fs::create_symlink(dir / "elsewhere.tga", out / "foo-2.tga");
#endif
  Model model;
  ImportReport report;
  ImportOptions options;
  options.texturesToTga = true;
  options.textureFolder = out.string();
  ASSERT_TRUE(ImportModelFile((dir / "two.obj").string(), model, report, options).ok());
  ASSERT_EQ(model.materials.size(), 3u);
#ifndef _WIN32
  const std::string first = "foo-3.tga", second = "foo-4.tga";
  EXPECT_FALSE(fs::exists(dir / "elsewhere.tga"));
#else
  const std::string first = "foo-2.tga", second = "foo-3.tga";
#endif
  EXPECT_EQ(model.materials[0].textureFile, first);
  EXPECT_EQ(model.materials[1].textureFile, second);
  EXPECT_EQ(model.materials[0].texture->width, 1);
  EXPECT_EQ(model.materials[1].texture->width, 2);
  EXPECT_EQ(model.materials[1].texture->at(0, 0), (Texel{0, 0, 255, 255}));
  std::ifstream old(out / "foo.tga");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "someone else's");
  EXPECT_FALSE(fs::exists(out / "huge.tga"));
  std::vector<std::string> notes;
  for (const ImportNote& n : report.notes) notes.push_back(n.text);
  const std::string clash = " (" + (out / "foo.tga").string() + " is a different image)";
  for (const std::string& expected :
       {"texture foo.png converted to " + (out / first).string() + clash,
        "texture foo.png converted to " + (out / second).string() + clash,
        std::string("texture huge.png: not converted to TGA (image too large (16000 x 16000))")}) {
    EXPECT_NE(std::find(notes.begin(), notes.end(), expected), notes.end()) << expected;
  }
}

// An image embedded in a glTF file becomes a TGA file named after the model, or, when not
// converted, leaves the material without a texture and a note.
TEST(Import, TexturesTheGameReadsAreLoadedFromTheFolderTheFileNames) {
  const fs::path dir = test::FreshFolder("subfolder");
  test::WriteObjTriangle(dir / "tri.obj");
  test::WriteFile(dir / "tri.mtl", "newmtl red\nKd 1 0 0\nmap_Kd maps/wood.tga\n");
  fs::create_directories(dir / "maps");
  test::WriteTga(dir / "maps" / "wood.tga", 3);
  Model model;
  ImportReport report;
  ASSERT_TRUE(ImportModelFile((dir / "tri.obj").string(), model, report).ok());
  const MaterialData& m = model.materials.at(0);
  EXPECT_EQ(m.textureFile, "wood.tga");
  EXPECT_EQ(m.texture->width, 3);
  EXPECT_EQ(m.texture->at(0, 0), (Texel{255, 0, 0, 255}));
}

TEST(Import, EmbeddedImagesAreConvertedOrNamedInTheReport) {
  Image image(1, 2);
  image.at(0, 0) = 0xFF00FF00u;
  image.at(0, 1) = 0xFFFFFFFFu;
  for (bool convert : {true, false}) {
    SCOPED_TRACE(convert);
    const fs::path dir = test::FreshFolder(convert ? "embedded" : "embedded_kept");
    test::WriteGltfTriangle(dir / "tri.gltf", EncodePng(image));
    Model model;
    ImportReport report;
    ImportOptions options;
    options.texturesToTga = convert;
    ASSERT_TRUE(ImportModelFile((dir / "tri.gltf").string(), model, report, options).ok());
    const MaterialData& m = model.materials.at(0);
    bool noted = false;
    for (const ImportNote& n : report.notes) {
      noted = noted || n.text.find("embedded texture") != std::string::npos;
    }
    EXPECT_TRUE(noted);
    if (convert) {
      EXPECT_EQ(m.textureFile, "tri_0.tga");
      ASSERT_EQ(m.texture->height, 2);
      EXPECT_EQ(m.texture->at(0, 0), (Texel{0, 255, 0, 255}));
    } else {
      EXPECT_FALSE(m.hasTexture);
    }
  }
}

TEST(Import, FilesThatCannotBeReadSayWhy) {
  const fs::path dir = test::FreshFolder("bad");
  test::WriteFile(dir / "bad.gltf", "{ not json");
  Model model;
  ImportReport report;
  LoadResult r = ImportModelFile((dir / "bad.gltf").string(), model, report);
  EXPECT_EQ(r.status, LoadStatus::NotValid);
  EXPECT_EQ(r.caption, "Not a valid .GLTF file");
  EXPECT_FALSE(r.reason.empty());
  EXPECT_EQ(model.root.selectState, 1);
  r = ImportModelFile((dir / "missing.obj").string(), model, report);
  EXPECT_EQ(r.status, LoadStatus::Missing);
#ifndef _WIN32
  // As the model readers report them: a FIFO is not opened (no writer would come), and a loop
  // of links is a file that cannot be opened, not a missing one.
  ASSERT_EQ(mkfifo((dir / "fifo.obj").c_str(), 0600), 0);
  fs::create_symlink("loop.obj", dir / "loop.obj");
  for (const char* name : {"fifo.obj", "loop.obj"}) {
    r = ImportModelFile((dir / name).string(), model, report);
    EXPECT_EQ(r.status, LoadStatus::CannotOpen) << name;
    EXPECT_EQ(r.caption, "Unable to open file") << name;
  }
#endif
}

// The (u, v) of each corner of a face, by the corner's position: the game's v grows upwards.
std::map<std::tuple<float, float, float>, TwoDVect> cornerCoordinates(const Model& model) {
  std::map<std::tuple<float, float, float>, TwoDVect> out;
  FrameCursor cursor(const_cast<Frame&>(model.root));
  cursor.ResetRenderList();
  do {
    const Frame& f = cursor.GetFramePtr();
    if (!f.hasTextureCoords) continue;
    for (std::size_t i = 0; i < f.faces.size(); ++i) {
      for (std::size_t k = 0; k < f.faces[i].indices.size(); ++k) {
        const Vector p =
            VectorMatrix(f.vertices.at(static_cast<std::size_t>(f.faces[i].indices[k])),
                         cursor.GetFrameMatrix());
        out[{p.x, p.y, p.z}] = f.textureCoords.textureCoords.at(
            static_cast<std::size_t>(f.textureCoords.textureFaces.at(i).indices[k]));
      }
    }
  } while (cursor.IncRenderList());
  return out;
}

// A textured triangle comes in from OBJ, glTF (whose v grows downwards) and FBX with the exact
// (u, v) of each corner, and an export to glTF and OBJ and a second import keep them.
TEST(Import, TextureCoordinatesComeInExactlyPerCorner) {
  const fs::path dir = test::FreshFolder("uv");
  const auto obj = [](const fs::path& p) {
    test::WriteFile(p,
                    "v 0 0 2\nv 1 0 2\nv 0 1 2\nvt 0.25 0.75\nvt 0.5 0.125\nvt 1 0.375\n"
                    "f 1/1 2/2 3/3\n");
  };
  const auto gltf = [](const fs::path& p) {
    std::vector<std::uint8_t> buffer;
    for (float v :
         {0.f, 0.f, 2.f, 1.f, 0.f, 2.f, 0.f, 1.f, 2.f, 0.25f, 0.25f, 0.5f, 0.875f, 1.f, 0.625f})
      test::AppendBytes(buffer, v);
    test::WriteFile(
        p, R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1}}]}],)"
           R"("buffers":[{"byteLength":60,"uri":"data:application/octet-stream;base64,)" +
               test::Base64(buffer) +
               R"("}],"bufferViews":[{"buffer":0,"byteLength":36},)"
               R"({"buffer":0,"byteOffset":36,"byteLength":24}],)"
               R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
               R"("min":[0,0,2],"max":[1,1,2]},)"
               R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC2"}]})");
  };
  const Case cases[] = {
      {"uv.obj", obj},
      {"uv.gltf", gltf},
      {"uv.fbx", fbxFrom(obj, "source.obj", "100")},
  };
  const std::map<std::tuple<float, float, float>, TwoDVect> expected = {
      {{0, 0, -2}, {0.25f, 0.75f}}, {{1, 0, -2}, {0.5f, 0.125f}}, {{0, 1, -2}, {1, 0.375f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    c.write(dir / c.file);
    Model model;
    ImportReport report;
    ASSERT_TRUE(ImportModelFile((dir / c.file).string(), model, report).ok());
    EXPECT_EQ(cornerCoordinates(model), expected);
    for (const char* out : {"back.gltf", "back.obj"}) {
      SCOPED_TRACE(out);
      ASSERT_TRUE(ExportModelFile(model, (dir / out).string()).ok);
      Model back;
      ASSERT_TRUE(ImportModelFile((dir / out).string(), back, report).ok());
      EXPECT_EQ(cornerCoordinates(back), expected);
    }
  }
}

// Texture names with a backslash folder, as Windows tools write them, name the file alone and
// find it beside the model.
TEST(Import, BackslashTextureFoldersFindTheFileBesideTheModel) {
  const fs::path dir = test::FreshFolder("backslash");
  test::WriteTga(dir / "wood.tga", 4);
  test::WriteFile(dir / "tri.obj",
                  "mtllib tri.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n"
                  "usemtl m\nf 1/1 2/1 3/1\n");
  test::WriteFile(dir / "tri.mtl", "newmtl m\nKd 1 1 1\nmap_Kd tex\\wood.tga\n");
  std::string gltf;
  {
    test::WriteGltfTriangle(dir / "tri.gltf", {1});  // an image, replaced below by a file name
    std::ifstream g(dir / "tri.gltf");
    gltf.assign(std::istreambuf_iterator<char>(g), std::istreambuf_iterator<char>());
  }
  const std::size_t uri = gltf.find("data:image/png;base64,");
  ASSERT_NE(uri, std::string::npos);
  gltf.replace(uri, gltf.find('"', uri) - uri, R"(tex\\wood.tga)");
  test::WriteFile(dir / "tri.gltf", gltf);
  for (const char* file : {"tri.obj", "tri.gltf"}) {
    SCOPED_TRACE(file);
    Model model;
    ImportReport report;
    ASSERT_TRUE(ImportModelFile((dir / file).string(), model, report).ok());
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].textureFile, "wood.tga");
    EXPECT_EQ(model.materials[0].texture->width, 4);
  }
}

// What the game's model has no place for is said: texture transforms, a specular power of 0,
// the nodes of cameras and lights.
TEST(Import, EachLossIsANote) {
  const fs::path dir = test::FreshFolder("losses");
  std::vector<std::uint8_t> buffer;
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f})
    test::AppendBytes(buffer, v);
  test::WriteTga(dir / "wood.tga", 1);
  test::WriteFile(
      dir / "losses.gltf",
      R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_texture_transform"],"scene":0,)"
      R"("scenes":[{"nodes":[0,1,2]}],"nodes":[{"mesh":0},{"mesh":1},{"name":"eye","camera":0}],)"
      R"("cameras":[{"type":"perspective","perspective":{"yfov":1,"znear":0.1}}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":0}]},)"
      R"({"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":1}]}],)"
      R"("images":[{"uri":"wood.tga"}],"textures":[{"source":0}],)"
      R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},)"
      R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0,"extensions":)"
      R"({"KHR_texture_transform":{"offset":[0.5,0],"scale":[2,2]}}}}}],)"
      R"("buffers":[{"byteLength":60,"uri":"data:application/octet-stream;base64,)" +
          test::Base64(buffer) +
          R"("}],)"
          R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":24}],)"
          R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
          R"("min":[0,0,0],"max":[1,1,0]},{"bufferView":1,"componentType":5126,"count":3,"type":"VEC2"}]})");
  Model model;
  ImportReport report;
  const LoadResult r = ImportModelFile((dir / "losses.gltf").string(), model, report);
  ASSERT_TRUE(r.ok()) << r.reason;
  std::string all;
  for (const ImportNote& n : report.notes) all += FormatNote(n) + "\n";
  for (const char* note : {
           "passed over: texture transforms of 1 material(s): the texture coordinates are kept",
           "converted: 2 material(s) of specular power 0 take the game's default power of 200",
           "passed over: 1 camera(s) and 0 light(s); their 1 node(s) are kept as empty frames",
       }) {
    EXPECT_NE(all.find(note), std::string::npos) << note << "\n" << all;
  }
}

// Files a foreign model names outside its own folder (by ../ or an absolute path) are never
// read, and a note names them; what the library says of a file never quotes its contents.
TEST(Import, NothingIsReadFromOutsideTheModelsFolder) {
  const fs::path dir = test::FreshFolder("confined");
  const fs::path model = dir / "model", secret = dir / "private";
  fs::create_directories(model / "maps");
  fs::create_directories(secret);
  test::WriteFile(secret / "app.env", "newmtl red\nKd 0 1 0\nSECRET_KEY=hunter2\n");
  test::WriteTga(secret / "wood.tga", 5);
  test::WriteTga(model / "wood.tga", 2);
  // Files are named in the notes as the system writes their names.
  auto named = [](const char* path) { return fs::path(path).make_preferred().string(); };
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl red\nf 1/1 2/1 3/1\n";
  const struct {
    const char* name;
    std::string mtl;  // the model's tri.mtl, or "" for none
    std::string obj;
    std::string note;  // "" for none
    float green;       // of the material
    int textureWidth;  // 0: no texture
  } cases[] = {
      {"a material file above the folder", "", "mtllib ../private/app.env\n" + triangle,
       named("private/app.env") + ": not read, it lies outside the model's folder", 0.6f, 0},
      // The library looks for it below the model's folder only, where it is not.
      {"an absolute material file", "", "mtllib " + (secret / "app.env").string() + "\n" + triangle,
       "", 0.6f, 0},
      {"a texture above the folder", "newmtl red\nKd 1 0 0\nmap_Kd ../private/wood.tga\n",
       "mtllib tri.mtl\n" + triangle,
       "texture ../private/wood.tga: not read from there, it lies outside the model's folder", 0,
       2},
      {"an absolute texture",
       "newmtl red\nKd 1 0 0\nmap_Kd " + (secret / "wood.tga").string() + "\n",
       "mtllib tri.mtl\n" + triangle, named("/private/wood.tga") + ": not read from there", 0, 2},
      {"a texture in a folder below", "newmtl red\nKd 1 0 0\nmap_Kd maps/../wood.tga\n",
       "mtllib tri.mtl\n" + triangle, "", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(model / "tri.mtl");
    if (!c.mtl.empty()) test::WriteFile(model / "tri.mtl", c.mtl);
    test::WriteFile(model / "tri.obj", c.obj);
    Model m;
    ImportReport report;
    const LoadResult r = ImportModelFile((model / "tri.obj").string(), m, report);
    ASSERT_TRUE(r.ok()) << r.reason;
    int refused = 0;
    bool noted = false;
    for (const ImportNote& n : report.notes) {
      refused += n.text.find("outside the model's folder") != std::string::npos;
      noted = noted || (!c.note.empty() && n.text.find(c.note) != std::string::npos);
    }
    EXPECT_EQ(refused, c.note.empty() ? 0 : 1);
    EXPECT_EQ(noted, !c.note.empty());
    ASSERT_FALSE(m.materials.empty());
    EXPECT_NE(m.materials[0].diffuse.y, 1.0f) << "the material outside was read";
    EXPECT_EQ(m.materials[0].hasTexture, c.textureWidth != 0);
    if (c.textureWidth) {
      EXPECT_EQ(m.materials[0].texture->width, c.textureWidth);
    }
  }
#ifndef _WIN32
  // Inside the folder only regular files are opened: a FIFO would keep the reading waiting.
  fs::remove(model / "tri.mtl");
  ASSERT_EQ(::mkfifo((model / "tri.mtl").c_str(), 0600), 0);
  test::WriteFile(model / "tri.obj", "mtllib tri.mtl\n" + triangle);
  {
    Model m;
    ImportReport report;
    EXPECT_TRUE(ImportModelFile((model / "tri.obj").string(), m, report).ok());
  }
  fs::remove(model / "tri.mtl");
#endif
  // A buffer above the folder: refused, and the library's message, which would quote what the
  // file says, is told without it.
  test::WriteFile(
      model / "tri.gltf",
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"accessors":[{"bufferView":0,)"
      R"("componentType":5126,"count":1,"type":"VEC3"}],"bufferViews":[{"buffer":0,)"
      R"("byteLength":12}],"buffers":[{"byteLength":12,"uri":"../private/SECRET_KEY.bin"}]})");
  test::WriteFile(secret / "SECRET_KEY.bin", std::string(12, '\0'));
  Model m;
  ImportReport report;
  const LoadResult r = ImportModelFile((model / "tri.gltf").string(), m, report);
  EXPECT_EQ(r.status, LoadStatus::NotValid);
  EXPECT_EQ(r.reason, "GLTF: could not open referenced file");
  ASSERT_FALSE(report.notes.empty());
  EXPECT_NE(report.notes[0].text.find(named("private/SECRET_KEY.bin") + ": not read"),
            std::string::npos)
      << report.notes[0].text;
}

TEST(Import, DirectXFilesGoToTheirOwnReader) {
  Model model;
  ImportReport report;
  const LoadResult r =
      ImportModelFile(std::string(CME_TEST_DATA) + "/models/two_children.xsi", model, report);
  EXPECT_TRUE(r.ok());
  EXPECT_NE(report.reader, "assimp");
  EXPECT_EQ(model.root.children.size(), 2u);
}

}  // namespace
}  // namespace cme
