// What a model window needs from the application: the platform ports, the shared dialogs, the
// current colours and the material editor. The main window owns all of them and outlives every
// model window; tests hand in fakes for the ports.
#pragma once

#include <functional>

#include "core/base/ports.h"
#include "core/edit/data_handler.h"
#include "core/image/view_colors.h"

namespace cme {

class TOKBottomDlg1;
class TframeF;

// Opens the material editor on `frame`'s material list (or on a temporary frame listing every
// material of the model), starting at materialList.currentSlot. True when the editor changed
// the structure the tree shows.
class MaterialEditorHook {
 public:
  virtual ~MaterialEditorHook() = default;
  virtual bool OpenMaterialEditor(DataHandler& data, Frame& frame) = 0;

  // Told after each step of the editor while it is open, so that the views can show it.
  std::function<void()> changed;
  // Set by OpenMaterialEditor when the user left the editor with Cancel: the caller takes back
  // what it did.
  bool cancelled = false;
};

struct AppPorts {
  MessagePort& messages;
  ClipboardPort& clipboard;
  ColorPort& colors;
  FileDialogPort& files;
};

struct AppServices {
  AppPorts ports;
  TOKBottomDlg1& renameDialog;
  TframeF& frameOptions;
  const ColorSettings& colours;                  // as the colour options dialog holds them now
  MaterialEditorHook* materialEditor = nullptr;  // none until the editor is installed
};

}  // namespace cme
