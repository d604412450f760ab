// The colour dialog through Qt, in the editor's 0x00BBGGRR colour values.
#pragma once

#include "core/base/ports.h"

namespace cme {

class QtColorPort : public ColorPort {
 public:
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
};

}  // namespace cme
