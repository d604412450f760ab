// The cost of reading a foreign model in a child process: the same OBJ file (a grid of
// triangles with normals and texture coordinates) imported in this process and through the
// corvanta-model tool, whose answer comes back through a pipe.
//
//   interchange_import [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/interchange/model_import.h"

namespace {

namespace fs = std::filesystem;

// A file of about 2 * side * side triangles, written once per size.
std::string gridFile(int side) {
  const fs::path path =
      fs::temp_directory_path() / ("cme_bench_grid_" + std::to_string(side) + ".obj");
  if (fs::exists(path)) return path.string();
  std::ofstream out(path);
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) {
      out << "v " << x << ' ' << y << ' ' << ((x * 7 + y * 3) % 5) * 0.1 << "\nvt "
          << x / double(side) << ' ' << y / double(side) << "\n";
    }
  }
  out << "vn 0 0 1\n";
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x + 1, b = a + 1, c = a + side + 1, d = c + 1;
      out << "f " << a << '/' << a << "/1 " << b << '/' << b << "/1 " << d << '/' << d << "/1\n"
          << "f " << a << '/' << a << "/1 " << d << '/' << d << "/1 " << c << '/' << c << "/1\n";
    }
  }
  return path.string();
}

void importGrid(benchmark::State& state, bool child) {
  const std::string file = gridFile(static_cast<int>(state.range(0)));
  cme::ImportOptions options;
  if (child) options.importer = CME_TOOL;
  for (auto _ : state) {
    cme::Model model;
    cme::ImportReport report;
    if (!cme::ImportModelFile(file, model, report, options).ok()) {
      state.SkipWithError("the import failed");
      break;
    }
    benchmark::DoNotOptimize(model.root.children.size());
  }
  const auto side = static_cast<double>(state.range(0));
  state.counters["triangles"] = 2 * side * side;
}

void InProcess(benchmark::State& state) { importGrid(state, false); }
void InChild(benchmark::State& state) { importGrid(state, true); }

BENCHMARK(InProcess)->Arg(16)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(InChild)->Arg(16)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
