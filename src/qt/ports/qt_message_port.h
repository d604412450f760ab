// Message boxes through Qt: the text in the body, the caption as the window title.
#pragma once

#include "core/base/ports.h"

namespace cme {

class QtMessagePort : public MessagePort {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override;
  Answer AskYesNoCancel(const std::string& text, const std::string& caption) override;
};

}  // namespace cme
