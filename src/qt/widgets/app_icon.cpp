#include "qt/widgets/app_icon.h"

// The resources of a static library are registered by hand.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace cme {

QIcon ApplicationIcon() {
  InitIconResources();
  QIcon own;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    own.addFile(QString(":/icons/%1.png").arg(size), QSize(size, size));
  return QIcon::fromTheme("corvanta-model-editor", own);
}

}  // namespace cme
