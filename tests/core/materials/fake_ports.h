// Fake ports for the material-editor tests: messages are kept, colour and texture dialogs are
// answered from what the test put in beforehand.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/ports.h"
#include "core/materials/material_editor.h"
#include "support/fake_colors.h"

namespace cme {

struct FakeMessages : MessagePort {
  std::vector<std::pair<std::string, std::string>> shown;  // text, caption
  void ShowMessage(const std::string& text, const std::string& caption) override {
    shown.emplace_back(text, caption);
  }
  Answer AskYesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
};

using test::FakeColors;

struct FakeTextures : TextureChooser {
  std::optional<ChosenTexture> next;
  int shown = 0;
  std::optional<ChosenTexture> ChooseTexture() override {
    ++shown;
    return std::exchange(next, std::nullopt);
  }
};

}  // namespace cme
