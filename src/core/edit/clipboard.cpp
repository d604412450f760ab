// Copy and paste between the document and the clipboard. Paste decodes and checks the whole
// block before it touches the model, so a damaged block changes nothing.
#include <new>
#include <utility>

#include "core/edit/data_handler.h"

namespace cme {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool isMaterialsTarget(NodeKind k) {
  return k == NodeKind::MeshMaterialList || k == NodeKind::MeshMaterial ||
         k == NodeKind::Materials || k == NodeKind::Material;
}

void remapMaterials(Frame& f, const std::vector<int>& table) {
  if (f.hasMesh && f.hasMaterialList)
    for (int& e : f.materialList.materials) e = table[at(e)];
  for (Frame& c : f.children) remapMaterials(c, table);
}

}  // namespace

bool DataHandler::CanCopy() const {
  switch (selected.kind) {
    case NodeKind::Frame:
    case NodeKind::MeshMaterialList:
    case NodeKind::MeshMaterial:
      return selected.frame != nullptr;
    case NodeKind::Materials:
    case NodeKind::Material:
      return true;
    default:
      return false;
  }
}

std::string DataHandler::Copy() {
  if (!CanCopy()) return {};
  // A block that cannot be built leaves the clipboard as it was; the model is never touched.
  try {
    std::vector<std::uint8_t> block = encodeSelection();
    if (block.empty()) return kCopyTooLarge;
    clipboard_->SetBytes(clipboardFormat, block);
  } catch (const std::bad_alloc&) {
    return kCopyNoMemory;
  }
  return {};
}

std::vector<std::uint8_t> DataHandler::encodeSelection() const {
  if (selected.kind == NodeKind::Frame) return EncodeFrameBlock(*selected.frame, materials);
  std::vector<const MaterialData*> list;
  auto add = [&](int m) {
    if (m >= 0 && at(m) < materials.size()) list.push_back(&materials[at(m)]);
  };
  switch (selected.kind) {
    case NodeKind::MeshMaterialList:
      for (int m : selected.frame->materialList.materials) add(m);
      break;
    case NodeKind::MeshMaterial: {
      const auto& slots = selected.frame->materialList.materials;
      if (selected.index >= 0 && at(selected.index) < slots.size()) add(slots[at(selected.index)]);
      break;
    }
    case NodeKind::Materials:
      for (const MaterialData& m : materials) list.push_back(&m);
      break;
    default:
      add(selected.index);
      break;
  }
  return EncodeMaterialsBlock(list);
}

bool DataHandler::CanCut() const { return false; }

void DataHandler::Cut() {}

bool DataHandler::CanPaste() {
  // Asked whenever the editor goes idle: only the type field, which the port reads once per
  // clipboard change, never the whole block.
  if (!clipboard_->HasFormat(clipboardFormat)) return false;
  return fits(ClipboardBlockTypeOf(clipboard_->PeekBytes(clipboardFormat, 4)));
}

bool DataHandler::fits(int type) const {
  if (type == kFrameBlock) return selected.kind == NodeKind::Frame && selected.frame;
  if (type == kMaterialsBlock)
    return isMaterialsTarget(selected.kind) &&
           (selected.frame || selected.kind == NodeKind::Materials ||
            selected.kind == NodeKind::Material);
  return false;
}

PasteResult DataHandler::Paste() {
  selectionChange_ = SelectionChange::Kept;
  if (!CanPaste()) return {};
  // Nothing is changed until the block is decoded and the lists that grow have their room, so
  // running out of memory on the way refuses the paste as a whole.
  try {
    ClipboardParse parsed;
    clipboard_->ReadBytes(clipboardFormat, [&parsed](std::span<const std::uint8_t> bytes) {
      parsed = ParseClipboardBlock(bytes);
    });
    if (!parsed.block) return PasteResult{false, parsed.error};
    ClipboardBlock& block = *parsed.block;
    if (!fits(block.type)) return {};  // the clipboard changed since it was asked
    undoList.reserve(static_cast<std::size_t>(undoPos + 2));
    materials.reserve(materials.size() + block.materials.size());
    if (block.type == kFrameBlock) {
      const FrameAddress parent = addressOf(*selected.frame);
      if (parent.depth >= 0 && parent.depth + 1 + SubtreeHeight(block.frame) > kMaxFrameDepth) {
        return PasteResult{false, "The frame would lie deeper than " +
                                      std::to_string(kMaxFrameDepth) + " levels."};
      }
      selected.frame->children.reserve(selected.frame->children.size() + 1);
      PasteFrame(*selected.frame, std::move(block));
    } else if (selected.kind == NodeKind::MeshMaterialList ||
               selected.kind == NodeKind::MeshMaterial) {
      auto& slots = selected.frame->materialList.materials;
      slots.reserve(slots.size() + block.materials.size());
      PasteMeshMaterials(*selected.frame, std::move(block));
    } else {
      PasteMaterials(std::move(block));
    }
  } catch (const std::bad_alloc&) {
    return PasteResult{false, kPasteNoMemory};
  }
  return PasteResult{true, {}};
}

void DataHandler::PasteMaterials(ClipboardBlock block) {
  beginEdit();
  PasteMaterialsRecord r;
  r.first = static_cast<int>(materials.size());
  r.materials = block.materials;
  for (MaterialData& m : block.materials) materials.push_back(std::move(m));
  record(std::move(r));
}

void DataHandler::PasteMeshMaterials(Frame& frame, ClipboardBlock block) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  PasteMeshMaterialsRecord r;
  r.frame = address;
  r.first = static_cast<int>(materials.size());
  r.firstSlot = static_cast<int>(frame.materialList.materials.size());
  r.materials = block.materials;
  for (MaterialData& m : block.materials) {
    frame.materialList.materials.push_back(static_cast<int>(materials.size()));
    materials.push_back(std::move(m));
  }
  record(std::move(r));
}

void DataHandler::PasteFrame(Frame& parent, ClipboardBlock block) {
  const FrameAddress parentAddress = addressOf(parent);
  if (parentAddress.depth < 0) return;
  beginEdit();
  SelectionAnchor anchor = anchorSelection();
  PasteFrameRecord r;
  r.parent = parentAddress;
  const std::size_t first = materials.size();
  r.first = static_cast<int>(first);

  // Each carried material either joins the model or, when an equal one is already there (also
  // one added by this paste), gives way to it.
  std::vector<int> target(block.materials.size());
  for (std::size_t i = 0; i < block.materials.size(); ++i) {
    materials.push_back(std::move(block.materials[i]));
    const MaterialData& added = materials.back();
    std::size_t equal = materials.size() - 1;
    for (std::size_t j = 0; j + 1 < materials.size(); ++j) {
      if (materials[j] == added) {
        equal = j;
        break;
      }
    }
    if (equal != materials.size() - 1) materials.pop_back();
    target[i] = static_cast<int>(equal);
  }
  for (int& e : block.table)
    if (e >= 0) e = target[at(e)];
  r.materials.assign(materials.begin() + static_cast<std::ptrdiff_t>(first), materials.end());

  Frame& child = block.frame;
  remapMaterials(child, block.table);
  child.selectState = 2;
  SetSubtreeSelection(child, 2);
  const int position = static_cast<int>(parent.children.size());
  parent.children.push_back(std::move(child));
  record(std::move(r));
  frameInserted(anchor, parentAddress, position);
  RefreshFrameAddresses(root);
  settleSelection(anchor);
}

}  // namespace cme
