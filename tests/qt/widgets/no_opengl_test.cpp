// A session in which no OpenGL context can be made: the editor says so once per view, keeps
// running, and the software interface still shows the model.
#include <QtTest>

#include "gui_support.h"
#include "qt/widgets/three_d_win_frame.h"

using namespace cme;
using namespace cme::test;

class NoOpenGLTest : public QObject {
  Q_OBJECT
 private slots:
  void reportsAndFallsBackToNothing();
};

void NoOpenGLTest::reportsAndFallsBackToNothing() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  QTRY_COMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(e.messages.shown[0].text, std::string(":-)~ hrc == NULL"));
  QVERIFY(!c->ThreeDWin->findChild<QWidget*>("GLView"));
  QVERIFY(e.checked("OpenGLAction"));

  e.form->SetGraphicsInterface(0);
  QApplication::processEvents();
  const QImage picture = c->ThreeDWin->picture();
  int lit = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) lit += (picture.pixel(x, y) & 0xFFFFFF) != 0;
  QVERIFY(lit > 100);
}

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
  // Qt's offscreen platform makes no OpenGL context on Windows.
  qputenv("QT_QPA_PLATFORM", "offscreen");
#else
  qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif
  QApplication app(argc, argv);
  NoOpenGLTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "no_opengl_test.moc"
