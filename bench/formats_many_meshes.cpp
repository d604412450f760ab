// A model of many meshes: reading it on one core and on three, and exporting it as .xsi, as
// .glb with our writer and as .glb with Assimp's exporter. Each measurement runs in its own
// child process, bound to the cores it is measured on, so that all of them are taken side by
// side in one run.
//
//   formats_many_meshes [--frames N] [--side N] [--repeat N] [--cpus A,B,C] [--no-assimp]
//                       [--keep]
//
// The model (default 500 frames, each a 72 x 72 grid of 10 082 faces with normals, texture
// coordinates and two materials: 5 M faces) is generated in a temporary folder, removed
// afterwards unless --keep. The children run on the first one or three of the --cpus (default:
// the first of those this process may use). Each measurement runs --repeat times (default 3)
// and the fastest run counts; Assimp's exporter, which takes minutes, runs once.
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <sched.h>

#include <algorithm>
#include <assimp/Exporter.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "child_measure.h"
#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/interchange/model_export.h"
#include "formats_model_generator.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  long peakKiB = 0;
  std::uint64_t digest = 0;  // of what was read, to see that every core count reads the same
  int ok = 0;
};

std::vector<int> gCpus;
int gRepeat = 3;

// Binds this process to the first `cores` of the chosen processors.
bool bindTo(int cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int i = 0; i < cores && i < static_cast<int>(gCpus.size()); ++i) CPU_SET(gCpus[i], &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

Measure inChild(int cores, int repeat, const std::function<Measure()>& body) {
  return cme::bench::FastestInChildren<Measure>(repeat, [&] {
    if (!bindTo(cores)) return Measure{};
    return body();
  });
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every number of the model's frames, in order, folded into one value.
std::uint64_t digestOf(const cme::Frame& f, std::uint64_t h = 1469598103934665603ull) {
  const auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(f.name.data(), f.name.size());
  mix(f.frameMatrix.m, sizeof f.frameMatrix.m);
  mix(f.vertices.data(), f.vertices.size() * sizeof(cme::Vector));
  mix(f.normals.normals.data(), f.normals.normals.size() * sizeof(cme::Vector));
  mix(f.textureCoords.textureCoords.data(),
      f.textureCoords.textureCoords.size() * sizeof(cme::TwoDVect));
  for (const cme::FaceP& face : f.faces) mix(face.indices.data(), face.indices.size() * 4);
  mix(f.materialList.faceIndexes.data(), f.materialList.faceIndexes.size() * sizeof(int));
  for (const cme::Frame& c : f.children) h = digestOf(c, h);
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 500, side = 72;
  bool keep = false, assimp = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--side") && i + 1 < argc) {
      side = std::max(2, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      gRepeat = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--cpus") && i + 1 < argc) {
      std::stringstream list(argv[++i]);
      for (std::string cpu; std::getline(list, cpu, ',');) gCpus.push_back(std::atoi(cpu.c_str()));
    } else if (!std::strcmp(argv[i], "--no-assimp")) {
      assimp = false;
    } else if (!std::strcmp(argv[i], "--keep")) {
      keep = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--frames N] [--side N] [--repeat N] [--cpus A,B,C] [--no-assimp] "
                   "[--keep]\n",
                   argv[0]);
      return 2;
    }
  }
  if (gCpus.empty()) {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    for (int c = 0; c < CPU_SETSIZE && gCpus.size() < 3; ++c) {
      if (CPU_ISSET(c, &set)) gCpus.push_back(c);
    }
  }
  if (gCpus.size() < 3) {
    std::fprintf(stderr, "three processors are needed\n");
    return 2;
  }
  const fs::path dir = fs::temp_directory_path() / ("cme-many-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "grids.x").string();
  const auto g = cme::bench::WriteGridModel(file, side, frames);
  if (!g.bytes) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("%s: %d frames, %.1f MB, %llu faces; on cpus %d (one core), %d,%d,%d (three)\n",
              file.c_str(), frames, static_cast<double>(g.bytes) / 1e6,
              static_cast<unsigned long long>(g.faces), gCpus[0], gCpus[0], gCpus[1], gCpus[2]);

  const auto read = [&](int cores) {
    return inChild(cores, gRepeat, [&] {
      cme::Model model;
      const auto t0 = std::chrono::steady_clock::now();
      const auto r = cme::ReadModelFile(file, model);
      Measure m;
      m.seconds = since(t0);
      m.ok = r.ok() && (model.root.hasMesh || !model.root.children.empty());
      m.digest = digestOf(model.root);
      return m;
    });
  };
  const Measure readOne = read(1), readThree = read(3);

  // Writing: the model is read first (on three cores), then the writer is timed.
  const auto write = [&](const std::string& name) {
    const std::string out = (dir / name).string();
    return inChild(3, gRepeat, [&, out] {
      cme::Model model;
      cme::ReadModelFile(file, model);
      const auto t0 = std::chrono::steady_clock::now();
      Measure m;
      m.ok = cme::ExportModelFile(model, out).ok;
      m.seconds = since(t0);
      return m;
    });
  };
  const Measure xsi = write("grids.xsi"), glb = write("grids.glb");
  Measure theirs;
  if (assimp) {
    const std::string out = (dir / "assimp.glb").string();
    theirs = inChild(3, 1, [&] {
      const aiScene* scene = aiImportFile(file.c_str(), 0);
      Measure m;
      if (!scene) return m;
      Assimp::Exporter exporter;
      const auto t0 = std::chrono::steady_clock::now();
      m.ok = exporter.Export(scene, "glb2", out) == AI_SUCCESS;
      m.seconds = since(t0);
      return m;
    });
  }

  std::printf("\n%-30s %10s %10s\n", "", "seconds", "peak MiB");
  const auto row = [](const char* name, const Measure& m) {
    std::printf("%-30s %10.3f %10.1f%s\n", name, m.seconds, static_cast<double>(m.peakKiB) / 1024.0,
                m.ok ? "" : "   FAILED");
  };
  row("read, one core", readOne);
  row("read, three cores", readThree);
  row("export .xsi", xsi);
  row("export .glb (ours)", glb);
  if (assimp) row("export .glb (Assimp's exporter)", theirs);

  const double readGain = readOne.seconds / readThree.seconds;
  const bool same = readOne.digest == readThree.digest;
  const double glbVsXsi = glb.seconds / xsi.seconds;
  std::printf("\nread on three cores: %.2fx one core's speed (target at least 1.8x), %s\n",
              readGain, same ? "the same model" : "A DIFFERENT MODEL");
  std::printf(".glb export: %.2f times the .xsi export's time (target at most 2)\n", glbVsXsi);
  bool met =
      readOne.ok && readThree.ok && same && xsi.ok && glb.ok && readGain >= 1.8 && glbVsXsi <= 2;
  if (assimp) {
    const double overAssimp = theirs.seconds / glb.seconds;
    std::printf(".glb export: %.0fx faster than Assimp's exporter (target at least 50x)\n",
                overAssimp);
    met = met && theirs.ok && overAssimp >= 50;
  }
  if (!keep) fs::remove_all(dir);
  std::printf("%s\n", met ? "all targets met" : "TARGETS MISSED");
  return met ? 0 : 1;
}
