// The order both renderers draw a translucent material's faces in, and the mean depth it sorts by.
#include "core/render/view3d/draw_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cme {
namespace {

std::vector<int> Faces(const std::vector<polygon>& list) {
  std::vector<int> faces;
  for (const polygon& p : list) faces.push_back(p.face);
  return faces;
}

TEST(DrawOrder, FarthestFirstByTheExchangeSort) {
  struct Case {
    std::vector<float> depths;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{1, 3, 2}, {1, 2, 0}},
      {{3, 2, 2, 1}, {0, 1, 2, 3}},  // in order already: left as it is
      // Equal depths as the exchange sort leaves them, not as a stable sort would: the first
      // swap carries face 0 behind face 1.
      {{1, 1, 2}, {2, 1, 0}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<polygon> list;
    for (std::size_t i = 0; i < c.depths.size(); ++i)
      list.push_back({c.depths[i], static_cast<int>(i)});
    SortFarthestFirst(list);
    EXPECT_EQ(Faces(list), c.order) << c.depths.size();
  }
}

TEST(DrawOrder, LongListsSortFarthestFirstWithNaNNearest) {
  std::vector<polygon> list;
  const int n = static_cast<int>(kLongestExchangeSort) + 10;
  for (int i = 0; i < n; ++i) list.push_back({static_cast<float>(i % 97), i});
  list[5].depth = NAN;
  SortFarthestFirst(list);
  EXPECT_EQ(list.back().face, 5);
  for (int i = 1; i + 1 < n; ++i) ASSERT_GE(list[i - 1].depth, list[i].depth) << i;
}

TEST(DrawOrder, MeanDepthLeavesOutCornersWithoutAVertex) {
  const std::vector<float> z{1, 2, 6};
  const auto depth = [&z](std::size_t v) { return z[v]; };
  EXPECT_FLOAT_EQ(MeanDepth(IndexList{0, 1, 2}, z.size(), depth), 3.0f);
  EXPECT_FLOAT_EQ(MeanDepth(IndexList{0, -1, 2, 7}, z.size(), depth), 3.5f);
  EXPECT_EQ(MeanDepth(IndexList{9}, z.size(), depth), 0.0f);
}

TEST(DrawOrder, SlotMaterialPassesOverSlotsWithoutAMaterial) {
  Frame frame;
  frame.materialList.materials = {1, -1, 5, 0};
  const std::vector<MaterialData> materials(2);
  EXPECT_EQ(SlotMaterial(frame, 0, materials), &materials[1]);
  EXPECT_EQ(SlotMaterial(frame, 1, materials), nullptr);
  EXPECT_EQ(SlotMaterial(frame, 2, materials), nullptr);
  EXPECT_EQ(SlotMaterial(frame, 3, materials), &materials[0]);
  EXPECT_EQ(SlotMaterial(frame, 4, materials), nullptr);
}

}  // namespace
}  // namespace cme
