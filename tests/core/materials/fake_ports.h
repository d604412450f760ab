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

namespace cme {

struct FakeMessages : MessagePort {
  std::vector<std::pair<std::string, std::string>> shown;  // text, caption
  void ShowMessage(const std::string& text, const std::string& caption) override {
    shown.emplace_back(text, caption);
  }
  Answer AskYesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
};

struct FakeColors : ColorPort {
  std::deque<std::optional<std::uint32_t>> answers;  // what the dialog returns, in turn
  std::vector<std::uint32_t> presets;                // the colour each dialog opened with
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override {
    presets.push_back(initial);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

struct FakeTextures : TextureChooser {
  std::optional<ChosenTexture> next;
  int shown = 0;
  std::optional<ChosenTexture> ChooseTexture() override {
    ++shown;
    return std::exchange(next, std::nullopt);
  }
};

}  // namespace cme
