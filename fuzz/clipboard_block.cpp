// Fuzzes the clipboard block decoder and, for blocks it accepts, pastes them into a small
// document and plays the paste back, so that whatever passes the checks is also safe to use.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/edit/clipboard_block.h"
#include "core/edit/data_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cme;
  ClipboardParse parsed = ParseClipboardBlock(std::span<const std::uint8_t>(data, size));
  if (!parsed.block) return 0;
  DataHandler h;
  h.materials.resize(2);
  h.root.children.emplace_back("target");
  h.root.children[0].hasMesh = true;
  h.root.children[0].hasMaterialList = true;
  h.root.children[0].materialList.materials = {1};
  RefreshFrameAddresses(h.root);
  if (parsed.block->type == kFrameBlock) {
    h.PasteFrame(h.root.children[0], std::move(*parsed.block));
  } else {
    h.PasteMeshMaterials(h.root.children[0], std::move(*parsed.block));
  }
  // Every reference of the pasted tree must now name a model material.
  std::vector<const Frame*> stack{&h.root};
  while (!stack.empty()) {
    const Frame* f = stack.back();
    stack.pop_back();
    if (f->hasMesh && f->hasMaterialList)
      for (int e : f->materialList.materials)
        if (e < 0 || static_cast<std::size_t>(e) >= h.materials.size()) __builtin_trap();
    for (const Frame& c : f->children) stack.push_back(&c);
  }
  h.Undo();
  h.Redo();
  h.Undo();
  return 0;
}
