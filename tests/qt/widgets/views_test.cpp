// The views as a user sees them: the OpenGL and software 3D pictures (background, a lit model,
// the wireframe in the selection colours), the mouse tools of the 2D and 3D views through real
// mouse events, and screenshots of the whole window for a person to look at.
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QRadioButton>
#include <QWheelEvent>
#include <QtTest>
#include <map>

#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/tools/two_d_tools.h"
#include "core/render/view3d/three_d_view.h"
#include "gui_support.h"
#include "qt/widgets/about_box.h"
#include "qt/widgets/color_options_dialog.h"
#include "qt/widgets/frame_options_dialog.h"
#include "qt/widgets/rename_frame_dialog.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/two_d_image.h"

using namespace cme;
using namespace cme::test;

namespace {

QRgb Rgb(ColorRef c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// How many pixels satisfy `test`.
template <class Test>
int Count(const QImage& image, Test test) {
  int n = 0;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) n += test(rgb.pixel(x, y)) ? 1 : 0;
  return n;
}

int CountColour(const QImage& image, QRgb colour) {
  return Count(image, [colour](QRgb p) { return (p & 0xFFFFFF) == (colour & 0xFFFFFF); });
}

// A wheel turn of `notches` over `widget` at `at`, as the window system delivers it.
void Wheel(QWidget* widget, QPoint at, int notches) {
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

void SaveShot(QWidget* w, const QString& name) {
  QDir().mkpath(CME_GUI_OUTPUT_DIR);
  w->grab().save(QString(CME_GUI_OUTPUT_DIR) + "/" + name + ".png");
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
 public:
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    paints[widget] = 0;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched];
    return false;
  }
  std::map<QObject*, int> paints;
};

// The fixture scene.x open in `e`, its 3D view drawn through `graphicsInterface`.
TMDIChild* OpenScene(Editor& e, int graphicsInterface) {
  TMDIChild* c = e.open(Fixture("scene.x"));
  e.form->SetGraphicsInterface(graphicsInterface);
  return c;
}

// What an OpenGL surface holds now, read from its framebuffer without drawing.
QImage Shown(QOpenGLWidget* surface) {
  surface->makeCurrent();
  const QSize size = surface->size() * surface->devicePixelRatio();
  QImage image(size, QImage::Format_RGBA8888);
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  gl->glBindFramebuffer(GL_FRAMEBUFFER, surface->defaultFramebufferObject());
  gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  surface->doneCurrent();
  return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class ViewsTest : public QObject {
  Q_OBJECT
 private slots:
  void backgroundIsTheChosenColour_data();
  void backgroundIsTheChosenColour();
  void smoothShadingShowsTheLitModel_data();
  void smoothShadingShowsTheLitModel();
  void wireframeUsesTheSelectionColours_data();
  void wireframeUsesTheSelectionColours();
  void moveFrameToolRecordsOneStep();
  void zoomAndPanTools();
  void rotateAndCameraCentreTools();
  void withoutToolNothingChanges();
  void orbitIn3D();
  void aResizePaintsEachViewOnce_data();
  void aResizePaintsEachViewOnce();
  void wheelAndMiddleButtonWhateverTheTool_data();
  void wheelAndMiddleButtonWhateverTheTool();
  void fitAllAndCursorCoordinates();
  void screenshots();
};

void ViewsTest::backgroundIsTheChosenColour_data() {
  QTest::addColumn<int>("graphicsInterface");
  QTest::newRow("OpenGL") << 1;
  QTest::newRow("software") << 0;
}

void ViewsTest::backgroundIsTheChosenColour() {
  QFETCH(int, graphicsInterface);
  Editor e;
  TMDIChild* c = e.newWindow();
  e.form->SetGraphicsInterface(graphicsInterface);
  QApplication::processEvents();
  QImage picture = c->ThreeDWin->picture();
  QVERIFY(!picture.isNull());
  QCOMPARE(CountColour(picture, qRgb(0, 0, 0)), picture.width() * picture.height());

  ColorSettings white;
  white.ThreeDWinColor = 0xFFFFFF;
  c->ApplyColours(white);
  c->render3d();
  picture = c->ThreeDWin->picture();
  QCOMPARE(CountColour(picture, qRgb(255, 255, 255)), picture.width() * picture.height());
}

void ViewsTest::smoothShadingShowsTheLitModel_data() { backgroundIsTheChosenColour_data(); }

void ViewsTest::smoothShadingShowsTheLitModel() {
  QFETCH(int, graphicsInterface);
  Editor e;
  TMDIChild* c = OpenScene(e, graphicsInterface);
  QApplication::processEvents();
  const QImage picture = c->ThreeDWin->picture();
  const int pixels = picture.width() * picture.height();
  // The box is red, the lid green and blue; lit faces show them, nothing else does.
  const int red =
      Count(picture, [](QRgb p) { return qRed(p) > 80 && qGreen(p) < 40 && qBlue(p) < 40; });
  const int background = CountColour(picture, qRgb(0, 0, 0));
  QVERIFY2(red > pixels / 50, qPrintable(QString("red pixels %1 of %2").arg(red).arg(pixels)));
  QVERIFY(background > 0);
  // Lighting: the visible faces of the box are not all of one shade.
  QSet<int> shades;
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) {
      const QRgb p = picture.pixel(x, y);
      if (qGreen(p) < 40 && qBlue(p) < 40 && qRed(p) > 80) shades.insert(qRed(p) / 16);
    }
  QVERIFY2(shades.size() >= 2, "one flat colour: no lighting");
}

void ViewsTest::wireframeUsesTheSelectionColours_data() { backgroundIsTheChosenColour_data(); }

void ViewsTest::wireframeUsesTheSelectionColours() {
  QFETCH(int, graphicsInterface);
  Editor e;
  TMDIChild* c = OpenScene(e, graphicsInterface);
  e.trigger("Rwire");
  QCOMPARE(c->ThreeDWin->renderMode(), RenderMode::Wireframe);
  Select(c, "Frame frm-lid");
  QApplication::processEvents();
  QImage picture = c->ThreeDWin->picture();
  QVERIFY(CountColour(picture, Rgb(0x0000FF)) > 20);  // the lid, selected: red
  QVERIFY(CountColour(picture, Rgb(0xFF0000)) > 20);  // the box, unselected: blue
  QCOMPARE(CountColour(picture, Rgb(0x00FF00)), 0);   // nothing below the lid

  Select(c, "Frame frm-scene");
  QApplication::processEvents();
  picture = c->ThreeDWin->picture();
  QVERIFY(CountColour(picture, Rgb(0x00FF00)) > 40);  // everything below the root: lime
  QCOMPARE(CountColour(picture, Rgb(0xFF0000)), 0);
  // No lighting and no texture: only the background and the wire colours.
  QCOMPARE(Count(picture,
                 [](QRgb p) {
                   p &= 0xFFFFFF;
                   return p != 0 && p != 0x00FF00 && p != 0xFF0000 && p != 0x0000FF;
                 }),
           0);
}

void ViewsTest::moveFrameToolRecordsOneStep() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-box");
  c->toolButton(1)->click();
  QWidget* xy = c->images[0];
  const float scale = c->view.TwoDScale;
  const float x0 = c->Data.root.children[0].frameMatrix.m[12];
  const QPoint start(xy->width() / 2, xy->height() / 2);
  QTest::mousePress(xy, Qt::LeftButton, {}, start);
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(xy, start + QPoint(5 * step, 0));
  QTest::mouseRelease(xy, Qt::LeftButton, {}, start + QPoint(20, 0));
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});
  QVERIFY(c->Data.Modified);
  // The XY view shows x growing to the left.
  QVERIFY(qAbs(c->Data.root.children[0].frameMatrix.m[12] - (x0 - 20.0f / scale)) < 1e-3f);
  e.trigger("EditUndo1");
  QCOMPARE(c->Data.root.children[0].frameMatrix.m[12], x0);

  // An undo while the button is still held ends the drag first: the drag becomes its own step,
  // which the undo takes back, and the rest of the drag moves nothing.
  e.trigger("EditRedo1");
  const float x1 = c->Data.root.children[0].frameMatrix.m[12];
  Select(c, "Frame frm-scene");
  Select(c, "Frame frm-box");
  QTest::mousePress(xy, Qt::LeftButton, {}, start);
  QTest::mouseMove(xy, start + QPoint(10, 0));
  QVERIFY(c->Data.root.children[0].frameMatrix.m[12] != x1);
  e.trigger("EditUndo1");
  QCOMPARE(c->Data.undoList.size(), std::size_t{2});
  QCOMPARE(c->Data.undoPos, 0);
  QCOMPARE(c->Data.root.children[0].frameMatrix.m[12], x1);
  QTest::mouseMove(xy, start + QPoint(30, 0));
  QTest::mouseRelease(xy, Qt::LeftButton, {}, start + QPoint(30, 0));
  QCOMPARE(c->Data.root.children[0].frameMatrix.m[12], x1);
  QCOMPARE(c->Data.undoList.size(), std::size_t{2});
}

void ViewsTest::zoomAndPanTools() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  // Zoom is the tool the window opens with.
  QWidget* xz = c->images[1];
  const float scale = c->view.TwoDScale;
  QTest::mouseClick(xz, Qt::LeftButton, {}, QPoint(10, 10));
  QCOMPARE(c->view.TwoDScale, scale * 2);
  QTest::mouseClick(xz, Qt::RightButton, {}, QPoint(10, 10));
  QCOMPARE(c->view.TwoDScale, scale);

  c->toolButton(3)->click();
  const Vector before = c->view.TwoDCenter;
  QTest::mousePress(xz, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(xz, QPoint(40, 10));
  QTest::mouseRelease(xz, Qt::LeftButton, {}, QPoint(40, 10));
  QVERIFY(!(c->view.TwoDCenter == before));
  QVERIFY(c->Data.undoList.empty());  // view changes are not edits
}

void ViewsTest::rotateAndCameraCentreTools() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-box");
  c->toolButton(4)->click();
  QWidget* xy = c->images[0];
  TwoDWinControl& view = *c->TwoDWins[0];
  // A quarter turn of the pointer around the box's origin on the screen.
  const QPoint origin(static_cast<int>(view.PixelColumn(view.ProjectPoint(Vector{}).u)),
                      static_cast<int>(view.PixelRow(view.ProjectPoint(Vector{}).v)));
  QTest::mousePress(xy, Qt::LeftButton, {}, origin + QPoint(60, 0));
  QTest::mouseMove(xy, origin + QPoint(42, -42));
  QTest::mouseRelease(xy, Qt::LeftButton, {}, origin + QPoint(0, -60));
  const FrameTransformMatrix& m = c->Data.root.children[0].frameMatrix;
  QVERIFY(qAbs(m.m[0]) < 0.05f);            // x no longer maps onto x
  QVERIFY(qAbs(qAbs(m.m[1]) - 1) < 0.05f);  // but onto y: a turn about z
  QVERIFY(qAbs(m.m[10] - 1) < 1e-4f);
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});

  c->toolButton(5)->click();
  const Vector centre = c->view.cameraCenter;
  QTest::mousePress(xy, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(xy, QPoint(30, 10));
  QTest::mouseRelease(xy, Qt::LeftButton, {}, QPoint(30, 10));
  QVERIFY(!(c->view.cameraCenter == centre));
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});  // the camera is no edit
}

void ViewsTest::withoutToolNothingChanges() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  c->view.ToolMode = 0;
  const ViewState before = c->view;
  const FrameTransformMatrix m = c->Data.root.frameMatrix;
  QWidget* zy = c->images[2];
  QTest::mousePress(zy, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseMove(zy, QPoint(60, 50));
  QTest::mouseRelease(zy, Qt::LeftButton, {}, QPoint(60, 50));
  QCOMPARE(c->view.TwoDScale, before.TwoDScale);
  QVERIFY(c->view.TwoDCenter == before.TwoDCenter);
  QVERIFY(c->Data.root.frameMatrix == m);
  QVERIFY(c->Data.undoList.empty());
}

void ViewsTest::orbitIn3D() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  QApplication::processEvents();
  QWidget* surface = c->ThreeDWin->findChild<QWidget*>("GLView");
  QVERIFY(surface);
  const float angleY = c->ThreeDWin->core().angleY;
  const QImage before = c->ThreeDWin->picture();
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(surface, QPoint(60, 20));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(60, 20));
  QVERIFY(c->ThreeDWin->core().angleY != angleY);
  QVERIFY(c->ThreeDWin->picture() != before);
  const float distance = c->view.cameraDistance;
  QTest::mousePress(surface, Qt::RightButton, {}, QPoint(20, 20));
  QTest::mouseMove(surface, QPoint(20, 60));
  QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(20, 60));
  QVERIFY(c->view.cameraDistance > distance);  // dragging down moves the eye away
  QVERIFY(c->Data.undoList.empty());
}

void ViewsTest::aResizePaintsEachViewOnce_data() {
  QTest::addColumn<int>("graphicsInterface");
  QTest::addColumn<bool>("twoD");
  QTest::newRow("OpenGL with the 2D views") << 1 << true;
  QTest::newRow("OpenGL alone") << 1 << false;
  QTest::newRow("software with the 2D views") << 0 << true;
}

void ViewsTest::aResizePaintsEachViewOnce() {
  QFETCH(int, graphicsInterface);
  QFETCH(bool, twoD);
  Editor e;
  TMDIChild* c = OpenScene(e, graphicsInterface);
  if (!twoD) c->TwoDWinsVisibleExecute();
  QTest::qWait(50);
  auto* surface = c->ThreeDWin->findChild<QWidget*>(graphicsInterface ? "GLView" : "Image1");
  QVERIFY(surface);
  const QSize before = surface->size();
  PaintCounter counter;
  counter.watch(surface);
  for (QWidget* image : c->images) counter.watch(image);
  e.form->resize(e.form->width() + 30, e.form->height() + 20);
  QTest::qWait(50);
  QVERIFY(surface->size() != before);
  QCOMPARE(counter.paints[surface], 1);
  for (QWidget* image : c->images) QCOMPARE(counter.paints[image], twoD ? 1 : 0);
  // That one paint left the picture of the new size on the screen (the software surface draws
  // the picture of its size whenever it paints).
  if (auto* gl = qobject_cast<QOpenGLWidget*>(surface)) {
    const QImage shown = Shown(gl);  // read before a picture is drawn again to compare
    QCOMPARE(shown, c->ThreeDWin->picture().convertToFormat(QImage::Format_RGB32));
  }
}

void ViewsTest::wheelAndMiddleButtonWhateverTheTool_data() {
  QTest::addColumn<int>("tool");
  for (int tool : {1, 2, 3, 4, 5}) QTest::newRow(QByteArray::number(tool)) << tool;
}

void ViewsTest::wheelAndMiddleButtonWhateverTheTool() {
  QFETCH(int, tool);
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-box");
  c->toolButton(tool)->click();
  const FrameTransformMatrix box = c->Data.root.children[0].frameMatrix;

  // The wheel zooms all 2D views towards the pointer: the world point under it stays.
  QWidget* xy = c->images[0];
  TwoDWinControl& plane = *c->TwoDWins[0];
  const QPoint at(plane.width / 4, plane.height / 3);
  const float scale = c->view.TwoDScale;
  const Vector under = WorldAtPixel(plane, at.x(), at.y());
  Wheel(xy, at, 1);
  QCOMPARE(c->view.TwoDScale, scale * 1.25f);
  QApplication::processEvents();  // the views repaint, which recomputes their centres
  const Vector still = WorldAtPixel(plane, at.x(), at.y());
  QVERIFY(qAbs(still.x - under.x) < 1e-4f && qAbs(still.y - under.y) < 1e-4f);
  Wheel(xy, at, -1);
  QVERIFY(qAbs(c->view.TwoDScale - scale) < 1e-4f);

  // The middle button pans the 2D views: the origin's pixel follows the pointer.
  QWidget* xz = c->images[1];
  TwoDWinControl& xzPlane = *c->TwoDWins[1];
  QApplication::processEvents();
  const double column = xzPlane.PixelColumn(xzPlane.ProjectPoint({}).u);
  QTest::mousePress(xz, Qt::MiddleButton, {}, QPoint(20, 20));
  QTest::mouseMove(xz, QPoint(35, 20));
  QTest::mouseRelease(xz, Qt::MiddleButton, {}, QPoint(50, 20));
  QApplication::processEvents();
  QVERIFY(qAbs(xzPlane.PixelColumn(xzPlane.ProjectPoint({}).u) - (column + 30)) < 1e-3);

  // In the 3D view the wheel zooms and the middle button carries the orbit centre along.
  QWidget* surface = c->ThreeDWin->findChild<QWidget*>("GLView");
  QVERIFY(surface);
  const float distance = c->view.cameraDistance;
  Wheel(surface, QPoint(30, 30), 2);
  QVERIFY(c->view.cameraDistance < distance);
  const Vector centre = c->view.cameraCenter;
  const QImage picture = c->ThreeDWin->picture();
  QTest::mousePress(surface, Qt::MiddleButton, {}, QPoint(30, 30));
  QTest::mouseMove(surface, QPoint(60, 40));
  QTest::mouseRelease(surface, Qt::MiddleButton, {}, QPoint(60, 40));
  QVERIFY(!(c->view.cameraCenter == centre));
  QVERIFY(c->ThreeDWin->picture() != picture);

  // None of it is an edit.
  QVERIFY(c->Data.root.children[0].frameMatrix == box);
  QVERIFY(c->Data.undoList.empty());
  QVERIFY(!c->Data.Modified);
}

void ViewsTest::fitAllAndCursorCoordinates() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  const ViewState fitted = c->view;
  QWidget* zy = c->images[2];
  QTest::mouseClick(zy, Qt::LeftButton, {}, QPoint(10, 10));  // Zoom
  QTest::mousePress(zy, Qt::MiddleButton, {}, QPoint(10, 10));
  QTest::mouseRelease(zy, Qt::MiddleButton, {}, QPoint(70, 30));
  Wheel(c->ThreeDWin->findChild<QWidget*>("GLView"), QPoint(10, 10), 3);
  QVERIFY(c->view.TwoDScale != fitted.TwoDScale);
  // Fit All puts the views back where the first Fit All put them, whatever came between.
  e.trigger("ViewFitAll");
  const ViewState first = c->view;
  QTest::mouseClick(zy, Qt::LeftButton, {}, QPoint(10, 10));
  Wheel(c->ThreeDWin->findChild<QWidget*>("GLView"), QPoint(10, 10), 3);
  e.trigger("ViewFitAll");
  QCOMPARE(c->view.TwoDScale, first.TwoDScale);
  QVERIFY(c->view.TwoDCenter == first.TwoDCenter);
  QCOMPARE(c->view.cameraDistance, first.cameraDistance);
  QVERIFY(c->view.cameraCenter == first.cameraCenter);

  // The status bar names the world point under the pointer in the view's own two axes.
  auto* panel = e.form->findChild<QLabel*>("CursorPanel");
  QVERIFY(panel);
  QApplication::processEvents();
  TwoDWinControl& plane = *c->TwoDWins[2];
  const QPoint at(plane.width / 2 + 20, plane.height / 2 - 10);
  // A move with no button held (QTest's moves the system pointer, which arrives too late).
  QMouseEvent hover(QEvent::MouseMove, QPointF(at), zy->mapToGlobal(QPointF(at)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(zy, &hover);
  e.idle();
  const Vector w = WorldAtPixel(plane, at.x(), at.y());
  QCOMPARE(panel->text(),
           QString("Z %1  Y %2").arg(double{w.z}, 0, 'f', 3).arg(double{w.y}, 0, 'f', 3));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(zy, &leave);
  e.idle();
  QCOMPARE(panel->text(), QString());
}

void ViewsTest::screenshots() {
  Editor e;
  e.form->resize(1400, 900);
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-box");
  c->pages()->setCurrentIndex(0);
  const char* modes[3] = {"Rwire", "Rflat", "Rfull"};
  for (int gi : {1, 0}) {
    e.form->SetGraphicsInterface(gi);
    for (int m = 0; m < 3; ++m) {
      e.trigger(modes[m]);
      QApplication::processEvents();
      SaveShot(e.form.get(), QString("window-%1-%2").arg(gi ? "opengl" : "software").arg(m));
    }
  }
  QVERIFY(QFile::exists(QString(CME_GUI_OUTPUT_DIR) + "/window-opengl-2.png"));

  c->pages()->setCurrentIndex(1);
  SaveShot(e.form.get(), "window-tools-page");
  c->pages()->setCurrentIndex(0);
  // A short window: the tools scroll rather than overlap; the buttons' captions show whole.
  e.form->resize(700, 360);
  c->pages()->setCurrentIndex(1);
  QApplication::processEvents();
  SaveShot(e.form.get(), "window-short-tools");
  c->pages()->setCurrentIndex(0);
  Select(c, "Materials");
  QApplication::processEvents();
  SaveShot(e.form.get(), "window-short-structure");
  e.form->resize(1400, 900);
  Select(c, "Frame frm-box");

  // The dialogs as they open.
  Frame& box = c->Data.root.children[0];
  e.form->frameOptions().frame = &box;
  e.form->frameOptions().reload = true;
  e.form->frameOptions().FrameEditActivate();
  SaveShot(&e.form->frameOptions(), "dialog-frame-options");
  e.form->frameOptions().frame = nullptr;
  SaveShot(&e.form->colorOptions(), "dialog-colour-options");
  SaveShot(&e.form->aboutBox(), "dialog-about");
  SaveShot(&e.form->renameDialog(), "dialog-rename");

  // The bundled example, textured, in both interfaces.
  const QString crate = QString(CME_SOURCE_DIR) + "/examples/crate.x";
  if (!QFile::exists(crate)) return;
  TMDIChild* example = e.open(crate);
  example->pages()->setCurrentIndex(0);
  for (int gi : {1, 0}) {
    e.form->SetGraphicsInterface(gi);
    e.trigger("Rfull");
    QApplication::processEvents();
    SaveShot(e.form.get(), QString("crate-%1").arg(gi ? "opengl" : "software"));
  }
}

QTEST_MAIN(ViewsTest)
#include "views_test.moc"
