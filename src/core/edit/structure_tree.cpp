/*
 * Flattens a model into a list in which each node names its parent by list index, so a parent has
 * to be pushed before its children. One cursor walk supplies the frames, and a map from frame
 * pointer to list index links each one to its parent's node. The flags stored in a node's payload
 * while building are what ButtonsForNode later turns into button states. Payloads point straight
 * at the model's frames, so the list must be built again once frames move in memory.
 */
#include "core/edit/structure_tree.h"

#include <unordered_map>

namespace cme {

namespace {

NodeData FrameNode(Frame& frame, bool canDelete) {
  NodeData d;
  d.frame = &frame;
  d.canAdd = true;
  d.canDelete = canDelete;
  d.canEdit = true;
  d.showAddKind = true;
  d.kind = NodeKind::Frame;
  return d;
}

void AddMeshNodes(Frame& frame, const FrameCursor& cursor, int frameNode,
                  std::vector<TreeNodeSpec>& nodes) {
  // Stored before the mesh test so that frames without a mesh get their address too. The cursor
  // must be standing on this very frame.
  frame.pathDepth = cursor.depth;
  frame.path = cursor.Address();
  if (!frame.hasMesh) return;

  NodeData mesh;
  mesh.frame = &frame;
  mesh.kind = NodeKind::Mesh;
  // Taken before the push, the size is the index the new node is about to get; the list and
  // normals nodes use it as their parent.
  const int meshNode = static_cast<int>(nodes.size());
  nodes.push_back({"Mesh " + frame.name, frameNode, mesh});

  if (frame.hasMaterialList) {
    NodeData list;
    list.frame = &frame;
    list.canAdd = list.canEdit = list.showAddKind = true;
    list.kind = NodeKind::MeshMaterialList;
    const int listNode = static_cast<int>(nodes.size());
    nodes.push_back({"MeshMaterialList", meshNode, list});
    const auto& slots = frame.materialList.materials;
    for (std::size_t p = 0; p < slots.size(); ++p) {
      NodeData entry = list;
      entry.kind = NodeKind::MeshMaterial;
      // The last remaining slot cannot be deleted; with two slots, both can.
      entry.canDelete = slots.size() > 1;
      entry.index = static_cast<int>(p);
      // The caption shows the model material's number counted from 1, while index holds the slot.
      // Slots {4, 0} give "Material 5" with index 0 and "Material 1" with index 1.
      nodes.push_back({"Material " + std::to_string(slots[p] + 1), listNode, entry});
    }
  }
  if (frame.hasNormals) {
    NodeData normals;
    normals.frame = &frame;
    normals.kind = NodeKind::MeshNormals;
    nodes.push_back({"MeshNormals", meshNode, normals});
  }
}

}  // namespace

std::vector<TreeNodeSpec> BuildStructureTree(Model& model, FrameCursor& cursor) {
  std::vector<TreeNodeSpec> nodes;
  std::unordered_map<const Frame*, int> frameNodes;

  cursor.Rebind(model.root);
  cursor.ResetRenderList();
  // The root is added outside the loop because it has no parent to look up, and it is the one
  // frame that cannot be deleted.
  nodes.push_back({"Frame frm-" + model.root.name, -1, FrameNode(model.root, false)});
  frameNodes[&model.root] = 0;
  AddMeshNodes(model.root, cursor, 0, nodes);

  while (cursor.IncRenderList()) {
    Frame& frame = cursor.GetFramePtr();
    // A parent's node exists by now, as the walk reaches it before its children. If that order
    // broke, at() would throw, where operator[] would quietly insert 0 and hang the frame under
    // the root.
    const int parentNode = frameNodes.at(&cursor.GetParentPtr());
    const int node = static_cast<int>(nodes.size());
    nodes.push_back({"Frame frm-" + frame.name, parentNode, FrameNode(frame, true)});
    frameNodes[&frame] = node;
    AddMeshNodes(frame, cursor, node, nodes);
  }

  NodeData materials;
  materials.canAdd = materials.canEdit = materials.showAddKind = true;
  materials.kind = NodeKind::Materials;
  const int materialsNode = static_cast<int>(nodes.size());
  nodes.push_back({"Materials", -1, materials});
  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    NodeData m = materials;
    m.kind = NodeKind::Material;
    m.canDelete = model.materials.size() > 1;
    m.index = static_cast<int>(i);
    nodes.push_back({"Material " + std::to_string(i + 1), materialsNode, m});
  }
  return nodes;
}

TreeButtons ButtonsForNode(const NodeData& node, const std::string& addCaption) {
  TreeButtons b;
  b.edit = node.canEdit;
  b.add = node.canAdd;
  b.del = node.canDelete;
  // Any node with a frame allows renaming, mesh nodes included; the material nodes of the model
  // carry none.
  b.rename = node.frame != nullptr;
  b.addCaption = addCaption;
  // The caption passed in survives only where showAddKind is set and the kind matches neither
  // branch below.
  if (!node.showAddKind) {
    b.addCaption = "Add";
  } else if (node.kind == NodeKind::Frame) {
    b.addCaption = "Add Frame";
  } else if (node.kind == NodeKind::MeshMaterialList || node.kind == NodeKind::MeshMaterial ||
             node.kind == NodeKind::Materials || node.kind == NodeKind::Material) {
    b.addCaption = "Add Material";
  }
  return b;
}

}  // namespace cme
