// A fake colour dialog for the tests of everything that asks for a colour: it keeps the colour
// each dialog opened with and answers from what the test put in beforehand.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/base/ports.h"

namespace cme::test {

class FakeColors : public ColorPort {
 public:
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override {
    offered.push_back(initial);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<std::optional<std::uint32_t>>
      answers;                         // what the dialog returns, in turn (none: cancelled)
  std::vector<std::uint32_t> offered;  // the colour each dialog opened with
};

}  // namespace cme::test
