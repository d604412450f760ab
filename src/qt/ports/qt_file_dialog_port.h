// Open and save dialogs through Qt. Filters come in the editor's "Description|*.ext|..." form
// and are shown as Qt name filters, the first one selected.
#pragma once

#include <QString>

#include "core/base/ports.h"

namespace cme {

// "XSI file|*.xsi|X file|*.x" -> "XSI file (*.xsi);;X file (*.x)".
QString QtNameFilters(const std::string& filter);

class QtFileDialogPort : public FileDialogPort {
 public:
  std::optional<std::string> OpenFileName(const std::string& filter,
                                          const std::string& defaultExt) override;
  std::optional<std::string> SaveFileName(const std::string& filter, const std::string& defaultExt,
                                          const std::string& initialName) override;
  void SetStartFolder(const std::string& folder) override { startFolder_ = folder; }
  void SetNextTitle(const std::string& title) override { nextTitle_ = title; }

 private:
  // Gives the dialog the title asked for, once.
  template <class Dialog>
  void takeTitle(Dialog& dialog) {
    if (!nextTitle_.empty()) dialog.setWindowTitle(QString::fromStdString(nextTitle_));
    nextTitle_.clear();
  }

  std::string startFolder_;
  std::string nextTitle_;
};

}  // namespace cme
