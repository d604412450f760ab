// Fakes of the platform ports and a small fixture around the main window, for the Qt tests.
// Dialogs that would block are answered from queues the test fills beforehand.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/ports.h"
#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/model_loading.h"
#include "qt/widgets/structure_tree_model.h"
#include "support/fake_colors.h"

namespace cme::test {

struct Message {
  std::string text, caption;
};

class FakeMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override {
    shown.push_back({text, caption});
  }
  Answer AskYesNoCancel(const std::string& text, const std::string& caption) override {
    asked.push_back({text, caption});
    if (answers.empty()) return Answer::Cancel;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<Message> shown, asked;
  std::deque<Answer> answers;
};

class FakeClipboard : public ClipboardPort {
 public:
  unsigned RegisterFormat(const std::string& name) override {
    auto [it, added] = ids.emplace(name, static_cast<unsigned>(ids.size() + 1));
    return it->second;
  }
  bool HasFormat(unsigned format) override { return blocks.count(format) != 0; }
  std::vector<std::uint8_t> GetBytes(unsigned format) override {
    auto it = blocks.find(format);
    return it == blocks.end() ? std::vector<std::uint8_t>{} : it->second;
  }
  std::vector<std::uint8_t> PeekBytes(unsigned format, std::size_t count) override {
    std::vector<std::uint8_t> head = GetBytes(format);
    if (head.size() > count) head.resize(count);
    return head;
  }
  void SetBytes(unsigned format, const std::vector<std::uint8_t>& bytes) override {
    blocks.clear();
    blocks[format] = bytes;
  }
  std::map<std::string, unsigned> ids;
  std::map<unsigned, std::vector<std::uint8_t>> blocks;
};

struct FileRequest {
  std::string filter, defaultExt, initialName, title;
};

class FakeFiles : public FileDialogPort {
 public:
  std::optional<std::string> OpenFileName(const std::string& filter,
                                          const std::string& defaultExt) override {
    opens.push_back({filter, defaultExt, "", std::exchange(title_, {})});
    return next();
  }
  std::optional<std::string> SaveFileName(const std::string& filter, const std::string& defaultExt,
                                          const std::string& initialName) override {
    saves.push_back({filter, defaultExt, initialName, std::exchange(title_, {})});
    return next();
  }
  void SetStartFolder(const std::string& folder) override { startFolders.push_back(folder); }
  void SetNextTitle(const std::string& title) override { title_ = title; }
  std::vector<std::string> startFolders;
  std::deque<std::optional<std::string>> answers;
  std::vector<FileRequest> opens, saves;

 private:
  std::string title_;
  std::optional<std::string> next() {
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

// What the editor remembers between runs goes to a folder of this test run, never to the
// user's own settings; each call starts from nothing remembered.
inline void UseTemporarySettings() {
  static QTemporaryDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  QSettings("Corvanta", "Corvanta Model Editor").clear();
}

// A main window over fake ports, shown at a fixed size. `keepSettings` lets it see what an
// editor before it in the same test remembered, as the next run of the program would.
struct Editor {
  FakeMessages messages;
  FakeClipboard clipboard;
  FakeColors colors;
  FakeFiles files;
  std::unique_ptr<TMainForm> form;

  // `realClipboard` replaces the fake clipboard (for tests between two processes).
  explicit Editor(QStringList arguments = {}, ClipboardPort* realClipboard = nullptr,
                  bool keepSettings = false) {
    static bool redirected = false;
    if (!redirected || !keepSettings) UseTemporarySettings();
    redirected = true;
    form = std::make_unique<TMainForm>(
        AppPorts{messages, realClipboard ? *realClipboard : clipboard, colors, files}, arguments);
    form->resize(1200, 900);
    form->show();
    QTest::qWait(0);
    QApplication::processEvents();
  }
  ~Editor() {
    // Nothing may ask on the way out.
    for (TMDIChild* child : form->children()) child->Data.Modified = false;
  }
  // Opens `name` as File > Open does and waits until its window is there.
  TMDIChild* open(const QString& name) {
    const qsizetype before = form->children().size();
    form->OpenModelWindowLater(name);
    const bool opened = QTest::qWaitFor(
        [&] { return !form->loading().busy() && form->children().size() > before; }, 20000);
    QApplication::processEvents();
    return opened ? form->children().last() : nullptr;
  }
  // Runs File > New and returns the new window.
  TMDIChild* newWindow() {
    form->FileNew1Execute();
    return form->activeChild();
  }
  // Recomputes the command states as the idle processing does.
  void idle() {
    QApplication::processEvents();
    form->updateCommands();
  }
  // Runs a command as the user would: its state first follows the active window.
  void trigger(const char* command) {
    idle();
    form->command(command)->trigger();
    QApplication::processEvents();
  }
  bool enabled(const char* command) {
    idle();
    return form->command(command)->isEnabled();
  }
  bool checked(const char* command) {
    idle();
    return form->command(command)->isChecked();
  }
};

// The tree node with that caption, the n-th one in tree order; invalid when there is none.
inline QModelIndex Node(TMDIChild* c, const QString& caption, int occurrence = 0) {
  StructureTreeModel* m = c->treeModel();
  for (int n = 0; n < m->nodeCount(); ++n) {
    const QModelIndex index = m->indexOfNode(n);
    if (m->node(index)->caption == caption.toStdString() && occurrence-- == 0) return index;
  }
  return {};
}

// Selects a node as a click in the tree does.
inline void Select(TMDIChild* c, const QString& caption, int occurrence = 0) {
  c->tree()->setCurrentIndex(Node(c, caption, occurrence));
}
inline void SelectRoot(TMDIChild* c) { c->tree()->setCurrentIndex(c->treeModel()->indexOfNode(0)); }

inline QString Fixture(const char* name) { return QString(CME_GUI_TEST_DATA) + "/" + name; }

// Copies the fixture scene.x into `dir` as `name` and returns the copy's path.
inline QString SceneCopy(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile::copy(Fixture("scene.x"), path);
  return path;
}

#ifdef CME_EXAMPLES_DIR
// The example model that comes with the editor.
inline const QString kCrate = QString(CME_EXAMPLES_DIR) + "/crate.x";
#endif

// Writes `bytes` to a new file at `path`; false when it cannot be opened for writing.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(bytes);
  return true;
}

// The faces of `f` and of every frame below it.
inline std::size_t FaceCount(const Frame& f) {
  std::size_t n = f.faces.size();
  for (const Frame& c : f.children) n += FaceCount(c);
  return n;
}

// Runs `action` on the modal dialog that the next call opens, as soon as it is shown.
template <class Dialog, class Action>
void WhenModal(Action action) {
  QTimer::singleShot(0, [action] {
    if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      action(*d);
      return;
    }
    // Not shown yet: try again on the next turn.
    WhenModal<Dialog>(action);
  });
}

}  // namespace cme::test
