// How long the editor takes to show a large model: a generated DirectX model of a million
// vertices (a 1000 x 1000 grid) opened through File > Open, from the command until its window
// is painted and the event queue is empty, next to the small example model and to reading the
// large one alone (what `corvanta-model info` does). Run under an X server:
//   xvfb-run -a build/bench/app_open [--side N]
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "core/formats/directx/model_open.h"
#include "formats_model_generator.h"
#include "gui_support.h"
#include "qt/widgets/model_loading.h"
#include "qt/widgets/two_d_image.h"

namespace fs = std::filesystem;

namespace {

// Counts the events the application delivers, so that "idle" means that a turn of the event
// loop had nothing left to do, the paints of each widget of the model window of `file` once
// it holds the model (those of the empty window before are cheap), and the changes of the
// status bar's height (each one lays out and paints again every model window open).
class EventCounter : public QObject {
 public:
  explicit EventCounter(std::string file) : file_(std::move(file)) {
    qApp->installEventFilter(this);
  }
  ~EventCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    ++events;
    if (event->type() == QEvent::Resize && qobject_cast<QStatusBar*>(watched)) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (resize->oldSize().isValid() && resize->oldSize().height() != resize->size().height())
        ++statusBarHeightChanges;
    }
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      for (QWidget* w = widget; w; w = w->parentWidget()) {
        auto* child = qobject_cast<cme::TMDIChild*>(w);
        if (!child) continue;
        const cme::Frame& root = child->Data.root;
        if (child->FileName == file_ && (root.hasMesh || !root.children.empty())) {
          ++paints[widget];
          sizes[widget] = widget->size();
        }
        break;
      }
    }
    return false;
  }
  long events = 0;
  int statusBarHeightChanges = 0;
  std::map<QWidget*, int> paints;
  std::map<QWidget*, QSize> sizes;

 private:
  std::string file_;
};

// Runs the event loop until one whole turn delivers no event.
void RunUntilIdle(const EventCounter& counter) {
  long before = -1;
  while (before != counter.events) {
    before = counter.events;
    QApplication::processEvents();
  }
}

// How often each view of `child` painted, marked when it last painted at another size than it
// has now.
std::string PaintSummary(const EventCounter& counter, cme::TMDIChild* child) {
  std::string text;
  auto add = [&](const char* name, QWidget* widget) {
    if (!widget) return;
    const auto p = counter.paints.find(widget);
    const auto s = counter.sizes.find(widget);
    text += std::string(" ") + name + " " +
            std::to_string(p == counter.paints.end() ? 0 : p->second) +
            (s != counter.sizes.end() && s->second == widget->size() ? "" : " (stale)");
  };
  for (int plane = 0; plane < 3; ++plane)
    add(plane == 0 ? "XY" : plane == 1 ? "XZ" : "ZY", child->images[plane]);
  add("3D", child->findChild<QOpenGLWidget*>());
  return text;
}

// Seconds from File > Open of `file` until its window exists and the events it caused, the
// paints too, are done. Meanwhile the event loop waits for events as the editor's own does.
double OpenInEditor(cme::test::Editor& editor, const std::string& file) {
  EventCounter counter(file);
  editor.files.answers.push_back(file);
  QEventLoop reading;
  QElapsedTimer clock;
  double shown = 0;
  QObject::connect(&editor.form->loading(), &cme::ModelLoading::settled, &reading, [&] {
    shown = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    reading.quit();
  });
  clock.start();
  editor.form->FileOpen1Execute();
  if (editor.form->loading().busy()) reading.exec();
  RunUntilIdle(counter);
  const double all = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
  cme::TMDIChild* child = editor.form->activeChild();
  if (!child || child->FileName != file) {
    std::fprintf(stderr, "%s did not open\n", file.c_str());
    std::exit(1);
  }
  const std::string name = fs::path(file).filename().string();
  std::printf(
      "  %s: window after %.3f s, painted and idle after %.3f s; paints:%s; status bar height "
      "changes %d\n",
      name.c_str(), shown, all, PaintSummary(counter, child).c_str(),
      counter.statusBarHeightChanges);
  // Nothing may be left for later: a paint in the next half second would be one the user waits
  // for but the time above leaves out.
  const auto paintsBefore = counter.paints;
  QEventLoop after;
  QTimer::singleShot(500, &after, &QEventLoop::quit);
  after.exec();
  if (counter.paints != paintsBefore) {
    std::printf("  %s: painted again after it was idle:%s\n", name.c_str(),
                PaintSummary(counter, child).c_str());
  }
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
  std::printf("model: %.1f MB, %llu vertices, %llu triangles\n", static_cast<double>(g.bytes) / 1e6,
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
  std::printf("painted and idle: %.2f x the read (target at most 2 x)\n", large / read);
  fs::remove_all(dir);
  return 0;
}
