/*
 * Serves a flat node list, where each node names its parent by position, as a tree for Qt's views.
 * reset groups the children into index arrays once, and index, parent and rowCount then answer by
 * lookup. A model index carries the node's position in the list as its internal id, so it has
 * meaning only until the next reset.
 */
#include "qt/widgets/structure_tree_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "core/animation/frame_pose.h"

namespace cme {

void StructureTreeModel::reset(std::vector<TreeNodeSpec> nodes) {
  beginResetModel();
  nodes_ = std::move(nodes);
  const std::size_t n = nodes_.size();
  // Children grouped by parent in list order (a counting sort keeps their order).
  first_.assign(n + 2, 0);
  // Parent p is counted at p + 2, so that after the running sum p's children start at first_[p +
  // 1] and end before first_[p + 2]. For four nodes with parents -1, 0, 0, -1 the counts 0 2 2 0 0
  // 0 become 0 2 4 4 4 4: the top level has slots 0 and 1, node 0 has slots 2 and 3.
  for (const TreeNodeSpec& node : nodes_) ++first_[static_cast<std::size_t>(node.parent + 2)];
  for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
  // The next free slot of each group. It is a copy because first_ must keep the group starts, from
  // which row_ is measured.
  std::vector<int> fill(first_.begin(), first_.end() - 1);
  childList_.assign(n, 0);
  row_.assign(n, 0);
  depth_.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const int parent = nodes_[i].parent;
    // Reads the depth already worked out for the parent, so a parent must come before its children
    // in the list.
    depth_[i] = parent < 0 ? 0 : depth_[static_cast<std::size_t>(parent)] + 1;
    const std::size_t slot = static_cast<std::size_t>(nodes_[i].parent + 1);
    row_[i] = fill[slot] - first_[slot];
    childList_[static_cast<std::size_t>(fill[slot]++)] = static_cast<int>(i);
  }
  // These pointers lead into the storage of nodes_, so they are set after the move, and nodes_
  // must not be resized outside reset.
  for (TreeNodeSpec& node : nodes_) {
    if (node.data.kind == NodeKind::Frame && node.data.frame) node.data.frame->treeNode = &node;
  }
  endResetModel();
}

int StructureTreeModel::contentWidth(const QFontMetrics& metrics, int indentation) const {
  std::vector<std::size_t> longest;  // per depth: the node with the most characters
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const std::size_t d = static_cast<std::size_t>(depth_[i]);
    if (longest.size() <= d) longest.resize(d + 1, i);
    if (nodes_[i].caption.size() > nodes_[longest[d]].caption.size()) longest[d] = i;
  }
  int width = 0;
  for (std::size_t d = 0; d < longest.size(); ++d) {
    const int text = metrics.horizontalAdvance(QString::fromStdString(nodes_[longest[d]].caption));
    // A caption 80 pixels wide at depth 2 with an indentation of 20 needs 3 * 20 + 80 = 140
    // pixels, before the margin of two average characters.
    width = std::max(width, static_cast<int>(d + 1) * indentation + text);
  }
  return width + metrics.averageCharWidth() * 2;
}

int StructureTreeModel::childCount(int parent) const {
  const std::size_t p = static_cast<std::size_t>(parent + 1);
  // Before the first reset first_ is empty, and the tree has no rows.
  return first_.empty() ? 0 : first_[p + 1] - first_[p];
}

int StructureTreeModel::childAt(int parent, int row) const {
  return childList_[static_cast<std::size_t>(first_[static_cast<std::size_t>(parent + 1)] + row)];
}

const TreeNodeSpec* StructureTreeModel::node(const QModelIndex& index) const {
  // The internal id is a position in this model's list only, so an index from another model gives
  // nullptr.
  if (!index.isValid() || index.model() != this) return nullptr;
  return &nodes_[static_cast<std::size_t>(index.internalId())];
}

QModelIndex StructureTreeModel::indexOfNode(int n) const {
  if (n < 0 || n >= nodeCount()) return {};
  return createIndex(row_[static_cast<std::size_t>(n)], 0, static_cast<quintptr>(n));
}

QModelIndex StructureTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const int p = parent.isValid() ? static_cast<int>(parent.internalId()) : -1;
  if (column != 0 || row < 0 || row >= childCount(p)) return {};
  return createIndex(row, 0, static_cast<quintptr>(childAt(p, row)));
}

QModelIndex StructureTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  // A top-level node has parent -1, for which indexOfNode returns the invalid index that Qt takes
  // as the root.
  return indexOfNode(nodes_[static_cast<std::size_t>(child.internalId())].parent);
}

int StructureTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return childCount(parent.isValid() ? static_cast<int>(parent.internalId()) : -1);
}

bool StructureTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant StructureTreeModel::data(const QModelIndex& index, int role) const {
  const TreeNodeSpec* n = node(index);
  if (!n) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(n->caption);
  // Animated frames are marked by colour, with their channel as the tip; the captions stay.
  const Frame* f = n->data.kind == NodeKind::Frame ? n->data.frame : nullptr;
  if (!f || !f->hasAnimation) return {};
  if (role == Qt::ForegroundRole) return QBrush(QColor(0, 96, 192));
  if (role == Qt::ToolTipRole)
    return QString::fromStdString("Animated: " + ChannelText(DescribeChannel(*f)));
  return {};
}

Qt::ItemFlags StructureTreeModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace cme
