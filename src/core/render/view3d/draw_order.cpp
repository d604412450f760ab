/*
 * Resolves a mesh's material slot through two bounds-checked lookups, and puts a list of faces in
 * descending depth. The sort first tests for existing order, then takes an exchange sort or a
 * library sort by list length.
 */
#include "core/render/view3d/draw_order.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cme {

const MaterialData* SlotMaterial(const Frame& frame, std::size_t slot,
                                 const std::vector<MaterialData>& materials) {
  const std::vector<int>& slots = frame.materialList.materials;
  if (slot >= slots.size()) return nullptr;
  const int m = slots[slot];
  if (m < 0 || static_cast<std::size_t>(m) >= materials.size()) return nullptr;
  return &materials[static_cast<std::size_t>(m)];
}

void SortFarthestFirst(std::vector<polygon>& list) {
  const std::size_t count = list.size();
  bool ordered = true;
  for (std::size_t i = 1; i < count && ordered; ++i) ordered = !(list[i].depth > list[i - 1].depth);
  if (ordered) return;
  if (count > kLongestExchangeSort) {
    // Quadratic time would stall the view on a large translucent mesh.
    const auto key = [](float d) { return std::isnan(d) ? -INFINITY : d; };
    // NaN compares false with everything, which would break the strict weak ordering
    // std::stable_sort needs, so the key maps it to minus infinity.
    std::stable_sort(list.begin(), list.end(), [&key](const polygon& a, const polygon& b) {
      return key(a.depth) > key(b.depth);
    });
    return;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (list[j].depth > list[i].depth) std::swap(list[i], list[j]);
    }
  }
}

}  // namespace cme
