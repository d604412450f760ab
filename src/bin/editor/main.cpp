// The editor's entry point: the platform ports, the main window, the event loop.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include "qt/ports/qt_clipboard_port.h"
#include "qt/ports/qt_color_port.h"
#include "qt/ports/qt_file_dialog_port.h"
#include "qt/ports/qt_message_port.h"
#include "qt/widgets/app_icon.h"
#include "qt/widgets/autosave.h"
#include "qt/widgets/main_form.h"
#include "qt/widgets/recovery_dialog.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Corvanta Model Editor");
  // Desktops match the windows to the installed menu entry, and take its icon, by this name.
  QGuiApplication::setDesktopFileName("corvanta-model-editor");
  QApplication::setWindowIcon(cme::ApplicationIcon());
  cme::QtMessagePort messages;
  cme::QtClipboardPort clipboard;
  cme::QtColorPort colors;
  cme::QtFileDialogPort files;
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  const int autosaveSeconds = cme::AutosaveInterval(arguments);
  cme::TMainForm form(cme::AppPorts{messages, clipboard, colors, files}, arguments);
  const std::string recoveryRoot = cme::DefaultRecoveryRoot();
  cme::Autosave autosave(form, messages, recoveryRoot, autosaveSeconds);
  if (form.restoreSavedGeometry()) {
    form.show();
  } else {
    // Maximised also where no window manager honours the request.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      form.setGeometry(screen->availableGeometry());
    form.showMaximized();
  }
  QTimer::singleShot(0, &form, [&] { cme::OfferRecovery(autosave, recoveryRoot, &form); });
  return QApplication::exec();
}
