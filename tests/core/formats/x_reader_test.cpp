// The complete DirectX reader on small files written here: every encoding gives the same model,
// comments, references, meshes outside frames, animation keys, and what it notes.
#include "core/formats/directx/x_reader.h"

#include "core/formats/xsi/model_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/animation/frame_pose.h"
#include "core/scene/frame_cursor.h"
#include "core/textures/texture_file.h"
#include "support/scratch_folder.h"
#include "x_test_files.h"

#ifndef _WIN32
#include "shrinking_file.h"
#endif

namespace cme {
namespace {

using test::BinaryX;
using test::Compress;

// Everything one read leaves behind. The model and report are kept beside the result, so a caller
// can still look at what was read before a fault.
struct Read {
  Model model;
  ImportReport report;
  LoadResult result;
};

// Reads from memory under the name "test.x", the name that the messages of damaged input are later
// searched for. The model and report start empty on each call, so no notes carry over from one
// read to the next.
Read read(const std::string& data) {
  Read r;
  r.result = ReadXData(data, "test.x", r.model, r.report, "", false);
  return r;
}

// The kind must match exactly but the text only in part, so callers can name the telling words and
// leave out counts or positions. A note of the right text under another kind does not count.
bool hasNote(const ImportReport& report, NoteKind kind, const std::string& part) {
  return std::any_of(report.notes.begin(), report.notes.end(), [&](const ImportNote& n) {
    return n.kind == kind && n.text.find(part) != std::string::npos;
  });
}

// Joins the notes one to a line, for the message of a failed expectation. No expectation compares
// this text.
std::string notes(const ImportReport& report) {
  std::string s;
  for (const ImportNote& n : report.notes) s += FormatNote(n) + "\n";
  return s;
}

// A triangle and a quad over four shared vertices, with two materials, one normal and one texture
// coordinate per vertex. It has no header, so each caller puts its own in front, and the line feed
// that opens the string ends that header line. The values must stay equal to those in boxBinary,
// which the encoding comparison relies on.
const char* const kBoxBody = R"(
Frame Box {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,3,4,1;; }
 Mesh BoxMesh {
  4;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
  2;
  3;0,1,2;, 4;0,1,2,3;;
  MeshMaterialList { 2; 2; 0, 1;;
   Material { 1.0;0.0;0.0;1.0;; 10.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;;
    TextureFilename { "tex/wood.bmp"; }
   }
   Material { 0.0;1.0;0.0;1.0;; 20.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
  }
  MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 4;0,0,0,0;; }
  MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.5;; }
 }
}
)";

// The box of kBoxBody as binary tokens, with the same values in the same order. Both parameters
// change only the encoding, the width of the reals and the bytes after a string, so every
// combination has to read as the same model.
std::string boxBinary(int floatBits, int stringSeparatorBytes = 2) {
  BinaryX b(floatBits);
  b.object("Frame", "Box").object("FrameTransformMatrix");
  b.reals({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1}).close();
  b.object("Mesh", "BoxMesh").ints({4}).reals({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  // Without punctuation the counts and indices run together in one list: 2 faces, then 3 corners
  // 0, 1, 2, then 4 corners 0, 1, 2, 3. The reader has to split it by the counts alone.
  b.ints({2, 3, 0, 1, 2, 4, 0, 1, 2, 3});
  b.object("MeshMaterialList").ints({2, 2, 0, 1});
  b.object("Material").reals({1, 0, 0, 1, 10, 0.5, 0.5, 0.5, 0, 0, 0});
  // The first close ends TextureFilename, the second the Material around it. The next material
  // must begin at the level of the list.
  b.object("TextureFilename").string("tex/wood.bmp", stringSeparatorBytes).close().close();
  b.object("Material").reals({0, 1, 0, 1, 20, 0, 0, 0, 0, 0, 0}).close();
  b.close();
  b.object("MeshNormals").ints({1}).reals({0, 0, 1}).ints({2, 3, 0, 0, 0, 4, 0, 0, 0, 0}).close();
  b.object("MeshTextureCoords").ints({4}).reals({0, 0, 1, 0, 1, 1, 0, 1.5}).close();
  b.close().close();
  return b.bytes;
}

TEST(XReader, ReadsTheBoxModelFromText) {
  const Read r = read(std::string("xof 0303txt 0032") + kBoxBody);
  ASSERT_TRUE(r.result.ok()) << r.result.text;
  EXPECT_EQ(r.report.reader, "complete");
  const Frame& box = r.model.root;
  // Names come out in lower case: the file says "Box".
  EXPECT_EQ(box.name, "box");
  // The matrix is stored in the order of the file, so the last row, elements 12 to 14, holds the
  // offset 2, 3, 4.
  EXPECT_EQ(box.frameMatrix.m[12], 2.0f);
  ASSERT_EQ(box.vertices.size(), 4u);
  EXPECT_EQ(box.vertices[2], (Vector{1, 1, 0}));
  ASSERT_EQ(box.faces.size(), 2u);
  EXPECT_EQ(box.faces[1], (FaceP{0, 1, 2, 3}));
  EXPECT_EQ(box.normals.faceNormalIndices[1], (FaceP{0, 0, 0, 0}));
  // The file gives a single normal, yet two are expected here, one for each face, so they cannot
  // have been taken from the file.
  EXPECT_EQ(box.faceNormals.normals.size(), 2u) << "derived data is computed";
  // Per-vertex coordinates with v downwards become ours, v upwards, per face corner.
  EXPECT_EQ(box.textureCoords.textureCoords[3], (TwoDVect{0, -0.5f}));
  // The file gives one coordinate per vertex, so the corner indices of the faces serve for the
  // coordinates too. The last one above shows the turn of v: 1 - 1.5 = -0.5.
  EXPECT_EQ(box.textureCoords.textureFaces, box.faces);
  ASSERT_EQ(r.model.materials.size(), 2u);
  // The folder "tex/" is dropped and only the file's own name is kept.
  EXPECT_EQ(r.model.materials[0].textureFile, "wood.bmp");
  EXPECT_EQ(r.model.materials[1].power, 20.0f);
  EXPECT_EQ(box.materialList.faceIndexes, (std::vector<int>{0, 1}));
  EXPECT_EQ(box.materialList.materials, (std::vector<int>{0, 1}));
  EXPECT_EQ(box.selectState, 1);
  // Sound input must leave no notes at all. A note added for harmless input would fail here and
  // print itself.
  EXPECT_TRUE(r.report.notes.empty()) << notes(r.report);
}

TEST(XReader, EveryEncodingGivesTheSameModel) {
  const std::string text = std::string("xof 0302txt 0032") + kBoxBody;
  // Plain 32-bit text is the yardstick. Its own values are checked in the test before, so here it
  // only has to load.
  const Read reference = read(text);
  ASSERT_TRUE(reference.result.ok());
  struct Case {
    const char* what;
    std::string data;
  };
  // The cases vary one thing at a time and then combine them: width of reals, version and letter
  // case of the header, string separator, and compression over both text and binary.
  const Case cases[] = {
      {"text, 64-bit", std::string("xof 0302txt 0064") + kBoxBody},
      {"text, version 0303, capitals", std::string("XOF 0303TXT 0032") + kBoxBody},
      {"binary, 32-bit reals", boxBinary(32)},
      {"binary, 64-bit reals", boxBinary(64)},
      {"binary, strings with a 4-byte separator", boxBinary(32, 4)},
      {"binary, 64-bit reals, strings with a 4-byte separator", boxBinary(64, 4)},
      {"compressed text", Compress(text)},
      {"compressed binary", Compress(boxBinary(32))},
      {"compressed binary, strings with a 4-byte separator", Compress(boxBinary(32, 4))},
  };
  for (const Case& c : cases) {
    const Read r = read(c.data);
    ASSERT_TRUE(r.result.ok()) << c.what << ": " << r.result.text;
    EXPECT_TRUE(SameFrameData(r.model.root, reference.model.root)) << c.what;
    // The materials lie in the model and not in the frame, so they need a comparison of their own.
    // The count is asserted first because the loop indexes both lists.
    ASSERT_EQ(r.model.materials.size(), 2u) << c.what;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(SameMaterialData(r.model.materials[i], reference.model.materials[i])) << c.what;
    }
  }
}

// Binary reals hold any bit pattern, and 64-bit ones values beyond a float: whatever is not a
// finite float is repaired, and the report says how many.
TEST(XReader, RealsThatAreNotFiniteAreRepairedWithANote) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int bits : {32, 64}) {
    SCOPED_TRACE(bits);
    BinaryX b(bits);
    b.object("Frame", "Box").object("FrameTransformMatrix");
    // Two bad numbers, at elements 0 and 13. They fall on a one and a zero of the identity, so the
    // two repairs can be told apart below.
    b.reals({nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, inf, 4, 1}).close();
    // Three more: vertex 1 gets a bad x, vertex 2 a bad y and z. 1e300 is a finite double but far
    // above the largest float, about 3.4e38, so only the 64-bit case can carry it; the 32-bit case
    // uses infinity instead.
    b.object("Mesh").ints({3}).reals({0, 0, 0, bits == 64 ? 1e300 : inf, 0, 0, 0, -inf, nan});
    b.ints({1, 3, 0, 1, 2});
    b.object("MeshMaterialList").ints({1, 1, 0});
    // The last two, the green of the diffuse colour and the power. With 2 from the matrix and 3
    // from the vertices, that makes the 7 in the expected note.
    b.object("Material").reals({1, nan, 0, 1, inf, 0.5, 0.5, 0.5, 0, 0, 0}).close().close();
    b.close().close();
    const Read r = read(b.bytes);
    ASSERT_TRUE(r.result.ok()) << r.result.text;
    const Frame& box = r.model.root;
    EXPECT_EQ(box.frameMatrix.m[0], 1.0f) << "the identity's element";
    EXPECT_EQ(box.frameMatrix.m[13], 0.0f);
    EXPECT_EQ(box.vertices.at(1), (Vector{0, 0, 0}));
    EXPECT_EQ(box.vertices.at(2), (Vector{0, 0, 0}));
    // The bounds must come from the repaired vertices. Taken before the repair, they would hold
    // the infinity or the huge value.
    EXPECT_EQ(box.boundsMax, (Vector{0, 0, 0}));
    ASSERT_EQ(r.model.materials.size(), 1u);
    EXPECT_EQ(r.model.materials[0].diffuse.y, 0.0f);
    EXPECT_EQ(r.model.materials[0].power, 0.0f);
    EXPECT_TRUE(hasNote(r.report, NoteKind::Repaired,
                        "7 numbers that were not finite (infinite or NaN) set to 0"))
        << notes(r.report);
  }
}

TEST(XReader, CompressedBlocksCarryTheirDictionaryAcrossThe32KBoundary) {
  // A long mesh whose text repeats itself, so that blocks refer back into the one before.
  std::string text = "xof 0302txt 0032\nFrame Big {\n Mesh Grid {\n  5000;\n";
  // The remainders by 97 and 13 repeat together every 97 * 13 = 1261 lines, about 23 KB of text.
  // That is less than the 32 KB window, so a block can point back at the same lines in the block
  // before it.
  for (int i = 0; i < 5000; ++i) {
    text += "  " + std::to_string(i % 97) + ".25;" + std::to_string(i % 13) + ".5;0.0;" +
            (i + 1 < 5000 ? ",\n" : ";\n");
  }
  text += "  1;\n  3;0,1,4999;;\n }\n}\n";
  // More than two full blocks, so the dictionary has to be handed on more than once. A shorter
  // text would let the test pass without trying it.
  ASSERT_GT(text.size(), 2u * 32 * 1024);
  const Read plain = read(text);
  const Read packed = read(Compress(text));
  ASSERT_TRUE(packed.result.ok()) << packed.result.text;
  EXPECT_EQ(packed.model.root.vertices.size(), 5000u);
  EXPECT_TRUE(SameFrameData(plain.model.root, packed.model.root));

  // A damaged second block ends the read at its offset, with the first block's objects kept.
  std::string broken = Compress(text);
  // The search starts beyond the first block's own "CK" signature, so that it finds the next block
  // and not the one at the front.
  const std::size_t second = broken.find("CK", 24 + 6);
  ASSERT_NE(second, std::string::npos);
  // An exclusive or with a value other than zero changes the byte whatever it was, so the damage
  // does not depend on what the compressor wrote.
  broken[second + 5] = static_cast<char>(broken[second + 5] ^ 0x5a);
  const Read damaged = read(broken);
  EXPECT_EQ(damaged.result.status, LoadStatus::EndedEarly);
  // Compressed input gives its position as an offset, where plain text gives a line.
  EXPECT_NE(damaged.result.text.find("test.x, offset 0x"), std::string::npos)
      << damaged.result.text;
  // The frame's name stands at the start of the text, inside the first block, so it must outlive
  // the fault in the second.
  EXPECT_EQ(damaged.model.root.name, "big");
}

// Both comment signs, # and //, are tried in places where a token could still be expected: between
// a keyword, its name and its brace, right after a comma with no space, and at the very end with
// no line feed to close the comment.
TEST(XReader, CommentsMayStandAnywhere) {
  const Read r = read(R"(xof 0303txt 0032
# a comment before everything
Frame // after the identifier
  Tri # after the name
{ // after the brace
 Mesh {
  3; // count
  0.0;0.0;0.0;, # after a vector
  1.0;0.0;0.0;,// without a space
  0.0;1.0;0.0;;
  1;
  3;0,1,2;; # last
 }
}
// the end)");
  ASSERT_TRUE(r.result.ok()) << r.result.text;
  EXPECT_EQ(r.model.root.name, "tri");
  // A comment wrongly taken as data, or one that swallowed the next line, would change the count
  // of vertices or their values.
  EXPECT_EQ(r.model.root.vertices.size(), 3u);
  EXPECT_EQ(r.model.root.vertices[1], (Vector{1, 0, 0}));
  EXPECT_EQ(r.model.root.faces.size(), 1u);
}

// The template declares Thing, but its objects still count as unknown. SkinWeights stands inside a
// mesh, so passing over it must also leave the reader at the right place to finish the mesh.
TEST(XReader, TemplatesAndUnknownObjectsArePassedOverAndListed) {
  const Read r = read(R"(xof 0302txt 0032
template Thing { <01234567-89ab-cdef-0123-456789abcdef> DWORD n; array FLOAT f[n]; [...] }
Thing first { 2; 1.0, 2.0;; Thing { 1; } }
Thing second { 0;; }
Frame F {
 Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  SkinWeights { "F"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
 }
}
)");
  ASSERT_TRUE(r.result.ok()) << r.result.text;
  EXPECT_TRUE(r.model.root.hasMesh);
  // Three objects are called Thing, but one lies inside the first. It goes with its parent, so the
  // count is 2, for first and second.
  EXPECT_TRUE(hasNote(r.report, NoteKind::PassedOver, "the unknown object Thing (2 times"))
      << notes(r.report);
  EXPECT_TRUE(hasNote(r.report, NoteKind::PassedOver, "SkinWeights")) << notes(r.report);
}

// References are tried at each level: a material within a material list, with an identifier after
// the name, a mesh within a frame, a frame within a frame, and a name that nothing defines.
TEST(XReader, ReferencesReachMaterialsMeshesAndFramesDefinedElsewhere) {
  const Read r = read(R"(xof 0302txt 0032
Material Red { 1.0;0.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Mesh Shared { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
 MeshMaterialList { 1; 1; 0;; { Red <00000000-0000-0000-0000-000000000000> } }
}
Frame Wheel { { Shared } }
Frame Car {
 Frame Left { { Shared } }
 { Wheel }
 { Nothing }
}
)");
  ASSERT_TRUE(r.result.ok()) << r.result.text;
  // The referenced mesh and frame are definitions: only the car is placed.
  const Frame& car = r.model.root;
  EXPECT_EQ(car.name, "car");
  // Wheel becomes a child at the place of its reference, after Left. {Nothing} adds no child and
  // only leaves a note.
  ASSERT_EQ(car.children.size(), 2u);
  EXPECT_EQ(car.children[0].name, "left");
  EXPECT_EQ(car.children[1].name, "wheel");
  for (const Frame& c : car.children) {
    EXPECT_EQ(c.vertices.size(), 3u) << c.name;
    EXPECT_EQ(c.materialList.materials, std::vector<int>{0}) << c.name;
  }
  // The mesh is used twice but its material exists once, and both copies point at index 0.
  ASSERT_EQ(r.model.materials.size(), 1u);
  EXPECT_EQ(r.model.materials[0].diffuse, (Vector{1, 0, 0}));
  EXPECT_TRUE(hasNote(r.report, NoteKind::PassedOver, "{Nothing}")) << notes(r.report);
}

// B refers both to its parent A and to itself. Following either reference would copy a frame into
// its own inside without end, so both are dropped with a note and B stays empty.
TEST(XReader, AFrameThatRefersToItselfIsNotCopiedForever) {
  const Read r = read("xof 0302txt 0032\nFrame A { Frame B { { A } { B } } }\n");
  ASSERT_TRUE(r.result.ok());
  ASSERT_EQ(r.model.root.children.size(), 1u);
  EXPECT_TRUE(r.model.root.children[0].children.empty());
  EXPECT_TRUE(hasNote(r.report, NoteKind::Repaired, "refers to itself")) << notes(r.report);
}

// A frame that holds one mesh carries it itself, as in the box model. With two meshes each becomes
// a child, in the order of the file and among the frames already there.
TEST(XReader, MeshesOutsideFramesAndSeveralInOneFrameBecomeFramesOfTheirOwn) {
  const std::string tri = "{ 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }";
  Read r = read("xof 0302txt 0032\nMesh Lone " + tri + "\n");
  ASSERT_TRUE(r.result.ok());
  EXPECT_EQ(r.model.root.name, "lone");
  EXPECT_TRUE(r.model.root.hasMesh);
  EXPECT_TRUE(hasNote(r.report, NoteKind::Converted, "top level became the frame lone"));

  // The whole result is replaced, so the note about Lone cannot satisfy a later check.
  r = read("xof 0302txt 0032\nFrame Body { Mesh Hull " + tri + " Frame Gun {} Mesh " + tri +
           " }\n");
  ASSERT_TRUE(r.result.ok());
  const Frame& body = r.model.root;
  EXPECT_FALSE(body.hasMesh);
  ASSERT_EQ(body.children.size(), 3u);
  EXPECT_EQ(body.children[0].name, "hull");
  EXPECT_EQ(body.children[1].name, "gun");
  // The mesh has no name, so one is made from the frame and the mesh's number: the second mesh of
  // body is body_mesh2. Gun lies between the two but is not counted.
  EXPECT_EQ(body.children[2].name, "body_mesh2");
  EXPECT_TRUE(body.children[0].hasMesh && body.children[2].hasMesh);
  EXPECT_EQ(body.children[2].pathDepth, 1) << "addresses are refreshed";
  EXPECT_EQ(body.children[2].selectState, 2);
}

// The list promises two slots and gives one face entry, 1, for two faces, and then a single
// material. The entry points at the very slot that the file leaves out, so the missing material
// must be filled in for the faces to have one.
TEST(XReader, MaterialListsOfOneEntryAndShortListsOfMaterials) {
  const Read r = read(R"(xof 0302txt 0032
Frame F { Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;; 2; 3;0,1,2;, 3;1,3,2;;
 MeshMaterialList { 2; 1; 1;;
  Material { 0.2;0.6;0.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
 }
} }
)");
  ASSERT_TRUE(r.result.ok());
  const Frame& f = r.model.root;
  // One entry stands for every face.
  EXPECT_EQ(FaceSlot(f.materialList, 0), 1);
  EXPECT_EQ(FaceSlot(f.materialList, 1), 1);
  // Two slots promised, one given: the second is a default material.
  ASSERT_EQ(f.materialList.materials.size(), 2u);
  // The default material is added to the model as well, so the second slot has a real entry to
  // point at.
  EXPECT_EQ(r.model.materials.size(), 2u);
  EXPECT_TRUE(hasNote(r.report, NoteKind::Repaired, "names 2 materials but gives 1"));
}

// "frm-" in front and the letters after "__" are taken off the name and become flags, which leaves
// "wheel".
TEST(XReader, FrameNamesGiveFlagsAndEmissiveFramesExchangeColours) {
  const Read r = read(R"(xof 0302txt 0032
Frame frm-Wheel__hge { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
 MeshMaterialList { 1; 1; 0;; Material { 0.2;0.6;0.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
} }
)");
  ASSERT_TRUE(r.result.ok());
  const Frame& f = r.model.root;
  EXPECT_EQ(f.name, "wheel");
  EXPECT_TRUE(f.animated && f.gFlag && f.emissive);
  EXPECT_FALSE(f.renderBackwards);
  // Red and green change places, 0.2, 0.6 becoming 0.6, 0.2, and blue stays.
  EXPECT_EQ(r.model.materials[0].diffuse, (Vector{0.6f, 0.2f, 0.0f}));
}

// Two colours are given by vertex index. Index 2 exists; index 7 lies beyond the three vertices,
// so that colour is dropped and counted in a note.
TEST(XReader, VertexColoursAreGivenPerVertex) {
  const Read r = read(R"(xof 0302txt 0032
Frame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
 MeshVertexColors { 2; 2; 1.0;0.0;0.0;0.5;, 7; 0;0;0;0;; }
} }
)");
  ASSERT_TRUE(r.result.ok());
  const Frame& f = r.model.root;
  ASSERT_TRUE(f.hasVertexColors);
  ASSERT_EQ(f.vertexColors.vertexColors.size(), 3u);
  EXPECT_EQ(f.vertexColors.vertexColors[2], (fRGBA{1, 0, 0, 0.5f}));
  // A vertex that the list does not name becomes opaque white, so there is a colour for every
  // vertex.
  EXPECT_EQ(f.vertexColors.vertexColors[0], (fRGBA{1, 1, 1, 1}));
  // With one colour per vertex, the corner indices of the faces find the colours directly.
  EXPECT_EQ(f.vertexColors.colorFaces, f.faces);
  EXPECT_TRUE(hasNote(r.report, NoteKind::Repaired, "1 vertex colours for vertices"));
}

// The three animations cover a single rotation list, which keeps its type, a scale and a position
// list for one frame, with the reference after the keys, and a reference to a frame that does not
// exist. In the file each key is its time, its count of values and the values.
TEST(XReader, AnimationKeysGoToTheirFrames) {
  const Read r = read(R"(xof 0302txt 0032
Frame Root { Frame Arm { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1;; } }
             Frame Leg {} Frame frm-LEG__e {} }
AnimationSet Walk {
 Animation { { Leg } AnimationKey { 0; 2; 0; 4; 1,0,0,0;;, 10; 4; 0,0,1,0;;; } }
 Animation {
  AnimationKey { 1; 1; 0; 3; 2,2,2;;; }
  AnimationKey { 2; 2; 0; 3; 1,2,3;;, 10; 3; 3,2,1;;; }
  { Arm }
 }
 Animation { { Nobody } AnimationKey { 2; 1; 0; 3; 0,0,0;;; } }
}
)");
  ASSERT_TRUE(r.result.ok()) << r.result.text;
  const Frame& arm = r.model.root.children[0];
  // Both "Leg" and "frm-LEG__e" end up as the name "leg", once case, prefix and suffix are gone,
  // which makes the reference ambiguous.
  const Frame& leg = r.model.root.children[1];
  ASSERT_TRUE(leg.hasAnimation);
  // Of two frames of one name, the first takes the animation.
  EXPECT_FALSE(r.model.root.children[2].hasAnimation);
  EXPECT_EQ(leg.animationKey.keyType, 0);
  ASSERT_EQ(leg.animationKey.keys.size(), 2u);
  EXPECT_EQ(leg.animationKey.keys[1].time, 10);
  EXPECT_EQ(leg.animationKey.keys[1].values, (std::vector<float>{0, 0, 1, 0}));
  // Scale and position lists become one list of matrix keys at every time of either.
  ASSERT_TRUE(arm.hasAnimation);
  EXPECT_EQ(arm.animationKey.keyType, 4);
  // The scale list has only time 0 and the position list 0 and 10, so together they give two keys.
  ASSERT_EQ(arm.animationKey.keys.size(), 2u);
  const std::vector<float>& m = arm.animationKey.keys[1].values;
  ASSERT_EQ(m.size(), 16u);
  // At time 10 the scale has no key of its own, so its last one, 2, holds. The position there is
  // 3, 2, 1, found in elements 12 to 14.
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[5], 2.0f);
  EXPECT_EQ(m[12], 3.0f);
  EXPECT_EQ(m[14], 1.0f);
  EXPECT_EQ(m[15], 1.0f);
  EXPECT_TRUE(hasNote(r.report, NoteKind::PassedOver, "Nobody")) << notes(r.report);
}

// Checks the merged keys by what they play, through PoseFrames, and not by how they are stored.
// The order of the lists in the file must not change the order in which scale and rotation are
// applied.
TEST(XReader, SeparateKeyListsMergeIntoTheTransformsTheyPlay) {
  // A quarter turn about z and a scale, with no position list, on a frame at (7, 8, 9); the
  // lists in either order.
  const char* const rotation =
      "AnimationKey { 0; 2; 0; 4; 1,0,0,0;;, 10; 4; 0.70710678,0,0,0.70710678;;; }";
  const char* const scale = "AnimationKey { 1; 2; 0; 3; 1,1,1;;, 10; 3; 2,3,4;;; }";
  for (const bool rotationFirst : {true, false}) {
    const Read r =
        read(std::string("xof 0302txt 0032\n") +
             "Frame Root { Frame Turret { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, "
             "0,0,1,0, 7,8,9,1;; } } }\nAnimationSet { Animation { { Turret } " +
             (rotationFirst ? rotation : scale) + (rotationFirst ? scale : rotation) + " } }\n");
    ASSERT_TRUE(r.result.ok()) << r.result.text;
    Model model = r.model;
    FramePose pose;
    // Time 10 is the last key of both lists, so nothing is interpolated. Each half of the
    // rotation, 0.70710678, is the cosine and sine of 45 degrees, half of the quarter turn.
    PoseFrames(model.root, 10, pose);
    // World matrices come with the root first, so index 1 is Turret. The root has no transform of
    // its own, so the world matrix equals the local one.
    ASSERT_EQ(pose.world.size(), 2u);
    // x turns to y and is doubled, y turns to -x and is trebled, z is four times as long; the
    // frame stays at its own offset.
    const float want[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(pose.world[1].m[i], want[i], 1e-6) << i;
    // At the first keys, the frame's own transform.
    PoseFrames(model.root, 0, pose);
    // The first keys are no turn and a scale of 1, and the missing position is taken from the
    // frame, so the result must equal its matrix exactly.
    EXPECT_EQ(pose.world[1], model.root.children[0].frameMatrix);
  }
}

TEST(XReader, TextFaultsEndTheReadAtTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  };
  // The third case, a count of 99999999 with no data behind it, has to be refused by comparing it
  // with what is left of the text.
  const Case cases[] = {
      {"xof 0302txt 0032\nFrame a {\n Mesh m {\n  2;\n  1;2;3;,\n  4;oops;6;;\n", 6,
       "a number was expected"},
      {"xof 0302txt 0032\nFrame a {\n Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;;\n"
       "  TextureFilename { \"wood.bmp; } } }\n",
       4, "closing quote"},
      {"xof 0302txt 0032\n\nMesh m {\n 99999999;\n", 4, "more than the data holds"},
      {"xof 0302txt 0032\nFrame a\nMesh", 3, "\"{\" was expected"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.text);
    EXPECT_EQ(r.result.status, LoadStatus::EndedEarly) << c.text;
    EXPECT_EQ(r.result.line, c.line) << c.text;
    EXPECT_NE(r.result.text.find(c.reason), std::string::npos) << r.result.text;
    ASSERT_FALSE(r.report.notes.empty());
    // The fault is the last note, after any made earlier, and it carries the same line as the
    // result.
    EXPECT_EQ(r.report.notes.back().kind, NoteKind::Damaged);
    EXPECT_EQ(r.report.notes.back().position, static_cast<std::uint64_t>(c.line));
  }
  // The vertex read before the fault stays.
  EXPECT_EQ(read(cases[0].text).model.root.vertices.size(), 1u);
}

// Nothing is cut within a value here; only closing braces are missing. That counts as loaded, with
// a repair noted, and the inner frame is kept.
TEST(XReader, AFileEndingInsideItsObjectsIsReadWithANote) {
  const Read r = read("xof 0302txt 0032\nFrame a {\n Frame b {\n");
  EXPECT_TRUE(r.result.ok()) << r.result.text;
  ASSERT_EQ(r.model.root.children.size(), 1u);
  EXPECT_TRUE(hasNote(r.report, NoteKind::Repaired, "ends inside Frame"));
}

// Offsets point at the start of the token at fault, not at the value inside it. The header takes
// 16 bytes, the name Mesh 2 + 4 + 4 and the brace 2, so the list begins at 28. Frame is one letter
// longer, which puts the unknown token at 29.
TEST(XReader, DamagedBinariesEndAtTheirOffset) {
  const auto withMesh = [](const std::vector<int>& counts) {
    BinaryX b;
    b.object("Mesh").ints(counts);
    return b.bytes;
  };
  BinaryX unknown;
  unknown.object("Frame").token(99);
  struct Case {
    const char* what;
    std::string data;
    const char* reason;
    std::size_t offset;
  };
  // In the third case the list has 2 bytes of token, 4 of count and 4 for its one integer, from 28
  // to 38. The cut at 36 goes through the middle of that integer.
  const Case cases[] = {
      {"a huge count", withMesh({0x7fffffff}), "more than the data holds", 28},
      {"a negative count", withMesh({-5}), "negative count", 28},
      {"a list past the end", withMesh({1}).substr(0, 36), "runs past the end", 28},
      {"an unknown token", unknown.bytes, "unknown token 99", 29},
  };
  for (const Case& c : cases) {
    const Read r = read(c.data);
    EXPECT_EQ(r.result.status, LoadStatus::EndedEarly) << c.what;
    EXPECT_NE(r.result.text.find(c.reason), std::string::npos) << c.what << ": " << r.result.text;
    ASSERT_FALSE(r.report.notes.empty()) << c.what;
    EXPECT_EQ(r.report.notes.back().at, NoteAt::Offset) << c.what;
    EXPECT_EQ(r.report.notes.back().position, c.offset) << c.what;
  }
}

TEST(XReader, EveryTruncationOfABinaryFileEndsCleanly) {
  // Cut after every byte: the read ends with or without a fault, never outside the data, and
  // the model's faces only name vertices it has.
  const std::string whole = boxBinary(32);
  // Starts at 16 because a shorter piece lacks part of the header and would rightly be NotValid.
  for (std::size_t n = 16; n < whole.size(); ++n) {
    const Read r = read(whole.substr(0, n));
    EXPECT_NE(r.result.status, LoadStatus::NotValid) << n;
    for (const FaceP& f : r.model.root.faces) {
      // The cast turns a negative index into a huge number, so this one comparison catches both
      // ends of the range.
      for (int i : f.indices) ASSERT_LT(static_cast<std::size_t>(i), r.model.root.vertices.size());
    }
  }
}

// The headers fail by signature, by encoding and by width of reals, and the last two by being too
// short. The body follows in each case, so the first 16 bytes are then partly or wholly model
// text, which must not pass as a header.
TEST(XReader, OnlyDirectXHeadersAreRead) {
  for (const char* header :
       {"xsi 0101txt 0032", "xof 0302abc 0032", "xof 0302txt 0016", "xof 03", ""}) {
    const Read r = read(std::string(header) + kBoxBody);
    EXPECT_EQ(r.result.status, LoadStatus::NotValid) << header;
    EXPECT_EQ(r.result.caption, "Not a valid .X file");
  }
}

}  // namespace
}  // namespace cme

namespace cme {
namespace {

// A mesh long enough for its lists to be read on several threads; `comment` goes into the
// middle of the vertex list, where the threads must hand over to the single reads. With
// `split`, each vertex and face is cut in two by a line feed, so that shares, which begin at
// line starts, begin inside records as often as not.
std::string longMesh(int side, const std::string& comment, bool split = false) {
  // The vertices form a square grid with two triangles to a cell: a side of 400 gives 160000
  // vertices and 2 * 399 * 399 = 318402 faces.
  const int n = side * side;
  const std::string cut = split ? "\n   " : "";
  std::string text = "xof 0302txt 0032\nFrame Grid {\n Mesh Grid {\n  " + std::to_string(n) + ";\n";
  for (int i = 0; i < n; ++i) {
    // Numbers of changing length and one with an exponent, so records differ in width and a
    // share's start cannot be found by multiplying.
    text += "  " + std::to_string(i % side) + "." + std::to_string(i % 7) + ";" + cut +
            std::to_string(i / side) + ".25;-1.5e-1;" + (i + 1 < n ? ",\n" : ";\n");
    // Goes in after a finished vertex and its line feed, so a comment passed here must bring its
    // own line feed or it would hide the next vertex.
    if (i == n / 2) text += comment;
  }
  const int faces = 2 * (side - 1) * (side - 1);
  text += "  " + std::to_string(faces) + ";\n";
  for (int k = 0; k < faces; ++k) {
    // Triangles, and one quad half way, where the threads' guess of where faces start fails.
    const int cell = k / 2, a = cell / (side - 1) * side + cell % (side - 1);
    const std::string b = std::to_string(a + 1), d = std::to_string(a + side);
    // The quad needs five numbers where a triangle needs four, so every face behind it begins one
    // number later than a count by fours would say.
    text += k == faces / 2 ? "  4;" + cut + std::to_string(a) + "," + d + "," + b + ",0;"
            : k % 2        ? "  3;" + cut + b + "," + d + "," + std::to_string(a + side + 1) + ";"
                           : "  3;" + cut + std::to_string(a) + "," + d + "," + b + ";";
    text += k + 1 < faces ? ",\n" : ";\n";
  }
  // A slot per face and a coordinate per vertex: the other kinds of long lists.
  text += "  MeshMaterialList {\n   2;\n   " + std::to_string(faces) + ";\n";
  // k % 3 % 2 runs 0, 1, 0 over and over. It never reaches 2, so every face names one of the two
  // materials below.
  for (int k = 0; k < faces; ++k)
    text += "   " + std::to_string(k % 3 % 2) + (k + 1 < faces ? ",\n" : ";\n");
  for (const char* diffuse : {"1.0;0.0;0.0;1.0;;", "0.0;1.0;0.0;1.0;;"}) {
    text += "   Material {\n    " + std::string(diffuse) + "\n    10.0;\n    0.5;0.5;0.5;;\n" +
            "    0.0;0.0;0.0;;\n   }\n";
  }
  text += "  }\n";
  text += "  MeshTextureCoords {\n   " + std::to_string(n) + ";\n";
  for (int i = 0; i < n; ++i) {
    text += "   0." + std::to_string(i % 1000) + ";" + cut + std::to_string(i % 3) + ".5" +
            (i + 1 < n ? ";,\n" : ";;\n");
  }
  text += "  }\n";
  return text + "  MeshNormals {\n   1; 0;1;0;;\n   1; 3;0,0,0;;\n  }\n }\n}\n";
}

TEST(XReader, LongListsReadOnSeveralThreadsGiveWhatOneThreadReads) {
  const struct {
    std::string comment;
    bool split;
  } layouts[] = {{"", false}, {"  // half way\n", false}, {"", true}};
  for (const auto& layout : layouts) {
    const std::string text = longMesh(400, layout.comment, layout.split);
    Model strict;
    // The strict reader gets the mesh without the comment in every layout, so a comment must leave
    // no trace in the complete reader's model.
    const LoadResult s = ReadModelText(longMesh(400, "", layout.split), "s.x", strict, "", false);
    ASSERT_TRUE(s.ok()) << s.text;
    const Read r = read(text);
    ASSERT_TRUE(r.result.ok()) << r.result.text;
    EXPECT_EQ(r.model.root.vertices.size(), 160000u);
    EXPECT_EQ(r.model.root.materialList.faceIndexes.size(), r.model.root.faces.size());
    EXPECT_TRUE(SameFrameData(r.model.root, strict.root))
        << "comment: " << layout.comment << " split: " << layout.split;
  }
  // The same mesh in the binary encoding.
  Model strict;
  ReadModelText(longMesh(300, ""), "s.x", strict, "", false);
  std::vector<double> xyz;
  // Takes the values already parsed as floats. Widened to double and written as binary they come
  // back unchanged, so the vertices can be compared for exact equality.
  for (const Vector& v : strict.root.vertices) xyz.insert(xyz.end(), {v.x, v.y, v.z});
  // The list opens with the number of faces, and each face follows as its corner count and its
  // indices, the layout that a binary mesh expects after its vertices.
  std::vector<int> faces{static_cast<int>(strict.root.faces.size())};
  for (const FaceP& f : strict.root.faces) {
    faces.push_back(static_cast<int>(f.indices.size()));
    faces.insert(faces.end(), f.indices.begin(), f.indices.end());
  }
  BinaryX b;
  b.object("Frame", "Grid").object("Mesh", "Grid");
  b.ints({static_cast<int>(strict.root.vertices.size())}).reals(xyz).ints(faces).close().close();
  const Read r = read(b.bytes);
  ASSERT_TRUE(r.result.ok()) << r.result.text;
  EXPECT_EQ(r.model.root.vertices, strict.root.vertices);
  EXPECT_EQ(r.model.root.faces, strict.root.faces);
}

// The textures of the materials as a reader leaves them: each one's size, and which earlier
// material's image it shares.
struct TextureUse {
  int width, height;
  // The index of the first material with the same image, which is the material's own index when no
  // earlier one has it.
  std::size_t sharesWith;
  // Lets whole lists from the two readers be compared in one expectation.
  friend bool operator==(const TextureUse&, const TextureUse&) = default;
};
// Compares the texture pointers and not the pixels, so two separate copies of one image do not
// count as shared. Every material must have a texture, since its size is read.
std::vector<TextureUse> textureUses(const Model& model) {
  std::vector<TextureUse> uses;
  for (const MaterialData& m : model.materials) {
    // Needs no end check: the search stops at the material itself at the latest, because its
    // texture equals itself.
    std::size_t first = 0;
    while (model.materials[first].texture != m.texture) ++first;
    uses.push_back({m.texture->width, m.texture->height, first});
  }
  return uses;
}

// Both readers load textures alike: a file named in another letter case is read once and
// shared, a missing one is white, and images beyond the model's budget of texels are left white
// with the same note.
// A texture named with a Windows folder ("tex\wood.tga") in a binary or compressed file names
// the file alone and finds it beside the model.
TEST(XReader, BackslashTextureFoldersFindTheFileBesideTheModel) {
  const test::ScratchFolder scratch;
  std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 24, 0x20};
  tga.append(9, '\x7F');
  // The file lies in the folder itself and there is no "tex" folder, so it can only be found by
  // its name alone.
  scratch.write("wood.tga", tga);
  BinaryX b;
  b.object("Mesh", "Tri").ints({3}).reals({0, 0, 0, 1, 0, 0, 0, 1, 0}).ints({1, 3, 0, 1, 2});
  b.object("MeshMaterialList").ints({1, 1, 0});
  b.object("Material").reals({1, 1, 1, 1, 10, 0, 0, 0, 0, 0, 0});
  // Four objects are still open here: TextureFilename, Material, MeshMaterialList and Mesh.
  b.object("TextureFilename").string("tex\\wood.tga").close().close().close().close();
  for (const auto& [what, bytes] : {std::pair<const char*, std::string>{"binary", b.bytes},
                                    {"compressed", Compress(b.bytes)}}) {
    SCOPED_TRACE(what);
    const std::string path = scratch.write(std::string(what) + ".x", bytes);
    Model model;
    ImportReport report;
    // Goes through the file and not through read(), because the texture is looked for beside the
    // model's path.
    ASSERT_TRUE(ReadXFile(path, model, report).ok());
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].textureFile, "wood.tga");
    // The file's image is 3 wide, which tells it from the 1 x 1 image that the next test expects
    // where no texture was loaded.
    EXPECT_EQ(model.materials[0].texture->width, 3);
  }
}

TEST(XReader, TexturesAreLoadedAsTheStrictReaderLoadsThem) {
  const test::ScratchFolder scratch;
  // 8192 x 8192 images, half the budget each, that decode from a few kilobytes.
  std::string pic(104, '\0');
  const unsigned char head[] = {0x53, 0x80, 0xF6, 0x34};
  std::copy(std::begin(head), std::end(head), pic.begin());
  // The length is given because the text holds zero bytes. Without it the string would end at the
  // first one and the header would come out short.
  pic.replace(88, 8, std::string("PICT\x20\x00\x20\x00", 8));
  pic.append(16384, '\0');
  for (const char* name : {"big1.pic", "big2.pic", "big3.pic"}) scratch.write(name, pic);
  std::string text = "xof 0302txt 0032\nFrame a {\nMesh m {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n";
  // big1 and big2 together use up the budget, so big3 is the one left out. BIG1.PIC must not be
  // charged a second time, or big2 would already be over.
  const char* const names[] = {"big1.pic", "BIG1.PIC", "missing.tga", "big2.pic", "big3.pic"};
  text += " 1; 3;0,1,2;;\n MeshMaterialList {\n 5; 1; 0;;\n";
  for (int i = 0; i < 5; ++i) {
    text += "  Material {\n  " + std::to_string(i) +
            ".0;0.0;0.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n";
    text += "   TextureFilename {\n   \"" + std::string(names[i]) + "\";\n   }\n  }\n";
  }
  text += " }\n}\n}\n";
  const std::string path = scratch.write("model.x", text);

  std::vector<TextureUse> strictUses;
  std::vector<std::string> strictNotes;
  {
    // The strict model lives only in this block. Its sizes and notes are copied out, so two models
    // with images this large need not exist at once.
    Model model;
    const LoadResult r = ReadModelFile(path, model);
    ASSERT_TRUE(r.ok()) << r.text;
    strictUses = textureUses(model);
    strictNotes = r.notes;
  }
  ASSERT_EQ(strictUses.size(), 5u);
  EXPECT_EQ(strictUses[1], (TextureUse{8192, 8192, 0}));
  // The image over the budget is a 1 x 1 of its own, shared with no earlier material.
  EXPECT_EQ(strictUses[4], (TextureUse{1, 1, 4}));
  ASSERT_FALSE(strictNotes.empty());
  EXPECT_NE(strictNotes.back().find("big3.pic"), std::string::npos) << strictNotes.back();

  Model model;
  ImportReport report;
  const LoadResult r = ReadXFile(path, model, report);
  ASSERT_TRUE(r.ok()) << r.text;
  EXPECT_EQ(textureUses(model), strictUses);
  std::vector<std::string> completeNotes;
  for (const ImportNote& n : report.notes) {
    // The complete reader may note other things as well, so only repairs that concern a file are
    // gathered. Their texts and their order must equal the strict reader's.
    if (n.kind == NoteKind::Repaired && n.at == NoteAt::File) completeNotes.push_back(n.text);
  }
  EXPECT_EQ(completeNotes, strictNotes) << notes(report);
}

#ifndef _WIN32
// Another program shortens the file while it is read: the load ends with the strict reader's
// message, the report says so last, and the process lives on.
TEST(XReader, AFileShortenedWhileItIsReadEndsTheLoad) {
  const test::ScratchFolder scratch;
  const test::ShrinkingFile file(scratch);
  const std::string& path = file.path();
  // Whether the cut falls within the read is a matter of timing, so there are several attempts,
  // each with a fresh model and report.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Model model;
    ImportReport report;
    LoadResult r;
    // A fatal failure inside the helper only leaves the helper. This wrapper stops the test too,
    // so r is not examined when it was never filled.
    ASSERT_NO_FATAL_FAILURE(file.ReadWhileCut(
        [&](const std::string& name) { return ReadXFile(name, model, report); }, r));
    EXPECT_TRUE(r.status == LoadStatus::Loaded || r.status == LoadStatus::EndedEarly) << r.text;
    // The read won the race and has the whole file, so there is no message to check.
    if (r.status != LoadStatus::EndedEarly) continue;
    EXPECT_EQ(r.caption, "Unable to read the whole file");
    // A cut can also show up as another kind of early end with its own reason. The exact text and
    // the last note are fixed only for this one.
    if (r.reason == "the file was shortened while it was read") {
      EXPECT_EQ(r.text, path + ": " + r.reason);
      ASSERT_FALSE(report.notes.empty());
      EXPECT_EQ(report.notes.back().kind, NoteKind::Damaged);
      EXPECT_NE(report.notes.back().text.find("shortened"), std::string::npos);
    }
  }
}
#endif

}  // namespace
}  // namespace cme
