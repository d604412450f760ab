// A model file that another program writes while it is open: read again in place when the
// window has nothing to lose, asked about when it has, and never overwritten unasked by a save.
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QtTest>

#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "gui_support.h"

using namespace cme;
using namespace cme::test;

namespace {

// The scene with its first frame renamed, as another program might save it.
void WriteScene(const QString& path, const std::string& firstFrame) {
  Model scene;
  QCOMPARE(ReadModelFile(Fixture("scene.x").toStdString(), scene).status, LoadStatus::Loaded);
  scene.root.children[0].name = firstFrame;
  QVERIFY(SaveFileXSI(scene, path.toStdString()));
}

std::string FirstFrameOnDisk(const QString& path) {
  Model back;
  ReadModelFile(path.toStdString(), back);
  return back.root.children.empty() ? "" : back.root.children[0].name;
}

}  // namespace

class FileChangesTest : public QObject {
 private:
  Q_OBJECT
 private slots:
  void init();
  void anUnmodifiedModelIsReadAgainInPlace();
  void unsavedEditsAreAskedAbout();
  void nothingIsReadWhileADialogWorksOnTheModel();
  void theSecondOfTwoSavesAsksFirst();

 private:
  std::unique_ptr<QTemporaryDir> work_;
  QString file_;
};

void FileChangesTest::init() {
  work_ = std::make_unique<QTemporaryDir>();
  file_ = work_->filePath("scene.xsi");
  WriteScene(file_, "crate");
}

void FileChangesTest::anUnmodifiedModelIsReadAgainInPlace() {
  Editor e;
  TMDIChild* c = e.open(file_);
  QVERIFY(!c->Data.Modified);
  Select(c, "Frame frm-crate");
  const Frame* selectedBefore = c->Data.selected.frame;
  QVERIFY(selectedBefore);
  c->view.TwoDScale = 55.0f;  // the user zoomed the 2D views
  c->view.cameraDistance = 12.5f;
  QSignalSpy reloaded(c, &TMDIChild::reloaded);

  WriteScene(file_, "barrel");
  QVERIFY(reloaded.wait(5000));
  QCOMPARE(c->Data.root.children[0].name, std::string("barrel"));
  QVERIFY(Node(c, "Frame frm-barrel").isValid());
  QVERIFY(!c->Data.Modified);
  QVERIFY(e.messages.asked.empty());
  // The view stays; the selection is the same place in the new tree.
  QCOMPARE(c->view.TwoDScale, 55.0f);
  QCOMPARE(c->view.cameraDistance, 12.5f);
  QCOMPARE(c->Data.selected.kind, NodeKind::Frame);
  QCOMPARE(c->Data.selected.frame, &c->Data.root.children[0]);
  QCOMPARE(c->tree()->currentIndex(), Node(c, "Frame frm-barrel"));

  // One undo step brings the model before the reload back.
  QVERIFY(e.enabled("EditUndo1"));
  QCOMPARE(e.form->command("EditUndo1")->text().remove('&'), QString("Undo Reload"));
  e.trigger("EditUndo1");
  QCOMPARE(c->Data.root.children[0].name, std::string("crate"));
  QVERIFY(c->Data.Modified);
  QVERIFY(!e.enabled("EditUndo1"));

  // Touching the file without changing it reads nothing again.
  e.trigger("EditRedo1");
  c->Data.Modified = false;
  reloaded.clear();
  std::filesystem::last_write_time(file_.toStdString(),
                                   std::filesystem::file_time_type::clock::now());
  QVERIFY(!reloaded.wait(1500));
}

void FileChangesTest::unsavedEditsAreAskedAbout() {
  Editor e;
  TMDIChild* c = e.open(file_);
  c->Data.RenameFrame(c->Data.root.children[0], "mine");
  QSignalSpy reloaded(c, &TMDIChild::reloaded);

  e.messages.answers = {Answer::No};
  WriteScene(file_, "theirs");
  QTRY_COMPARE(e.messages.asked.size(), std::size_t{1});
  QCOMPARE(e.messages.asked[0].caption, std::string(kChangedOnDisk));
  QVERIFY(e.messages.asked[0].text.starts_with(file_.toStdString() + "\n\nwas changed"));
  QCOMPARE(c->Data.root.children[0].name, std::string("mine"));
  // Other changes in the folder do not ask about the same file again.
  QFile other(work_->filePath("notes.txt"));
  QVERIFY(other.open(QIODevice::WriteOnly));
  other.write("x");
  other.close();
  QTest::qWait(1000);
  QCOMPARE(e.messages.asked.size(), std::size_t{1});

  // The next change is asked about; Yes reads it.
  e.messages.answers = {Answer::Yes};
  WriteScene(file_, "theirs_again");
  QVERIFY(reloaded.wait(5000));
  QCOMPARE(e.messages.asked.size(), std::size_t{2});
  QCOMPARE(c->Data.root.children[0].name, std::string("theirs_again"));
  QVERIFY(!c->Data.Modified);
}

// A modal dialog (the material editor holds frames of the model) keeps the model as it is until
// it closes.
void FileChangesTest::nothingIsReadWhileADialogWorksOnTheModel() {
  Editor e;
  TMDIChild* c = e.open(file_);
  QSignalSpy reloaded(c, &TMDIChild::reloaded);
  QDialog dialog(e.form.get());
  bool readMeanwhile = true;
  QTimer::singleShot(0, [&] {
    WriteScene(file_, "meanwhile");
    QTest::qWait(1500);
    readMeanwhile = !reloaded.isEmpty();
    dialog.accept();
  });
  dialog.exec();
  QVERIFY(!readMeanwhile);
  QVERIFY(reloaded.wait(5000));
  QCOMPARE(c->Data.root.children[0].name, std::string("meanwhile"));
}

// The same file in two windows: each saves; the second is asked before it replaces the first
// one's save, and Cancel keeps it.
void FileChangesTest::theSecondOfTwoSavesAsksFirst() {
  Editor e;
  TMDIChild* first = e.open(file_);
  TMDIChild* second = e.open(file_);
  first->Data.RenameFrame(first->Data.root.children[0], "first");
  second->Data.RenameFrame(second->Data.root.children[0], "second");

  e.form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
  e.trigger("FileSave");
  QVERIFY(!first->Data.Modified);
  QCOMPARE(FirstFrameOnDisk(file_), std::string("first"));
  // The second window hears of it and, holding edits, asks; the user keeps them.
  e.messages.answers = {Answer::No};
  QTRY_COMPARE(e.messages.asked.size(), std::size_t{1});

  e.form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
  e.messages.answers = {Answer::Cancel};
  e.trigger("FileSave");
  QCOMPARE(e.messages.asked.size(), std::size_t{2});
  QCOMPARE(e.messages.asked[1].caption, std::string(kChangedOnDisk));
  QCOMPARE(e.messages.asked[1].text, file_.toStdString() + kChangedOnDiskText);
  QVERIFY(second->Data.Modified);
  QCOMPARE(FirstFrameOnDisk(file_), std::string("first"));
  // The first window, unmodified, took nothing from its own save.
  QCOMPARE(first->Data.root.children[0].name, std::string("first"));
  QVERIFY(!first->Data.CanRedo());
}

QTEST_MAIN(FileChangesTest)
#include "file_changes_test.moc"
