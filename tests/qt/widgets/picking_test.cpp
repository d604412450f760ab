// The views answering the mouse as a user drives them: picking a frame in the 3D view (both
// interfaces) and in a 2D view, hovering, double clicks, Paint Material strokes, framing keys and
// the counts of the status bar, through mouse events sent to the real widgets.
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "core/formats/xsi/xsi_writer.h"
#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/view3d/three_d_view.h"
#include "core/scene/derived.h"
#include "gui_support.h"
#include "qt/widgets/frame_options_dialog.h"
#include "qt/widgets/material_dialog.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/two_d_image.h"
#include "support/run_tool.h"

using namespace cme;
using namespace cme::test;

namespace {

// A box from lo to hi with its outsides as front faces, in material slot 0 (model material
// `material`).
Frame BoxFrame(const std::string& name, Vector lo, Vector hi, int material) {
  Frame f(name);
  f.hasMesh = true;
  for (int i = 0; i < 8; ++i)
    f.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  f.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  f.hasNormals = true;
  f.normals.normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int s = 0; s < 6; ++s) f.normals.faceNormalIndices.push_back({s, s, s, s});
  f.hasMaterialList = true;
  f.materialList.materials = {material};
  f.materialList.faceIndexes.assign(f.faces.size(), 0);
  Nonfiledata(f);
  return f;
}

// A car: a body and four wheels beside it, the front ones at z = -3.
Model Car() {
  Model model;
  MaterialData red, grey;
  red.diffuse = {1, 0, 0};
  grey.diffuse = {0.4f, 0.4f, 0.4f};
  model.materials = {red, grey};
  model.root.name = "car";
  model.root.children.push_back(BoxFrame("body", {-2, 0.5f, -4}, {2, 1.5f, 4}, 0));
  const std::pair<const char*, Vector> wheels[] = {{"wheel_fl", {2.25f, 0.5f, -3}},
                                                   {"wheel_fr", {-2.25f, 0.5f, -3}},
                                                   {"wheel_rl", {2.25f, 0.5f, 3}},
                                                   {"wheel_rr", {-2.25f, 0.5f, 3}}};
  for (const auto& [name, at] : wheels) {
    Frame wheel = BoxFrame(name, {-0.25f, -0.5f, -0.5f}, {0.25f, 0.5f, 0.5f}, 1);
    wheel.frameMatrix.m[12] = at.x;
    wheel.frameMatrix.m[13] = at.y;
    wheel.frameMatrix.m[14] = at.z;
    model.root.children.push_back(std::move(wheel));
  }
  return model;
}

QString CurrentCaption(TMDIChild* c) {
  const TreeNodeSpec* node = c->treeModel()->node(c->tree()->currentIndex());
  return node ? QString::fromStdString(node->caption) : QString();
}

// The pixel of a world point in a 2D view, by the view's own mapping.
QPoint PixelOf(const TwoDWinControl& view, const Vector& p) {
  const TwoDVect uv = view.ProjectPoint(p);
  return {static_cast<int>(view.PixelColumn(uv.u)), static_cast<int>(view.PixelRow(uv.v))};
}

void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers modifiers = {}) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, modifiers);
  QApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
  Send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
  Send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

void Hover(QWidget* w, QPoint at) { Send(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

// The 3D view's surface (the OpenGL widget or the software image).
QWidget* Surface(TMDIChild* c) {
  if (auto* gl = c->ThreeDWin->findChild<QWidget*>("GLView")) return gl;
  return c->ThreeDWin->findChild<QWidget*>("Image1");
}

// A pixel of the 3D view where the frame named `name` is the one drawn, found by the view's
// picture and its pick together: the picture shows something there, the pick names the frame.
QPoint PixelShowing(TMDIChild* c, const std::string& name) {
  const QImage picture = c->ThreeDWin->picture().convertToFormat(QImage::Format_RGB32);
  const QRgb background = picture.pixel(0, 0);
  for (int y = 2; y < picture.height() - 2; y += 2)
    for (int x = 2; x < picture.width() - 2; x += 2) {
      const PickHit hit = c->PickAt3D(x, y);
      if (hit && hit.frame->name == name && picture.pixel(x, y) != background) return {x, y};
    }
  return {-1, -1};
}

}  // namespace

class PickingTest : public QObject {
  Q_OBJECT
 private slots:
  void clickingAFrameSelectsItInTheTree();
  void theThreeDViewPicksInBothInterfaces();
  void hoverNamesTheFrameAndADoubleClickOpensItsOptions();
  void paintingIsOneStepThatUndoTakesBack();
  void framingCommandsAndKeys();
  void countsFollowEditsAndMatchTheTool();
  void theMaterialEditorShowsItsChangesAndCancelTakesThemBack();
  void texturesTheGameCannotReadAreCountedAndConverted();
};

namespace {

struct CarWindow {
  Editor e;
  TMDIChild* c = nullptr;
  CarWindow() {
    c = e.form->AddModelWindow("car.xsi");
    Model car = Car();
    c->Data.root = std::move(car.root);
    c->Data.materials = std::move(car.materials);
    c->ShowLoadedModel();
    e.form->mdiArea()->subWindowList().front()->showMaximized();
    e.idle();
    QApplication::processEvents();
  }
  Frame& frame(const std::string& name) {
    for (Frame& f : c->Data.root.children)
      if (f.name == name) return f;
    return c->Data.root;
  }
};

}  // namespace

void PickingTest::clickingAFrameSelectsItInTheTree() {
  CarWindow w;
  TMDIChild* c = w.c;
  SelectRoot(c);
  TwoDImage* front = c->images[kPlaneXY];
  const TwoDWinControl& xy = *c->TwoDWins[kPlaneXY];
  // The two left wheels lie one behind the other in the XY view; the one nearer its viewer
  // (smaller z) is picked.
  const QPoint wheel = PixelOf(xy, {2.3f, 0.5f, 0});
  const float scale = c->view.TwoDScale;

  // The seed's Zoom tool keeps its click; Ctrl picks with it instead.
  Click(front, wheel);
  QCOMPARE(CurrentCaption(c), QString("Frame frm-car"));
  QVERIFY(c->view.TwoDScale != scale);
  w.e.trigger("ViewFitAll");
  const QPoint wheelNow = PixelOf(xy, {2.3f, 0.5f, 0});
  const float fitted = c->view.TwoDScale;
  Click(front, wheelNow, Qt::ControlModifier);
  QCOMPARE(CurrentCaption(c), QString("Frame frm-wheel_fl"));
  QCOMPARE(c->view.TwoDScale, fitted);
  QVERIFY(c->Data.undoList.empty());

  // With the Select tool a plain click picks; empty space keeps the selection.
  c->toolButton(kSelectTool)->click();
  Click(front, PixelOf(xy, {0, 1, 0}));
  QCOMPARE(CurrentCaption(c), QString("Frame frm-body"));
  Click(front, PixelOf(xy, {0, -3, 0}));
  QCOMPARE(CurrentCaption(c), QString("Frame frm-body"));
  // The XZ view looks down: the wheel is picked from above, the ZY view sees the right side.
  Click(c->images[kPlaneXZ], PixelOf(*c->TwoDWins[kPlaneXZ], {-2.3f, 0, 3}));
  QCOMPARE(CurrentCaption(c), QString("Frame frm-wheel_rr"));
  Click(c->images[kPlaneZY], PixelOf(*c->TwoDWins[kPlaneZY], {0, 0.2f, -3}));
  QCOMPARE(CurrentCaption(c), QString("Frame frm-wheel_fr"));
  // The tree shows the picked node.
  const QRect row = c->tree()->visualRect(c->tree()->currentIndex());
  QVERIFY(c->tree()->viewport()->rect().intersects(row));
  // The views mark the picked frame as selected.
  QCOMPARE(w.frame("wheel_fr").selectState, 1);
  QCOMPARE(w.frame("body").selectState, 0);
}

void PickingTest::theThreeDViewPicksInBothInterfaces() {
  for (const int api : {1, 0}) {
    CarWindow w;
    TMDIChild* c = w.c;
    w.e.trigger(api == 1 ? "OpenGLAction" : "SoftwareAction");
    QApplication::processEvents();
    SelectRoot(c);
    w.e.idle();
    const QPoint at = PixelShowing(c, "wheel_rl");
    QVERIFY2(at.x() >= 0, "a rear wheel in the picture");
    // Ctrl+click picks under any tool and leaves the camera.
    const float angleY = c->ThreeDWin->core().angleY;
    Click(Surface(c), at, Qt::ControlModifier);
    QCOMPARE(CurrentCaption(c), QString("Frame frm-wheel_rl"));
    QCOMPARE(c->ThreeDWin->core().angleY, angleY);
    // With Select, a click picks and a drag still turns the camera without picking.
    c->toolButton(kSelectTool)->click();
    const QPoint body = PixelShowing(c, "body");
    QVERIFY(body.x() >= 0);
    Send(Surface(c), QEvent::MouseButtonPress, body, Qt::LeftButton, Qt::LeftButton);
    Send(Surface(c), QEvent::MouseMove, body + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    Send(Surface(c), QEvent::MouseButtonRelease, body + QPoint(30, 0), Qt::LeftButton,
         Qt::NoButton);
    QCOMPARE(CurrentCaption(c), QString("Frame frm-wheel_rl"));
    QVERIFY(c->ThreeDWin->core().angleY != angleY);
    w.e.idle();
    const QPoint body2 = PixelShowing(c, "body");
    Click(Surface(c), body2);
    QCOMPARE(CurrentCaption(c), QString("Frame frm-body"));
  }
}

void PickingTest::hoverNamesTheFrameAndADoubleClickOpensItsOptions() {
  CarWindow w;
  TMDIChild* c = w.c;
  auto* panel = w.e.form->findChild<QLabel*>("HoverPanel");
  QVERIFY(panel);
  const QPoint wheel = PixelOf(*c->TwoDWins[kPlaneXY], {2.3f, 0.5f, 0});
  const QPoint body = PixelShowing(c, "body");
  QVERIFY(body.x() >= 0);
  // The panel is read before the event loop runs again: the X server's own pointer, which other
  // tests may move, would send the views a Leave of its own.
  const auto hoverShows = [&](QWidget* view, QPoint at) {
    Hover(view, at);
    w.e.form->updateCommands();
    return panel->text();
  };
  QCOMPARE(hoverShows(c->images[kPlaneXY], wheel), QString("Frame frm-wheel_fl"));
  QCOMPARE(hoverShows(c->images[kPlaneXY], PixelOf(*c->TwoDWins[kPlaneXY], {0, -3, 0})), QString());
  QCOMPARE(hoverShows(Surface(c), body), QString("Frame frm-body"));

  // A double click with Ctrl picks the frame and opens its Frame Options.
  Frame* shown = nullptr;
  WhenModal<TframeF>([&shown](TframeF& d) {
    shown = d.frame;
    d.reject();
  });
  Send(c->images[kPlaneXY], QEvent::MouseButtonDblClick, wheel, Qt::LeftButton, Qt::LeftButton,
       Qt::ControlModifier);
  QCOMPARE(shown, &w.frame("wheel_fl"));
  QCOMPARE(CurrentCaption(c), QString("Frame frm-wheel_fl"));
  QVERIFY(c->Data.undoList.empty());
}

void PickingTest::paintingIsOneStepThatUndoTakesBack() {
  CarWindow w;
  TMDIChild* c = w.c;
  const Model before = static_cast<const Model&>(c->Data);
  c->toolButton(kPaintTool)->click();
  c->paintMaterialBox()->setCurrentIndex(1);
  // A stroke over the body's front in the XY view and on into a wheel: three faces at least
  // (the front's two triangles, the wheel's).
  const TwoDWinControl& xy = *c->TwoDWins[kPlaneXY];
  TwoDImage* front = c->images[kPlaneXY];
  const QPoint start = PixelOf(xy, {-1.5f, 1.4f, 0});
  Send(front, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  for (const Vector& p : {Vector{0, 1, 0}, Vector{1.5f, 0.6f, 0}, Vector{2.3f, 0.3f, 0}})
    Send(front, QEvent::MouseMove, PixelOf(xy, p), Qt::NoButton, Qt::LeftButton);
  Send(front, QEvent::MouseButtonRelease, PixelOf(xy, {2.3f, 0.3f, 0}), Qt::LeftButton,
       Qt::NoButton);
  w.e.idle();
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});
  QCOMPARE(w.e.form->command("EditUndo1")->text(), QString("Undo Paint Material"));
  const Frame& body = w.frame("body");
  // The body's front (face 0) is now material 1 through a new slot; the wheel had it already.
  QCOMPARE(body.materialList.materials, (std::vector<int>{0, 1}));
  QCOMPARE(FaceSlot(body.materialList, 0), 1);
  QCOMPARE(FaceSlot(body.materialList, 1), 0);
  QVERIFY(body.textureCoords == before.root.children[0].textureCoords);
  // The tree shows the new slot.
  QVERIFY(Node(c, "Material 1").isValid());
  w.e.trigger("EditUndo1");
  QVERIFY(SameFrameData(c->Data.root, before.root));
  w.e.trigger("EditRedo1");
  QCOMPARE(FaceSlot(w.frame("body").materialList, 0), 1);
}

void PickingTest::framingCommandsAndKeys() {
  CarWindow w;
  TMDIChild* c = w.c;
  Select(c, "Frame frm-wheel_fl");
  w.e.trigger("ViewFitSelected");
  // The wheel in the middle of the 2D views, filling most of the tightest one.
  QVERIFY(c->view.TwoDCenter == (Vector{-2.25f, -0.5f, 3}));
  const TwoDWinControl& xy = *c->TwoDWins[kPlaneXY];
  const QPoint lo = PixelOf(xy, {2.5f, 0, 0}), hi = PixelOf(xy, {2.0f, 1, 0});
  QVERIFY(lo.x() >= 0 && hi.x() < xy.width && hi.y() >= 0 && lo.y() < xy.height);
  QVERIFY(lo.y() - hi.y() > xy.height / 2);
  // The keys of the commands.
  const std::pair<const char*, const char*> keys[] = {
      {"ViewFitSelected", "F"}, {"ViewFront", "1"}, {"ViewBack", "Ctrl+1"},   {"ViewRight", "3"},
      {"ViewLeft", "Ctrl+3"},   {"ViewTop", "7"},   {"ViewBottom", "Ctrl+7"}, {"Rwire", "4"},
      {"Rflat", "5"},           {"Rfull", "6"}};
  for (const auto& [name, key] : keys)
    QCOMPARE(w.e.form->command(name)->shortcut().toString(), QString(key));
  w.e.trigger("ViewTop");
  QCOMPARE(c->ThreeDWin->core().angleX, kPi / 2);
  w.e.trigger("ViewBack");
  QCOMPARE(c->ThreeDWin->core().angleY, kPi);
  QCOMPARE(c->ThreeDWin->core().angleX, 0.0f);
  w.e.trigger("Rwire");
  QVERIFY(c->ThreeDWin->renderMode() == RenderMode::Wireframe);
}

void PickingTest::countsFollowEditsAndMatchTheTool() {
  // The editor and `corvanta-model info` on one file.
  QTemporaryDir folder;
  const std::string file = (folder.path() + "/car.xsi").toStdString();
  QVERIFY(SaveFileXSI(Car(), file));
  Editor e;
  TMDIChild* c = e.open(QString::fromStdString(file));
  const std::string out = (folder.path() + "/info.txt").toStdString();
  QCOMPARE(RunTool("info \"" + file + "\"", out, kNoOutput), 0);
  std::ifstream info(out);
  std::string line;
  std::size_t frames = 0, vertices = 0, faces = 0;
  while (std::getline(info, line)) {
    if (line.rfind("frames (", 0) == 0) frames = std::stoul(line.substr(8));
    const auto mesh = line.find("mesh: ");
    if (mesh == std::string::npos) continue;
    std::istringstream counts(line.substr(mesh + 6));
    std::size_t v = 0, f = 0;
    std::string word;
    counts >> v >> word >> f;
    vertices += v;
    faces += f;
  }
  QCOMPARE(frames, std::size_t{6});
  auto* panel = e.form->findChild<QLabel*>("CountsPanel");
  QVERIFY(panel);
  SelectRoot(c);
  e.idle();
  const QString model =
      QString("%1 frames, %2 vertices, %3 faces").arg(frames).arg(vertices).arg(faces);
  QCOMPARE(panel->text(), model + "; selected: " + model);
  Select(c, "Frame frm-wheel_fl");
  e.idle();
  QCOMPARE(panel->text(), model + "; selected: 1 frame, 8 vertices, 6 faces");
  // An edit shows at once.
  c->addButton()->click();
  e.idle();
  QVERIFY(panel->text().startsWith(QString("%1 frames").arg(frames + 1)));
}

void PickingTest::theMaterialEditorShowsItsChangesAndCancelTakesThemBack() {
  CarWindow w;
  TMDIChild* c = w.c;
  w.e.trigger("SoftwareAction");
  QApplication::processEvents();
  Select(c, "MeshMaterialList");  // the body's
  QApplication::processEvents();
  const QImage before = c->ThreeDWin->picture();
  const Vector red = c->Data.materials[0].diffuse;
  const bool modified = c->Data.Modified;
  for (const bool cancel : {true, false}) {
    QImage during;
    w.e.colors.answers.push_back(0x00FFFF);  // yellow
    WhenModal<TMaterial>([&](TMaterial& d) {
      emit d.diffusePanel()->clicked();
      QApplication::processEvents();
      during = c->ThreeDWin->picture();
      (cancel ? d.cancelButton() : d.okButton())->click();
    });
    c->editButton()->click();
    QVERIFY(!during.isNull() && during != before);  // shown while the editor was open
    if (cancel) {
      QVERIFY(c->Data.materials[0].diffuse == red);
      QVERIFY(c->Data.undoList.empty());
      QCOMPARE(c->Data.Modified, modified);
      QApplication::processEvents();
      QCOMPARE(c->ThreeDWin->picture(), before);
    } else {
      QVERIFY(c->Data.materials[0].diffuse == (Vector{1, 1, 0}));
      QCOMPARE(c->Data.undoList.size(), std::size_t{1});
    }
  }
}

void PickingTest::texturesTheGameCannotReadAreCountedAndConverted() {
  QTemporaryDir folder;
  QImage png(4, 2, QImage::Format_RGB32);
  png.fill(qRgb(10, 200, 30));
  QVERIFY(png.save(folder.filePath("paint.png")));
  // A TGA of that name is there already: it is not written over.
  QFile existing(folder.filePath("paint.tga"));
  QVERIFY(existing.open(QIODevice::WriteOnly));
  existing.write("not an image");
  existing.close();
  Model car = Car();
  for (MaterialData& m : car.materials) {
    m.hasTexture = true;
    m.textureFile = "paint.png";
  }
  const std::string file = (folder.path() + "/car.xsi").toStdString();
  QVERIFY(SaveFileXSI(car, file));
  Editor e;
  TMDIChild* c = e.open(QString::fromStdString(file));
  e.idle();
  auto* panel = e.form->findChild<QLabel*>("MissingTexturesPanel");
  QCOMPARE(panel->text(), QString("1 texture the game cannot read"));
  QVERIFY(e.enabled("TexturesConvert"));
  e.trigger("TexturesConvert");
  e.idle();
  QVERIFY(QFile::exists(folder.filePath("paint-2.tga")));
  QFile kept(folder.filePath("paint.tga"));
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), QByteArray("not an image"));
  for (const MaterialData& m : c->Data.materials) {
    QCOMPARE(m.textureFile, std::string("paint-2.tga"));
    QCOMPARE(m.texture->width, 4);  // the converted image, read
  }
  QCOMPARE(panel->text(), QString());
  QVERIFY(!e.enabled("TexturesConvert"));
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});
  QCOMPARE(e.form->command("EditUndo1")->text(), QString("Undo Convert Textures"));
  e.trigger("EditUndo1");
  QCOMPARE(c->Data.materials[1].textureFile, std::string("paint.png"));
  e.idle();
  QCOMPARE(panel->text(), QString("1 texture the game cannot read"));
}

QTEST_MAIN(PickingTest)
#include "picking_test.moc"
