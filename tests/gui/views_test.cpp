// The views as a user sees them: the OpenGL and software 3D pictures (background, a lit model,
// the wireframe in the selection colours), the mouse tools of the 2D and 3D views through real
// mouse events, and screenshots of the whole window for a person to look at.
#include <QDir>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QtTest>

#include "app/about_box.h"
#include "app/color_options_dialog.h"
#include "app/frame_options_dialog.h"
#include "app/rename_frame_dialog.h"
#include "app/three_d_win_frame.h"
#include "app/two_d_image.h"
#include "gui_support.h"
#include "render/plane2d/two_d_win_control.h"
#include "render/view3d/three_d_view.h"

using namespace cme;
using namespace cme::test;

namespace {

// ColorRef keeps red in its lowest byte and blue in its third, the reverse of QRgb. So 0x0000FF
// gives qRgb(255, 0, 0), red, and 0xFF0000 gives blue.
QRgb Rgb(ColorRef c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// How many pixels satisfy `test`.
template <class Test>
int Count(const QImage& image, Test test) {
  int n = 0;
  // Converted once, so that `test` gets the same pixel layout whatever format the view's picture
  // has. In this format the alpha byte reads as 0xFF, so a test that compares whole values has to
  // mask it out.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) n += test(rgb.pixel(x, y)) ? 1 : 0;
  return n;
}

int CountColour(const QImage& image, QRgb colour) {
  return Count(image, [colour](QRgb p) { return (p & 0xFFFFFF) == (colour & 0xFFFFFF); });
}

// Paints the widget into a pixmap and writes it as a PNG. mkpath also succeeds when the folder is
// already there, so each shot can call it.
void SaveShot(QWidget* w, const QString& name) {
  QDir().mkpath(CME_GUI_OUTPUT_DIR);
  w->grab().save(QString(CME_GUI_OUTPUT_DIR) + "/" + name + ".png");
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data runs first and
// supplies the rows its namesake is repeated for. Each test builds its own Editor, so no model,
// selection or undo list carries over to the next.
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
  void screenshots();
};

// Each row carries the number that the tests hand to SetGraphicsInterface. The other two _data
// slots call this one, so a row added here runs in all three tests.
void ViewsTest::backgroundIsTheChosenColour_data() {
  QTest::addColumn<int>("graphicsInterface");
  QTest::newRow("OpenGL") << 1;
  QTest::newRow("software") << 0;
}

void ViewsTest::backgroundIsTheChosenColour() {
  QFETCH(int, graphicsInterface);
  Editor e;
  e.form->FileNew1Execute();
  TMDIChild* c = e.form->activeChild();
  e.form->SetGraphicsInterface(graphicsInterface);
  // Handles the events that the switch of interface leaves waiting before the picture is read.
  QApplication::processEvents();
  QImage picture = c->ThreeDWin->picture();
  QVERIFY(!picture.isNull());
  // The new model has nothing to draw, so the background has to fill the picture to the last
  // pixel: a 400 by 300 picture needs 120000 black ones.
  QCOMPARE(CountColour(picture, qRgb(0, 0, 0)), picture.width() * picture.height());

  // White is the same number in ColorRef and QRgb order, so this check does not depend on the
  // conversion between them.
  ColorSettings white;
  white.ThreeDWinColor = 0xFFFFFF;
  c->ApplyColours(white);
  // Drawn explicitly, because the picture is read on the next line without a pass through the
  // event loop.
  c->render3d();
  picture = c->ThreeDWin->picture();
  QCOMPARE(CountColour(picture, qRgb(255, 255, 255)), picture.width() * picture.height());
}

void ViewsTest::smoothShadingShowsTheLitModel_data() { backgroundIsTheChosenColour_data(); }

void ViewsTest::smoothShadingShowsTheLitModel() {
  QFETCH(int, graphicsInterface);
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  e.form->SetGraphicsInterface(graphicsInterface);
  QApplication::processEvents();
  const QImage picture = c->ThreeDWin->picture();
  const int pixels = picture.width() * picture.height();
  // The box is red, the lid green and blue; lit faces show them, nothing else does.
  const int red =
      Count(picture, [](QRgb p) { return qRed(p) > 80 && qGreen(p) < 40 && qBlue(p) < 40; });
  const int background = CountColour(picture, qRgb(0, 0, 0));
  // Red has to cover more than a fiftieth of the picture: of 120000 pixels, at least 2401. A few
  // stray pixels cannot pass for the box.
  QVERIFY2(red > pixels / 50, qPrintable(QString("red pixels %1 of %2").arg(red).arg(pixels)));
  QVERIFY(background > 0);
  // Lighting: the visible faces of the box are not all of one shade.
  QSet<int> shades;
  // Every third pixel of every third row, about one in nine, is enough to find the shades of whole
  // faces.
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) {
      const QRgb p = picture.pixel(x, y);
      // Dividing by 16 puts neighbouring reds into one band: 192 to 207 all give 12, 208 gives 13.
      // Tiny differences within a band do not count as lighting.
      if (qGreen(p) < 40 && qBlue(p) < 40 && qRed(p) > 80) shades.insert(qRed(p) / 16);
    }
  QVERIFY2(shades.size() >= 2, "one flat colour: no lighting");
}

void ViewsTest::wireframeUsesTheSelectionColours_data() { backgroundIsTheChosenColour_data(); }

void ViewsTest::wireframeUsesTheSelectionColours() {
  QFETCH(int, graphicsInterface);
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  e.form->SetGraphicsInterface(graphicsInterface);
  e.trigger("Rwire");
  QCOMPARE(c->ThreeDWin->renderMode(), 0);
  Select(c, "Frame frm-lid");
  QApplication::processEvents();
  QImage picture = c->ThreeDWin->picture();
  // These constants are in ColorRef order and go through Rgb first, so 0x0000FF is red here.
  QVERIFY(CountColour(picture, Rgb(0x0000FF)) > 20);  // the lid, selected: red
  QVERIFY(CountColour(picture, Rgb(0xFF0000)) > 20);  // the box, unselected: blue
  QCOMPARE(CountColour(picture, Rgb(0x00FF00)), 0);   // nothing below the lid

  // With the root selected, both the lid and the box lie below the selection, so the blue of
  // unselected frames has to vanish altogether.
  Select(c, "Frame frm-scene");
  QApplication::processEvents();
  picture = c->ThreeDWin->picture();
  QVERIFY(CountColour(picture, Rgb(0x00FF00)) > 40);  // everything below the root: lime
  QCOMPARE(CountColour(picture, Rgb(0xFF0000)), 0);
  // No lighting and no texture: only the background and the wire colours.
  QCOMPARE(Count(picture,
                 [](QRgb p) {
                   // Without the mask the alpha byte would make every pixel differ from the
                   // constants. These are in QRgb order, where 0xFF0000 is red; as red and blue
                   // are both allowed, the order does not alter the result. A pixel blended from
                   // wire and background would be counted, so the lines must be drawn in pure
                   // colours.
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
  // Element 12 of the matrix is the frame's x translation, the one value a horizontal drag in the
  // XY view should change.
  const float x0 = c->Data.root.children[0].frameMatrix.m[12];
  const QPoint start(xy->width() / 2, xy->height() / 2);
  QTest::mousePress(xy, Qt::LeftButton, {}, start);
  // The pointer passes offsets 5, 10, 15 and 20 and is released at 20. The four moves must end up
  // as a single undo record. The distance expected below is pixels divided by scale: at a scale of
  // 10, x falls by 2.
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
  // After the redo the box is back at the dragged position, which is the starting point for the
  // second drag.
  const float x1 = c->Data.root.children[0].frameMatrix.m[12];
  Select(c, "Frame frm-scene");
  Select(c, "Frame frm-box");
  QTest::mousePress(xy, Qt::LeftButton, {}, start);
  QTest::mouseMove(xy, start + QPoint(10, 0));
  // The model already follows the pointer before the button is released, so the undo below meets a
  // half-finished drag.
  QVERIFY(c->Data.root.children[0].frameMatrix.m[12] != x1);
  e.trigger("EditUndo1");
  // The undone drag stays in the list for a redo, hence two records, while undoPos falls back to
  // 0, the index of the first move, which is still applied.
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
  c->toolButton(2)->click();
  QWidget* xz = c->images[1];
  const float scale = c->view.TwoDScale;
  // A left click doubles the scale and a right click halves it, so the pair returns to the start:
  // 20, 40, 20.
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
  // The tool turns the frame about its origin on the screen, so the test asks the view itself
  // where that is: ProjectPoint gives plane coordinates, PixelColumn and PixelRow turn them into
  // widget pixels. The casts drop the fraction, and the tolerance of 0.05 below leaves room for
  // that.
  TwoDWinControl& view = *c->TwoDWins[0];
  // A quarter turn of the pointer around the box's origin on the screen.
  const QPoint origin(static_cast<int>(view.PixelColumn(view.ProjectPoint(Vector{}).u)),
                      static_cast<int>(view.PixelRow(view.ProjectPoint(Vector{}).v)));
  // Widget rows grow downwards, so the pointer goes from the right of the origin, through the
  // diagonal at about the same radius (42, -42 is 59.4 pixels away), to straight above it. The
  // sign of the turn is left open by the check on m[1].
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
  // A copy of the whole view state, taken before the drag, as c->view itself is what the drag
  // could change.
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
  // The mouse events go to the child widget that shows the picture, found by its object name;
  // renaming that object makes the next check fail.
  QWidget* surface = c->ThreeDWin->findChild<QWidget*>("GLView");
  QVERIFY(surface);
  const float angleY = c->ThreeDWin->core().angleY;
  const QImage before = c->ThreeDWin->picture();
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(surface, QPoint(60, 20));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(60, 20));
  QVERIFY(c->ThreeDWin->core().angleY != angleY);
  // No events are processed between the release and this line, so the orbit has to show in the
  // picture at once.
  QVERIFY(c->ThreeDWin->picture() != before);
  const float distance = c->view.cameraDistance;
  QTest::mousePress(surface, Qt::RightButton, {}, QPoint(20, 20));
  QTest::mouseMove(surface, QPoint(20, 60));
  QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(20, 60));
  QVERIFY(c->view.cameraDistance > distance);  // dragging down moves the eye away
  QVERIFY(c->Data.undoList.empty());
}

void ViewsTest::screenshots() {
  Editor e;
  e.form->resize(1400, 900);
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-box");
  c->pages()->setCurrentIndex(0);
  // The index becomes the last part of the file name, so window-opengl-2 is the Rfull picture that
  // is checked for below.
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

  // The dialogs as they open.
  Frame& box = c->Data.root.children[0];
  // The dialog borrows a pointer to a frame inside the model. Frame and reload flag are set before
  // FrameEditActivate, which works from them, and the pointer is cleared after the shot so that
  // the dialog does not keep hold of this model's frame.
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
  // The example is optional: without the file the test ends here and still passes.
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

// Supplies a main that creates the QApplication the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ViewsTest)
#include "views_test.moc"
