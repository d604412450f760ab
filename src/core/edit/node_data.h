// NodeData: what one structure-tree node stands for. The tree, the frame-editing buttons, Copy and
// Paste all decide by its kind; the document keeps a copy of the last selected one.
#pragma once

#include "core/scene/frame.h"

namespace cme {

// The kinds of tree node; 0 means "no node", 2, 3 and 9 are not used.
enum class NodeKind : int {
  None = 0,
  Frame = 1,
  Mesh = 4,
  MeshMaterialList = 5,
  MeshMaterial = 6,
  Materials = 7,  // the model's material list
  Material = 8,
  MeshNormals = 10,
};

struct NodeData {
  Frame* frame = nullptr;  // not owning; none for the two material-list kinds
  bool canAdd = false;
  bool canDelete = false;
  bool canEdit = false;
  bool showAddKind = false;  // the Add button names what it adds
  NodeKind kind = NodeKind::None;
  // Material node: index into the model's materials. Mesh material node: position in the
  // frame's materialList.materials. Otherwise 0.
  int index = 0;
};

}  // namespace cme
