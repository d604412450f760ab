// StructureTreeModel: the structure tree's nodes as a Qt item model over the plain node list, so
// a rebuild of a large model is one reset instead of thousands of item insertions.
#pragma once

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <vector>

#include "core/edit/structure_tree.h"

namespace cme {

class StructureTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  using QAbstractItemModel::QAbstractItemModel;

  // Replaces every node; frames' treeNode then point at their node.
  void reset(std::vector<TreeNodeSpec> nodes);

  // The node behind an index; nullptr for an invalid one.
  const TreeNodeSpec* node(const QModelIndex& index) const;
  QModelIndex indexOfNode(int node) const;
  int nodeCount() const { return static_cast<int>(nodes_.size()); }
  // The width the widest row needs with that font and indentation, measured on the longest
  // caption of each depth only (asking the view to fit its contents measures every row).
  int contentWidth(const QFontMetrics& metrics, int indentation) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Children of node n (n = -1 for the top level) are childList_[first_[n + 1] ..
  // first_[n + 2]); row_[n] is node n's row under its parent.
  int childAt(int parent, int row) const;
  int childCount(int parent) const;

  std::vector<TreeNodeSpec> nodes_;
  std::vector<int> first_;
  std::vector<int> childList_;
  std::vector<int> row_;
  std::vector<int> depth_;
};

}  // namespace cme
