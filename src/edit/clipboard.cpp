// Copy and paste between the document and the clipboard. Paste decodes and checks the whole
// block before it touches the model, so a damaged block changes nothing.
#include <utility>

#include "edit/data_handler.h"

namespace cme {

namespace {

// Converts an index for use with a vector. Callers test for negative values first, as -1 would
// become the largest size_t.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool isMaterialsTarget(NodeKind k) {
  return k == NodeKind::MeshMaterialList || k == NodeKind::MeshMaterial ||
         k == NodeKind::Materials || k == NodeKind::Material;
}

// Replaces each material index in the frame and its descendants by the table entry it selects.
// Every index must lie within the table, since nothing is checked here; a negative entry in the
// table is passed on as it is.
void remapMaterials(Frame& f, const std::vector<int>& table) {
  if (f.hasMesh && f.hasMaterialList)
    for (int& e : f.materialList.materials) e = table[at(e)];
  for (Frame& c : f.children) remapMaterials(c, table);
}

}  // namespace

// The mesh kinds need a frame because Copy reads its material list; the two model-wide kinds work
// from the materials alone.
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

void DataHandler::Copy() {
  if (!CanCopy()) return;
  if (selected.kind == NodeKind::Frame) {
    clipboard_->SetBytes(clipboardFormat, EncodeFrameBlock(*selected.frame, materials));
    return;
  }
  std::vector<const MaterialData*> list;
  // Slots whose index lies outside the materials are skipped, while repeated ones are kept: slots
  // 0, 2, 2 put three materials in the block.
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
    case NodeKind::Material:
      add(selected.index);
      break;
    default:
      return;
  }
  clipboard_->SetBytes(clipboardFormat, EncodeMaterialsBlock(list));
}

bool DataHandler::CanCut() const { return false; }

void DataHandler::Cut() {}

// Judges by the block's type and the selection alone. The content is parsed only in Paste, which
// can therefore still fail with an error after this has returned true.
bool DataHandler::CanPaste() {
  if (!clipboard_->HasFormat(clipboardFormat)) return false;
  const int type = ClipboardBlockTypeOf(clipboard_->GetBytes(clipboardFormat));
  if (type == kFrameBlock) return selected.kind == NodeKind::Frame && selected.frame;
  if (type == kMaterialsBlock)
    return isMaterialsTarget(selected.kind) &&
           (selected.frame || selected.kind == NodeKind::Materials ||
            selected.kind == NodeKind::Material);
  return false;
}

PasteResult DataHandler::Paste() {
  // Reset before the first return, so that a paste that does nothing does not leave the value of
  // an earlier edit.
  selectionChange_ = SelectionChange::Kept;
  if (!CanPaste()) return {};
  ClipboardParse parsed = ParseClipboardBlock(clipboard_->GetBytes(clipboardFormat));
  if (!parsed.block) return PasteResult{false, parsed.error};
  ClipboardBlock& block = *parsed.block;
  if (block.type == kFrameBlock) {
    PasteFrame(*selected.frame, std::move(block));
  } else if (selected.kind == NodeKind::MeshMaterialList ||
             selected.kind == NodeKind::MeshMaterial) {
    PasteMeshMaterials(*selected.frame, std::move(block));
  } else {
    PasteMaterials(std::move(block));
  }
  return PasteResult{true, {}};
}

void DataHandler::PasteMaterials(ClipboardBlock block) {
  beginEdit();
  PasteMaterialsRecord r;
  r.first = static_cast<int>(materials.size());
  // Copied before the loop below moves the materials out of the block.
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
    // The slot is filled before the material is added, while the size is still the index it will
    // get: with 5 materials present, the slot holds 5 and the material lands at 5.
    frame.materialList.materials.push_back(static_cast<int>(materials.size()));
    materials.push_back(std::move(m));
  }
  record(std::move(r));
}

void DataHandler::PasteFrame(Frame& parent, ClipboardBlock block) {
  const FrameAddress parentAddress = addressOf(parent);
  if (parentAddress.depth < 0) return;
  beginEdit();
  // Taken before the tree changes, because adding a child may move its siblings in memory.
  SelectionAnchor anchor = anchorSelection();
  PasteFrameRecord r;
  r.parent = parentAddress;
  const std::size_t first = materials.size();
  r.first = static_cast<int>(first);

  // Each carried material either joins the model or, when an equal one is already there (also
  // one added by this paste), gives way to it.
  std::vector<int> target(block.materials.size());
  // With A, B in the model and B, C, C in the block, target becomes 1, 2, 2 and only one C is
  // added. Each material is appended first and compared with all those before it; the lowest equal
  // index wins.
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
  // The table pointed at the block's materials and now points at the model's; negative entries
  // stay. In the example, 0, -1, 2 becomes 1, -1, 2. This has to be done before remapMaterials
  // uses the table.
  for (int& e : block.table)
    if (e >= 0) e = target[at(e)];
  // Holds just the materials that really joined, so it must wait until duplicates have been
  // dropped; in the example that is C alone.
  r.materials.assign(materials.begin() + static_cast<std::ptrdiff_t>(first), materials.end());

  Frame& child = block.frame;
  remapMaterials(child, block.table);
  child.selectState = 2;
  SetSubtreeSelection(child, 2);
  // The size before the push is the index the new child will have.
  const int position = static_cast<int>(parent.children.size());
  parent.children.push_back(std::move(child));
  record(std::move(r));
  // The child has been moved from by now, so the new frame is identified by its parent's address
  // and its position.
  frameInserted(anchor, parentAddress, position);
  RefreshFrameAddresses(root);
  settleSelection(anchor);
}

}  // namespace cme
