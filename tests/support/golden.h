// Golden-image comparison for the tests of the deterministic renderers.
//
// MatchesGolden compares an image pixel for pixel with tests/data/golden/<name>.png. On any
// difference it writes <build>/golden-out/<name>.actual.png and <name>.diff.png (differing
// pixels red on a dimmed copy of the golden) so that a person can look at both; a missing golden
// fails and writes the actual image, which becomes the golden once someone has checked it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/image/image.h"

namespace cme::test {

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name);

// Where the actual and difference images of failed comparisons go.
std::string GoldenOutputDir();

}  // namespace cme::test
