// Files of many meshes are read with scouts reading meshes ahead on other threads: the model,
// its materials, the notes and any failure with its line are those of reading on one thread.
#include <gtest/gtest.h>

#include <string>

#include "core/base/parallel.h"
#include "core/formats/xsi/model_reader.h"

#include "support/processors.h"

namespace cme {
namespace {

// `frames` frames of a small grid mesh each, with two materials that every mesh repeats (they
// merge into two), an emissive frame whose colours the flag changes, a frame holding two meshes
// and, when `badFrame` is not negative, a number that cannot be read in that frame's mesh.
// Only the systems whose thread affinity the test can set use it.
[[maybe_unused]] std::string ManyMeshes(int frames, int badFrame) {
  std::string t = "xof 0302txt 0032\nFrame all {\n";
  for (int f = 0; f < frames; ++f) {
    t += f == 7 ? "Frame frm-glow__e {\n" : "Frame grid" + std::to_string(f) + " {\n";
    t += " FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0," + std::to_string(f) +
         ",0,0,1;;\n }\n";
    for (int m = 0; m < (f == 11 ? 2 : 1); ++m) {
      t += f % 3 == 0 ? " MESH grid {\n" : " Mesh grid {\n";
      const int side = 40;
      t += "  " + std::to_string(side * side) + ";\n";
      for (int i = 0; i < side * side; ++i) {
        t += "  " + std::to_string(i % side) + ".5;" + std::to_string(i / side) + ";" +
             (f == badFrame && i == 700 ? "1.2.3" : std::to_string(f % 5)) + ";" +
             (i + 1 < side * side ? ",\n" : ";\n");
      }
      const int faces = (side - 1) * (side - 1);
      t += "  " + std::to_string(faces) + ";\n";
      for (int c = 0; c < faces; ++c) {
        const int a = c / (side - 1) * side + c % (side - 1);
        t += "  3;" + std::to_string(a) + "," + std::to_string(a + side) + "," +
             std::to_string(a + 1) + ";" + (c + 1 < faces ? ",\n" : ";\n");
      }
      t += "  MeshMaterialList {\n   2;\n   " + std::to_string(faces) + ";\n";
      for (int c = 0; c < faces; ++c)
        t += c % 4 == 0 ? "   1" : "   0", t += c + 1 < faces ? ",\n" : ";\n";
      t += "   Material {\n    0.8;0.6;0.0;1.0;;\n    20.0;\n    0.3;0.3;0.3;;\n    0.0;0.0;0.0;;\n"
           "    TextureFilename { \"grid.tga\"; }\n   }\n"
           "   Material {\n    0.2;0.3;0.9;1.0;;\n    50.0;\n    0.8;0.8;0.8;;\n    "
           "0.0;0.0;0.0;;\n   }\n"
           "  }\n  MeshTextureCoords {\n   " +
           std::to_string(side * side) + ";\n";
      for (int i = 0; i < side * side; ++i) {
        t += "   0." + std::to_string(i % 10) + ";0." + std::to_string(i % 7) + ";" +
             (i + 1 < side * side ? ",\n" : ";\n");
      }
      t += "  }\n }\n";
    }
    t += "}\n";
  }
  t += "}\n";
  return t;
}

TEST(ReaderScouts, ManyMeshesReadAsOnOneThread) {
#ifdef __linux__
  if (AvailableThreads() < 2) GTEST_SKIP() << "one processor: nothing to compare";
  test::Processors processors;
  ASSERT_TRUE(test::ReadProcessors(processors));
  const cpu_set_t &all = processors.all, &one = processors.one;
  for (int badFrame : {-1, 150}) {
    SCOPED_TRACE(badFrame);
    const std::string text = ManyMeshes(200, badFrame);
    ASSERT_GT(text.size(), std::size_t{12} << 20);  // read with scouts
    Model single, scouted;
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const LoadResult a = ReadModelText(text, "many.x", single, "", false);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    const LoadResult b = ReadModelText(text, "many.x", scouted, "", false);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.notes, b.notes);
    EXPECT_EQ(badFrame < 0, a.ok()) << a.text;
    EXPECT_TRUE(SameFrameData(single.root, scouted.root));
    ASSERT_EQ(single.materials.size(), scouted.materials.size());
    for (std::size_t i = 0; i < single.materials.size(); ++i) {
      EXPECT_TRUE(single.materials[i] == scouted.materials[i]) << i;
    }
    if (badFrame < 0) {
      EXPECT_EQ(scouted.root.children.size(), 200u);
      EXPECT_EQ(scouted.materials.size(), 3u);  // two, and the emissive frame's swapped one
      EXPECT_EQ(scouted.root.children[11].vertices.size(), 2u * 1600);
    }
  }
#else
  GTEST_SKIP() << "the processors are chosen through the Linux affinity mask";
#endif
}

}  // namespace
}  // namespace cme
