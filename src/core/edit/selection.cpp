// Keeping the document's remembered selection valid across edits that move or remove frames,
// materials and mesh slots: the node is followed to its new place, or cleared when it is gone.
#include "core/edit/data_handler.h"

namespace cme {

namespace {

// Only the first prefix.depth entries count, since the entry at path[depth] is the closing 0 and
// names no child. With {2, 1, 0} at depth 2 and {2, 0} at depth 1, just the 2 is compared and the
// answer is true. A frame's address is also a prefix of itself, so callers that mean "below" must
// compare the depths as well.
bool hasPrefix(const FrameAddress& a, const FrameAddress& prefix) {
  if (a.depth < prefix.depth) return false;
  for (int k = 0; k < prefix.depth; ++k)
    if (a.path[static_cast<std::size_t>(k)] != prefix.path[static_cast<std::size_t>(k)])
      return false;
  return true;
}

bool isFrameKind(NodeKind kind) {
  return kind == NodeKind::Frame || kind == NodeKind::Mesh || kind == NodeKind::MeshMaterialList ||
         kind == NodeKind::MeshMaterial || kind == NodeKind::MeshNormals;
}

}  // namespace

// Call this before the edit: it reads the frame through selected.frame, which no longer serves
// once frames have moved in memory. The address taken here is what frameInserted and frameRemoved
// correct, and settleSelection turns it back into a pointer. Material kinds get no anchor, because
// they are followed by index alone.
DataHandler::SelectionAnchor DataHandler::anchorSelection() {
  SelectionAnchor anchor;
  if (selected.frame && isFrameKind(selected.kind)) {
    anchor.frame = addressOf(*selected.frame);
    anchor.hasFrame = anchor.frame.depth >= 0;
    if (!anchor.hasFrame) clearSelection();  // a node of some other document
  }
  return anchor;
}

// Cleared is final for the edit: the follow-up methods raise only Kept to Found, so a later shift
// cannot hide that the node is gone.
void DataHandler::clearSelection() {
  selected = NodeData{};
  selectionChange_ = SelectionChange::Cleared;
}

void DataHandler::frameInserted(SelectionAnchor& anchor, const FrameAddress& parent, int position) {
  // At equal depth the parent itself is selected; a new child does not move it, and its entry at
  // parent.depth is the closing 0, which must stay.
  if (!anchor.hasFrame || !hasPrefix(anchor.frame, parent) || anchor.frame.depth == parent.depth)
    return;
  int& entry = anchor.frame.path[static_cast<std::size_t>(parent.depth)];
  // Path entries count children from 1 while position counts from 0. An insertion at position 1
  // turns entry 2 into 3 and leaves entry 1 alone.
  if (entry >= position + 1) {
    ++entry;
    if (selectionChange_ == SelectionChange::Kept) selectionChange_ = SelectionChange::Found;
  }
}

void DataHandler::frameRemoved(SelectionAnchor& anchor, const FrameAddress& parent, int position) {
  if (!anchor.hasFrame || !hasPrefix(anchor.frame, parent) || anchor.frame.depth == parent.depth)
    return;
  int& entry = anchor.frame.path[static_cast<std::size_t>(parent.depth)];
  // Only the entry at the parent's depth is compared, so this matches the removed child and also a
  // selection anywhere beneath it.
  if (entry == position + 1) {
    anchor.hasFrame = false;
    clearSelection();
  } else if (entry > position + 1) {
    --entry;
    if (selectionChange_ == SelectionChange::Kept) selectionChange_ = SelectionChange::Found;
  }
}

void DataHandler::materialInserted(int m) {
  // An index equal to m moves too, because the new material takes its place: inserting at 2 turns
  // a selected 2 into 3.
  if (selected.kind == NodeKind::Material && selected.index >= m) {
    ++selected.index;
    if (selectionChange_ == SelectionChange::Kept) selectionChange_ = SelectionChange::Found;
  }
}

void DataHandler::materialRemoved(int m) {
  if (selected.kind != NodeKind::Material) return;
  if (selected.index == m) {
    clearSelection();
  } else if (selected.index > m) {
    --selected.index;
    if (selectionChange_ == SelectionChange::Kept) selectionChange_ = SelectionChange::Found;
  }
}

void DataHandler::slotInserted(const FrameAddress& frame, int slot) {
  if (selected.kind != NodeKind::MeshMaterial || !selected.frame) return;
  // The address is read from the live pointer and not from the anchor, so the selected frame must
  // not have moved in memory before this call; the same holds for slotRemoved.
  if (!(addressOf(*selected.frame) == frame)) return;
  if (selected.index >= slot) {
    ++selected.index;
    if (selectionChange_ == SelectionChange::Kept) selectionChange_ = SelectionChange::Found;
  }
}

void DataHandler::slotRemoved(const FrameAddress& frame, int slot) {
  if (selected.kind != NodeKind::MeshMaterial || !selected.frame) return;
  if (!(addressOf(*selected.frame) == frame)) return;
  if (selected.index == slot) {
    clearSelection();
  } else if (selected.index > slot) {
    // Slots behind the removed one close the gap: with slot 1 gone, a selected 3 becomes 2.
    --selected.index;
    if (selectionChange_ == SelectionChange::Kept) selectionChange_ = SelectionChange::Found;
  }
}

// Re-reaches the selected frame (its object may have moved in memory) and drops a node whose
// part of the model no longer exists.
void DataHandler::settleSelection(const SelectionAnchor& anchor) {
  if (selectionChange_ == SelectionChange::Cleared) return;
  if (anchor.hasFrame) {
    Frame* f = FrameAt(root, anchor.frame.depth, anchor.frame.path);
    if (!f) {
      clearSelection();
      return;
    }
    // The frame may have moved in memory even where its address stayed: callers holding the
    // old pointer must take the new one.
    if (f != selected.frame && selectionChange_ == SelectionChange::Kept)
      selectionChange_ = SelectionChange::Found;
    selected.frame = f;
  }
  const Frame* f = selected.frame;
  // The two arms of the conditional yield a temporary, so this is a copy of the slot list that
  // lives until the method returns; writing to it would not reach the frame.
  const auto& slots = f ? f->materialList.materials : std::vector<int>{};
  bool valid = true;
  // A frame can survive an edit that takes its mesh, normals or material list away, so the node's
  // own part is checked as well. An index equal to the count is already past the end: with 3
  // slots, 2 is the last valid one.
  switch (selected.kind) {
    case NodeKind::None:
    case NodeKind::Materials:
      break;
    case NodeKind::Frame:
      valid = f != nullptr;
      break;
    case NodeKind::Mesh:
      valid = f && f->hasMesh;
      break;
    case NodeKind::MeshNormals:
      valid = f && f->hasMesh && f->hasNormals;
      break;
    case NodeKind::MeshMaterialList:
      valid = f && f->hasMesh && f->hasMaterialList;
      break;
    case NodeKind::MeshMaterial:
      valid = f && f->hasMesh && f->hasMaterialList && selected.index >= 0 &&
              static_cast<std::size_t>(selected.index) < slots.size();
      break;
    case NodeKind::Material:
      valid = selected.index >= 0 && static_cast<std::size_t>(selected.index) < materials.size();
      break;
  }
  if (!valid) clearSelection();
}

}  // namespace cme
