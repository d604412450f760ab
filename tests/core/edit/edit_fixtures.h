// Shared pieces of the document tests: an in-memory clipboard, small model builders and
// whole-model comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/edit/data_handler.h"

namespace cme::testing {

// Keeps its blocks in memory and counts the transfers, so a test can tell a cheap look at the
// first bytes from fetching a whole block.
class FakeClipboard final : public ClipboardPort {
 public:
  unsigned RegisterFormat(const std::string& name) override {
    // A name seen before keeps its number, as emplace leaves the existing entry alone. New names
    // count up from 0xC000 by the number already registered.
    auto [it, added] = formats.emplace(name, 0xC000u + static_cast<unsigned>(formats.size()));
    return it->second;
  }
  bool HasFormat(unsigned format) override { return blocks.count(format) != 0; }
  std::vector<std::uint8_t> GetBytes(unsigned format) override {
    if (outOfMemory) throw std::bad_alloc();
    ++fetches;
    auto it = blocks.find(format);
    // A missing format gives an empty result and still counts as a fetch; HasFormat tells missing
    // from empty.
    return it == blocks.end() ? std::vector<std::uint8_t>{} : it->second;
  }
  std::vector<std::uint8_t> PeekBytes(unsigned format, std::size_t count) override {
    ++peeks;
    auto it = blocks.find(format);
    if (it == blocks.end()) return {};
    // The count is capped at the block's size, so asking for more than there is returns the whole
    // block.
    return {it->second.begin(), it->second.begin() + std::min(count, it->second.size())};
  }
  void SetBytes(unsigned format, const std::vector<std::uint8_t>& bytes) override {
    // Thrown before the clear, so a failed copy leaves the earlier content in place.
    if (outOfMemory) throw std::bad_alloc();
    blocks.clear();  // like the system clipboard, one owner at a time
    blocks[format] = bytes;
  }

  std::map<std::string, unsigned> formats;
  std::map<unsigned, std::vector<std::uint8_t>> blocks;
  int fetches = 0;  // whole blocks handed out
  int peeks = 0;
  bool outOfMemory = false;  // every transfer of a block fails as an allocation would
};

// Sets only the diffuse colour; giving each material another red value makes it recognisable after
// indices have shifted.
inline MaterialData Colored(float red, float green = 0, float blue = 0) {
  MaterialData m;
  m.diffuse = {red, green, blue};
  return m;
}

// A mesh of `faces` triangles over a small vertex grid, with a material list of the given model
// materials and per-face slots.
inline Frame MeshFrame(const std::string& name, std::vector<int> slots,
                       std::vector<int> faceSlots) {
  Frame f(name);
  f.hasMesh = true;
  // Taken before the slots are moved away below. Face i uses vertices i, i + 1 and i + 2, so n
  // faces need n + 2 vertices and the largest x is n + 1, which boundsMax repeats.
  const int n = static_cast<int>(faceSlots.size());
  for (int i = 0; i < n + 2; ++i) f.vertices.push_back({float(i), float(i % 3), 0});
  for (int i = 0; i < n; ++i) f.faces.push_back(FaceP{i, i + 1, i + 2});
  f.faceNormals.normals.assign(static_cast<std::size_t>(n), Vector{0, 0, 1});
  f.hasMaterialList = true;
  // The indices are not checked against any model, which lets a test build a reference that leads
  // nowhere.
  f.materialList.materials = std::move(slots);
  f.materialList.faceIndexes = std::move(faceSlots);
  f.boundsMax = {float(n + 1), 2, 0};
  return f;
}

inline ::testing::AssertionResult SameModel(const Model& a, const Model& b) {
  if (!SameFrameData(a.root, b.root)) return ::testing::AssertionFailure() << "frames differ";
  // The counts are compared first, so the loop cannot read past the end of the shorter list.
  if (a.materials.size() != b.materials.size())
    return ::testing::AssertionFailure()
           << "material count " << a.materials.size() << " vs " << b.materials.size();
  for (std::size_t i = 0; i < a.materials.size(); ++i)
    if (!SameMaterialData(a.materials[i], b.materials[i]))
      return ::testing::AssertionFailure() << "material " << i << " differs";
  return ::testing::AssertionSuccess();
}

// Keeps only the Model part of the handler, so the undo list and the selection take no part in
// comparisons.
inline Model Snapshot(const DataHandler& h) { return static_cast<const Model&>(h); }

inline NodeData FrameNode(Frame& f) {
  NodeData n;
  // Points into the tree: inserting or deleting frames beside this one can leave the node
  // dangling.
  n.frame = &f;
  n.kind = NodeKind::Frame;
  return n;
}

inline NodeData MaterialNode(int index) {
  NodeData n;
  n.kind = NodeKind::Material;
  n.index = index;
  return n;
}

inline NodeData MeshMaterialNode(Frame& f, int slot) {
  NodeData n;
  n.frame = &f;
  n.kind = NodeKind::MeshMaterial;
  n.index = slot;
  return n;
}

}  // namespace cme::testing
