// A model window's life: the close question in every branch, Save and Save As (only .xsi is
// written, and nothing is cleared unless the save completed), reading errors, the four-quarter
// layout and the 2D visibility switch.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include "core/edit/model_saving.h"
#include "core/formats/xsi/model_reader.h"
#include "core/textures/texture_file.h"
#include "gui_support.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/two_d_image.h"

using namespace cme;
using namespace cme::test;

// Drives model windows through the main form's commands with scripted dialogs: answers are queued
// in e.messages and e.files before a command runs, and what was asked or shown is counted
// afterwards. Those records grow through a whole test, so later checks compare running totals.
// Saving is judged from three sides: the Modified and Untitled flags, the file name the window
// holds, and the files on disk. The tests write only into temporary folders, and events are
// processed before windows are counted or geometry is read after a change.
class ModelWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void closingUnchangedModelAsksNothing();
  void closeQuestion_data();
  void closeQuestion();
  void cancelKeepsTheApplicationOpen();
  void saveWritesXsiAndClearsFlags();
  void saveOfAnXModelAsksForAnXsiName();
  void saveAsRefusesOtherNames();
  void failedSaveKeepsFlags();
  void unreadableFilesAreReported();
  void layoutQuarters_data();
  void layoutQuarters();
  void hidingThe2DViewsGivesTheAreaTo3D();
  void startsOnTheStructurePage();
  void undoneTextureChangeFindsTheImageBesideTheModel();
  void texturesAreCopiedBesideTheSavedModel();
};

void ModelWindowTest::closingUnchangedModelAsksNothing() {
  Editor e;
  e.open(Fixture("scene.x"));
  e.form->FileClose1Execute();
  // The closed window has to be gone from children() before it is counted, so pending events run
  // first.
  QApplication::processEvents();
  QVERIFY(e.messages.asked.empty());
  QCOMPARE(e.form->children().size(), 0);
}

// Each row: the answer, what the Save As dialog returns (empty: cancelled), whether the window
// must close and whether a file must exist afterwards.
void ModelWindowTest::closeQuestion_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("saveName");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("written");
  // QtTest runs closeQuestion once for each row, with a fresh Editor and folder each time.
  QTest::newRow("cancel") << int(Answer::Cancel) << "" << false << false;
  QTest::newRow("no") << int(Answer::No) << "" << true << false;
  QTest::newRow("yes, saved") << int(Answer::Yes) << "saved.xsi" << true << true;
  QTest::newRow("yes, dialog cancelled") << int(Answer::Yes) << "" << false << false;
  // A refused name counts like a cancelled dialog: the user wanted to save and nothing was saved,
  // so the window must stay.
  QTest::newRow("yes, not xsi") << int(Answer::Yes) << "saved.x" << false << false;
  // The name is acceptable but its folder does not exist, so here it is the writing itself that
  // fails.
  QTest::newRow("yes, cannot write")
      << int(Answer::Yes) << "missing-folder/saved.xsi" << false << false;
}

void ModelWindowTest::closeQuestion() {
  QFETCH(int, answer);
  QFETCH(QString, saveName);
  QFETCH(bool, closes);
  QFETCH(bool, written);
  QTemporaryDir dir;
  Editor e;
  TMDIChild* child = e.newWindow();
  SelectRoot(child);
  child->Addbuttonclick();  // something worth keeping
  const std::size_t undoSteps = child->Data.undoList.size();
  e.messages.answers.push_back(Answer(answer));
  const QString path = dir.filePath(saveName);
  // With nothing queued the file dialog acts as cancelled, which is what the rows with an empty
  // name need.
  if (!saveName.isEmpty()) e.files.answers.push_back(path.toStdString());

  e.form->FileClose1Execute();
  QApplication::processEvents();

  QCOMPARE(e.messages.asked.size(), std::size_t{1});
  QCOMPARE(e.messages.asked[0].text, std::string("Untitled 1"));
  QCOMPARE(e.messages.asked[0].caption, std::string("File is not saved.  Save?"));
  QCOMPARE(e.form->children().size(), closes ? 0 : 1);
  // For an empty name, path is the temporary folder itself, which exists; the isEmpty test keeps
  // it from passing for a written file.
  QCOMPARE(QFile::exists(path) && !saveName.isEmpty(), written);
  // Whenever the window stays, the work must be untouched: still modified and untitled, with the
  // same undo steps and the frame that was added, so that closing can be tried again.
  if (!closes) {
    QCOMPARE(e.form->activeChild(), child);
    QVERIFY(child->Data.Modified);
    QVERIFY(child->Data.Untitled);
    QCOMPARE(child->Data.undoList.size(), undoSteps);
    QCOMPARE(child->Data.root.children.size(), std::size_t{1});
  }
}

void ModelWindowTest::cancelKeepsTheApplicationOpen() {
  Editor e;
  e.open(Fixture("scene.x"));  // unchanged: asks nothing
  e.form->FileNew1Execute();
  // New models count as modified before any edit, so each of these two brings up the question,
  // while the opened scene does not.
  e.form->FileNew1Execute();
  // The first agrees, the second refuses: nothing closes, not even the first.
  e.messages.answers = {Answer::No, Answer::Cancel};
  // close() returns false when the main window refuses the close event. All three windows must
  // survive, including the one already answered with No.
  QVERIFY(!e.form->close());
  QCOMPARE(e.messages.asked.size(), std::size_t{2});
  QCOMPARE(e.form->children().size(), 3);
  QVERIFY(e.form->isVisible());
  // When all agree, each is asked once more and all close.
  e.messages.answers = {Answer::No, Answer::No};
  QVERIFY(e.form->close());
  QApplication::processEvents();
  // The total since the start: two questions from the refused attempt and two from this one. The
  // earlier No was not remembered.
  QCOMPARE(e.messages.asked.size(), std::size_t{4});
  QCOMPARE(e.form->children().size(), 0);
}

void ModelWindowTest::saveWritesXsiAndClearsFlags() {
  QTemporaryDir dir;
  Editor e;
  TMDIChild* child = e.newWindow();
  const std::string path = dir.filePath("model.xsi").toStdString();
  e.files.answers.push_back(path);
  e.form->ChildSave();  // untitled: Save As
  QCOMPARE(e.files.saves.size(), std::size_t{1});
  // The dialog offers three formats although only .xsi is accepted afterwards;
  // saveAsRefusesOtherNames covers the other two.
  QCOMPARE(e.files.saves[0].filter, std::string("XSI file|*.xsi|MSH file|*.msh|X file|*.x"));
  QCOMPARE(e.files.saves[0].defaultExt, std::string(".xsi"));
  QCOMPARE(e.files.saves[0].initialName, std::string("Untitled 1"));
  QVERIFY(QFile::exists(QString::fromStdString(path)));
  QVERIFY(!child->Data.Modified && !child->Data.Untitled);
  QCOMPARE(child->FileName, path);
  QCOMPARE(child->windowTitle().toStdString(), path);

  // Saved again under the same name without a dialog.
  SelectRoot(child);
  child->Addbuttonclick();
  e.form->ChildSave();
  // Still one dialog in total, so the second save went straight to the known path.
  QCOMPARE(e.files.saves.size(), std::size_t{1});
  QVERIFY(!child->Data.Modified);
  // Reading the file into a separate model shows that the second save reached the disk: the frame
  // was added after the first save, so the older file would have no child.
  Model back;
  QVERIFY(ReadModelFile(path, back).ok());
  QCOMPARE(back.root.children.size(), std::size_t{1});
}

void ModelWindowTest::saveOfAnXModelAsksForAnXsiName() {
  QTemporaryDir dir;
  const QString x = SceneCopy(dir, "scene.x");
  Editor e;
  TMDIChild* child = e.open(x);
  SelectRoot(child);
  child->Addbuttonclick();
  // The bytes are taken before any save is attempted, to be compared with the file once the model
  // has been saved under its .xsi name.
  const QByteArray original = [&] {
    QFile f(x);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();

  e.form->ChildSave();  // cancelled dialog
  QCOMPARE(e.files.saves.size(), std::size_t{1});
  QCOMPARE(e.files.saves[0].initialName, dir.filePath("scene.xsi").toStdString());
  // Cancelling the dialog must not count as saving, or the window could later close without a
  // question.
  QVERIFY(child->Data.Modified);
  e.form->ChildSaveAs();  // proposes the same
  QCOMPARE(e.files.saves.size(), std::size_t{2});
  QCOMPARE(e.files.saves[1].initialName, dir.filePath("scene.xsi").toStdString());
  // Also for a model read only in part, or from another tool's format; a new model's name and
  // an .xsi name stay as they are.
  const std::pair<std::string, std::string> proposals[] = {{"/m/cut.x", "/m/cut.xsi"},
                                                           {"/m/ship.obj", "/m/ship.xsi"},
                                                           {"/m/crate.xsi", "/m/crate.xsi"},
                                                           {"Untitled 2", "Untitled 2"},
                                                           {"/m.d/model", "/m.d/model"}};
  // Only an extension in the last part of the path is replaced. In /m.d/model the dot belongs to
  // the folder, so the name is proposed unchanged.
  for (const auto& [name, proposed] : proposals) QCOMPARE(ProposedSaveName(name), proposed);

  e.files.answers.push_back(dir.filePath("scene.xsi").toStdString());
  e.form->ChildSave();
  QVERIFY(!child->Data.Modified);
  QVERIFY(QFile::exists(dir.filePath("scene.xsi")));
  QFile f(x);
  f.open(QIODevice::ReadOnly);
  QCOMPARE(f.readAll(), original);  // the .x file is never touched
}

void ModelWindowTest::saveAsRefusesOtherNames() {
  QTemporaryDir dir;
  Editor e;
  TMDIChild* child = e.open(Fixture("scene.x"));
  SelectRoot(child);
  child->Addbuttonclick();
  // Both names could be written as far as the folder goes, so it is the extension alone that is
  // refused. The window must keep the name of the file it was opened from, and Untitled stays
  // false as it was.
  for (const char* name : {"copy.x", "copy.msh"}) {
    e.files.answers.push_back(dir.filePath(name).toStdString());
    e.form->ChildSaveAs();
    QVERIFY(!QFile::exists(dir.filePath(name)));
    QVERIFY(child->Data.Modified);
    QVERIFY(!child->Data.Untitled);
    QCOMPARE(child->FileName, Fixture("scene.x").toStdString());
    // The caption gives the reason and the text gives the refused path; back() picks the message
    // of the current round.
    QCOMPARE(e.messages.shown.back().caption, std::string("Only .xsi files are written"));
    QCOMPARE(e.messages.shown.back().text, dir.filePath(name).toStdString());
  }
}

void ModelWindowTest::failedSaveKeepsFlags() {
  QTemporaryDir dir;
  Editor e;
  TMDIChild* child = e.newWindow();
  const std::string target = dir.filePath("no/such/folder/model.xsi").toStdString();
  e.files.answers.push_back(target);
  e.form->ChildSaveAs();
  QCOMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(e.messages.shown[0].caption, std::string("Unable to save"));
  QCOMPARE(e.messages.shown[0].text, target);
  // A new model starts out modified and untitled, so these checks show that the failed attempt
  // cleared neither flag and did not adopt the target as the window's name.
  QVERIFY(child->Data.Modified);
  QVERIFY(child->Data.Untitled);
  QCOMPARE(child->FileName, std::string("Untitled 1"));
}

void ModelWindowTest::unreadableFilesAreReported() {
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.x");
  QFile f(bad);
  f.open(QIODevice::WriteOnly);
  f.write("this is no model file at all\n");
  f.close();
  Editor e;
  TMDIChild* child = e.open(bad);
  QCOMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(e.messages.shown[0].caption, std::string("Not a valid .X file"));
  QCOMPARE(e.messages.shown[0].text, bad.toStdString());
  // The window still opens, but as an untitled model, so a plain save asks for a name instead of
  // writing over the unreadable file.
  QVERIFY(child->Data.Untitled);
  QCOMPARE(child->treeModel()->rowCount(), 2);

  // A missing file says nothing and leaves an empty model.
  TMDIChild* missing = e.open(dir.filePath("missing.xsi"));
  // The count is still one, left from bad.x: the missing file added no message. The window takes
  // its path as title all the same.
  QCOMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(missing->windowTitle(), dir.filePath("missing.xsi"));

  // A file that stops inside a frame keeps what it holds, says so in the status bar and is no
  // clean copy of the file.
  const QString cut = dir.filePath("cut.x");
  QFile c(cut);
  c.open(QIODevice::WriteOnly);
  // Frame b is closed but frame a is not, so the text ends inside a. The reader keeps a as the
  // root's single child.
  c.write("xof 0302txt 0032\nFrame a {\n Frame b {\n }\n");
  c.close();
  TMDIChild* partial = e.open(cut);
  QCOMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(partial->Data.root.children.size(), std::size_t{1});
  // Being modified makes the window ask before closing, although nobody has edited the model.
  QVERIFY(partial->Data.Modified);
  QCOMPARE(e.form->statusBar()->currentMessage(),
           cut + " ended inside a block and may be incomplete");
}

void ModelWindowTest::layoutQuarters_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::newRow("even") << 400 << 300;
  // Halves are rounded down: 301 by 201 gives quarters of 150 by 100, which leaves one column and
  // one row of pixels uncovered at the right and bottom.
  QTest::newRow("odd") << 301 << 201;
  QTest::newRow("tiny") << 11 << 10;
}

void ModelWindowTest::layoutQuarters() {
  QFETCH(int, width);
  QFETCH(int, height);
  Editor e;
  TMDIChild* child = e.open(Fixture("scene.x"));
  // Equal minimum and maximum sizes pin the area, whatever the window around it wants. The layout
  // applies them later, hence the waiting comparison.
  child->viewArea()->setMinimumSize(width, height);
  child->viewArea()->setMaximumSize(width, height);
  QTRY_COMPARE(child->viewArea()->size(), QSize(width, height));
  const int w = width / 2, h = height / 2;
  // A panel's index is its plane, not its place: 1 is at the top left, 0 below it and 2 at the
  // bottom right, with the 3D view at the top right.
  QCOMPARE(child->twoDPanel(1)->geometry(), QRect(0, 0, w, h));  // XZ
  QCOMPARE(child->threeDPanel()->geometry(), QRect(w, 0, w, h));
  QCOMPARE(child->twoDPanel(0)->geometry(), QRect(0, h, w, h));  // XY
  QCOMPARE(child->twoDPanel(2)->geometry(), QRect(w, h, w, h));  // ZY
  // Each 2D view draws at the size of its image.
  for (int plane = 0; plane < 3; ++plane) {
    QCOMPARE(child->TwoDWins[plane]->bitmap.width(), child->images[plane]->width());
    QCOMPARE(child->TwoDWins[plane]->bitmap.height(), child->images[plane]->height());
  }
}

void ModelWindowTest::hidingThe2DViewsGivesTheAreaTo3D() {
  Editor e;
  TMDIChild* child = e.open(Fixture("scene.x"));
  QApplication::processEvents();
  // Measured with the 2D views still shown, as the reference for both layouts below.
  const QSize area = child->viewArea()->size();
  child->twoDVisibleBox()->click();
  QApplication::processEvents();
  QCOMPARE(child->threeDPanel()->geometry(), QRect(QPoint(0, 0), area));
  QVERIFY(!child->twoDPanel(0)->isVisible());
  // Undo while hidden keeps the 2D request until they are shown.
  child->view.TwoDDirty = true;
  child->RefreshViews();
  // RefreshViews must leave the flag set while the 2D views are hidden; clearing it would bring
  // them back with an outdated picture.
  QVERIFY(child->view.TwoDDirty);
  child->twoDVisibleBox()->click();
  QApplication::processEvents();
  // The 3D view returns to the top right quarter: an area of 400 by 300 would give it x 200, y 0
  // and a size of 200 by 150.
  QCOMPARE(child->threeDPanel()->geometry(),
           QRect(area.width() / 2, 0, area.width() / 2, area.height() / 2));
  QVERIFY(child->twoDPanel(0)->isVisible());
  child->RefreshViews();
  // Now that the views are visible, the same call carries out the request and clears it.
  QVERIFY(!child->view.TwoDDirty);
}

void ModelWindowTest::startsOnTheStructurePage() {
  Editor e;
  TMDIChild* child = e.open(Fixture("scene.x"));
  QCOMPARE(child->pages()->tabText(child->pages()->currentIndex()), QString("Structure"));
  QCOMPARE(child->pages()->tabText(1), QString("Tools"));
  QVERIFY(child->pages()->width() >= 178);
  // Button and mode are checked separately, since a checked button alone would not prove that the
  // tool is active before any click.
  QVERIFY(child->toolButton(2)->isChecked());
  QCOMPARE(child->view.ToolMode, 2);  // the Zoom tool the button shows works at once
  child->toolButton(4)->click();
  QCOMPARE(child->view.ToolMode, 4);
  child->toolButton(2)->click();
  QCOMPARE(child->view.ToolMode, 2);
}

// A model opened from another folder: undoing a texture change reloads the old image from the
// model's folder, not from the current directory.
void ModelWindowTest::undoneTextureChangeFindsTheImageBesideTheModel() {
  const QString crate = QString(CME_EXAMPLES_DIR) + "/crate.x";
  QVERIFY(QFile::exists(crate));
  Editor e;
  TMDIChild* child = e.open(crate);
  QVERIFY(child != nullptr);
  DataHandler& data = child->Data;
  // Finds a textured material by search, so the test does not depend on its place in the crate;
  // with several, the last one wins. The -1 must be ruled out before it is used as an index.
  int textured = -1;
  for (std::size_t m = 0; m < data.materials.size(); ++m) {
    if (data.materials[m].hasTexture) textured = static_cast<int>(m);
  }
  QVERIFY(textured >= 0);
  QCOMPARE(data.materials[textured].texture->width, 64);
  data.SetTextureFile(textured, "missing.tga", Texture{});
  QCOMPARE(data.materials[textured].texture->width, 1);
  data.Undo();
  QCOMPARE(data.materials[textured].textureFile, std::string("crate.tga"));
  QCOMPARE(data.materials[textured].texture->width, 64);
}

void ModelWindowTest::texturesAreCopiedBesideTheSavedModel() {
  // The crate in folder a, a second texture chosen from folder c, saved into folder b, where a
  // different crate.tga is already.
  QTemporaryDir dir;
  const QString examples = QString(CME_EXAMPLES_DIR) + "/";
  for (const char* sub : {"a", "b", "c"}) QVERIFY(QDir(dir.path()).mkdir(sub));
  QVERIFY(QFile::copy(examples + "crate.x", dir.filePath("a/crate.x")));
  QVERIFY(QFile::copy(examples + "crate.tga", dir.filePath("a/crate.tga")));
  // The same image under another name: both textures are 64 wide, which the final check uses, yet
  // they are two files to be copied.
  QVERIFY(QFile::copy(examples + "crate.tga", dir.filePath("c/stone.tga")));
  QFile other(dir.filePath("b/crate.tga"));
  QVERIFY(other.open(QIODevice::WriteOnly));
  // This file occupies the name crate.tga with other contents, so the model's own texture has to
  // be copied under a new name.
  other.write("another image");
  other.close();

  Editor e;
  TMDIChild* child = e.open(dir.filePath("a/crate.x"));
  DataHandler& data = child->Data;
  QVERIFY(data.materials[0].hasTexture);
  // Material 1 gets a texture by hand, with its full path in folder c. The save therefore has to
  // collect images from two different folders.
  data.SetHasTexture(1, true);
  Texture stone;
  LoadTexture(stone, dir.filePath("c/stone.tga").toStdString());
  data.SetTextureFile(1, dir.filePath("c/stone.tga").toStdString(), stone);

  const QString saved = dir.filePath("b/crate.xsi");
  e.files.answers.push_back(saved.toStdString());
  QVERIFY(child->FileSaveAsExecute());
  // Only the renamed file is listed with both names; stone.tga was free in folder b and keeps its
  // own.
  QCOMPARE(e.form->statusBar()->currentMessage(),
           QString("Textures copied beside the model: crate.tga as crate-2.tga, stone.tga"));
  QFile kept(dir.filePath("b/crate.tga"));
  QVERIFY(kept.open(QIODevice::ReadOnly));
  // Saving must never overwrite an image that was already there, since other models may use it.
  QCOMPARE(kept.readAll(), QByteArray("another image"));
  QFile text(saved);
  QVERIFY(text.open(QIODevice::ReadOnly));
  const QByteArray written = text.readAll();
  // Windows replaces no file that is open.
  text.close();
  QVERIFY(written.contains("\"crate-2.tga\""));
  QVERIFY(written.contains("\"stone.tga\""));
  // No part of the temporary path may appear in the file: textures are named without a folder, so
  // the model and its images can be moved together.
  QVERIFY(!written.contains(dir.path().toUtf8()));

  // A fresh reader must find both images beside the model. A width of 64 also shows that material
  // 0 got crate-2.tga, as crate.tga there holds no image.
  DataHandler again;
  QVERIFY(ReadModelFile(saved.toStdString(), again).ok());
  QCOMPARE(again.materials[0].texture->width, 64);
  QCOMPARE(again.materials[1].texture->width, 64);

  // Saved again where it is: nothing more to copy.
  e.form->statusBar()->clearMessage();
  // Gives the second save a change to write. The message was cleared first because the old text
  // would otherwise hide whether this save reported any copying.
  data.AddMaterial();
  QVERIFY(child->FileSaveExecute());
  QVERIFY(e.form->statusBar()->currentMessage().isEmpty());
  // The four files are crate.xsi, crate.tga, crate-2.tga and stone.tga. A fifth would mean that
  // the second save copied a texture again under yet another name.
  QCOMPARE(QDir(dir.filePath("b")).entryList(QDir::Files).size(), 4);
}

// Defines main with an application object and runs the class's private slots. The .moc include
// after it is needed because a Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(ModelWindowTest)
#include "model_window_test.moc"
