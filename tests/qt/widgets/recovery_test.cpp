// Autosave and recovery: which windows get a recovery copy and when it goes, the restore
// question at start, and the whole road with the real editor: an edit, the editor killed, a new
// start, the edit back. Settings and state live in a temporary folder, never the user's.
#include <QDirIterator>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>

#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "gui_support.h"
#include "qt/widgets/autosave.h"
#include "qt/widgets/recovery_dialog.h"
#include "qt/widgets/two_d_image.h"

using namespace cme;
using namespace cme::test;

namespace {

// Manifests anywhere under `root`.
QStringList Manifests(const QString& root) {
  QStringList found;
  QDirIterator it(root, {"*.manifest"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  found.sort();
  return found;
}

// A path as Qt writes it: the manifest keeps it as the system does.
QString Said(const std::string& path) {
  return QDir::fromNativeSeparators(QString::fromStdString(path));
}

std::optional<RecoveryManifest> ManifestAt(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return ParseManifest(file.readAll().toStdString());
}

// The model a manifest's copy holds.
Model CopyOf(const QString& manifestPath) {
  Model model;
  QString xsi = manifestPath;
  xsi.replace(".manifest", ".xsi");
  ReadModelFile(xsi.toStdString(), model);
  return model;
}

// Runs xdotool with `args`; false when it fails or does not end within `ms`.
bool XDo(const QStringList& args, int ms = 10000) {
  QProcess p;
  p.start("xdotool", args);
  return p.waitForFinished(ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class RecoveryTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void copiesFollowTheWindows();
  void leftCopiesAreRestoredDiscardedOrKept();
  void onlyTheWindowsOpenAtTheEndKeepTheirCopies();
  void aCopyOfUnknownOriginRestoresUntitled();
  void intervalComesFromTheSettingOrTheCommandLine();
  void killedEditorGivesItsEditBack();

 private:
  QString root_;
  std::unique_ptr<QTemporaryDir> work_;
};

void RecoveryTest::init() {
  work_ = std::make_unique<QTemporaryDir>();
  root_ = work_->filePath("recovery");
}

void RecoveryTest::copiesFollowTheWindows() {
  QVERIFY(QFile::copy(Fixture("scene.x"), work_->filePath("scene.x")));
  const QString modelPath = work_->filePath("scene.x");
  Editor e;
  Autosave autosave(*e.form, e.messages, root_.toStdString(), 0);
  QVERIFY(autosave.session().ok());
  TMDIChild* scene = e.open(modelPath);
  e.trigger("FileNew1");
  TMDIChild* fresh = e.form->activeChild();
  autosave.SaveNow();
  autosave.Flush();
  // Neither a loaded model nor an empty new one has anything to lose.
  QCOMPARE(Manifests(root_).size(), 0);

  scene->Data.RenameFrame(scene->Data.root.children[0], "crate");
  fresh->Data.AddFrame(fresh->Data.root, "");
  autosave.SaveNow();
  autosave.Flush();
  const QStringList two = Manifests(root_);
  QCOMPARE(two.size(), 2);
  const RecoveryManifest sceneManifest = *ManifestAt(two[0]);
  QCOMPARE(Said(sceneManifest.originalPath), modelPath);
  QCOMPARE(QString::fromStdString(sceneManifest.title), modelPath);
  QVERIFY(!sceneManifest.untitled);
  QCOMPARE(CopyOf(two[0]).root.children[0].name, std::string("crate"));
  const RecoveryManifest freshManifest = *ManifestAt(two[1]);
  QCOMPARE(freshManifest.title, std::string("Untitled 2"));
  QVERIFY(freshManifest.untitled);

  // A completed save takes the copy away at once; a cancelled one does not.
  e.form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(scene->parentWidget()));
  e.files.answers = {std::nullopt};
  e.trigger("FileSave");
  autosave.Flush();
  QCOMPARE(Manifests(root_).size(), 2);
  e.files.answers = {work_->filePath("scene.xsi").toStdString()};
  e.trigger("FileSave");
  QVERIFY(!scene->Data.Modified);
  autosave.Flush();
  QCOMPARE(Manifests(root_), QStringList{two[1]});

  // Closing without saving too.
  e.messages.answers = {Answer::No};
  fresh->parentWidget()->close();
  QApplication::processEvents();
  QTRY_VERIFY((autosave.Flush(), Manifests(root_).isEmpty()));
}

void RecoveryTest::leftCopiesAreRestoredDiscardedOrKept() {
  Model edited;
  QCOMPARE(ReadModelFile(Fixture("scene.x").toStdString(), edited).status, LoadStatus::Loaded);
  edited.root.children[0].name = "crate";
  const std::string original = Fixture("scene.x").toStdString();
  std::string deadFolder;
  {
    RecoverySession dead(root_.toStdString());
    deadFolder = dead.folder();
    QVERIFY(dead.Write(1, edited, {original, "my scene", false, 100}));
    QVERIFY(dead.Write(2, edited, {"/gone/other.x", "other", false, 200}));
    QVERIFY(dead.Write(3, edited, {"Untitled 1", "Untitled 1", true, 300}));
  }
  Editor e;
  Autosave autosave(*e.form, e.messages, root_.toStdString(), 0);
  {
    LeftCopies left(root_.toStdString());
    TRecoveryDialog dialog(left, autosave);
    QCOMPARE(dialog.list()->count(), 3);
    dialog.list()->setCurrentRow(0);  // oldest first
    dialog.RestoreSelected();
    TMDIChild* restored = e.form->activeChild();
    QVERIFY(restored);
    QCOMPARE(restored->windowTitle(), QString("my scene"));
    QCOMPARE(restored->FileName, original);
    QVERIFY(restored->Data.Modified);
    QVERIFY(!restored->Data.Untitled);
    QCOMPARE(restored->Data.root.children[0].name, std::string("crate"));
    QVERIFY(Node(restored, "Frame frm-crate").isValid());
    autosave.Flush();
    // It is this run's copy now, and no longer the dead run's.
    const QStringList ours = Manifests(QString::fromStdString(autosave.session().folder()));
    QCOMPARE(ours.size(), 1);
    // Absolute: on Windows the drive too, which the fixture's path may lack.
    QCOMPARE(Said(ManifestAt(ours[0])->originalPath),
             QFileInfo(QString::fromStdString(original)).absoluteFilePath());
    QVERIFY(!std::filesystem::exists(deadFolder + "/1.manifest"));

    dialog.list()->setCurrentRow(0);  // "other"
    dialog.DiscardSelected();
    autosave.Flush();
    QVERIFY(!std::filesystem::exists(deadFolder + "/2.xsi"));
    QCOMPARE(dialog.list()->count(), 1);
    QCOMPARE(e.form->children().size(), 1);
  }  // Later: the dialog goes without a word about the third

  {
    LeftCopies left(root_.toStdString());
    QCOMPARE(left.copies().size(), std::size_t{1});
    TRecoveryDialog dialog(left, autosave);
    dialog.RestoreAll();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    autosave.Flush();
  }
  TMDIChild* untitled = e.form->activeChild();
  QCOMPARE(untitled->windowTitle(), QString("Untitled 1"));
  QVERIFY(untitled->Data.Untitled);
  QVERIFY(untitled->Data.Modified);
  QVERIFY(!std::filesystem::exists(deadFolder));
  QVERIFY(e.messages.shown.empty());
}

// A run that ends with one window discarded and one still open and modified leaves the open one's
// copy only. That window was opened by a relative name: its copy names the file absolutely, so a
// Save after the restore in another working folder writes where the file is.
void RecoveryTest::onlyTheWindowsOpenAtTheEndKeepTheirCopies() {
  Model scene;
  QCOMPARE(ReadModelFile(Fixture("scene.x").toStdString(), scene).status, LoadStatus::Loaded);
  QVERIFY(QDir().mkpath(work_->filePath("models")));
  QVERIFY(QDir().mkpath(work_->filePath("elsewhere")));
  const QString kept = work_->filePath("models/kept.xsi");
  const QString discarded = work_->filePath("models/discarded.xsi");
  QVERIFY(SaveFileXSI(scene, kept.toStdString()));
  QVERIFY(SaveFileXSI(scene, discarded.toStdString()));
  const QString startFolder = QDir::currentPath();
  QVERIFY(QDir::setCurrent(work_->filePath("models")));
  {
    Editor e;
    Autosave autosave(*e.form, e.messages, root_.toStdString(), 0);
    TMDIChild* gone = e.open(discarded);
    TMDIChild* open = e.open("kept.xsi");
    gone->Data.RenameFrame(gone->Data.root.children[0], "dropped");
    open->Data.RenameFrame(open->Data.root.children[0], "crate");
    autosave.SaveNow();
    autosave.Flush();
    QCOMPARE(Manifests(root_).size(), 2);
    e.messages.answers = {Answer::No};
    gone->parentWidget()->close();
    QApplication::processEvents();
    QCOMPARE(e.messages.asked.size(), std::size_t{1});
  }  // the run ends with `open` still modified, as at a logout that asks nothing
  QVERIFY(QDir::setCurrent(work_->filePath("elsewhere")));
  {
    LeftCopies left(root_.toStdString());
    QCOMPARE(left.copies().size(), std::size_t{1});
    QCOMPARE(Said(left.copies()[0].manifest.originalPath), kept);
    Editor e;
    Autosave autosave(*e.form, e.messages, root_.toStdString(), 0);
    TRecoveryDialog dialog(left, autosave);
    dialog.RestoreAll();
    autosave.Flush();
    e.trigger("FileSave");
    QVERIFY(e.files.saves.empty());  // no name asked: it has one
    QVERIFY(!e.form->activeChild()->Data.Modified);
  }
  QVERIFY(QDir::setCurrent(startFolder));
  QVERIFY(!QFile::exists(work_->filePath("elsewhere/kept.xsi")));
  Model saved;
  QCOMPARE(ReadModelFile(kept.toStdString(), saved).status, LoadStatus::Loaded);
  QCOMPARE(saved.root.children[0].name, std::string("crate"));
  QVERIFY(Manifests(root_).isEmpty());
}

// A copy whose manifest was damaged opens as an untitled window under the name it is offered by.
void RecoveryTest::aCopyOfUnknownOriginRestoresUntitled() {
  Model edited;
  QCOMPARE(ReadModelFile(Fixture("scene.x").toStdString(), edited).status, LoadStatus::Loaded);
  edited.root.children[0].name = "crate";
  {
    RecoverySession dead(root_.toStdString());
    QVERIFY(dead.Write(1, edited, {"/m/lost.x", "lost", false, 100}));
    QFile manifest(QString::fromStdString(dead.folder()) + "/1.manifest");
    QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
    manifest.write("corvanta-recovery 1\ntitle=lost\n");  // no original
  }
  Editor e;
  Autosave autosave(*e.form, e.messages, root_.toStdString(), 0);
  LeftCopies left(root_.toStdString());
  TRecoveryDialog dialog(left, autosave);
  QCOMPARE(dialog.list()->count(), 1);
  QVERIFY(dialog.list()->item(0)->text().startsWith("a recovered model of unknown origin  ("));
  dialog.RestoreAll();
  TMDIChild* restored = e.form->activeChild();
  QVERIFY(restored);
  QCOMPARE(restored->windowTitle(), QString("a recovered model of unknown origin"));
  QVERIFY(restored->Data.Untitled);
  QVERIFY(restored->Data.Modified);
  QCOMPARE(restored->Data.root.children[0].name, std::string("crate"));
  e.files.answers = {std::nullopt};
  e.trigger("FileSave");
  QCOMPARE(e.files.saves.size(), std::size_t{1});  // Save asks for a name
  QVERIFY(e.messages.shown.empty());
}

void RecoveryTest::intervalComesFromTheSettingOrTheCommandLine() {
  QSettings settings("Corvanta", "Corvanta Model Editor");
  settings.remove("autosave/interval");
  settings.sync();
  QStringList none = {"a.x"};
  QCOMPARE(AutosaveInterval(none), kDefaultAutosaveSeconds);
  settings.setValue("autosave/interval", 30);
  settings.sync();
  QStringList plain = {"a.x"};
  QCOMPARE(AutosaveInterval(plain), 30);
  QStringList given = {"a.x", "--autosave-interval", "5", "b.xsi"};
  QCOMPARE(AutosaveInterval(given), 5);
  QCOMPARE(given, (QStringList{"a.x", "b.xsi"}));
  QStringList bad = {"--autosave-interval", "soon", "b.xsi"};
  QCOMPARE(AutosaveInterval(bad), 30);
  QCOMPARE(bad, QStringList{"b.xsi"});
  settings.remove("autosave/interval");
}

void RecoveryTest::killedEditorGivesItsEditBack() {
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("xdotool is not installed");
  const QString editorPath = QString(CME_BINARY_DIR) + "/bin/corvanta-model-editor";
  QVERIFY(QFile::exists(editorPath));
  const QString modelPath = work_->filePath("scene.x");
  QVERIFY(QFile::copy(Fixture("scene.x"), modelPath));
  Model before;
  QCOMPARE(ReadModelFile(modelPath.toStdString(), before).status, LoadStatus::Loaded);

  // Where the editor will show the Rotate Frame button and the XY view: the same window laid
  // out here the way the editor lays itself out, on the same screen.
  QPoint toolsTab, rotateButton, xyView;
  {
    Editor mirror;
    mirror.form->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    mirror.form->showMaximized();
    TMDIChild* c = mirror.open(modelPath);
    QVERIFY(QTest::qWaitForWindowExposed(mirror.form.get()));
    QApplication::processEvents();
    // A window opens on its Structure page; the tools are on the next one.
    QTabBar* tabs = c->pages()->tabBar();
    toolsTab = tabs->mapToGlobal(tabs->tabRect(1).center());
    c->pages()->setCurrentIndex(1);
    QApplication::processEvents();
    rotateButton = c->toolButton(4)->mapToGlobal(QPoint(8, c->toolButton(4)->height() / 2));
    xyView = c->images[0]->mapToGlobal(c->images[0]->rect().center());
  }
  QApplication::processEvents();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_STATE_HOME", work_->filePath("state"));
  env.insert("XDG_CONFIG_HOME", work_->filePath("config"));
  const QString root = work_->filePath("state/corvanta-model-editor/recovery");
  auto start = [&](QProcess& editor, const QStringList& args) {
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start(editorPath, QStringList{"--autosave-interval", "1"} + args);
    return editor.waitForStarted();
  };
  auto point = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };

  QProcess first;
  QVERIFY(start(first, {modelPath}));
  QVERIFY(XDo({"search", "--sync", "--name", "\\[" + QRegularExpression::escape(modelPath)}));
  QVERIFY(XDo(QStringList{"mousemove"} + point(toolsTab) + QStringList{"click", "1"}));
  QVERIFY(XDo(QStringList{"mousemove"} + point(rotateButton) + QStringList{"click", "1"}));
  QVERIFY(XDo(QStringList{"mousemove"} + point(xyView) + QStringList{"mousedown", "1"} +
              QStringList{"mousemove"} + point(xyView + QPoint(30, 10)) + QStringList{"mousemove"} +
              point(xyView + QPoint(60, 20)) + QStringList{"mouseup", "1"}));
  QTRY_COMPARE_WITH_TIMEOUT(Manifests(root).size(), 1, 10000);
  const QString killedCopy = Manifests(root)[0];
  const Model edited = CopyOf(killedCopy);
  QVERIFY(!(edited.root.frameMatrix == before.root.frameMatrix));  // the rotation is in it
  first.kill();
  QVERIFY(first.waitForFinished(10000));

  QProcess second;
  QVERIFY(start(second, {}));
  QVERIFY(XDo({"search", "--sync", "--name", "Recover unsaved models", "windowfocus", "--sync",
               "key", "Return"}));
  // The restored model is the new run's copy: the old one is gone, the edit is there.
  QTRY_VERIFY_WITH_TIMEOUT(Manifests(root).size() == 1 && Manifests(root)[0] != killedCopy, 10000);
  const QString restoredCopy = Manifests(root)[0];
  const RecoveryManifest manifest = *ManifestAt(restoredCopy);
  QCOMPARE(Said(manifest.originalPath), modelPath);
  QCOMPARE(QString::fromStdString(manifest.title), modelPath);
  QVERIFY(CopyOf(restoredCopy).root.frameMatrix == edited.root.frameMatrix);
  QVERIFY(XDo({"search", "--name", "\\[" + QRegularExpression::escape(modelPath)}));
  second.kill();
  QVERIFY(second.waitForFinished(10000));
}

int main(int argc, char** argv) {
  // The state and settings of the whole run, never the user's.
  QTemporaryDir dir;
  qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
  QApplication app(argc, argv);
  RecoveryTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "recovery_test.moc"
