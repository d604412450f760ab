// Two running editors exchange a frame with its materials through the system clipboard. The
// test starts a second copy of itself as the other editor: it opens the scene, copies the lid
// and stays the clipboard's owner until told to quit.
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <thread>

#include "core/edit/clipboard_block.h"
#include "gui_support.h"
#include "qt/ports/qt_clipboard_port.h"

using namespace cme;
using namespace cme::test;

namespace {

// The other editor.
int RunPeer(int argc, char** argv) {
  QApplication app(argc, argv);
  QtClipboardPort clipboard;
  Editor e({}, &clipboard);
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-lid");
  e.trigger("EditCopy");
  std::printf("copied\n");
  std::fflush(stdout);
  // Told on its standard input; a thread waits for it, as no notifier watches a pipe on Windows.
  std::thread told([&app] {
    std::getchar();
    QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
  });
  const int code = QApplication::exec();
  told.join();
  return code;
}

// Counts how often the clipboard's block is fetched.
class CountingMimeData : public QMimeData {
 public:
  mutable int fetches = 0;

 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    ++fetches;
    return QMimeData::retrieveData(mime, type);
  }
};

}  // namespace

class ClipboardTest : public QObject {
  Q_OBJECT
 private slots:
  void blockTypeIsReadOncePerClipboardChange();
  void frameTravelsBetweenTwoEditors();
};

void ClipboardTest::blockTypeIsReadOncePerClipboardChange() {
  QtClipboardPort port;
  const unsigned format = port.RegisterFormat(kClipboardFormatName);
  const auto place = [&](char type) -> CountingMimeData* {
    auto* data = new CountingMimeData;
    data->setData(QString::fromStdString(ClipboardMimeType(kClipboardFormatName)),
                  QByteArray(1, type) + QByteArray(1000, 0));
    QGuiApplication::clipboard()->setMimeData(data);
    return data;
  };
  CountingMimeData* first = place(1);
  QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() == first);
  for (int idle = 0; idle < 10; ++idle) {
    QVERIFY(port.HasFormat(format));
    QCOMPARE(port.PeekBytes(format, 4), (std::vector<std::uint8_t>{1, 0, 0, 0}));
  }
  QCOMPARE(first->fetches, 1);
  // The port learns of a change when the clipboard says so, which on Windows comes through the
  // event loop.
  QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
  CountingMimeData* second = place(8);
  QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() == second);
  QTRY_VERIFY(!changed.isEmpty());
  QCOMPARE(port.PeekBytes(format, 4), (std::vector<std::uint8_t>{8, 0, 0, 0}));
  QCOMPARE(port.PeekBytes(format, 4), (std::vector<std::uint8_t>{8, 0, 0, 0}));
  QCOMPARE(second->fetches, 1);
  QCOMPARE(port.GetBytes(format).size(), std::size_t{1001});
  QCOMPARE(second->fetches, 2);
  std::size_t lent = 0;
  port.ReadBytes(format, [&lent](std::span<const std::uint8_t> bytes) { lent = bytes.size(); });
  QCOMPARE(lent, std::size_t{1001});
  QCOMPARE(second->fetches, 3);
}

void ClipboardTest::frameTravelsBetweenTwoEditors() {
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(QCoreApplication::applicationFilePath(), {"--peer"});
  QVERIFY(peer.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(peer.canReadLine() || peer.waitForReadyRead(100), 30000);
  QCOMPARE(peer.readLine().trimmed(), QByteArray("copied"));

  QtClipboardPort clipboard;
  Editor e({}, &clipboard);
  TMDIChild* c = e.newWindow();
  SelectRoot(c);
  QTRY_VERIFY_WITH_TIMEOUT(e.enabled("EditPaste"), 10000);
  e.trigger("EditPaste");

  peer.write("quit\n");
  peer.closeWriteChannel();
  QVERIFY(peer.waitForFinished(10000));

  QCOMPARE(c->Data.root.children.size(), std::size_t{1});
  const Frame& lid = c->Data.root.children[0];
  QCOMPARE(lid.name, std::string("lid"));
  QVERIFY(lid.hasMesh);
  QCOMPARE(lid.vertices.size(), std::size_t{24});
  QCOMPARE(c->Data.materials.size(), std::size_t{2});  // green and blue, not the box's red
  QCOMPARE(c->Data.materials[lid.materialList.materials[0]].diffuse, (Vector{0, 1, 0}));
  QCOMPARE(c->Data.materials[lid.materialList.materials[1]].diffuse, (Vector{0, 0, 1}));
  QVERIFY(Node(c, "Frame frm-lid").isValid());
  QVERIFY(c->Data.CanUndo());
}

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "--peer") return RunPeer(1, argv);
  QApplication app(argc, argv);
  ClipboardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "clipboard_test.moc"
