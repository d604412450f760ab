// File > Export... and File > Import... as a user goes through them: the crate written for
// another tool and read back, the Import dialog's choices, the import report and the status bar,
// and a Save that never writes the imported file.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

#include "core/interchange/axes.h"
#include "gui_support.h"
#include "qt/widgets/autosave.h"
#include "qt/widgets/interchange_dialogs.h"
#include "qt/widgets/recent_files.h"

using namespace cme;
using namespace cme::test;

class InterchangeTest : public QObject {
  Q_OBJECT
 private slots:
  void exportedCrateImportsWithTheSameFrames();
  void theAxesChoiceOfTheDialogIsUsed();
  void cancelledImportOpensNothing();
  void unreadableImportsAreReported();
  void aFileThatCrashesTheImporterLeavesEveryWindowAsItWas();
  void theCompleteReaderSaysSoInTheStatusBarAndTheReport();
};

void InterchangeTest::exportedCrateImportsWithTheSameFrames() {
  QTemporaryDir dir;
  const std::string gltf = dir.filePath("crate.gltf").toStdString();
  Editor e;
  TMDIChild* crate = e.open(kCrate);
  QVERIFY(crate != nullptr);
  QVERIFY(e.enabled("FileExport"));
  e.files.answers.push_back(gltf);
  // What glTF holds another way is said before the file is written; No writes nothing.
  e.messages.answers.push_back(Answer::No);
  e.trigger("FileExport");
  QCOMPARE(e.messages.asked.size(), std::size_t{1});
  QCOMPARE(e.messages.asked[0].caption, std::string("Export"));
  QVERIFY(QString::fromStdString(e.messages.asked[0].text).startsWith("Exporting as .gltf:"));
  QVERIFY(!QFile::exists(QString::fromStdString(gltf)));
  e.files.answers.push_back(gltf);
  e.messages.answers.push_back(Answer::Yes);
  e.trigger("FileExport");
  QVERIFY(QFile::exists(QString::fromStdString(gltf)));
  QCOMPARE(e.files.saves.at(1).defaultExt, std::string(".gltf"));
  QCOMPARE(e.files.saves.at(1).title, std::string("Export"));
  QVERIFY(!e.messages.shown.empty());
  QCOMPARE(e.messages.shown.back().caption, std::string("Exported"));
  // The crate's texture goes beside the exported file, and the message says so.
  QVERIFY(QFile::exists(dir.filePath("crate.tga")));
  QVERIFY(QString::fromStdString(e.messages.shown.back().text).contains("crate.tga copied"));
  QVERIFY(!crate->Data.Modified);  // an export is not a save

  e.files.answers.push_back(gltf);
  WhenModal<ImportDialog>([](ImportDialog& d) { d.accept(); });
  e.trigger("FileImport");
  TMDIChild* imported = e.form->activeChild();
  QVERIFY(imported != nullptr && imported != crate);
  QCOMPARE(e.files.opens.back().title, std::string("Import"));
  // Titled by the name Save proposes, and listed in Recent Files, from where it imports again.
  QCOMPARE(imported->windowTitle(), dir.filePath("crate.xsi"));
  QCOMPARE(RecentFiles().first(), QString::fromStdString(gltf));
  QCOMPARE(imported->Data.root.children.size(), crate->Data.root.children.size());
  for (std::size_t i = 0; i < crate->Data.root.children.size(); ++i) {
    QCOMPARE(imported->Data.root.children[i].name, crate->Data.root.children[i].name);
  }
  QVERIFY(FaceCount(imported->Data.root) >=
          FaceCount(crate->Data.root));  // quads come back as pairs
  QVERIFY(imported->Data.Modified);
  QVERIFY(imported->Data.Untitled);
  QVERIFY(e.form->statusBar()->currentMessage().startsWith("Imported"));
  ImportReportDialog* report = imported->importReport();
  QVERIFY(report != nullptr && report->isVisible());
  QVERIFY(report->notes()->topLevelItemCount() >= 1);
  QVERIFY(report->notes()->topLevelItem(0)->text(2).contains("axes:"));
  // Closed, the report comes back with View > Import Report; its notes copy as text.
  report->close();
  QVERIFY(e.enabled("ViewImportReport"));
  e.trigger("ViewImportReport");
  QVERIFY(report->isVisible());
  QVERIFY(report->text().contains(report->notes()->topLevelItem(0)->text(2)));
  e.form->mdiArea()->setActiveSubWindow(e.form->mdiArea()->subWindowList().front());
  QVERIFY(!e.enabled("ViewImportReport"));  // the crate read without notes
  e.form->mdiArea()->setActiveSubWindow(e.form->mdiArea()->subWindowList().back());

  // Save asks for an .xsi name beside the file read, which stays as it was.
  const QByteArray before = [&] {
    QFile f(QString::fromStdString(gltf));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  e.trigger("FileSave");
  QCOMPARE(e.files.saves.size(), std::size_t{3});
  QCOMPARE(e.files.saves.back().initialName, dir.filePath("crate.xsi").toStdString());
  QFile after(QString::fromStdString(gltf));
  QVERIFY(after.open(QIODevice::ReadOnly));
  QCOMPARE(after.readAll(), before);
}

void InterchangeTest::theAxesChoiceOfTheDialogIsUsed() {
  QTemporaryDir dir;
  const QString stl = dir.filePath("tri.stl");
  QVERIFY(WriteFile(stl,
                    "solid t\nfacet normal 0 -1 0\nouter loop\nvertex 0 -2 0\nvertex 1 -2 0\n"
                    "vertex 0 -2 1\nendloop\nendfacet\nendsolid t\n"));
  struct Row {
    AxesChoice choice;
    Vector corner;  // where the file's (0, -2, 1) ends
  };
  for (const Row& row : {Row{AxesChoice::Auto, {0, 1, -2}}, Row{AxesChoice::None, {0, -2, 1}},
                         Row{AxesChoice::YUp, {0, -2, -1}}}) {
    Editor e;
    e.files.answers.push_back(stl.toStdString());
    WhenModal<ImportDialog>([&row](ImportDialog& d) {
      ImportOptions o;
      o.axes = row.choice;
      d.setOptions(o);
      d.accept();
    });
    e.trigger("FileImport");
    TMDIChild* child = e.form->activeChild();
    QVERIFY(child != nullptr);
    const Frame* mesh = child->Data.root.hasMesh ? &child->Data.root : nullptr;
    for (const Frame& c : child->Data.root.children) {
      if (c.hasMesh) mesh = &c;
    }
    QVERIFY(mesh != nullptr);
    bool found = false;
    for (const Vector& v : mesh->vertices) found = found || v == row.corner;
    QVERIFY2(found, AxesChoiceName(row.choice));
  }
}

void InterchangeTest::cancelledImportOpensNothing() {
  Editor e;
  e.trigger("FileImport");  // the file dialog cancelled
  QCOMPARE(e.files.opens.size(), std::size_t{1});
  QCOMPARE(e.files.opens[0].filter, std::string(kImportFilter));
  e.files.answers.push_back(kCrate.toStdString() + ".obj");
  WhenModal<ImportDialog>([](ImportDialog& d) { d.reject(); });
  e.trigger("FileImport");
  QCOMPARE(e.form->children().size(), 0);
}

void InterchangeTest::unreadableImportsAreReported() {
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.glb");
  QVERIFY(WriteFile(bad, "not a model at all"));
  Editor e;
  e.files.answers.push_back(bad.toStdString());
  WhenModal<ImportDialog>([](ImportDialog& d) { d.accept(); });
  e.trigger("FileImport");
  QCOMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(e.messages.shown[0].caption, std::string("Not a valid .GLB file"));
  // Nothing was read, so no window opens for it.
  QVERIFY(e.form->children().isEmpty());
}

// A glTF file nested deeper than the library's stack reaches ends the importer with a crash:
// the editor says so, the window with unsaved work is as it was and has a recovery copy, and no
// window opens for the file.
void InterchangeTest::aFileThatCrashesTheImporterLeavesEveryWindowAsItWas() {
  QTemporaryDir dir;
  const QString deep = dir.filePath("deep.gltf");
  QByteArray nodes;
  const int depth = 100001;
  for (int i = 0; i + 1 < depth; ++i)
    nodes += "{\"children\":[" + QByteArray::number(i + 1) + "]},";
  QVERIFY(
      WriteFile(deep, R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)" +
                          nodes + "{}]}"));
  Editor e;
  Autosave autosave(*e.form, e.messages, dir.filePath("recovery").toStdString(), 0);
  TMDIChild* crate = e.open(kCrate);
  QVERIFY(crate != nullptr);
  crate->Data.root.children[0].name = "changed";
  crate->Data.Modified = true;
  const std::size_t frames = crate->Data.root.children.size();
  e.files.answers.push_back(deep.toStdString());
  WhenModal<ImportDialog>([](ImportDialog& d) { d.accept(); });
  e.trigger("FileImport");
  QCOMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(e.messages.shown[0].caption, std::string("Unable to import"));
  QVERIFY2(QString::fromStdString(e.messages.shown[0].text)
               .contains("This file made the importer fail: it crashed"),
           e.messages.shown[0].text.c_str());
  QCOMPARE(e.form->children().size(), 1);
  QCOMPARE(e.form->activeChild(), crate);
  QVERIFY(crate->Data.Modified);
  QCOMPARE(crate->Data.root.children.size(), frames);
  QCOMPARE(crate->Data.root.children[0].name, std::string("changed"));
  const QDir copies(QString::fromStdString(autosave.session().folder()));
  QCOMPARE(copies.entryList({"*.xsi"}, QDir::Files).size(), 1);
}

// A file the strict reader refuses opens through the complete one, which the window says; a file
// the strict reader reads opens as before, with no report.
void InterchangeTest::theCompleteReaderSaysSoInTheStatusBarAndTheReport() {
  QTemporaryDir dir;
  const QString x = dir.filePath("loose.x");
  QVERIFY(WriteFile(x,
                    "xof 0303txt 0032\n// a comment\nMesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n"
                    "3;0,1,2;;\n}\n"));
  Editor e;
  TMDIChild* plain = e.open(kCrate);
  QVERIFY(plain->importReport() == nullptr);
  TMDIChild* child = e.open(x);
  QVERIFY(child != nullptr);
  QVERIFY(e.messages.shown.empty());
  QVERIFY(e.form->statusBar()->currentMessage().startsWith("Read by the complete DirectX reader"));
  ImportReportDialog* report = child->importReport();
  QVERIFY(report != nullptr && report->isVisible());
  QVERIFY(report->notes()->topLevelItemCount() >= 1);
  QVERIFY(report->summary()->text().contains("complete DirectX reader"));
  bool meshRead = child->Data.root.hasMesh;
  for (const Frame& c : child->Data.root.children) meshRead = meshRead || c.hasMesh;
  QVERIFY(meshRead);
}

QTEST_MAIN(InterchangeTest)
#include "interchange_test.moc"
