// The main window's commands: the enabled and checked states for no, one and two model windows,
// New naming, which names are read, render settings per window, the command line and the
// colour options.
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <atomic>
#include <map>
#include <thread>

#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/view3d/three_d_view.h"
#include "gui_support.h"
#include "qt/ports/qt_message_port.h"
#include "qt/widgets/about_box.h"
#include "qt/widgets/app_icon.h"
#include "qt/widgets/color_options_dialog.h"
#include "qt/widgets/model_loading.h"
#include "qt/widgets/recent_files.h"
#include "qt/widgets/rename_frame_dialog.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/two_d_image.h"

using namespace cme;
using namespace cme::test;

// Drives the main window as a user would and checks what the window, the model windows and the
// fake ports show afterwards. Apart from the message box test, a test builds its own Editor, opens
// a fixture and then alternates between triggering commands and reading their states, which the
// Editor recomputes first. Answers for file, colour and save questions go into queues before the
// command that asks; an empty file or question queue counts as Cancel. A WhenModal action must
// likewise be set up before the call that opens the dialog, because that call returns only once
// the dialog closes. Files are read in the background, so tests wait for the window or for the
// loader to be idle before looking at the model.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void openReadsInTheBackgroundAndEscDropsTheRead();
  // Qt Test runs the private slots in the order of this list. A slot ending in _data is not a test
  // itself: it fills the table for the slot of the same name, which then runs once per row.
  void openInTheBackgroundGivesTheSameMessages_data();
  void openInTheBackgroundGivesTheSameMessages();
  void openInTheBackgroundFitsTheViewsAsTheyAreShown();
  void openingPaintsEachViewOnce_data();
  void openingPaintsEachViewOnce();
  void progressBarsLeaveTheStatusBarAsHighAsItIs_data();
  void progressBarsLeaveTheStatusBarAsHighAsItIs();
  void commandsWithoutWindow();
  void commandsWithOneWindow();
  void checkMarksFollowTheActiveWindow();
  void renderCommandsChangeOnlyTheActiveWindow();
  void transparencySwitches();
  void captionsShortcutsAndHints();
  void newNamesCountOpenWindows();
  void openReadsOnlyModelNames_data();
  void openReadsOnlyModelNames();
  void openDialogFilter();
  void commandLineOpensModelFilesOnce();
  void colourOptionsRecolourEveryWindow();
  void colourOptionsCancelKeepsEverything();
  void newWindowTakesOnly3DColours();
  void aboutBox();
  void messageBoxesShowTheMessageInTheirBody();
  void windowCommands();
  void restoredWindowsHaveASizeToWorkIn();
  void shortcuts();
  void undoCaptionsNameTheEdit();
  void titlesMarkUnsavedChanges();
  void droppedModelFilesOpen();
  void recentFilesAndFoldersKeptBetweenRuns();
  void missingTexturesInTheStatusBar();
};

void MainWindowTest::commandsWithoutWindow() {
  Editor e;
  for (const char* name : {"FileSave", "FileSaveAs", "FileClose1", "EditCut", "EditCopy",
                           "EditPaste", "EditUndo1", "EditRedo1", "Rwire", "Rflat", "Rfull",
                           "Rallowtrans", "Rbackwards", "WindowCascade1", "WindowTileHorizontal1",
                           "WindowTileVertical1", "WindowMinimizeAll1", "WindowArrangeAll1"}) {
    QVERIFY2(!e.enabled(name), name);
  }
  // The two graphics interface commands stay enabled without a model window, unlike the render
  // modes above, so their handlers can be reached and must cope with there being no active window.
  for (const char* name : {"FileNew1", "FileOpen1", "FileExit1", "ColorOptionsAction",
                           "OpenGLAction", "SoftwareAction", "HelpAbout1"}) {
    QVERIFY2(e.enabled(name), name);
  }
  QVERIFY(!e.checked("OpenGLAction"));
  QVERIFY(!e.checked("SoftwareAction"));
  // They do nothing without a window.
  e.trigger("OpenGLAction");
  e.trigger("Rwire");
  QCOMPARE(e.form->children().size(), 0);
  // checked() recomputes the command states first, so this tests the mark that remains after idle
  // processing, not the one a click may have toggled for a moment.
  QVERIFY(!e.checked("OpenGLAction"));
}

void MainWindowTest::commandsWithOneWindow() {
  Editor e;
  TMDIChild* child = e.open(Fixture("scene.x"));
  QVERIFY(!child->Data.Modified && !child->Data.Untitled);
  // Save depends on the Modified flag: a model just read has nothing to save, while Save As and
  // Close are possible straight away.
  QVERIFY(!e.enabled("FileSave"));  // loaded and unchanged
  for (const char* name : {"FileSaveAs", "FileClose1", "Rwire", "Rflat", "Rfull", "Rallowtrans",
                           "Rbackwards", "WindowCascade1", "WindowTileVertical1"}) {
    QVERIFY2(e.enabled(name), name);
  }
  QVERIFY(!e.enabled("EditCut"));
  QVERIFY(!e.enabled("EditUndo1"));
  QVERIFY(!e.enabled("EditRedo1"));
  QVERIFY(e.checked("Rfull"));
  QVERIFY(e.checked("OpenGLAction"));
  QVERIFY(!e.checked("SoftwareAction"));
  QVERIFY(e.checked("Rallowtrans") && e.checked("Rbackwards"));

  // Select the root and copy: Copy becomes possible, Cut never.
  SelectRoot(child);
  QVERIFY(e.enabled("EditCopy"));
  QVERIFY(!e.enabled("EditCut"));
  QTest::keyClick(e.form.get(), Qt::Key_X, Qt::ControlModifier);
  QVERIFY(!child->Data.Modified);

  // An edit enables Save and Undo; undo enables Redo.
  child->Addbuttonclick();
  QVERIFY(e.enabled("FileSave"));
  QVERIFY(e.enabled("EditUndo1"));
  e.trigger("EditUndo1");
  QVERIFY(e.enabled("EditRedo1"));

  // A new model is untitled and modified: Save is enabled.
  e.form->FileNew1Execute();
  QVERIFY(e.form->activeChild()->Data.Untitled);
  QVERIFY(e.enabled("FileSave"));
}

void MainWindowTest::checkMarksFollowTheActiveWindow() {
  Editor e;
  // Opening the same file again gives a second window rather than activating the first, so a and b
  // hold the same model and differ only in their settings.
  TMDIChild* a = e.open(Fixture("scene.x"));
  TMDIChild* b = e.open(Fixture("scene.x"));
  // The MDI area activates sub-windows, not their contents; the model window is the widget inside,
  // so its parent is what has to be passed.
  e.form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
  e.trigger("Rwire");
  // Interface 0 is the software renderer and 1 is OpenGL, as the check marks below confirm. The
  // method is called directly, and the marks catch up when checked() runs the idle step.
  e.form->SetGraphicsInterface(0);
  QCOMPARE(b->ThreeDWin->renderMode(), RenderMode::Wireframe);
  QVERIFY(e.checked("Rwire") && !e.checked("Rfull"));
  QVERIFY(e.checked("SoftwareAction") && !e.checked("OpenGLAction"));

  // Going back to a must change only the marks. The render modes read afterwards show that neither
  // window took over the other's setting.
  e.form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
  QVERIFY(e.checked("Rfull") && !e.checked("Rwire"));
  QVERIFY(e.checked("OpenGLAction") && !e.checked("SoftwareAction"));
  QCOMPARE(a->ThreeDWin->renderMode(), RenderMode::Smooth);
  QCOMPARE(b->ThreeDWin->renderMode(), RenderMode::Wireframe);
  QCOMPARE(b->ThreeDWin->graphicsInterface(), 0);
}

void MainWindowTest::renderCommandsChangeOnlyTheActiveWindow() {
  Editor e;
  TMDIChild* a = e.open(Fixture("scene.x"));
  TMDIChild* b = e.open(Fixture("scene.x"));
  // The window opened last is the active one, which is why the commands below are expected to
  // reach b and leave a smooth.
  QCOMPARE(e.form->activeChild(), b);
  e.trigger("Rflat");
  QCOMPARE(b->ThreeDWin->renderMode(), RenderMode::Flat);
  QCOMPARE(a->ThreeDWin->renderMode(), RenderMode::Smooth);
  // The checked mode again changes nothing and keeps its mark.
  e.trigger("Rflat");
  QCOMPARE(b->ThreeDWin->renderMode(), RenderMode::Flat);
  // Triggering a checkable action toggles it, so choosing the current mode again could clear its
  // mark. The action is read directly here because checked() would recompute the states first and
  // could hide that.
  QVERIFY(e.form->command("Rflat")->isChecked());
  // OpenGL on a window that already uses it keeps the same surface.
  QWidget* before = b->ThreeDWin->findChild<QWidget*>("GLView");
  QVERIFY(before);
  e.form->SetGraphicsInterface(1);
  // Comparing the widget's address shows that the surface was kept: a view torn down and built
  // again would have the right name but normally be another object.
  QCOMPARE(b->ThreeDWin->findChild<QWidget*>("GLView"), before);
}

void MainWindowTest::transparencySwitches() {
  Editor e;
  TMDIChild* child = e.open(Fixture("scene.x"));
  // Both transparency commands start checked, as the one-window test shows, so the first trigger
  // of each switches it off.
  e.trigger("Rallowtrans");
  QVERIFY(!child->ThreeDWin->allowTransparent());
  QVERIFY(!e.checked("Rallowtrans"));
  // This is switched while transparency itself is off: the setting for hidden transparent faces is
  // kept on its own and does not depend on the other one.
  e.trigger("Rbackwards");
  QVERIFY(!child->ThreeDWin->showHiddenTransparent());
  e.trigger("Rallowtrans");
  QVERIFY(child->ThreeDWin->allowTransparent());
  QVERIFY(e.checked("Rallowtrans"));
}

void MainWindowTest::captionsShortcutsAndHints() {
  Editor e;
  struct Row {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* tip;
    const char* status;
  };
  // The shortcut column is the action's whole list as text, joined by semicolons, so its order
  // counts: Redo must have Ctrl+Y first and Ctrl+Shift+Z second.
  const Row rows[] = {
      {"FileNew1", "&New", "Ctrl+N", "New", "Create a new file"},
      {"FileOpen1", "&Open", "Ctrl+O", "Open", "Open a file"},
      {"FileSave", "Save", "Ctrl+S", "Save", "Save"},
      {"FileSaveAs", "Save As", "Ctrl+Shift+S", "Save As", "Save As"},
      {"FileClose1", "&Close", "Ctrl+W", "Close", "Close current file"},
      {"FileExit1", "E&xit", "Ctrl+Q", "Exit", "Exit application"},
      {"EditCut", "Cut", "Ctrl+X", "Cut", "Cut"},
      {"EditCopy", "Copy", "Ctrl+C", "Copy", "Copy"},
      {"EditPaste", "Paste", "Ctrl+V", "Paste", "Paste"},
      {"EditUndo1", "Undo", "Ctrl+Z", "Undo", "Undo"},
      {"EditRedo1", "Redo", "Ctrl+Y; Ctrl+Shift+Z", "Redo", "Redo"},
      {"EditDelete", "&Delete", "Del", "Delete", "Delete the selected node"},
      {"EditRename", "&Rename Frame...", "F2", "Rename Frame", "Rename the selected frame"},
      {"ViewFitAll", "Fit &All", "Home", "Fit All", "Fit the views to the model"},
      {"HelpAbout1", "&About...", "", "About",
       "Displays program information, version number, and copyright"},
      {"HelpUserGuide", "&User Guide", "F1", "User Guide", "Open the user guide"},
      {"ColorOptionsAction", "Colors...", "", "", ""},
      {"Rbackwards", "Show Hidden Transparent", "", "", ""},
      {"WindowTileHorizontal1", "Tile &Horizontally", "", "Tile Horizontally", "Tile Horizontally"},
  };
  for (const Row& r : rows) {
    QAction* a = e.form->command(r.name);
    QVERIFY2(a, r.name);
    QCOMPARE(a->text(), QString(r.caption));
    QCOMPARE(QKeySequence::listToString(a->shortcuts()), QString(r.shortcut));
    QCOMPARE(a->statusTip(), QString(r.status));
    // An action without a tool tip of its own reports its text stripped of the ampersand and the
    // dots, so Colors... would answer with Colors. An empty tip in a row therefore means that the
    // tip is not compared.
    if (*r.tip) QCOMPARE(a->toolTip(), QString(r.tip));
  }
  QStringList menus, hints;
  for (QAction* a : e.form->menuBar()->actions()) {
    menus << a->text();
    hints << a->statusTip();
  }
  // The whole lists are compared, so a menu added, removed or moved shows up here, and the hints
  // below must be kept in the same order as the menus.
  QCOMPARE(menus, QStringList({"&File", "&Edit", "F&rame", "&View", "&Textures", "Options",
                               "Render", "API", "&Window", "&Help"}));
  QCOMPARE(hints, QStringList({"File related commands", "Edit commands", "Mesh tools", "", "", "",
                               "", "", "Window related commands", "Help topics"}));
  // Help > User Guide has a guide to open: from a build, the checkout's.
  QVERIFY(UserGuidePath().endsWith("/user-guide.md"));
  QVERIFY(QFileInfo(UserGuidePath()).isFile());
  // The status bar shows the long part of the hint under the pointer.
  QStatusTipEvent tip(e.form->command("FileNew1")->statusTip());
  // Qt sends this event when the pointer enters a command. Sending it by hand tests the main
  // window's own handling without moving a pointer.
  QApplication::sendEvent(e.form.get(), &tip);
  QCOMPARE(e.form->statusBar()->currentMessage(), QString("Create a new file"));
}

void MainWindowTest::newNamesCountOpenWindows() {
  Editor e;
  // The number is the count of open model windows plus one, whatever their names. With none open
  // it is 1, again 1 once that window has closed, and 3 when Untitled 1 and scene.x are both open.
  e.form->FileNew1Execute();
  QCOMPARE(e.form->activeChild()->FileName, std::string("Untitled 1"));
  // A new model counts as modified, so closing it would ask about saving. With no answer queued
  // the fake says Cancel and the window would stay open.
  e.form->activeChild()->Data.Modified = false;
  e.form->FileClose1Execute();
  QApplication::processEvents();
  QCOMPARE(e.form->children().size(), 0);
  e.form->FileNew1Execute();
  QCOMPARE(e.form->activeChild()->FileName, std::string("Untitled 1"));
  e.open(Fixture("scene.x"));
  e.form->FileNew1Execute();
  QCOMPARE(e.form->activeChild()->FileName, std::string("Untitled 3"));
  QCOMPARE(e.form->activeChild()->windowTitle(), QString("Untitled 3"));
}

void MainWindowTest::openReadsOnlyModelNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("read");
  // Each row copies the same scene.x under another name, so only the name can make the difference.
  // The endings .x and .xsi are read in either case of letters; .msh and .xs are not.
  QTest::newRow("MODEL.X") << "MODEL.X" << true;
  QTest::newRow("model.x") << "model.x" << true;
  QTest::newRow("model.Xsi") << "model.Xsi" << true;
  QTest::newRow("model.msh") << "model.msh" << false;
  QTest::newRow("model.xs") << "model.xs" << false;
}

void MainWindowTest::openReadsOnlyModelNames() {
  QFETCH(QString, name);
  QFETCH(bool, read);
  QTemporaryDir dir;
  QFile::copy(Fixture("scene.x"), dir.filePath(name));
  Editor e;
  e.files.answers.push_back(dir.filePath(name).toStdString());
  e.form->FileOpen1Execute();
  // The macro keeps processing events until the condition holds or its time runs out. A plain
  // check here would fail, since the command returns before the worker has delivered the model.
  QTRY_VERIFY(e.form->activeChild());  // a model file is read on a worker thread first
  TMDIChild* child = e.form->activeChild();
  QCOMPARE(child->windowTitle(), dir.filePath(name));
  // scene.x has two frames below the root. A name that is not read still gets a window with that
  // name as its title, but the model in it is empty and untitled, and no message is shown.
  QCOMPARE(child->Data.root.children.size(), read ? std::size_t{2} : std::size_t{0});
  QCOMPARE(child->Data.Untitled, !read);
  QVERIFY(e.messages.shown.empty());
}

void MainWindowTest::openDialogFilter() {
  Editor e;
  e.form->FileOpen1Execute();  // cancelled
  QCOMPARE(e.form->children().size(), 0);
  // The request is recorded before the fake looks for an answer, so the filter can be checked
  // although the dialog was cancelled.
  QCOMPARE(e.files.opens.size(), std::size_t{1});
  QCOMPARE(
      e.files.opens[0].filter,
      std::string("Compatible files|*.msh;*.xsi;*.x|XSI file|*.xsi|MSH file|*.msh|X file|*.x"));
}

void MainWindowTest::commandLineOpensModelFilesOnce() {
  QTemporaryDir dir;
  QFile::copy(Fixture("scene.x"), dir.filePath("MODEL.X"));
  QFile::copy(Fixture("scene.x"), dir.filePath("notes.txt"));
  // A name relative to the folder the editor starts in is shown by its full path.
  const QString started = QDir::currentPath();
  // The current folder belongs to the whole process. It has to be changed before the editor is
  // built, because the relative MODEL.X is resolved against it, and it is put back below for the
  // tests that follow.
  QDir::setCurrent(dir.path());
  Editor e({"MODEL.X", dir.filePath("notes.txt"), Fixture("scene.x")});
  // The waits go in order: the arguments have been taken, both windows are there, and no read is
  // still running. An idle loader on its own could also mean that nothing had started yet.
  // notes.txt gives no window although its content is a valid model.
  QTRY_VERIFY(e.form->paramsOpened());
  QTRY_COMPARE(e.form->children().size(), 2);  // read on the worker, as File > Open reads
  QTRY_VERIFY(!e.form->loading().busy());
  QDir::setCurrent(started);
  QStringList titles;
  for (TMDIChild* child : e.form->children()) titles << child->windowTitle();
  QVERIFY(titles.contains(QFileInfo(dir.filePath("MODEL.X")).absoluteFilePath()));
  // Activating the main window is what opens the arguments, and it happens again whenever the user
  // comes back to the editor. The second call must start no read and add no window.
  e.form->MainFormActivate();
  QApplication::processEvents();
  QVERIFY(!e.form->loading().busy());
  QCOMPARE(e.form->children().size(), 2);
}

void MainWindowTest::colourOptionsRecolourEveryWindow() {
  Editor e;
  TMDIChild* a = e.open(Fixture("scene.x"));
  TMDIChild* b = e.open(Fixture("scene.x"));
  e.colors.answers.push_back(0xFFFFFF);  // ThreeDWinColor white
  e.colors.answers.push_back(0x123456);  // WorldAxes
  // The action waits in a zero timer and runs inside the dialog's own event loop. The swatches
  // take the queued colours in the order they are clicked: number 0 sets the 3D background and
  // number 5 the world axes.
  WhenModal<TColorOptions>([](TColorOptions& d) {
    d.swatch(0)->click();
    d.swatch(5)->click();
    d.accept();
  });
  e.form->ColorOptionsActionExecute();
  for (TMDIChild* c : {a, b}) {
    QCOMPARE(c->ThreeDWin->core().settings.ThreeDWinColor, ColorRef{0xFFFFFF});
    QCOMPARE(c->TwoDWins[0]->WorldAxes, ColorRef{0x123456});
    // The swatch for the 2D background was not clicked, so this colour keeps its white default
    // even though the dialog was accepted.
    QCOMPARE(c->TwoDWins[2]->TwoDWinColor, ColorRef{0xFFFFFF});
  }
  // The picker starts from the colour in use: the 3D background was still black when its swatch
  // was clicked.
  QCOMPARE(e.colors.offered.front(), 0x000000u);
}

void MainWindowTest::colourOptionsCancelKeepsEverything() {
  Editor e;
  TMDIChild* a = e.open(Fixture("scene.x"));
  e.colors.answers.push_back(0xFFFFFF);
  WhenModal<TColorOptions>([](TColorOptions& d) {
    // A colour is really picked before the dialog is rejected, so there is a change to throw away.
    // Both the open window and the stored colours must still be black.
    d.swatch(0)->click();
    d.reject();
  });
  e.form->ColorOptionsActionExecute();
  QCOMPARE(a->ThreeDWin->core().settings.ThreeDWinColor, ColorRef{0});
  QCOMPARE(e.form->colorOptions().colors().ThreeDWinColor, ColorRef{0});
}

void MainWindowTest::newWindowTakesOnly3DColours() {
  Editor e;
  e.colors.answers.push_back(0xFFFFFF);  // 3D background
  e.colors.answers.push_back(0x00FFFF);  // 2D background
  WhenModal<TColorOptions>([](TColorOptions& d) {
    d.swatch(0)->click();
    d.swatch(1)->click();
    d.accept();
  });
  e.form->ColorOptionsActionExecute();
  TMDIChild* c = e.open(Fixture("scene.x"));
  QCOMPARE(c->ThreeDWin->core().settings.ThreeDWinColor, ColorRef{0xFFFFFF});
  // Accepted colours reach windows already open in all views, but a window opened later takes the
  // 3D ones and starts its 2D views with the defaults.
  QCOMPARE(c->TwoDWins[0]->TwoDWinColor, ColorRef{0xFFFFFF});  // built-in white, not yellow
}

void MainWindowTest::aboutBox() {
  Editor e;
  QStringList texts;
  // The labels are gathered without regard to their order, so the layout of the box may change
  // while its texts stay. The box exists as soon as the main window does and need not be shown for
  // this.
  for (QLabel* l : e.form->aboutBox().findChildren<QLabel*>()) texts << l->text();
  QVERIFY(texts.contains("Corvanta Model Editor"));
  QVERIFY(texts.contains("Version:  Beta Release 1"));
  QVERIFY(texts.contains("Copyright:"));
  QVERIFY(texts.contains("Comments: "));
  QCOMPARE(e.form->aboutBox().windowTitle(), QString("About"));
  // The program's own icon, at the sizes a desktop asks for.
  const QIcon icon = ApplicationIcon();
  QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
  QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
  QVERIFY(!icon.pixmap(16, 16).isNull());
  // The box is closed by its own button, which is what lets HelpAbout1Execute return; without this
  // action the call would wait for a user.
  WhenModal<TAboutBox>([](TAboutBox& d) { d.findChild<QPushButton*>()->click(); });
  e.form->HelpAbout1Execute();
  QVERIFY(!e.form->aboutBox().isVisible());
}

void MainWindowTest::messageBoxesShowTheMessageInTheirBody() {
  // The readers' messages are their caption, with the file name as the text.
  QtMessagePort port;
  const std::string caption = "Not a valid Corvanta Model Editor file";
  QStringList seen;
  // The list is captured by reference, so the copies of this action run on the two boxes append to
  // the same list, three texts a box.
  const auto read = [&seen](QMessageBox& box) {
    seen << box.windowTitle() << box.text() << box.informativeText();
    // Presses Cancel where the box offers it and OK otherwise, so one action serves both the plain
    // message and the question.
    box.button(box.standardButtons() & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::Ok)
        ->click();
  };
  WhenModal<QMessageBox>(read);
  port.ShowMessage("/models/crate.x", caption);
  WhenModal<QMessageBox>(read);
  QCOMPARE(port.AskYesNoCancel("crate.xsi", "File is not saved.  Save?"), Answer::Cancel);
  // For each box the caption comes twice, as the window title and as the main text, followed by
  // the message as the informative text. This holds where a platform does not show a message box's
  // title.
  QCOMPARE(seen, QStringList({QString::fromStdString(caption), QString::fromStdString(caption),
                              "/models/crate.x", "File is not saved.  Save?",
                              "File is not saved.  Save?", "crate.xsi"}));
}

void MainWindowTest::windowCommands() {
  Editor e;
  TMDIChild* a = e.open(Fixture("scene.x"));
  TMDIChild* b = e.open(Fixture("scene.x"));
  auto* subA = qobject_cast<QMdiSubWindow*>(a->parentWidget());
  auto* subB = qobject_cast<QMdiSubWindow*>(b->parentWidget());
  const QRect area = e.form->mdiArea()->viewport()->rect();
  e.trigger("WindowTileVertical1");
  // Halves are whole pixels, rounded down: an area 1001 wide gives two windows of 500 and leaves
  // one column free at the right.
  QCOMPARE(subA->geometry(), QRect(0, 0, area.width() / 2, area.height()));
  QCOMPARE(subB->geometry(), QRect(area.width() / 2, 0, area.width() / 2, area.height()));
  e.trigger("WindowCascade1");  // windows of a size to work in, each one's title bar in view
  // Cascaded windows take two thirds of the area in each direction, so 1200 by 900 would give 800
  // by 600, and the second one must still fit after its step down.
  QCOMPARE(subA->size(), area.size() * 2 / 3);
  QVERIFY(subB->geometry().top() > subA->geometry().top());
  QVERIFY(area.contains(subB->geometry()));
  e.trigger("WindowTileHorizontal1");
  QCOMPARE(subB->geometry(), QRect(0, area.height() / 2, area.width(), area.height() / 2));
  e.trigger("WindowMinimizeAll1");
  QVERIFY(subA->isMinimized() && subB->isMinimized());
  // With both windows minimized, this command places what is left of them, which must lie within
  // the area and not overlap.
  e.trigger("WindowArrangeAll1");
  QVERIFY(subA->geometry().bottom() <= area.bottom());
  QVERIFY(!subA->geometry().intersects(subB->geometry()));
}

void MainWindowTest::restoredWindowsHaveASizeToWorkIn() {
  Editor e;
  TMDIChild* a = e.open(Fixture("scene.x"));
  TMDIChild* b = e.open(Fixture("scene.x"));
  auto* subA = qobject_cast<QMdiSubWindow*>(a->parentWidget());
  auto* subB = qobject_cast<QMdiSubWindow*>(b->parentWidget());
  // A model window opens maximized, so the sizes checked below are those it gets when it is first
  // restored, and not sizes that a command has set.
  QVERIFY(subB->isMaximized());
  subB->showNormal();  // the window behind was put back to its own place as b was maximized
  e.idle();
  QVERIFY(!subA->isMaximized());
  const QSize size = e.form->mdiArea()->viewport()->size() * 2 / 3;
  QCOMPARE(subA->size(), size);
  QCOMPARE(subB->size(), size);
  QVERIFY(subB->pos().x() > subA->pos().x() && subB->pos().y() > subA->pos().y());
}

void MainWindowTest::shortcuts() {
  Editor e;
  // Without a window manager the window may lose activation when a child appears; shortcuts
  // work only in the active window.
  auto activate = [&e] {
    e.form->activateWindow();
    QApplication::setActiveWindow(e.form.get());
    return QTest::qWaitForWindowActive(e.form.get());
  };
  if (!activate()) QSKIP("the window cannot be activated here");
  // A disabled action does not take its shortcut, so the command states are brought up to date
  // before a key is sent. The same goes for the idle steps before the later keys.
  e.idle();
  QTest::keyClick(e.form.get(), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(e.form->children().size(), 1);
  TMDIChild* c = e.form->activeChild();
  SelectRoot(c);
  QVERIFY(activate());
  c->tree()->setFocus();
  e.idle();
  // With the focus in the tree, Ctrl+C and Ctrl+V still reach the editor's commands.
  QTest::keyClick(c->tree(), Qt::Key_C, Qt::ControlModifier);
  QVERIFY(!e.clipboard.blocks.empty());
  e.idle();
  QTest::keyClick(c->tree(), Qt::Key_V, Qt::ControlModifier);
  // Pasting the copied root puts it below the selected root as a child, so the count goes from 0
  // to 1.
  QCOMPARE(c->Data.root.children.size(), std::size_t{1});

  // The keys of today's editors, each pressed with the focus in the tree.
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QVERIFY(activate());
    c->tree()->setFocus();
    e.idle();
    QTest::keyClick(c->tree(), key, modifiers);
    e.idle();
  };
  // The child count follows the keys: undo takes the pasted frame away (0), Ctrl+Y brings it back
  // (1), undo removes it again (0) and Ctrl+Shift+Z, the second key for redo, restores it (1).
  press(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(c->Data.root.children.size(), std::size_t{0});
  press(Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(c->Data.root.children.size(), std::size_t{1});
  press(Qt::Key_Z, Qt::ControlModifier);
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(c->Data.root.children.size(), std::size_t{1});
  // The root and its pasted copy have the same caption. Occurrences count from 0 in tree order, so
  // 0 is the root and 1 the copy.
  Select(c, "Frame frm-", 1);  // the pasted frame
  press(Qt::Key_Delete);
  QCOMPARE(c->Data.root.children.size(), std::size_t{0});
  SelectRoot(c);
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) {
    d.Edit1()->setText("renamed");
    d.accept();
  });
  press(Qt::Key_F2);
  QCOMPARE(c->Data.root.name, std::string("renamed"));
  // Fitting the views leaves no trace in the model, so the key is proved by counting how often the
  // command's signal is sent.
  QSignalSpy fits(e.form->command("ViewFitAll"), &QAction::triggered);
  press(Qt::Key_Home);
  QCOMPARE(fits.size(), 1);
  press(Qt::Key_S, Qt::ControlModifier);  // untitled: asks for a name (cancelled)
  // No file name is queued, so the save is cancelled, but the request is still recorded. That is
  // why the count goes to 1 here and to 2 after Save As, with the model still unsaved.
  QCOMPARE(e.files.saves.size(), std::size_t{1});
  press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(e.files.saves.size(), std::size_t{2});
  // The model is still modified, so closing asks. No closes it without saving; with an empty queue
  // the fake would answer Cancel and the window would stay.
  e.messages.answers.push_back(Answer::No);
  press(Qt::Key_W, Qt::ControlModifier);
  QTRY_COMPARE(e.form->children().size(), 0);
  QVERIFY(activate());
  // The tree went away with its window, so this key is sent to the main window itself.
  QTest::keyClick(e.form.get(), Qt::Key_Q, Qt::ControlModifier);
  QTRY_VERIFY(!e.form->isVisible());
}

void MainWindowTest::undoCaptionsNameTheEdit() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  auto captions = [&e] {
    e.idle();
    return QStringList{e.form->command("EditUndo1")->text(), e.form->command("EditRedo1")->text()};
  };
  QCOMPARE(captions(), QStringList({"Undo", "Redo"}));
  Select(c, "Frame frm-box");
  QWidget* xy = c->images[0];
  // Button 1 picks the move tool and button 4 the rotate tool. A press, a move and a release
  // together make one edit, so the caption names a single step for the whole drag.
  c->toolButton(1)->click();
  QTest::mousePress(xy, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseMove(xy, QPoint(50, 40));
  QTest::mouseRelease(xy, Qt::LeftButton, {}, QPoint(50, 40));
  QCOMPARE(captions(), QStringList({"Undo Move Frame", "Redo"}));
  c->toolButton(4)->click();
  QTest::mousePress(xy, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseMove(xy, QPoint(60, 10));
  QTest::mouseRelease(xy, Qt::LeftButton, {}, QPoint(80, 30));
  QCOMPARE(captions(), QStringList({"Undo Rotate Frame", "Redo"}));
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) {
    d.Edit1()->setText("crate");
    d.accept();
  });
  c->RenameButtonClick();
  QCOMPARE(captions(), QStringList({"Undo Rename Frame", "Redo"}));
  e.trigger("EditUndo1");
  // Of the three edits (move, rotate, rename) the last has been undone: undo now names the one
  // before it and redo the one just taken back. After two more undos nothing is left to undo and
  // redo names the move.
  QCOMPARE(captions(), QStringList({"Undo Rotate Frame", "Redo Rename Frame"}));
  // The tool bar's tips and drop-down lists say the same.
  for (const char* name : {"EditUndo1", "EditRedo1"}) {
    auto* button = e.form->findChild<QToolButton*>(QString(name) + "Button");
    QVERIFY(button);
    QCOMPARE(button->toolTip(), e.form->command(name)->text());
    // The first entry of a button's list is the step its command would take next, so its text must
    // equal the command's caption.
    QCOMPARE(button->menu()->actions().first()->text(), e.form->command(name)->text());
  }
  e.trigger("EditUndo1");
  e.trigger("EditUndo1");
  QCOMPARE(captions(), QStringList({"Undo", "Redo Move Frame"}));
}

void MainWindowTest::titlesMarkUnsavedChanges() {
  QTemporaryDir dir;
  const QString path = SceneCopy(dir, "model.x");
  Editor e;
  TMDIChild* c = e.open(path);
  auto* sub = qobject_cast<QMdiSubWindow*>(c->parentWidget());
  const QString program = "Corvanta Model Editor - [%1]";
  e.idle();
  QCOMPARE(sub->windowTitle(), path);
  QCOMPARE(e.form->windowTitle(), program.arg(path));
  SelectRoot(c);
  c->Addbuttonclick();
  e.idle();
  QCOMPARE(sub->windowTitle(), path + "*");
  QCOMPARE(e.form->windowTitle(), program.arg(path + "*"));
  QCOMPARE(c->windowTitle(), path);  // the model window's own caption stays its name
  // Saving a model read from an .x file asks for a name, and the window goes by the new name from
  // then on.
  e.files.answers.push_back(dir.filePath("model.xsi").toStdString());
  e.trigger("FileSave");
  e.idle();
  QCOMPARE(sub->windowTitle(), dir.filePath("model.xsi"));
  e.trigger("EditUndo1");
  e.idle();
  // Undoing after a save marks the title again: the model is back to what was read, but it no
  // longer matches the file just written.
  QCOMPARE(sub->windowTitle(), dir.filePath("model.xsi") + "*");
  c->Data.Modified = false;
  e.trigger("FileClose1");
  QTRY_COMPARE(e.form->children().size(), 0);
  e.idle();
  QCOMPARE(e.form->windowTitle(), QString("Corvanta Model Editor"));
}

void MainWindowTest::droppedModelFilesOpen() {
  QTemporaryDir dir;
  QFile::copy(Fixture("scene.x"), dir.filePath("a.x"));
  QFile::copy(Fixture("scene.x"), dir.filePath("notes.txt"));
  Editor e;
  // Drags the files over the window and, when it takes them, drops them there.
  auto drop = [&e](const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const QPoint at = e.form->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.form.get(), &enter);
    // A window that refuses the drag is never sent the drop, so the helper stops here as the
    // desktop would.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.form.get(), &dropped);
    return dropped.isAccepted();
  };
  QVERIFY(!drop({dir.filePath("notes.txt")}));
  // One model file among the dropped names is enough for the window to take them all; the text
  // file is then left out, so a single window opens.
  QVERIFY(drop({dir.filePath("notes.txt"), dir.filePath("a.x")}));
  QTRY_COMPARE(e.form->children().size(), 1);
  QTRY_VERIFY(!e.form->activeChild()->Data.Untitled);
  QCOMPARE(e.form->activeChild()->FileName, dir.filePath("a.x").toStdString());
  QCOMPARE(e.form->activeChild()->Data.root.children.size(), std::size_t{2});
}

void MainWindowTest::recentFilesAndFoldersKeptBetweenRuns() {
  QTemporaryDir dir;
  QStringList paths;
  // Twelve files are two more than the list holds, so the two opened first, m0 and m1, must have
  // fallen out when it is checked.
  for (int i = 0; i < 12; ++i) {
    paths << dir.filePath(QString("m%1.x").arg(i));
    QFile::copy(Fixture("scene.x"), paths.last());
  }
  {
    // The first editor lives in a block of its own and is gone before the next is built, as with
    // two runs of the program one after the other.
    Editor e;
    for (const QString& p : paths) {
      e.open(p);
      e.form->FileClose1Execute();
      QApplication::processEvents();
    }
    QStringList expected;
    for (int i = 11; i >= 2; --i) expected << paths[i];
    QCOMPARE(RecentFiles(), expected);  // the last ten, newest first
    e.open(paths[5]);
    QCOMPARE(RecentFiles().first(), paths[5]);
    // Opening a file already in the list moves it to the front instead of adding it again, so the
    // size stays ten.
    QCOMPARE(RecentFiles().size(), 10);
    // Open starts in the folder of the active model, and without one in the folder of the file
    // chosen last.
    e.files.answers.push_back(paths[0].toStdString());
    e.form->FileOpen1Execute();
    QTRY_COMPARE(e.form->children().size(), 2);
    QTRY_COMPARE(RecentFiles().first(), paths[0]);
    // The start folder was set before the dialog opened, when m5 was the active model, so it is
    // the folder of m5 and not of the file chosen.
    QCOMPARE(e.files.startFolders.back(), QFileInfo(paths[5]).absolutePath().toStdString());
    e.form->mdiArea()->closeAllSubWindows();
    e.form->FileOpen1Execute();  // cancelled
    QCOMPARE(e.files.startFolders.back(), dir.path().toStdString());
    e.form->resize(900, 700);
    QVERIFY(e.form->close());
  }
  // The next run offers them in File > Recent Files and takes the window's size again.
  Editor next({}, nullptr, true);
  // The Editor gives its window a fixed size of 1200 by 900, so the saved one has to be restored
  // explicitly before it can be compared.
  QVERIFY(next.form->restoreSavedGeometry());
  QCOMPARE(next.form->size(), QSize(900, 700));
  auto* menu = next.form->findChild<QMenu*>("RecentFilesMenu");
  QVERIFY(menu);
  QVERIFY(menu->menuAction()->isEnabled());
  QList<QAction*> items = menu->actions();
  QCOMPARE(items.size(), 12);  // ten files, a separator, Clear Recent Files
  QCOMPARE(items[0]->text(), "&1 " + paths[0]);
  // The list is now m0, m5, m11, m10, m9, m8, m7, m6, m4, m3: m5 and then m0 were moved or added
  // at the front, and m0 pushed out m2. The tenth entry has 0 as its access key.
  QCOMPARE(items[9]->text(), "1&0 " + paths[3]);
  items[0]->trigger();
  QTRY_COMPARE(next.form->children().size(), 1);
  QTRY_VERIFY(!next.form->activeChild()->Data.Untitled);
  QCOMPARE(next.form->activeChild()->FileName, paths[0].toStdString());
  // A file that is gone says so and leaves the list.
  QFile::remove(paths[5]);
  // The second entry is m5, whose file has just been removed. The actions are asked for again
  // because the menu can be refilled when a file is opened.
  menu->actions()[1]->trigger();
  QCOMPARE(next.messages.shown.size(), std::size_t{1});
  QCOMPARE(next.form->children().size(), 1);
  QVERIFY(!RecentFiles().contains(paths[5]));
  menu->actions().last()->trigger();  // Clear Recent Files
  QVERIFY(RecentFiles().isEmpty());
  QVERIFY(!menu->menuAction()->isEnabled());
}

void MainWindowTest::missingTexturesInTheStatusBar() {
  QTemporaryDir dir;
  const QString examples = QString(CME_SOURCE_DIR) + "/examples/";
  QFile::copy(examples + "crate.x", dir.filePath("crate.x"));
  QDir().mkpath(dir.filePath("with"));
  QFile::copy(examples + "crate.x", dir.filePath("with/crate.x"));
  QFile::copy(examples + "crate.tga", dir.filePath("with/crate.tga"));
  Editor e;
  auto* panel = e.form->findChild<QLabel*>("MissingTexturesPanel");
  QVERIFY(panel);
  e.open(dir.filePath("crate.x"));
  e.idle();
  // Only the model was copied to this folder, so its texture is not found. The panel follows the
  // active window: with the second copy, which has crate.tga beside it, the text is gone.
  QCOMPARE(panel->text(), QString("1 texture not found"));
  QCOMPARE(panel->toolTip(), QString("crate.tga"));
  e.open(dir.filePath("with/crate.x"));
  e.idle();
  QCOMPARE(panel->text(), QString());
}

void MainWindowTest::openReadsInTheBackgroundAndEscDropsTheRead() {
  Editor e;
  e.form->activateWindow();  // Esc reaches the active window
  QVERIFY(QTest::qWaitForWindowActive(e.form.get()));
  e.files.answers.push_back(Fixture("scene.x").toStdString());
  e.form->FileOpen1Execute();
  // Being read: no window yet, a progress bar in the status bar.
  QCOMPARE(e.form->children().size(), 0);
  auto* bar = e.form->findChild<QProgressBar*>("LoadProgress");
  QVERIFY(bar && bar->isVisible());
  QVERIFY(e.form->loading().busy());
  QTest::keyClick(e.form.get(), Qt::Key_Escape);
  // Esc hides the bar at once, but the worker may need a moment to stop, so the loader is waited
  // for separately. Events are then processed once more so that a late result would show up as a
  // window.
  QVERIFY(!bar->isVisible());
  QTRY_VERIFY(!e.form->loading().busy());
  QApplication::processEvents();
  QCOMPARE(e.form->children().size(), 0);  // nothing opens

  // Read to the end, the same file opens its window with the model.
  e.files.answers.push_back(Fixture("scene.x").toStdString());
  e.form->FileOpen1Execute();
  QTRY_COMPARE(e.form->children().size(), 1);
  QCOMPARE(e.form->activeChild()->Data.root.children.size(), std::size_t{2});
  QCOMPARE(e.form->activeChild()->Data.Modified, false);
  QVERIFY(!bar->isVisible());
  QVERIFY(e.messages.shown.empty());
}

void MainWindowTest::openInTheBackgroundGivesTheSameMessages_data() {
  QTest::addColumn<QString>("content");
  QTest::newRow("missing") << QString();
  QTest::newRow("not a model") << QString("xof 0302txt 0032 but not really\n");
  QTest::newRow("ended early") << QString("xof 0302txt 0064\nFrame a {\nMesh {\n3;\n1.0;\n");
  QTest::newRow("complete reader")
      << QString("xof 0303txt 0032\nMesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n");
}

void MainWindowTest::openInTheBackgroundGivesTheSameMessages() {
  QFETCH(QString, content);
  QTemporaryDir dir;
  const QString name = dir.filePath("model.x");
  // The row without content writes no file, so both editors are given a name that does not exist.
  if (!content.isEmpty()) {
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content.toUtf8());
  }
  Editor now, later;
  // One editor opens the file by its name, the other through File > Open with a queued answer.
  // Messages, status text, title, flags and frames must come out the same for a file that cannot
  // be read as for one that can.
  TMDIChild* direct = now.open(name);
  later.files.answers.push_back(name.toStdString());
  later.form->FileOpen1Execute();
  // A failed read still leaves a window here, as this count must be reached for every row, the
  // missing file included.
  QTRY_COMPARE(later.form->children().size(), 1);
  TMDIChild* read = later.form->activeChild();
  QCOMPARE(later.messages.shown.size(), now.messages.shown.size());
  for (std::size_t i = 0; i < now.messages.shown.size(); ++i) {
    QCOMPARE(later.messages.shown[i].text, now.messages.shown[i].text);
    QCOMPARE(later.messages.shown[i].caption, now.messages.shown[i].caption);
  }
  // What the window says in the status bar stays there once the read is over.
  QCOMPARE(later.form->statusBar()->currentMessage(), now.form->statusBar()->currentMessage());
  QCOMPARE(read->windowTitle(), direct->windowTitle());
  QCOMPARE(read->Data.Untitled, direct->Data.Untitled);
  QCOMPARE(read->Data.Modified, direct->Data.Modified);
  QVERIFY(SameFrameData(read->Data.root, direct->Data.root));
}

void MainWindowTest::openInTheBackgroundFitsTheViewsAsTheyAreShown() {
  Editor e;
  e.files.answers.push_back(Fixture("scene.x").toStdString());
  e.form->FileOpen1Execute();
  QTRY_COMPARE(e.form->children().size(), 1);
  e.idle();
  TMDIChild* c = e.form->activeChild();
  // The window was laid out before the model was fitted and painted: the views show it as
  // the load's fit does at their sizes.
  std::array<Image, 3> opened;
  for (int plane = 0; plane < 3; ++plane) {
    const Image& bitmap = c->TwoDWins[plane]->bitmap;
    // A bitmap of the view's own size shows that it was painted after the layout had settled, not
    // at some earlier size.
    QCOMPARE(QSize(bitmap.width(), bitmap.height()), c->images[plane]->size());
    opened[plane] = bitmap;
  }
  c->FitAll();
  e.idle();
  // Fitting again must give the same picture pixel for pixel; any difference would mean that the
  // first fit was worked out for other view sizes.
  for (int plane = 0; plane < 3; ++plane) QVERIFY(c->TwoDWins[plane]->bitmap == opened[plane]);
}

namespace {

// Counts the resizes a widget is sent.
class ResizeCounter : public QObject {
 public:
  explicit ResizeCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) ++count;
    // False lets the event go on to the widget, which still has to resize as usual while it is
    // being counted.
    return false;
  }
  int count = 0;
};

// Counts the paint events of the views of model windows once they hold a model (the empty
// window's paints before are cheap).
class ViewPaintCounter : public QObject {
 public:
  // A filter on the application sees the events of all widgets, including views of windows that do
  // not exist yet when counting starts.
  ViewPaintCounter() { qApp->installEventFilter(this); }
  ~ViewPaintCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !views.contains(watched->objectName())) return false;
    // Walks up from the painted view to its model window, since the view's name does not tell
    // which window it is in or whether that one holds a model yet.
    for (QObject* o = watched; o; o = o->parent()) {
      if (auto* child = qobject_cast<TMDIChild*>(o)) {
        if (!child->Data.root.children.empty()) ++paints[watched->objectName()];
        break;
      }
    }
    return false;
  }
  const QStringList views{"Image2", "Image3", "Image4", "GLView"};
  std::map<QString, int> paints;
};

}  // namespace

void MainWindowTest::openingPaintsEachViewOnce_data() {
  QTest::addColumn<bool>("inTheBackground");
  QTest::newRow("at once") << false;
  QTest::newRow("read in the background") << true;
}

void MainWindowTest::openingPaintsEachViewOnce() {
  QFETCH(bool, inTheBackground);
  Editor e;
  const QString crate = QString(CME_SOURCE_DIR) + "/examples/crate.x";
  ViewPaintCounter counter;
  if (inTheBackground) {
    e.files.answers.push_back(crate.toStdString());
    e.form->FileOpen1Execute();
    QTRY_VERIFY(!e.form->loading().busy());
  } else {
    e.open(crate);
  }
  // Paints asked for late need time to arrive. Without this wait a second paint could come after
  // the comparison and go uncounted.
  QTest::qWait(100);
  QCOMPARE(e.form->children().size(), 1);
  // A view that was never painted reads as 0 from the map, so exactly one paint is required:
  // neither a missing nor a repeated one passes.
  for (const QString& view : counter.views) QCOMPARE(counter.paints[view], 1);
}

void MainWindowTest::progressBarsLeaveTheStatusBarAsHighAsItIs_data() {
  QTest::addColumn<bool>("writing");
  QTest::newRow("reading") << false;
  QTest::newRow("writing") << true;
}

void MainWindowTest::progressBarsLeaveTheStatusBarAsHighAsItIs() {
  // The bar comes and goes in the status bar; were the status bar to change its height, every
  // model window open would be laid out and painted again, twice.
  QFETCH(bool, writing);
  Editor e;
  TMDIChild* open = e.open(Fixture("scene.x"));
  e.idle();
  QStatusBar* status = e.form->statusBar();
  const int height = status->height();
  ResizeCounter resizes(open->viewArea());
  QProgressBar* bar = nullptr;
  // Starts at a height no status bar can have, so the comparison at the end fails if the bar was
  // never looked at.
  int heightWithBar = -1;
  auto look = [&] {
    e.form->layout()->activate();  // the main window takes the status bar's size now
    bar = e.form->findChild<QProgressBar*>(writing ? "SaveProgress" : "LoadProgress");
    QVERIFY(bar && bar->isVisible());
    heightWithBar = status->height();
    QVERIFY(bar->height() > status->fontMetrics().height() / 2);  // it can be seen
    QVERIFY(status->rect().contains(bar->geometry()));
  };
  if (writing) {
    std::atomic<bool> looked{false};
    // This has to be queued before RunShowingProgress, which returns only when the work is done.
    // The timer runs on this thread while the progress is showing.
    QTimer::singleShot(0, [&] {
      look();
      looked = true;
    });
    // The work waits on its own thread until the bar has been measured, so the write cannot finish
    // too soon. The flag is atomic because two threads use it.
    QVERIFY(RunShowingProgress(e.form.get(), "model.x", [&] {
      while (!looked) std::this_thread::yield();
      return true;
    }));
  } else {
    e.files.answers.push_back(Fixture("scene.x").toStdString());
    e.form->FileOpen1Execute();
    look();
    e.form->loading().cancel();  // the bar goes, and no window comes to be laid out
    QTRY_VERIFY(!e.form->loading().busy());
  }
  e.idle();
  e.form->layout()->activate();
  QCOMPARE(heightWithBar, height);
  QCOMPARE(status->height(), height);
  // No resize during the whole time also rules out a height that changed and went back, which the
  // two height comparisons could miss.
  QCOMPARE(resizes.count, 0);
}

// Creates the application object and runs the slots. The class is defined in this .cpp file, so
// the code moc generates for it has to be included after it, or the program would not link.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
