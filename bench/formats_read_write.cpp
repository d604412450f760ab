// Reading and writing a large model, side by side with Assimp's importer on the same file; and
// the complete DirectX reader on the same model as text and in the binary encoding, beside the
// strict reader and Assimp. Each measurement runs in its own child process, so its peak memory
// is its own.
//
//   formats_read_write [--side N] [--file MODEL.x] [--repeat N] [--keep]
//
// Without --file, a grid model of N x N vertices (default 1000: 1 M vertices, 2 M triangles,
// about 200 MB) is generated in a temporary folder, which is removed afterwards unless --keep.
// Each measurement runs --repeat times (default 3) and the fastest run counts, so that other
// work on the machine disturbs the ratios less.
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "child_measure.h"
#include "core/formats/directx/x_reader.h"
#include "core/formats/directx/x_writer.h"
#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "formats_model_generator.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  long peakKiB = 0;
  double bytes = 0;  // output size, for writing
  int ok = 0;
};

int gRepeat = 3;

// The fastest of gRepeat runs, each in a child of its own.
Measure inChild(const std::function<Measure()>& body) {
  return cme::bench::FastestInChildren<Measure>(gRepeat, body);
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int side = 1000;
  std::string file;
  bool keep = false;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--side") && i + 1 < argc) {
      side = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--file") && i + 1 < argc) {
      file = argv[++i];
    } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--keep")) {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: %s [--side N] [--file MODEL.x] [--repeat N] [--keep]\n",
                   argv[0]);
      return 2;
    }
  }
  gRepeat = repeat;
  const fs::path dir =
      fs::temp_directory_path() / ("cme-formats-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (file.empty()) {
    file = (dir / "grid.x").string();
    const auto t0 = std::chrono::steady_clock::now();
    const auto g = cme::bench::WriteGridModel(file, side);
    if (!g.bytes) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    std::printf("generated %s: %.1f MB, %llu vertices, %llu triangles (%.1f s)\n", file.c_str(),
                static_cast<double>(g.bytes) / 1e6, static_cast<unsigned long long>(g.vertices),
                static_cast<unsigned long long>(g.faces), since(t0));
  }
  const double inputBytes = static_cast<double>(fs::file_size(file));

  const Measure idle = inChild([] { return Measure{0, 0, 0, 1}; });
  const Measure ours = inChild([&] {
    cme::Model model;
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = cme::ReadModelFile(file, model);
    Measure m;
    m.seconds = since(t0);
    m.ok = r.ok() && !model.root.vertices.empty();
    return m;
  });
  const Measure assimp = inChild([&] {
    const auto t0 = std::chrono::steady_clock::now();
    const aiScene* scene = aiImportFile(file.c_str(), 0);
    Measure m;
    m.seconds = since(t0);
    m.ok = scene && scene->mNumMeshes > 0;
    if (!scene) std::fprintf(stderr, "assimp: %s\n", aiGetErrorString());
    return m;
  });
  // The complete reader, on the text and on the binary form of the model.
  const auto complete = [](const std::string& path) {
    return inChild([path] {
      cme::Model model;
      cme::ImportReport report;
      const auto t0 = std::chrono::steady_clock::now();
      const auto r = cme::ReadXFile(path, model, report);
      Measure m;
      m.seconds = since(t0);
      m.ok = r.ok() && !model.root.vertices.empty();
      return m;
    });
  };
  const auto assimpRead = [](const std::string& path) {
    return inChild([path] {
      const auto t0 = std::chrono::steady_clock::now();
      const aiScene* scene = aiImportFile(path.c_str(), 0);
      Measure m;
      m.seconds = since(t0);
      m.ok = scene && scene->mNumMeshes > 0;
      return m;
    });
  };
  const Measure completeText = complete(file);
  const std::string binary = (dir / "grid-binary.x").string();
  const bool haveBinary = cme::bench::WriteBinaryGridModel(binary, side).bytes > 0;
  const double binaryBytes = haveBinary ? static_cast<double>(fs::file_size(binary)) : 0;
  const Measure completeBinary = haveBinary ? complete(binary) : Measure{};
  const Measure assimpBinary = haveBinary ? assimpRead(binary) : Measure{};

  // The model written by `save` to `path`, as .xsi and as DirectX text.
  const auto written = [&](const std::string& path,
                           bool (*save)(const cme::Model&, const std::string&)) {
    return inChild([&] {
      cme::Model model;
      cme::ReadModelFile(file, model);
      const auto t0 = std::chrono::steady_clock::now();
      Measure m;
      m.ok = save(model, path);
      m.seconds = since(t0);
      m.bytes = static_cast<double>(fs::file_size(path));
      return m;
    });
  };
  const Measure writing = written((dir / "grid.xsi").string(), cme::SaveFileXSI);
  const Measure writingX = written((dir / "grid-out.x").string(), cme::SaveFileX);

  // The writer alone, without the file system: its text goes nowhere.
  const Measure formatting = inChild([&] {
    cme::Model model;
    cme::ReadModelFile(file, model);
    std::ostream nowhere(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    cme::WriteXSI(model, nowhere);
    Measure m;
    m.seconds = since(t0);
    m.ok = 1;
    return m;
  });

  std::printf("\n%-22s %10s %12s %12s\n", "", "seconds", "MB/s", "peak MiB");
  const auto row = [&](const char* name, const Measure& m, double bytes) {
    std::printf("%-22s %10.3f %12.1f %12.1f%s\n", name, m.seconds, bytes / 1e6 / m.seconds,
                static_cast<double>(m.peakKiB) / 1024.0, m.ok ? "" : "   FAILED");
  };
  row("read (ours)", ours, inputBytes);
  row("read (Assimp, flags 0)", assimp, inputBytes);
  row("read, complete reader", completeText, inputBytes);
  row("read binary, complete", completeBinary, binaryBytes);
  row("read binary, Assimp", assimpBinary, binaryBytes);
  row("write .xsi (ours)", writing, writing.bytes);
  row("  text only, no file", formatting, writing.bytes);
  row("write .x (ours)", writingX, writingX.bytes);
  std::printf("(an idle child peaks at %.1f MiB)\n\n", static_cast<double>(idle.peakKiB) / 1024.0);

  const double speedup = assimp.seconds / ours.seconds;
  const double memory = static_cast<double>(ours.peakKiB) / static_cast<double>(assimp.peakKiB);
  const double writeRate = writing.bytes / 1e6 / writing.seconds;
  std::printf("read speed-up over Assimp: %.1fx (target at least 8x)\n", speedup);
  std::printf("read peak memory / Assimp's: %.2f (target at most 0.5)\n", memory);
  std::printf("write rate: %.0f MB/s to a file in %s (target at least 300 MB/s)\n", writeRate,
              dir.parent_path().string().c_str());

  const double textVsStrict = completeText.seconds / ours.seconds;
  const double textSpeedup = assimp.seconds / completeText.seconds;
  const double binarySpeedup = assimpBinary.seconds / completeBinary.seconds;
  std::printf("complete reader, text: %.2f times the strict reader's time (target at most 1)\n",
              textVsStrict);
  std::printf(
      "complete reader speed-up over Assimp: text %.1fx, binary %.1fx (target at least 5x)\n",
      textSpeedup, binarySpeedup);

  if (!keep) fs::remove_all(dir);
  const bool completeMet = completeText.ok && completeBinary.ok && assimpBinary.ok &&
                           textVsStrict <= 1 && textSpeedup >= 5 && binarySpeedup >= 5;
  const bool met = ours.ok && assimp.ok && writing.ok && writingX.ok && speedup >= 8 &&
                   memory <= 0.5 && writeRate >= 300 && completeMet;
  std::printf("%s\n", met ? "all targets met" : "TARGETS MISSED");
  return met ? 0 : 1;
}
