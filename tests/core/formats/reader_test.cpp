// The model reader on small hand-made files: names and flags, meshes and their parts, materials
// and their merging, animation keys, and every way a load can end.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/formats/directx/x_reader.h"
#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/scene/frame_cursor.h"
#include "support/scratch_folder.h"

#ifndef _WIN32
#include "shrinking_file.h"
#endif

namespace cme {
namespace {

std::string fixture(const std::string& name) {
  return std::string(CME_TEST_DATA) + "/models/" + name;
}

Model readText(const std::string& text, LoadResult* result = nullptr) {
  Model model;
  LoadResult r = ReadModelText(text, "test.x", model);
  if (result) *result = r;
  return model;
}

TEST(ModelReader, ReadsFramesMeshesMaterialsAndAnimationOfAnXsiFile) {
  Model model;
  const LoadResult r = ReadModelFile(fixture("two_children.xsi"), model);
  ASSERT_EQ(r.status, LoadStatus::Loaded) << r.text;
  const Frame& root = model.root;
  EXPECT_EQ(root.name, "body");
  EXPECT_EQ(root.frameMatrix.m[13], 2.0f);
  ASSERT_EQ(root.children.size(), 2u);

  const Frame& wheel = root.children[0];
  EXPECT_EQ(wheel.name, "wheel");
  EXPECT_TRUE(wheel.animated && wheel.gFlag && wheel.emissive);
  EXPECT_FALSE(wheel.renderBackwards);
  ASSERT_EQ(wheel.vertices.size(), 3u);
  ASSERT_EQ(wheel.faces.size(), 1u);
  EXPECT_EQ(wheel.faces[0], (FaceP{0, 1, 2}));
  EXPECT_EQ(wheel.boundsMin, (Vector{-1, -4, 1}));
  EXPECT_EQ(wheel.boundsMax, (Vector{1, 2, 5}));
  // The face numbers that start each dotXSI entry are not indices.
  EXPECT_EQ(wheel.normals.faceNormalIndices, (std::vector<FaceP>{{0, 1, 2}}));
  ASSERT_EQ(wheel.faceNormals.normals.size(), 1u);
  EXPECT_NEAR(wheel.faceNormals.normals[0].y, 0.447214f, 1e-6f);
  EXPECT_NEAR(wheel.faceNormals.normals[0].z, 0.894427f, 1e-6f);
  EXPECT_EQ(wheel.textureCoords.textureCoords[0], (TwoDVect{0.25f, 0.75f}));

  ASSERT_EQ(model.materials.size(), 1u);
  const MaterialData& m = model.materials[0];
  EXPECT_EQ(m.diffuse, (Vector{0.6f, 0.2f, 0.0f})) << "emissive frames exchange red and green";
  EXPECT_TRUE(m.hasTexture);
  EXPECT_EQ(m.textureFile, "wood.bmp");
  EXPECT_EQ(wheel.materialList.materials, std::vector<int>{0});

  EXPECT_TRUE(wheel.hasAnimation);
  ASSERT_EQ(wheel.animationKey.keys.size(), 2u);
  EXPECT_EQ(wheel.animationKey.keys[1].time, 10);
  EXPECT_EQ(wheel.animationKey.keys[1].values, (std::vector<float>{4, 5, 6}));

  const Frame& hull = root.children[1];
  EXPECT_EQ(hull.name, "hull");
  EXPECT_TRUE(hull.emissive && hull.renderBackwards);
  EXPECT_FALSE(hull.animated || hull.gFlag);

  EXPECT_EQ(root.selectState, 1);
  EXPECT_EQ(wheel.selectState, 2);
  EXPECT_EQ(hull.pathDepth, 1);
  EXPECT_EQ(hull.path[0], 2);
}

TEST(ModelReader, ReadsTheDirectXFormOfRealExporters) {
  Model model;
  const LoadResult r = ReadModelFile(fixture("x_form.x"), model);
  ASSERT_EQ(r.status, LoadStatus::Loaded) << r.text;
  const Frame& box = model.root;
  // The template's "Matrix4x4 frameMatrix;" must not start a frame, and a "{" on the line after
  // the keyword still opens the block.
  EXPECT_EQ(box.name, "box");
  EXPECT_TRUE(box.children.empty());
  ASSERT_EQ(box.vertices.size(), 4u);
  ASSERT_EQ(box.faces.size(), 2u);
  ASSERT_EQ(model.materials.size(), 2u) << "the one-line TextureFilename block ends there";
  EXPECT_EQ(model.materials[0].textureFile, "Wood.BMP");
  EXPECT_EQ(model.materials[0].diffuse, (Vector{1, 0, 0}));
  EXPECT_FALSE(model.materials[1].hasTexture);
  EXPECT_EQ(box.materialList.faceIndexes, (std::vector<int>{0, 1}));
  EXPECT_EQ(box.normals.faceNormalIndices, (std::vector<FaceP>{{0, 0, 0}, {0, 0, 0}}));
  // Per-vertex X coordinates have v downwards; the faces are the mesh's own.
  EXPECT_EQ(box.textureCoords.textureCoords[0], (TwoDVect{0.25f, 0.25f}));
  EXPECT_EQ(box.textureCoords.textureFaces, box.faces);
  EXPECT_FALSE(box.hasVertexColors) << "the X form of vertex colours is passed over";
}

TEST(ModelReader, NamesAndFlagsFromKeywordLines) {
  struct Case {
    const char* line;
    const char* name;
    const char* flags;
    const char* before = "";  // a line before the frame's
  };
  const Case cases[] = {
      {"Frame frm-wheel__hge {", "wheel", "hge"},
      {"Frame Wheel {", "wheel", ""},
      {"Frame frm-hull__e2x {", "hull", "e2"},
      {"Frame frm-a_b {", "a_b", ""},
      {"Frame SI_FrameBasePoseMatrix {", "si_framebaseposematrix", ""},
      // Windows line ends with the brace on a line of its own.
      {"Frame wheel\r\n{\r", "wheel", ""},
      // Only a line that starts with "template" declares a template.
      {"Frame TemplateRoot {", "templateroot", ""},
      {"Frame frm-a {", "a", "", "// written with the default template set"},
      // The writer's form of an empty name, with and without flags.
      {"Frame frm- {", "", ""},
      {"Frame frm-__eg {", "", "eg"},
  };
  for (const Case& c : cases) {
    const Model model =
        readText(std::string("xof 0302txt 0032\n") + c.before + "\n" + c.line + "\n}\n");
    EXPECT_EQ(model.root.name, c.name) << c.line;
    std::string flags;
    if (model.root.emissive) flags += 'e';
    if (model.root.renderBackwards) flags += '2';
    if (model.root.animated) flags += 'h';
    if (model.root.gFlag) flags += 'g';
    std::string expected = c.flags;
    std::sort(expected.begin(), expected.end());
    std::sort(flags.begin(), flags.end());
    EXPECT_EQ(flags, expected) << c.line;
  }
}

TEST(ModelReader, BasePoseBlockBecomesAChildFrame) {
  const Model model = readText(
      "xsi 0101txt 0032\nFrame frm-a {\n   SI_FrameBasePoseMatrix {\n      1,0,0,0,\n"
      "      0,1,0,0,\n      0,0,1,0,\n      0,0,0,1;;\n   }\n}\n");
  ASSERT_EQ(model.root.children.size(), 1u);
  EXPECT_EQ(model.root.children[0].name, "aseposematrix");
}

TEST(ModelReader, IdenticalMaterialsOfTwoMeshesAreMerged) {
  const std::string mesh =
      " Frame %s {\n  Mesh m {\n   1;\n   0;0;0;;\n   1;\n   1;0;;\n   MeshMaterialList {\n"
      "    1;\n    1;\n    0;;\n    Material {\n     0.5;0.5;0.5;1;;\n     10;\n     0;0;0;;\n"
      "     0;0;0;;\n     %s\n    }\n   }\n  }\n }\n";
  const auto frame = [&](const char* name, const char* texture) {
    std::string s = mesh;
    s.replace(s.find("%s"), 2, name);
    s.replace(s.find("%s"), 2, texture);
    return s;
  };
  const Model model =
      readText("xof 0302txt 0032\nFrame root {\n" + frame("a", "") + frame("b", "") +
               frame("c", "TextureFilename { \"t.bmp\"; }") + "}\n");
  ASSERT_EQ(model.root.children.size(), 3u);
  ASSERT_EQ(model.materials.size(), 2u) << "a textured material is a separate one";
  EXPECT_EQ(model.root.children[0].materialList.materials, std::vector<int>{0});
  EXPECT_EQ(model.root.children[1].materialList.materials, std::vector<int>{0});
  EXPECT_EQ(model.root.children[2].materialList.materials, std::vector<int>{1});
}

TEST(ModelReader, SeveralTopLevelFramesBecomeChildrenOfAnUnnamedRoot) {
  const Model model = readText(
      "xof 0302txt 0032\nFrame a {\n Frame a1 {\n }\n}\nFrame b {\n}\n"
      "AnimationSet {\n Animation anim-a1 {\n  {frm-a1}\n  AnimationKey {\n   0;\n   1;\n"
      "   0; 1; 5;;;\n  }\n }\n}\n");
  EXPECT_EQ(model.root.name, "");
  ASSERT_EQ(model.root.children.size(), 2u);
  EXPECT_EQ(model.root.children[0].name, "a");
  EXPECT_EQ(model.root.children[1].name, "b");
  ASSERT_EQ(model.root.children[0].children.size(), 1u);
  EXPECT_TRUE(model.root.children[0].children[0].hasAnimation);
}

TEST(ModelReader, KeysOfAnAnimationNamingNoFrameAreDropped) {
  const Model model = readText(
      "xsi 0101txt 0032\nFrame frm-a {\n}\nAnimationSet {\n   Animation anim-x {\n"
      "      {frm-nothere}\n      SI_AnimationKey {\n         0;\n         1;\n"
      "         0; 1; 5;;;\n      }\n   }\n}\n");
  EXPECT_FALSE(model.root.hasAnimation);
  EXPECT_TRUE(model.root.animationKey.keys.empty());
}

TEST(ModelReader, RefusalsAndLoadsThatEndEarly) {
  struct Case {
    const char* file;
    LoadStatus status;
    const char* caption;
    int line;
  };
  const Case cases[] = {
      {"capital_header.x", LoadStatus::Loaded, "", 0},
      {"binary.x", LoadStatus::NotValid, "Not a valid .X file", 0},
      {"no_such_file.x", LoadStatus::Missing, "", 0},
      {"bad_number.x", LoadStatus::EndedEarly, "Unable to read the whole file", 6},
      {"long_line.x", LoadStatus::EndedEarly, "Unable to read the whole file", 3},
      {"material_reference.x", LoadStatus::EndedEarly, "Unable to read the whole file", 14},
  };
  for (const Case& c : cases) {
    Model model;
    const LoadResult r = ReadModelFile(fixture(c.file), model);
    EXPECT_EQ(r.status, c.status) << c.file;
    EXPECT_EQ(r.caption, c.caption) << c.file;
    EXPECT_EQ(r.line, c.line) << c.file;
    if (!r.caption.empty()) {
      EXPECT_NE(r.text.find(c.file), std::string::npos) << r.text;
    }
    EXPECT_EQ(model.root.selectState, 1) << c.file;
  }
#ifndef _WIN32
  // Paths that are not plain missing files: a FIFO without a writer (opening it must not wait),
  // a symbolic link that leads to itself, and a folder that may not be searched (root may search
  // any, so that row needs another user).
  namespace fs = std::filesystem;
  const test::ScratchFolder scratch;
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "noperm");
  ASSERT_EQ(mkfifo((dir / "fifo.x").c_str(), 0600), 0);
  fs::create_symlink("loop.x", dir / "loop.x");
  std::ofstream(dir / "noperm" / "m.xsi") << "xsi 0101txt 0032\n";
  fs::permissions(dir / "noperm", fs::perms::none);
  struct Made {
    fs::path path;
    LoadStatus status;
  };
  std::vector<Made> made = {{dir / "fifo.x", LoadStatus::CannotOpen},
                            {dir / "loop.x", LoadStatus::CannotOpen},
                            {dir / "loop.x" / "m.xsi", LoadStatus::CannotOpen},
                            {dir / "gone" / "m.xsi", LoadStatus::Missing}};
  if (geteuid() != 0) made.push_back({dir / "noperm" / "m.xsi", LoadStatus::CannotOpen});
  for (const Made& m : made) {
    // The complete DirectX reader reports such paths as the strict reader does.
    Model model, complete;
    ImportReport report;
    for (const LoadResult& r :
         {ReadModelFile(m.path.string(), model), ReadXFile(m.path.string(), complete, report)}) {
      EXPECT_EQ(r.status, m.status) << m.path;
      if (m.status == LoadStatus::CannotOpen) {
        EXPECT_EQ(r.caption, "Unable to open file");
      }
    }
  }
  fs::permissions(dir / "noperm", fs::perms::owner_all);
#endif

  Model partial;
  ReadModelFile(fixture("bad_number.x"), partial);
  EXPECT_EQ(partial.root.vertices.size(), 1u) << "what was read before the failure stays";
  Model referenced;
  ReadModelFile(fixture("material_reference.x"), referenced);
  EXPECT_TRUE(referenced.root.children.empty()) << "nothing is read after the failure";
}

// No spelling of a number that is not finite is read as one, in a vertex, a matrix or a
// material: the load ends there.
TEST(ModelReader, NumbersThatAreNotFiniteEndTheLoad) {
  for (const char* number : {"inf", "-INF", "nan", "infinity", "1e39", "-3.5e38"}) {
    for (const char* where : {"vertex", "matrix", "power"}) {
      SCOPED_TRACE(std::string(number) + " in the " + where);
      const std::string n = number;
      const std::string w = where;
      const std::string text =
          "xof 0302txt 0032\nFrame f {\nFrameTransformMatrix {\n" +
          std::string(w == "matrix" ? n : "1") +
          ",0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\nMesh m {\n3;\n" + (w == "vertex" ? n : "0") +
          ";0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\nMeshMaterialList {\n1;\n1;\n0;;\n"
          "Material {\n1;1;1;1;;\n" +
          (w == "power" ? n : "5") + ";\n0;0;0;;\n0;0;0;;\n}\n}\n}\n}\n";
      Model model;
      const LoadResult r = ReadModelText(text, "test.x", model, "", false);
      EXPECT_EQ(r.status, LoadStatus::EndedEarly);
      EXPECT_NE(r.reason.find("a number was expected"), std::string::npos) << r.reason;
    }
  }
}

TEST(ModelReader, AFileThatStopsInsideABlockLoadsAndSaysSo) {
  const std::string head = "xof 0302txt 0032\nFrame a {\n Frame b {\n";
  const std::string mesh = "  Mesh m {\n   3;\n   0;0;0;,\n   1;0;0;,\n   0;1;0;;\n";
  const std::string keys = "AnimationSet {\n Animation {\n  {frm-a}\n";
  struct Case {
    std::string text;
    bool inside;
  };
  const Case cases[] = {
      {head + " }\n}\n", false}, {head + " }\n}", false},  // no line feed after the last brace
      {head + " }\n", true},     {head + mesh, true},     {head + " }\n}\n" + keys, true},
  };
  for (const Case& c : cases) {
    LoadResult r;
    const Model model = readText(c.text, &r);
    EXPECT_EQ(r.status, LoadStatus::Loaded) << c.text;
    EXPECT_EQ(r.endedInsideBlock, c.inside) << c.text;
    EXPECT_EQ(model.root.children.size(), 1u) << c.text;
  }
}

TEST(ModelReader, DeepNestingEndsTheLoadWithAValidModel) {
  std::string text = "xof 0302txt 0032\n";
  for (int i = 0; i < 5000; ++i) text += "Frame f {\n";
  LoadResult r;
  const Model model = readText(text, &r);
  EXPECT_EQ(r.status, LoadStatus::EndedEarly);
  EXPECT_NE(r.reason.find("nested"), std::string::npos);
  EXPECT_EQ(SubtreeHeight(model.root), kMaxFrameDepth);
  // The deepest tree the reader keeps is one the writer saves into a file that opens again.
  Model again;
  const LoadResult back = ReadModelText(XsiText(model), "deep.xsi", again);
  EXPECT_TRUE(back.ok()) << back.text;
  EXPECT_EQ(SubtreeHeight(again.root), kMaxFrameDepth);
}

TEST(ModelReader, HugeCountsInADamagedFileDoNotAllocateBeyondTheFile) {
  LoadResult r;
  const Model model = readText(
      "xof 0302txt 0032\nFrame a {\n Mesh m {\n  2000000000;\n  1;2;3;,\n  4;5;6;;\n"
      "  2000000000;\n  2000000000;0,1;\n",
      &r);
  // The counts run into the following numbers until the text runs out or stops making sense.
  EXPECT_LE(model.root.vertices.size(), 3u);
  EXPECT_LE(model.root.faces.size(), 1u);
  EXPECT_NE(r.status, LoadStatus::Loaded);
  // The smallest count there is, where a face list's count of entries goes.
  const Model lowest = readText(
      "xof 0302txt 0032\nFrame a {\n Mesh m {\n  1;\n  0;0;0;;\n  1;\n  3;0,0,0;;\n"
      "  MeshNormals {\n   1;\n   0;0;1;;\n   -2147483648;\n  }\n }\n}\n",
      &r);
  EXPECT_TRUE(lowest.root.normals.faceNormalIndices.empty());
}

// Emissive frames hold colours without blue with red and green exchanged in the file; a small
// blue that is not 0 never causes an exchange.
TEST(ModelReader, EmissiveFramesExchangeRedAndGreenOfColoursWithoutBlue) {
  struct Case {
    const char* frame;
    const char* faceColor;
    Vector diffuse;
  };
  const Case cases[] = {
      {"frm-a__e", "0.2;0.6;0.0;1.0;;", {0.6f, 0.2f, 0.0f}},
      {"frm-a__e", "0.2;0.6;0.01;1.0;;", {0.2f, 0.6f, 0.01f}},
      {"a", "0.2;0.6;0.0;1.0;;", {0.2f, 0.6f, 0.0f}},
  };
  for (const Case& c : cases) {
    const Model model = readText(
        std::string("xof 0302txt 0032\nFrame ") + c.frame +
        " {\n Mesh m {\n  1;\n  0;0;0;;\n  1;\n  1;0;;\n  MeshMaterialList {\n   1;\n   1;\n"
        "   0;;\n   Material {\n    " +
        c.faceColor + "\n    1;\n    0;0;0;;\n    0;0;0;;\n   }\n  }\n }\n}\n");
    ASSERT_EQ(model.materials.size(), 1u) << c.frame << " " << c.faceColor;
    EXPECT_EQ(model.materials[0].diffuse, c.diffuse) << c.frame << " " << c.faceColor;
  }
}

// Counts are 32-bit: the smallest one reads (as nothing to read), one past the largest is no
// number.
TEST(ModelReader, CountsAtTheEdgesOfTheirRange) {
  struct Case {
    std::string count;
    LoadStatus status;
    const char* reason = "a number was expected";
  };
  const Case cases[] = {
      {"-2147483648", LoadStatus::Loaded},
      {"2147483648", LoadStatus::EndedEarly},
      // Longer than any number can be, though its value would fit.
      {std::string(2000, '0') + "1", LoadStatus::EndedEarly, "a number longer than 1023"}};
  for (const Case& c : cases) {
    LoadResult r;
    const Model model = readText(std::string("xof 0302txt 0032\nFrame a {\n Mesh m {\n  1;\n"
                                             "  0;0;0;;\n  ") +
                                     c.count + ";\n }\n}\n",
                                 &r);
    EXPECT_EQ(r.status, c.status) << c.count << ": " << r.reason;
    if (c.status == LoadStatus::EndedEarly) {
      EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << r.reason;
      EXPECT_EQ(r.line, 6) << c.count;
    }
    EXPECT_TRUE(model.root.faces.empty()) << c.count;
  }
}

TEST(ModelReader, TextureNamesKeepOnlyThePartAfterTheLastSlash) {
  const char* names[][2] = {
      {"textures/wood.bmp", "wood.bmp"}, {"a/b/wood.bmp", "wood.bmp"}, {"a\\b.bmp", "a\\b.bmp"}};
  for (const auto& n : names) {
    const Model model = readText(
        std::string("xof 0302txt 0032\nFrame a {\n Mesh m {\n  1;\n  0;0;0;;\n  1;\n  1;0;;\n"
                    "  MeshMaterialList {\n   1;\n   1;\n   0;;\n   Material {\n    1;1;1;1;;\n"
                    "    1;\n    0;0;0;;\n    0;0;0;;\n    TextureFilename {\n     \"") +
        n[0] + "\";\n    }\n   }\n  }\n }\n}\n");
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].textureFile, n[1]);
  }
}

}  // namespace
}  // namespace cme

namespace cme {
namespace {

// A model names its texture in capitals; the file beside it is stored in lower case, and the
// load runs from another directory.
TEST(ModelReader, TexturesBesideTheModelAreFoundWhateverTheirLetterCase) {
  namespace fs = std::filesystem;
  const test::ScratchFolder scratch;
  const fs::path& dir = scratch.path();
  {
    // A 2 x 3 uncompressed 24-bit TGA.
    std::ofstream tga(dir / "wood.tga", std::ios::binary);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 24, 0};
    tga.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 6 * 3; ++i) tga.put(static_cast<char>(i));
  }
  {
    std::ofstream x(dir / "model.x");
    x << "xof 0302txt 0032\nFrame a {\n Mesh m {\n  1;\n  0;0;0;;\n  1;\n  1;0;;\n"
         "  MeshMaterialList {\n   1;\n   1;\n   0;;\n   Material {\n    1;1;1;1;;\n"
         "    1;\n    0;0;0;;\n    0;0;0;;\n    TextureFilename {\n     \"WOOD.TGA\";\n"
         "    }\n   }\n  }\n }\n}\n";
  }
  Model model;
  ASSERT_TRUE(ReadModelFile((dir / "model.x").string(), model).ok());
  ASSERT_EQ(model.materials.size(), 1u);
  EXPECT_EQ(model.materials[0].texture->width, 2);
  EXPECT_EQ(model.materials[0].texture->height, 3);
}

// Lists long enough to be read in shares on several threads: an intact one reads whole and in
// order, and a damaged record ends the load at its own line with every record before it kept,
// as it does for a short list.
TEST(ModelReader, LongListsReadWholeAndStopAtTheirFirstDamagedRecord) {
  constexpr int kVertices = 300000;
  std::string head =
      "xof 0302txt 0032\nFrame a {\n Mesh m {\n  " + std::to_string(kVertices) + ";\n";
  std::string vertices;
  for (int i = 0; i < kVertices; ++i) {
    vertices += "  " + std::to_string(i) + ".5;" + std::to_string(-i) + ";0.25;" +
                (i + 1 < kVertices ? ",\n" : ";\n");
  }
  const std::string tail = "  1;\n  3;0,1,2;;\n }\n}\n";
  const int headLines = 4;  // the header line and the three lines of `head`

  LoadResult r;
  Model whole = readText(head + vertices + tail, &r);
  ASSERT_EQ(r.status, LoadStatus::Loaded) << r.text;
  ASSERT_EQ(whole.root.vertices.size(), static_cast<std::size_t>(kVertices));
  for (int i : {0, 1, 65535, 65536, 123457, kVertices - 1}) {
    EXPECT_EQ(whole.root.vertices[i],
              (Vector{static_cast<float>(i) + 0.5f, static_cast<float>(-i), 0.25f}))
        << i;
  }
  ASSERT_EQ(whole.root.faces.size(), 1u);

  for (int damaged : {70001, 250000}) {
    std::string text = head + vertices + tail;
    const std::string record = "  " + std::to_string(damaged) + ".5;";
    const std::size_t at = text.find(record);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 2, 1, "x");
    Model partial = readText(text, &r);
    EXPECT_EQ(r.status, LoadStatus::EndedEarly) << damaged;
    EXPECT_EQ(r.line, headLines + damaged + 1) << damaged;
    EXPECT_EQ(partial.root.vertices.size(), static_cast<std::size_t>(damaged)) << damaged;
    EXPECT_TRUE(partial.root.faces.empty()) << damaged;
  }
}

#ifndef _WIN32
// Another program shortens the file while it is read (an exporter still writing it): the load
// ends, with or without a message, and never takes the process with it.
TEST(ModelReader, AFileShortenedWhileItIsReadEndsTheLoad) {
  const test::ScratchFolder scratch;
  const test::ShrinkingFile file(scratch);
  for (int attempt = 0; attempt < 3; ++attempt) {
    Model model;
    LoadResult r;
    ASSERT_NO_FATAL_FAILURE(
        file.ReadWhileCut([&](const std::string& path) { return ReadModelFile(path, model); }, r));
    EXPECT_TRUE(r.status == LoadStatus::Loaded || r.status == LoadStatus::EndedEarly) << r.text;
    if (r.status == LoadStatus::EndedEarly) {
      EXPECT_EQ(r.caption, "Unable to read the whole file");
    }
  }
}
#endif

}  // namespace
}  // namespace cme
