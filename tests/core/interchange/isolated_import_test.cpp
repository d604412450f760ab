// Foreign files read in a child process: hostile files that crash, exhaust or hang the library
// end the child only, with a message; a file the library reads comes back bit for bit as it is
// read in this process; and a damaged answer from the child is refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/interchange/model_import.h"
#include "core/interchange/model_transfer.h"
#include "core/scene/frame_cursor.h"
#include "fixtures.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace cme {
namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(CME_BINARY_DIR) + "/bin/corvanta-model";

// Under the address sanitizer a crashing child ends with the sanitizer's exit code, and it runs
// without a memory limit: the importer still fails, but by other ways.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Wine takes a job's limit of memory but does not hold its processes to it.
bool memoryIsLimited() {
#ifdef _WIN32
  return !GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
#else
  return true;
#endif
}

ImportOptions inChild(int seconds = 60) {
  ImportOptions options;
  options.importer = kTool;
  ChildLimits limits = DefaultImportLimits(0);
  limits.seconds = seconds;
  options.importLimits = limits;
  return options;
}

void writeDeepGltf(const fs::path& path) {
  std::string nodes;
  for (int i = 1; i <= 100000; ++i) nodes += "{\"children\":[" + std::to_string(i) + "]},";
  test::WriteFile(path, R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                        R"("nodes":[)" +
                            nodes + "{}]}");
}

void writeHugeCollada(const fs::path& path) {
  test::WriteFile(path, R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<library_geometries><geometry id="g"><mesh>
<source id="p"><float_array id="pa" count="1000000000">0 0 0 1 0 0 0 1 0</float_array>
<technique_common><accessor source="#pa" count="1000000000" stride="3">
<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
</accessor></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="n"><instance_geometry url="#g"/></node>
</visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>)");
}

TEST(IsolatedImport, HostileFilesEndTheImporterNotTheCaller) {
  const struct {
    const char* file;
    void (*write)(const fs::path&);
    const char* failure;
    int seconds;
  } cases[] = {
      {"deep.gltf", writeDeepGltf, "crashed", 60},
      {"brackets.gltf", [](const fs::path& p) { test::WriteFile(p, std::string(200000, '[')); },
       "crashed", 60},
      {"huge.dae", writeHugeCollada, "ran out of memory", 60},
      // A count of vertices the file does not hold keeps the library reading for minutes.
      {"damaged.ply",
       [](const fs::path& p) {
         test::WriteFile(p,
                         "ply\nformat ascii 1.0\nelement vertex 64000000\nproperty float x\n"
                         "property float y\nproperty float z\nelement face 1\n"
                         "property list uchar int vertex_indices\nend_header\n0 0 0\n");
       },
       "timed out", 2},
  };
  const fs::path dir = test::FreshFolder("hostile");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    c.write(dir / c.file);
    Model model;
    ImportReport report;
    const LoadResult r =
        ImportModelFile((dir / c.file).string(), model, report, inChild(c.seconds));
    EXPECT_EQ(r.status, LoadStatus::NotValid);
    EXPECT_TRUE(model.root.children.empty());
    EXPECT_EQ(model.root.selectState, 1);
    if (kSanitized) continue;
    if (std::string(c.failure) == "ran out of memory" && !memoryIsLimited()) continue;
    EXPECT_EQ(r.importerFailure, c.failure) << r.reason;
    EXPECT_EQ(r.caption, kUnableToImport);
    EXPECT_EQ(r.text, (dir / c.file).string());
    EXPECT_EQ(r.reason.rfind("This file made the importer fail: ", 0), 0u) << r.reason;
  }
}

// An importer that ends in each of the ways a child can, for the messages of each: a shell
// script, or on Windows the stub importer under the name of its ending.
TEST(IsolatedImport, EveryEndingOfTheImporterIsSaid) {
  const fs::path dir = test::FreshFolder("endings");
  test::WriteObjTriangle(dir / "tri.obj");
#ifdef _WIN32
  const char* const crashReason =
      "This file made the importer fail: it crashed (exception 0xC0000005";
#else
  const char* const crashReason = "This file made the importer fail: it crashed (signal 11";
#endif
  const struct {
    const char* name;    // the stub's ending; "" for an importer that does not exist
    const char* script;  // the importer's whole program elsewhere
    const char* failure;
    const char* reason;
  } cases[] = {
      {"crash", "kill -SEGV $$", "crashed", crashReason},
      {"hang", "exec sleep 30", "timed out",
       "This file made the importer fail: it did not finish within 1 seconds"},
      {"exit3", "exit 3", "ran out of memory",
       "This file made the importer fail: it needed more than"},
      {"exit1", "exit 1", "failed", "This file made the importer fail: it ended with exit code 1"},
      {"garbage", "echo CMEIMP01 garbage", "failed",
       "This file made the importer fail: its answer was"},
      {"", "", "failed", "This file made the importer fail: the importer "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const fs::path importer = dir / (*c.name ? c.name : "missing");
#ifdef _WIN32
    if (*c.name) {
      fs::copy_file(fs::path(CME_BINARY_DIR) / "bin" / "importer_stub.exe",
                    fs::path(importer) += ".exe", fs::copy_options::overwrite_existing);
    }
#else
    if (*c.script) {
      test::WriteFile(importer, std::string("#!/bin/sh\n") + c.script + "\n");
      fs::permissions(importer, fs::perms::owner_all);
    }
#endif
    ImportOptions options = inChild(1);
    options.importer = importer.string();
    Model model;
    ImportReport report;
    const LoadResult r = ImportModelFile((dir / "tri.obj").string(), model, report, options);
    EXPECT_EQ(r.status, LoadStatus::NotValid);
    EXPECT_EQ(r.importerFailure, c.failure);
    EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << r.reason;
  }
}

void expectSameTree(const Frame& a, const Frame& b) {
  EXPECT_TRUE(SameFrameData(a, b)) << a.name;
  EXPECT_EQ(a.selectState, b.selectState);
  EXPECT_EQ(a.path, b.path);
  ASSERT_EQ(a.children.size(), b.children.size());
  for (std::size_t i = 0; i < a.children.size(); ++i) expectSameTree(a.children[i], b.children[i]);
}

// What the child reads is what this process reads: frames with their animation keys, materials
// with their textures, the report, every float to the bit.
TEST(IsolatedImport, TheChildsModelIsTheModelReadHere) {
  const fs::path dir = test::FreshFolder("same");
  test::WriteGltfTriangle(dir / "tri.gltf");
  test::WriteAnimatedGltf(dir / "walk.gltf");
  test::WriteObjTriangle(dir / "tri.obj");
  test::WriteFile(dir / "tri.mtl", "newmtl red\nKd 0.1 0.2 0.3\nmap_Kd maps/wood.tga\n");
  fs::create_directories(dir / "maps");
  test::WriteTga(dir / "maps" / "wood.tga", 3);
  for (const char* file : {"tri.gltf", "tri.obj", "walk.gltf"}) {
    SCOPED_TRACE(file);
    Model here, there;
    ImportReport hereReport, thereReport;
    ASSERT_TRUE(ImportModelFile((dir / file).string(), here, hereReport).ok());
    const LoadResult r = ImportModelFile((dir / file).string(), there, thereReport, inChild());
    ASSERT_TRUE(r.ok()) << r.reason;
    expectSameTree(here.root, there.root);
    ASSERT_EQ(here.materials.size(), there.materials.size());
    for (std::size_t i = 0; i < here.materials.size(); ++i) {
      EXPECT_TRUE(SameMaterialData(here.materials[i], there.materials[i]));
      EXPECT_EQ(here.materials[i].texture->texels, there.materials[i].texture->texels);
    }
    if (std::string(file) == "tri.obj") {
      EXPECT_EQ(there.materials.at(0).texture->width, 3);
    }
    if (std::string(file) == "walk.gltf") {
      const Frame* arm = test::FrameNamed(there.root, "arm");
      ASSERT_NE(arm, nullptr);
      EXPECT_TRUE(arm->hasAnimation);
      EXPECT_EQ(arm->animationKey.keys.size(), 3u);
    }
    EXPECT_EQ(hereReport.reader, thereReport.reader);
    EXPECT_EQ(hereReport.notes, thereReport.notes);
  }
}

// Coordinates that are not finite are repaired, in this process and through the child alike,
// with a note.
TEST(IsolatedImport, NumbersThatAreNotFiniteAreRepairedWithANote) {
  const fs::path dir = test::FreshFolder("nonfinite");
  test::WriteFile(dir / "tri.obj",
                  "v 0 0 2\nv inf 0 2\nv 0 nan -inf\nvn 0 0 inf\nf 1//1 2//1 3//1\n");
  for (bool child : {false, true}) {
    SCOPED_TRACE(child ? "in a child" : "here");
    Model model;
    ImportReport report;
    const LoadResult r = ImportModelFile((dir / "tri.obj").string(), model, report,
                                         child ? inChild() : ImportOptions{});
    ASSERT_TRUE(r.ok()) << r.reason;
    const Frame* mesh = model.root.hasMesh ? &model.root : &model.root.children.at(0);
    for (const Vector& v : mesh->vertices) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    EXPECT_TRUE(std::isfinite(mesh->boundsMax.x) && std::isfinite(mesh->boundsMin.z));
    bool noted = false;
    for (const ImportNote& n : report.notes) {
      noted = noted || (n.kind == NoteKind::Repaired &&
                        n.text.find("not finite (infinite or NaN) set to 0") != std::string::npos);
    }
    EXPECT_TRUE(noted);
  }
}

// Every part of an answer cut short, and an index moved outside its list, refuse the answer.
TEST(IsolatedImport, ADamagedAnswerIsRefusedWhole) {
  ImportTransfer t;
  t.result.text = "x";
  t.report.reader = "assimp";
  t.report.add(NoteKind::Converted, NoteAt::File, 0, "axes");
  t.model.materials.resize(1);
  t.texturePaths = {"tex.tga"};
  Frame& f = t.model.root.children.emplace_back("mesh");
  f.hasMesh = f.hasMaterialList = true;
  f.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  f.faces = {FaceP{0, 1, 2}};
  f.materialList.materials = {0};
  f.materialList.faceIndexes = {0};
  f.children.emplace_back("child");
  const std::string bytes = EncodeImportTransfer(t);
  const auto whole = DecodeImportTransfer(bytes);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(SameFrameData(whole->model.root.children.at(0), f));
  EXPECT_EQ(whole->texturePaths, t.texturePaths);
  EXPECT_EQ(whole->report.notes, t.report.notes);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    ASSERT_FALSE(DecodeImportTransfer(std::string_view(bytes).substr(0, n))) << n;
  }
  EXPECT_FALSE(DecodeImportTransfer(bytes + '\0'));
  for (auto spoil : {+[](Frame& m) {
                       m.faces[0] = FaceP{0, 1, 3};
                     },
                     +[](Frame& m) { m.materialList.materials = {1}; },
                     +[](Frame& m) { m.materialList.faceIndexes = {1}; }}) {
    ImportTransfer bad = t;
    spoil(bad.model.root.children[0]);
    EXPECT_FALSE(DecodeImportTransfer(EncodeImportTransfer(bad)));
  }
}

}  // namespace
}  // namespace cme
