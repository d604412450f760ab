// The Material Editor and Load Texture dialogs: their widgets reach the controllers' handlers
// and show what the controllers hold, on the bundled crate model. Also writes screenshots of the
// editor at x1 and x4 next to the build for a person to look at.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "core/edit/data_handler.h"
#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/materials/fake_ports.h"
#include "core/materials/test_textures.h"
#include "qt/widgets/load_texture_dialog.h"
#include "qt/widgets/material_dialog.h"

namespace cme {

namespace {

// The first frame whose mesh uses `slotCount` materials.
Frame* meshWithSlots(Frame& root, std::size_t slotCount) {
  // The walk tests the cursor's frame before advancing, so the frame it starts on is a candidate
  // too. It gives nullptr when no frame matches, and callers check for that before using the
  // result.
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    Frame& f = cursor.GetFramePtr();
    // A frame without a mesh is passed over even if its material list happens to have the right
    // length.
    if (f.hasMesh && f.materialList.materials.size() == slotCount) return &f;
  } while (cursor.IncRenderList());
  return nullptr;
}

// Faces are the tree's top-level rows and corners are their children, both counted from 0. Leaving
// out the corner gives the face row itself, so (dialog, 3) is the fourth face and (dialog, 3, 1)
// is its second corner. The face must exist when a corner is asked for, because the row is
// dereferenced to reach its child.
QTreeWidgetItem* faceItem(TMaterial& dialog, int face, int corner = -1) {
  QTreeWidgetItem* item = dialog.faceTree()->topLevelItem(face);
  return corner < 0 ? item : item->child(corner);
}

}  // namespace

// Qt Test runs the private slots on one shared object and calls init() before each test, so every
// test starts from fresh fakes and a newly read crate. Each test builds its own dialog on the
// stack, drives it through widget events or signals, and then checks the document, its undo list
// and the widgets.
class MaterialDialogTest : public QObject {
  Q_OBJECT

 private:
  FakeMessages messages;
  FakeColors colors;
  FakeTextures textures;
  // Owns the whole model. The lid pointer refers to a frame inside it, so replacing the document
  // makes the old lid pointer invalid until load() looks it up again.
  std::unique_ptr<DataHandler> doc;
  Frame* lid = nullptr;  // the mesh with two material slots

  // The QVERIFY and QCOMPARE here return only from this helper. Since it runs within init(), a
  // recorded failure makes Qt Test skip the test function, so no test body runs with a null lid.
  void load() {
    doc = std::make_unique<DataHandler>();
    const auto result = ReadModelFile(CME_EXAMPLES_DIR "/crate.x", *doc);
    (void)result;
    lid = meshWithSlots(doc->root, 2);
    QVERIFY(lid);
    // Several tests read faceIndexes[0] or search the list for a slot, so it must not be empty.
    QCOMPARE(lid->materialList.faceIndexes.empty(), false);
  }

  // Renders the widget into an image without needing it on top of the desktop. The folder is
  // created on demand, and an existing one is fine. A failed save fails the running test, although
  // the QVERIFY returns only from this helper.
  void screenshot(QWidget& w, const char* name) {
    const QString dir = QString(CME_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    QVERIFY(w.grab().save(dir + "/" + name));
  }

 private slots:
  void init() {
    // The fakes collect shown messages and hold queued answers. Assigning new ones keeps a colour
    // or texture left over from one test from being consumed by the next.
    messages = FakeMessages();
    colors = FakeColors();
    textures = FakeTextures();
    load();
  }

  void showsTheMeshAndItsFirstMaterial() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    // The dialog opens on the frame's current slot, so it is fixed here to make the expected
    // texture and shininess those of slot 0.
    lid->materialList.currentSlot = 0;
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Material Editor"));
    QCOMPARE(dialog.faceTree()->topLevelItemCount(),
             static_cast<int>(lid->textureCoords.textureFaces.size()));
    QCOMPARE(dialog.faceTree()->topLevelItem(0)->text(0), QString("face 1"));
    QCOMPARE(faceItem(dialog, 0, 0)->text(0), QString("vertice 1"));
    QCOMPARE(dialog.materialBox()->count(), 2);
    QCOMPARE(dialog.checkList()->count(), static_cast<int>(doc->materials.size()));
    QCOMPARE(dialog.textureGroup()->title(), QString("Texture - [ crate.tga ]"));
    QCOMPARE(dialog.sizeLabel()->text(), QString("( 64 x 64 )"));
    QCOMPARE(dialog.zoomLabel()->text(), QString("x1"));
    QCOMPARE(dialog.shininessBox()->text(), QString("20"));
    // With no corner selected the panel holds the bare label. Once a corner is selected the text
    // continues after a space, which the face tree test checks for.
    QCOMPARE(dialog.statusPanel(1)->text(), QString("X:"));
    QVERIFY(dialog.textureBox()->isChecked());
    QVERIFY(dialog.texView()->isVisibleTo(&dialog));
    // isVisibleTo() asks whether the bar would show whenever the dialog does, so it reports the
    // bar's own hidden state.
    QVERIFY(!dialog.horizontalBar()->isVisibleTo(&dialog));
    // The dialog was not closed with OK, so finish() reports false. The check list test covers the
    // true case.
    QCOMPARE(dialog.finish(), false);
  }

  void opacityAndShininessAreRecordedWhenTheUserMovesOn() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int m = lid->materialList.materials[0];
    const float alpha = doc->materials[static_cast<std::size_t>(m)].alpha;
    dialog.opacityBar()->setFocus();
    QTest::keyClick(dialog.opacityBar(), Qt::Key_PageDown);  // -5
    QTest::keyClick(dialog.opacityBar(), Qt::Key_PageDown);
    QCOMPARE(dialog.opacityValue()->text(), QString("90"));
    // The slider has already moved the label from 100 to 90, yet nothing is recorded. Both key
    // presses stay one pending edit until the user turns to another control.
    QCOMPARE(doc->undoList.size(), std::size_t{0});

    dialog.shininessBox()->selectAll();
    // The text arrives one key at a time, and the material's power follows it immediately. The
    // undo list grows by one for the opacity only, as the shininess is itself still pending.
    QTest::keyClicks(dialog.shininessBox(), "7.5");
    QCOMPARE(doc->materials[static_cast<std::size_t>(m)].power, 7.5f);
    QCOMPARE(doc->undoList.size(), std::size_t{1});  // typing committed the opacity

    colors.answers.push_back(0x0000FFu);
    QTest::mouseClick(dialog.ambientPanel(), Qt::LeftButton);
    // The three steps are the opacity, the shininess, which was committed by moving on to the
    // colour, and the ambient colour.
    QCOMPARE(doc->undoList.size(), std::size_t{3});
    // The chosen colour keeps red in its low byte, so 0x0000FF becomes an x component of 1.0.
    QCOMPARE(doc->materials[static_cast<std::size_t>(m)].ambient.x, 1.0f);
    // Steps come back in reverse order: the first undo takes the ambient colour, the second
    // restores the power to 20, and the third below restores the opacity.
    doc->Undo();
    doc->Undo();
    QCOMPARE(doc->materials[static_cast<std::size_t>(m)].power, 20.0f);
    doc->Undo();
    QCOMPARE(doc->materials[static_cast<std::size_t>(m)].alpha, alpha);

    // A letter can never begin a number, so it is reported at once, unlike the lone minus sign
    // tried below.
    QTest::keyClicks(dialog.shininessBox(), "x");
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QCOMPARE(messages.shown[0].second, std::string("Conversion Error"));

    // Clearing the box and starting a number says nothing until Enter.
    messages.shown.clear();
    dialog.shininessBox()->selectAll();
    QTest::keyClick(dialog.shininessBox(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.shininessBox(), "-");
    QVERIFY(messages.shown.empty());
    QTest::keyClick(dialog.shininessBox(), Qt::Key_Return);
    QCOMPARE(messages.shown.size(), std::size_t{1});
    // Return in the box only finishes the number and must not press the dialog's OK button.
    QVERIFY(dialog.isVisible());
    dialog.finish();
  }

  // Opening on a material and giving the face tree the focus (which makes its first face
  // current) neither switches the material nor lets the drop-down change a face.
  void facesAreChangedOnlyWhenTheUserSelectedThem() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    const std::vector<int> faceSlots = lid->materialList.faceIndexes;
    // The mesh has exactly two slots, 0 and 1, so subtracting from 1 gives the opposite one: 0
    // becomes 1 and 1 becomes 0.
    const int other = 1 - faceSlots[0];  // the slot the first face does not use
    lid->materialList.currentSlot = other;
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    dialog.faceTree()->setFocus(Qt::TabFocusReason);
    // Window activation and focus arrive through the event loop, so this polls for the current
    // item instead of testing it once.
    QTRY_VERIFY(dialog.faceTree()->currentItem());
    QCOMPARE(dialog.materialBox()->currentIndex(), other);
    // Current and selected are separate states in a Qt tree. Focus sets the first, while the
    // drop-down acts on the second.
    QVERIFY(dialog.faceTree()->selectedItems().isEmpty());
    dialog.materialBox()->setCurrentIndex(faceSlots[0]);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the signal is sent by hand to imitate one.
    emit dialog.materialBox()->activated(faceSlots[0]);
    QCOMPARE(lid->materialList.faceIndexes, faceSlots);
    QCOMPARE(doc->undoList.size(), std::size_t{0});
    dialog.finish();
  }

  void faceTreeZoomScrollAndDragReachTheView() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A face on the second slot switches the shown material.
    const auto faceOn = [&](int slot) {
      // The search has no end test, so the slot asked for must be used by at least one face.
      int face = 0;
      while (lid->materialList.faceIndexes[static_cast<std::size_t>(face)] != slot) ++face;
      return face;
    };
    dialog.faceTree()->setCurrentItem(faceItem(dialog, faceOn(1)));
    QCOMPARE(dialog.materialBox()->currentIndex(), 1);
    // And one on the first slot, by a corner, switches back and marks it.
    const int face = faceOn(0);
    dialog.faceTree()->setCurrentItem(faceItem(dialog, face, 1));
    QCOMPARE(dialog.materialBox()->currentIndex(), 0);
    QVERIFY(dialog.statusPanel(1)->text().startsWith("X: "));

    // Each click doubles the zoom: x1, x2, x4, x8.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(dialog.zoomInButton(), Qt::LeftButton);
    QCOMPARE(dialog.zoomLabel()->text(), QString("x8"));
    QVERIFY(dialog.horizontalBar()->isVisibleTo(&dialog));
    QCOMPARE(dialog.horizontalBar()->maximum(), 34);
    dialog.horizontalBar()->setValue(10);
    QCOMPARE(dialog.controller().texView().scrollX, 10);
    // One click more than was needed to get here: x8, x4, x2, x1, and the fourth leaves it at x1.
    // The drag below relies on this, since at x1 one screen pixel equals one texel.
    for (int i = 0; i < 4; ++i) QTest::mouseClick(dialog.zoomOutButton(), Qt::LeftButton);
    QCOMPARE(dialog.zoomLabel()->text(), QString("x1"));
    QVERIFY(!dialog.horizontalBar()->isVisibleTo(&dialog));

    // Drag the corner ten pixels to the right: one step, coordinate moved by 10/64.
    const TexCoordEditor& view = dialog.controller().texView();
    // A face corner stores an index into the mesh's list of texture coordinates, so the coordinate
    // is read through it. The start value is copied, which keeps it intact while the drag changes
    // the list.
    const int index = lid->textureCoords.textureFaces[static_cast<std::size_t>(face)].indices[1];
    const TwoDVect start = lid->textureCoords.textureCoords[static_cast<std::size_t>(index)];
    // (A null QPoint would mean the widget's centre to QTest, so stay off (0, 0).)
    const QPoint at(static_cast<int>(view.viewX(start.u)) + 2,
                    static_cast<int>(view.viewY(start.v)) + 2);
    QTest::mousePress(dialog.texView(), Qt::LeftButton, {}, at);
    QTest::mouseMove(dialog.texView(), at + QPoint(5, 0));
    // The release is five pixels beyond the last move, so the expected ten pixels also prove that
    // the release position counts.
    QTest::mouseRelease(dialog.texView(), Qt::LeftButton, {}, at + QPoint(10, 0));
    const TwoDVect now = lid->textureCoords.textureCoords[static_cast<std::size_t>(index)];
    // The texture is 64 wide, so ten pixels add 0.15625. The result stops at 1.0: a start of 0.5
    // gives 0.65625, and a start of 0.9 gives 1.0.
    QCOMPARE(now.u, std::min(1.0f, start.u + 10.0f / 64));
    QCOMPARE(doc->undoList.size(), std::size_t{1});
    dialog.finish();
  }

  void checkListTextureSwitchAndFileReachTheDocument() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A slot holds an index into the document's materials, and the check list has one row per
    // document material in the same order, so the index serves as the row number.
    const int second = lid->materialList.materials[1];
    QListWidgetItem* item = dialog.checkList()->item(second);
    item->setCheckState(Qt::Unchecked);
    QCOMPARE(lid->materialList.materials.size(), std::size_t{1});
    QCOMPARE(dialog.materialBox()->count(), 1);
    const int first = lid->materialList.materials[0];
    // The mesh must keep at least one material, so the last one left has its row disabled and
    // cannot be unchecked.
    QVERIFY(!(dialog.checkList()->item(first)->flags() & Qt::ItemIsEnabled));

    QTest::mouseClick(dialog.textureBox(), Qt::LeftButton);
    QVERIFY(!dialog.texView()->isVisibleTo(&dialog));
    QTest::mouseClick(dialog.textureBox(), Qt::LeftButton);
    QVERIFY(dialog.texView()->isVisibleTo(&dialog));

    // The fake port hands this over as the user's choice. Its size differs from the crate's 64 x
    // 64, so the size label shows whether the new image arrived.
    textures.next = ChosenTexture{MakeTexture(128, 32,
                                              [](int, int) {
                                                return Texel{0, 0, 255, 255};
                                              }),
                                  "/tmp/blue.tga"};
    dialog.fromFileAction()->trigger();
    QCOMPARE(dialog.textureGroup()->title(), QString("Texture - [blue.tga]"));
    QCOMPARE(dialog.sizeLabel()->text(), QString("( 128 x 32 )"));
    QCOMPARE(doc->materials[static_cast<std::size_t>(first)].textureFile,
             std::string("/tmp/blue.tga"));
    // One step each for the unchecked material, the texture switched off, the texture switched on
    // again, and the new file.
    QCOMPARE(doc->undoList.size(), std::size_t{4});

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.finish(), true);
  }

  void dropDownGivesTheSelectedFaceItsMaterial() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    emit dialog.materialBox()->activated(1);  // no face selected: only shows slot 1
    QCOMPARE(doc->undoList.size(), std::size_t{0});
    QCOMPARE(dialog.materialBox()->currentIndex(), 1);
    int face = 0;
    while (lid->materialList.faceIndexes[static_cast<std::size_t>(face)] != 0) ++face;
    // Selecting a corner is enough for the drop-down to act on the face that owns it.
    dialog.faceTree()->setCurrentItem(faceItem(dialog, face, 0));
    QCOMPARE(dialog.materialBox()->currentIndex(), 0);
    dialog.materialBox()->setCurrentIndex(1);
    emit dialog.materialBox()->activated(1);
    QCOMPARE(lid->materialList.faceIndexes[static_cast<std::size_t>(face)], 1);
    QCOMPARE(doc->undoList.size(), std::size_t{1});
    // The change of material must leave the user's place in the tree alone, down to the selected
    // corner.
    QCOMPARE(dialog.faceTree()->currentItem(), faceItem(dialog, face, 0));
    dialog.finish();
  }

  void allMaterialsModeDisablesTheMeshControls() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    // A frame with nothing but a slot list, where slot i is material i, makes the dialog offer
    // every material of the document with no mesh to edit.
    Frame temporary;
    for (int i = 0; i < static_cast<int>(doc->materials.size()); ++i)
      temporary.materialList.materials.push_back(i);
    dialog.open(*doc, temporary);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.materialBox()->count(), static_cast<int>(doc->materials.size()));
    QVERIFY(!dialog.checkList()->isEnabled());
    QVERIFY(!dialog.faceTree()->isEnabled());
    QVERIFY(dialog.materialBox()->isEnabled());
    dialog.finish();
  }

  void screenshotsAtZoomOneAndFour() {
    TMaterial dialog(messages, colors, nullptr, &textures);
    lid->materialList.currentSlot = 0;
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    int face = 0;
    while (lid->materialList.faceIndexes[static_cast<std::size_t>(face)] != 0) ++face;
    dialog.faceTree()->setCurrentItem(faceItem(dialog, face));
    QVERIFY(dialog.texView()->isVisibleTo(&dialog));
    // Lets the event loop run so that pending layout and painting are done before the picture is
    // taken.
    QTest::qWait(50);
    screenshot(dialog, "material_editor_x1.png");
    QTest::mouseClick(dialog.zoomInButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.zoomInButton(), Qt::LeftButton);
    dialog.faceTree()->setCurrentItem(faceItem(dialog, face, 2));
    QTest::qWait(50);
    screenshot(dialog, "material_editor_x4.png");
    // A third click takes the zoom from x4 to x8, and the view is then scrolled to its lower end.
    QTest::mouseClick(dialog.zoomInButton(), Qt::LeftButton);
    dialog.verticalBar()->setValue(dialog.verticalBar()->maximum());
    QTest::qWait(50);
    screenshot(dialog, "material_editor_x8_scrolled.png");
    dialog.finish();
  }

  // The editor's own Load Texture dialog: Cancel after a selection changes nothing, Load gives
  // the material the previewed image; the edits survive saving and reading the model again.
  void textureFromFileThroughTheDialogAndSaved() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(CME_BINARY_DIR) / "editor_round_trip";
    // Files from an earlier run would shift the rows. With a fresh folder, stone.tga is the only
    // image and therefore row 0.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteTga(dir / "stone.tga", 16, 8, [](int, int) { return Texel{120, 120, 130, 255}; });

    TMaterial dialog(messages, colors);  // with its own Load Texture dialog
    TOKBottomDlg* load = dialog.loadTextureDialog();
    QVERIFY(load);
    QVERIFY(load->browser().ChangeFolder(dir));
    lid->materialList.currentSlot = 0;
    dialog.open(*doc, *lid);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int m = lid->materialList.materials[0];

    // Triggering the action does not return until the Load Texture dialog is answered, so the
    // answer is queued beforehand. The zero timer fires once that dialog's event loop runs,
    // selects the first file and clicks the wanted button.
    const auto answer = [load](bool accept) {
      QTimer::singleShot(0, load, [load, accept] {
        load->fileList()->setCurrentRow(0);
        QTest::mouseClick(accept ? load->loadButton() : load->cancelButton(), Qt::LeftButton);
      });
    };
    answer(false);
    dialog.fromFileAction()->trigger();
    QVERIFY(!load->isVisible());
    QCOMPARE(doc->undoList.size(), std::size_t{0});
    QCOMPARE(doc->materials[static_cast<std::size_t>(m)].textureFile, std::string("crate.tga"));

    answer(true);
    dialog.fromFileAction()->trigger();
    QCOMPARE(doc->undoList.size(), std::size_t{1});
    QCOMPARE(dialog.textureGroup()->title(), QString("Texture - [stone.tga]"));
    QCOMPARE(dialog.sizeLabel()->text(), QString("( 16 x 8 )"));
    QCOMPARE(doc->materials[static_cast<std::size_t>(m)].texture->width, 16);

    dialog.shininessBox()->selectAll();
    QTest::keyClicks(dialog.shininessBox(), "64");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    dialog.finish();
    // The texture is the first step and the shininess the second: the typed value was still
    // pending and was recorded on closing.
    QCOMPARE(doc->undoList.size(), std::size_t{2});

    const std::string saved = (dir / "saved.xsi").string();
    QVERIFY(SaveFileXSI(*doc, saved));
    // Reading into a second document ensures the values checked below come from the file and not
    // from memory.
    DataHandler again;
    QVERIFY(ReadModelFile(saved, again).ok());
    Frame* reread = meshWithSlots(again.root, 2);
    QVERIFY(reread);
    const MaterialData& mat =
        again.materials[static_cast<std::size_t>(reread->materialList.materials[0])];
    QCOMPARE(mat.power, 64.0f);
    // Only the file name is looked for, so the test does not depend on how the path to it is
    // written.
    QVERIFY(mat.textureFile.find("stone.tga") != std::string::npos);
    QCOMPARE(mat.texture->width, 16);
  }

  void loadTextureDialogBrowsesFiltersAndPreviews() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(CME_BINARY_DIR) / "load_texture_scratch";
    fs::remove_all(dir);
    fs::create_directories(dir / "maps");
    WriteTga(dir / "green.tga", 8, 8, [](int, int) { return Texel{0, 255, 0, 255}; });
    // The colour changes at column 150, the exact middle, which lets the preview test see which
    // part of the image is shown.
    WriteTga(dir / "big.tga", 300, 300, [](int x, int) {
      return Texel{static_cast<std::uint8_t>(x < 150 ? 255 : 0), 0, 0, 255};
    });
    // Its content is not an image. It only has to appear in the listing and is never selected.
    std::ofstream(dir / "wall.bmp") << "x";

    TOKBottomDlg dialog(nullptr, dir);
    dialog.beginOpening();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Load Texture"));
    QCOMPARE(dialog.fileEdit()->text(), QString("*.bmp;*.tga;*.pic"));
    QCOMPARE(dialog.fileList()->count(), 3);
    QCOMPARE(dialog.filterBox()->itemText(2), QString("TGA Files"));

    dialog.filterBox()->setCurrentIndex(2);
    // As with the material drop-down, setting the index does not count as a user's choice, so
    // activated() is sent by hand.
    emit dialog.filterBox()->activated(2);
    QCOMPARE(dialog.fileList()->count(), 2);
    dialog.fileList()->setCurrentRow(1);  // green.tga
    QCOMPARE(dialog.windowTitle(), QString("Load Texture - [green.tga]"));
    // The values are ARGB. An 8-pixel image centred on 128 begins at 124, so this is its top left
    // pixel.
    QCOMPARE(dialog.previewArea().at(124, 124), 0xFF00FF00u);
    QCOMPARE(dialog.fileEdit()->text(), QString("green.tga"));
    dialog.fileList()->setCurrentRow(0);  // big.tga: the centre part, left half red
    QCOMPARE(dialog.windowTitle(), QString("Load Texture - [big.tga]"));
    // The middle of the image lies at preview column 128, so column 127 shows image column 149,
    // the last red one, and column 128 shows column 150, the first black one.
    QCOMPARE(dialog.previewArea().at(127, 10), 0xFFFF0000u);
    QCOMPARE(dialog.previewArea().at(128, 10), 0xFF000000u);
    screenshotOf(dialog, "load_texture.png");

    // Enter in the edit box on a folder opens it; on the previewed file it loads.
    dialog.fileEdit()->setText("maps");
    QTest::keyClick(dialog.fileEdit(), Qt::Key_Return);
    QCOMPARE(QString::fromStdString(dialog.browser().folder().filename().string()),
             QString("maps"));
    QVERIFY(dialog.isVisible());
    // The row is looked up by name because its position depends on what else the folder list
    // shows. The text is trimmed before comparing, and -1 means the folder was not listed.
    const int parent = [&] {
      for (int i = 0; i < dialog.folderList()->count(); ++i)
        if (dialog.folderList()->item(i)->text().trimmed() == "load_texture_scratch") return i;
      return -1;
    }();
    QVERIFY(parent >= 0);
    emit dialog.folderList()->itemActivated(dialog.folderList()->item(parent));
    // Two files and not three: the TGA filter chosen earlier still holds after changing folders.
    QCOMPARE(dialog.fileList()->count(), 2);
    dialog.fileList()->setCurrentRow(1);
    QTest::keyClick(dialog.fileEdit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const auto chosen = dialog.browser().TakePreview();
    QVERIFY(chosen.has_value());
    // A width of 8 identifies green.tga, as big.tga is 300 wide.
    QCOMPARE(chosen->texture->width, 8);
  }

 private:
  void screenshotOf(QWidget& w, const char* name) { screenshot(w, name); }
};

}  // namespace cme

// Supplies main() with a QApplication and runs the class. The .moc include after it is required
// because a Q_OBJECT class is defined in a source file instead of a header.
QTEST_MAIN(cme::MaterialDialogTest)
#include "material_dialog_test.moc"
