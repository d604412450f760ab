// How long the editor takes to show a large model: a generated DirectX model of a million
// vertices (a 1000 x 1000 grid) opened through File > Open, from the command until its window
// is painted and the event queue is empty, next to the small example model and to reading the
// large one alone (what `corvanta-model info` does). Run under an X server:
//   xvfb-run -a build/bench/app_open [--side N]
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "formats/model_open.h"
#include "formats_model_generator.h"
#include "gui_support.h"

namespace fs = std::filesystem;

namespace {

// Seconds from File > Open of `file` until its window exists and the events it caused, the
// paints too, are done.
double OpenInEditor(cme::test::Editor& editor, const std::string& file) {
  editor.files.answers.push_back(file);
  QElapsedTimer clock;
  clock.start();
  editor.form->FileOpen1Execute();
  const auto shown = [&] {
    for (cme::TMDIChild* child : editor.form->findChildren<cme::TMDIChild*>()) {
      if (child->FileName == file) return true;
    }
    return false;
  };
  while (!shown()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  const double read = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const double all = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
  std::printf("  %s: window after %.3f s, painted and idle after %.3f s\n",
              fs::path(file).filename().string().c_str(), read, all);
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  int side = 1000;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--side") && i + 1 < argc) {
      side = std::max(2, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--side N]\n", argv[0]);
      return 2;
    }
  }
  const fs::path dir = fs::temp_directory_path() / ("cme-open-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string big = (dir / "grid.x").string();
  const auto g = cme::bench::WriteGridModel(big, side);
  if (!g.bytes) {
    std::fprintf(stderr, "cannot write %s\n", big.c_str());
    return 1;
  }
  std::printf("model: %.1f MB, %llu vertices, %llu triangles\n", g.bytes / 1e6,
              static_cast<unsigned long long>(g.vertices),
              static_cast<unsigned long long>(g.faces));

  QApplication app(argc, argv);
  double read = 0;
  {
    const auto t0 = std::chrono::steady_clock::now();
    cme::Model model;
    cme::ImportReport report;
    cme::OpenModelFile(big, model, report);
    read = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  cme::test::Editor editor;
  const double small = OpenInEditor(editor, CME_EXAMPLE_MODEL);
  const double large = OpenInEditor(editor, big);
  std::printf("read alone %.3f s; in the editor: example %.3f s, large %.3f s\n", read, small,
              large);
  std::printf("beyond the example: %.3f s = %.2f x the read (target at most 1.5 x)\n",
              large - small, (large - small) / read);
  fs::remove_all(dir);
  return 0;
}
