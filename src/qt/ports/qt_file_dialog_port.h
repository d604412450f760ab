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

 private:
  std::string startFolder_;
};

}  // namespace cme
