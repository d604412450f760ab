// The counts of the status bar: frames, and vertices and faces of meshes only.
#include "core/edit/model_counts.h"

#include <gtest/gtest.h>

#include "edit_fixtures.h"

namespace cme::testing {
namespace {

TEST(ModelCountsTest, CountsAFrameAndEverythingBelowItAndNamesThemInTheRightNumber) {
  Frame root("root");
  root.children.push_back(MeshFrame("a", {0}, {0, 0, 0}));  // 5 vertices, 3 faces
  root.children[0].children.push_back(MeshFrame("b", {0}, {0}));
  Frame stale = MeshFrame("no mesh", {0}, {0, 0});
  stale.hasMesh = false;  // the lists a frame keeps without its mesh do not count
  root.children.push_back(stale);
  EXPECT_EQ(CountFrames(root), (MeshCounts{4, 8, 4}));
  EXPECT_EQ(CountFrames(root.children[0]), (MeshCounts{2, 8, 4}));
  EXPECT_EQ(CountsText(CountFrames(root)), "4 frames, 8 vertices, 4 faces");
  EXPECT_EQ(CountsText(CountFrames(root.children[0].children[0])), "1 frame, 3 vertices, 1 face");
}

}  // namespace
}  // namespace cme::testing
