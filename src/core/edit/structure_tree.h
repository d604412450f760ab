// The structure tree as plain data: which nodes a model shows, with which captions and payloads,
// and what the four buttons below the tree offer for a selected node. The Qt tree only mirrors
// this list, so the rules are testable without a window.
#pragma once

#include <string>
#include <vector>

#include "core/edit/node_data.h"
#include "core/scene/frame_cursor.h"
#include "core/scene/model.h"

namespace cme {

struct TreeNodeSpec {
  std::string caption;
  int parent = -1;  // index of the parent node in the list; -1 for a top-level node
  NodeData data;
};

// Lists every node in the order the tree adds them: the frames in pre-order, each followed by its
// mesh nodes, then "Materials" with one node per material. Refreshes every frame's stored
// address (pathDepth, path) on the way, walking with `cursor`.
std::vector<TreeNodeSpec> BuildStructureTree(Model& model, FrameCursor& cursor);

struct TreeButtons {
  bool rename = false;
  bool del = false;
  bool edit = false;
  bool add = false;
  std::string addCaption;  // the caption the Add button shows afterwards
};

// The buttons for a selected node; `addCaption` is the Add button's present caption, which some
// kinds leave as it is.
TreeButtons ButtonsForNode(const NodeData& node, const std::string& addCaption);

}  // namespace cme
