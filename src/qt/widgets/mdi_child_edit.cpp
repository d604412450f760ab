// The structure tree, the four frame-editing buttons and the 2D mouse tools of a model window.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <cmath>
#include <map>
#include <set>

#include "core/animation/key_channel.h"
#include "core/edit/structure_tree.h"
#include "core/render/tools/two_d_tools.h"
#include "qt/widgets/frame_options_dialog.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/rename_frame_dialog.h"
#include "qt/widgets/structure_tree_model.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/timeline_panel.h"
#include "qt/widgets/two_d_image.h"

namespace cme {

namespace {

// A name for every node that survives a rebuild: the captions from the top down, each with its
// place among siblings of the same caption.
std::vector<QString> NodeKeys(const StructureTreeModel& model) {
  // Relies on the model numbering a parent before its children, because a child's key is built
  // from the parent's finished key.
  std::vector<QString> keys(static_cast<std::size_t>(model.nodeCount()));
  std::map<std::pair<int, std::string>, int> seen;
  for (int n = 0; n < model.nodeCount(); ++n) {
    const TreeNodeSpec& node = *model.node(model.indexOfNode(n));
    // The count starts at 0 for each pair of parent and caption. Two children captioned "A" below
    // a node with key "R#0" become "R#0/A#0" and "R#0/A#1", so folding one does not fold the
    // other.
    const int occurrence = seen[{node.parent, node.caption}]++;
    const QString own = QString::fromStdString(node.caption) + '#' + QString::number(occurrence);
    keys[static_cast<std::size_t>(n)] =
        node.parent < 0 ? own : keys[static_cast<std::size_t>(node.parent)] + '/' + own;
  }
  return keys;
}

// Frames are compared by address and not read, so a stale pointer does no harm here.
bool SameNode(const NodeData& a, const NodeData& b) {
  return a.kind == b.kind && a.frame == b.frame && a.index == b.index;
}

}  // namespace

// Callers run SyncSelection first: the node to select again comes from Data.selected, but when no
// node matches it, the buttons are set from SelectedNode as it stands.
void TMDIChild::RebuildTree() {
  // The nodes the user folded stay folded; every other node is expanded.
  std::set<QString> folded;
  {
    // The keys must be taken before the reset, while the model still holds the old nodes. As they
    // are made of captions, a renamed node and all below it get new keys and come back expanded.
    const std::vector<QString> keys = NodeKeys(*treeModel_);
    for (int n = 0; n < treeModel_->nodeCount(); ++n) {
      const QModelIndex index = treeModel_->indexOfNode(n);
      if (treeModel_->hasChildren(index) && !tree_->isExpanded(index))
        folded.insert(keys[static_cast<std::size_t>(n)]);
    }
  }
  // The reset leaves no node current; the selection-change event it sends carries no node.
  treeModel_->reset(BuildStructureTree(Data, Data.cursor));
  tree_->expandAll();
  const std::vector<QString> keys = NodeKeys(*treeModel_);
  QModelIndex selected;
  for (int n = 0; n < treeModel_->nodeCount(); ++n) {
    const QModelIndex index = treeModel_->indexOfNode(n);
    if (folded.count(keys[static_cast<std::size_t>(n)])) tree_->collapse(index);
    if (Data.selected.kind != NodeKind::None &&
        SameNode(treeModel_->node(index)->data, Data.selected))
      selected = index;
  }
  tree_->header()->resizeSection(
      0, treeModel_->contentWidth(tree_->fontMetrics(), tree_->indentation()));
  // The node the document still knows as selected is selected and shown again; selecting it
  // also refreshes the buttons from its new payload.
  if (selected.isValid()) {
    tree_->setCurrentIndex(selected);
    tree_->scrollTo(selected);
  }
  // Runs after the node is selected again, so that the buttons it sets match the new selection.
  AnimationChanged();
  // Until this refill the list holds the materials from before the edit, which is why
  // ChildSelectedChange checks a material's index against its count.
  fillPaintMaterials();
}

// The add button's present caption goes into the decision and the caption that comes out replaces
// it, so the result can depend on what the button said before.
void TMDIChild::applyButtons(const NodeData& node) {
  const TreeButtons b = ButtonsForNode(node, addButton_->text().toStdString());
  editButton_->setEnabled(b.edit);
  addButton_->setEnabled(b.add);
  deleteButton_->setEnabled(b.del);
  renameButton_->setEnabled(b.rename);
  addButton_->setText(QString::fromStdString(b.addCaption));
  const Frame* frame = node.kind == NodeKind::Frame ? node.frame : nullptr;
  // The first flag is on for a frame without animation or with keys of a played type, the second
  // for an animated frame. A frame whose key type is not played thus gets false and true; a node
  // that is no frame gets false twice.
  timelinePanel_->setFrameCommands(
      frame && (!frame->hasAnimation || IsPlayedKeyType(frame->animationKey.keyType)),
      frame && frame->hasAnimation);
}

void TMDIChild::ChildSelectedChange(const QModelIndex& index) {
  const TreeNodeSpec* node = treeModel_->node(index);
  // The reset in RebuildTree sends an index without a node; leaving here keeps the selection until
  // the rebuild restores it.
  if (!node) return;
  // Kept just to be compared by address below, since after an edit it may belong to a removed
  // frame.
  const Frame* oldFrame = SelectedNode.frame;
  SelectedNode = node->data;
  Data.selected = SelectedNode;
  applyButtons(SelectedNode);
  // A material chosen in the tree is the one Paint Material gives.
  if (SelectedNode.kind == NodeKind::Material && SelectedNode.index < paintMaterialBox_->count())
    paintMaterialBox_->setCurrentIndex(SelectedNode.index);
  // Moving between nodes of one frame, or selecting the same frame again after a rebuild, marks
  // nothing new and costs no redraw.
  if (SelectedNode.frame && SelectedNode.frame != oldFrame) {
    SelectFrame(Data.root, *SelectedNode.frame);
    render3d();
  }
}

// After an edit the document decides what is selected; without this copy SelectedNode could still
// point to a deleted frame. With nothing selected, the buttons are set from a blank node.
void TMDIChild::SyncSelection() {
  SelectedNode = Data.selected;
  if (SelectedNode.kind == NodeKind::None) {
    applyButtons(NodeData{});
  } else {
    applyButtons(SelectedNode);
  }
}

void TMDIChild::afterStructureEdit() {
  SyncSelection();
  RebuildTree();
  render3d();
}

// Goes by the node's frame whatever the node's kind. The dialog is shared by the application, so
// its text is set on each use.
void TMDIChild::RenameButtonClick() {
  Frame* frame = SelectedNode.frame;
  if (!frame) return;
  TOKBottomDlg1& dialog = app_.renameDialog;
  dialog.Edit1()->setText(QString::fromStdString(frame->name));
  if (dialog.exec() == QDialog::Accepted) {
    Data.RenameFrame(*frame, dialog.Edit1()->text().toStdString());
    SyncSelection();
  }
  RebuildTree();
}

void TMDIChild::Deletebuttonclick() {
  // A drag or paint stroke is ended and recorded first, while the frame it works on still exists.
  EndDrags();
  switch (SelectedNode.kind) {
    case NodeKind::Frame:
      // canDelete is checked here too, so a call that does not come from the enabled button
      // removes nothing.
      if (SelectedNode.frame && SelectedNode.canDelete) Data.DeleteFrame(*SelectedNode.frame);
      break;
    case NodeKind::MeshMaterial:
      if (SelectedNode.frame && SelectedNode.canDelete)
        Data.RemoveMeshMaterial(*SelectedNode.frame, SelectedNode.index);
      break;
    case NodeKind::Material:
      if (SelectedNode.canDelete) Data.DeleteMaterial(SelectedNode.index);
      break;
    default:
      return;
  }
  afterStructureEdit();
}

void TMDIChild::Addbuttonclick() {
  switch (SelectedNode.kind) {
    case NodeKind::Frame:
      if (!SelectedNode.frame) return;
      if (!Data.AddFrame(*SelectedNode.frame, "")) {
        app_.ports.messages.ShowMessage(
            "A frame can lie at most " + std::to_string(kMaxFrameDepth) + " levels deep.", "Add");
        return;
      }
      break;
    case NodeKind::MeshMaterialList:
    case NodeKind::MeshMaterial:
      if (!SelectedNode.frame) return;
      Data.AddMeshMaterial(*SelectedNode.frame);
      break;
    case NodeKind::Materials:
    case NodeKind::Material:
      Data.AddMaterial();
      break;
    default:
      return;
  }
  afterStructureEdit();
}

void TMDIChild::EditButtonClick() {
  if (SelectedNode.kind != NodeKind::Frame) {
    OpenMaterialEditor();
    return;
  }
  Frame* frame = SelectedNode.frame;
  if (!frame) return;
  // Cancel puts these flags back, and after OK they tell whether anything changed: equal flags
  // record no undo step.
  const FrameFlags before(*frame);
  TframeF& dialog = app_.frameOptions;
  dialog.frame = frame;
  dialog.reload = true;
  const bool ok = dialog.exec() == QDialog::Accepted;
  // The dialog outlives this call, so it must not keep a pointer to a frame that a later edit may
  // delete.
  dialog.frame = nullptr;
  if (!ok) {
    before.applyTo(*frame);
    return;
  }
  if (FrameFlags(*frame) != before) {
    Data.RecordFrameOptions(*frame, before);
    SyncSelection();
    RebuildTree();
    render3d();
  }
}

void TMDIChild::OpenMaterialEditor() {
  // Stands in for a mesh when the model's own materials are edited. It lives until this method
  // returns, so the editor may use it just during the call.
  Frame temporary;
  Frame* frame = SelectedNode.frame;
  switch (SelectedNode.kind) {
    case NodeKind::MeshMaterialList:
      if (frame) frame->materialList.currentSlot = 0;
      break;
    case NodeKind::MeshMaterial:
      if (frame) frame->materialList.currentSlot = SelectedNode.index;
      break;
    case NodeKind::Materials:
    case NodeKind::Material:
      // The list names every material by its own index, so slot and material number agree: three
      // materials give 0, 1, 2, and material 2 opens at slot 2.
      for (std::size_t i = 0; i < Data.materials.size(); ++i)
        temporary.materialList.materials.push_back(static_cast<int>(i));
      temporary.materialList.currentSlot =
          SelectedNode.kind == NodeKind::Material ? SelectedNode.index : 0;
      frame = &temporary;
      break;
    default:
      return;
  }
  if (!frame || !app_.materialEditor) return;
  MaterialEditorHook& editor = *app_.materialEditor;
  // The views follow each change while the editor is open.
  editor.changed = [this] { render3d(); };
  editor.cancelled = false;
  const int start = Data.undoPos;
  const bool wasModified = Data.Modified;
  bool structure = editor.OpenMaterialEditor(Data, *frame);
  // The hook belongs to the application; clearing the callback keeps it from calling into this
  // window later.
  editor.changed = {};
  if (editor.cancelled && Data.undoPos > start) {
    // Cancel takes back all the editor did, as one step back to where the model was.
    while (Data.undoPos > start) Data.Undo();
    // With the position at 4 before and 7 after the editor, three undos lead back to 4. Dropping
    // the redo steps keeps Redo from bringing the cancelled changes back, and the modified flag
    // returns to its earlier value.
    Data.TruncateRedo();
    Data.Modified = wasModified;
    structure = true;
  }
  if (structure) {
    SyncSelection();
    RebuildTree();
  }
  render3d();
}

namespace {
// Any button other than left and right, side buttons included, counts as the middle one.
MouseButton ToolButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    default:
      return MouseButton::Middle;
  }
}
}  // namespace

void TMDIChild::showCursor(int plane, int x, int y) {
  // Both tables are indexed by plane and must keep the same order. In plane 2, z 1.5 and y -2 read
  // "Z 1.500  Y -2.000".
  const Vector w = WorldAtPixel(*TwoDWins[plane], x, y);
  static const char* const axes[3][2] = {{"X", "Y"}, {"X", "Z"}, {"Z", "Y"}};
  const float values[3][2] = {{w.x, w.y}, {w.x, w.z}, {w.z, w.y}};
  cursorText_ = QString("%1 %2  %3 %4")
                    .arg(axes[plane][0])
                    .arg(double{values[plane][0]}, 0, 'f', 3)
                    .arg(axes[plane][1])
                    .arg(double{values[plane][1]}, 0, 'f', 3);
}

void TMDIChild::TwoDLeave() {
  cursorText_.clear();
  hoverText_.clear();
}

void TMDIChild::TwoDWheel(int plane, int x, int y, double notches) {
  if (closing_ || notches == 0) return;
  // Equal turns back and forth cancel out: two notches scale by 1.5625, one notch back by 0.8, and
  // fractions from fine wheels work too.
  if (WheelZoom2D(*TwoDWins[plane], x, y, static_cast<float>(std::pow(1.25, notches)))) {
    RefreshViews();
    showCursor(plane, x, y);
  }
}

void TMDIChild::TwoDMouseDown(int plane, Qt::MouseButton button, int x, int y,
                              Qt::KeyboardModifiers modifiers) {
  if (closing_) return;
  // Tested before the paint tool, so Ctrl picks under that tool as well, but not in the middle of
  // a stroke.
  if (button == Qt::LeftButton && !painting_ &&
      ((modifiers & Qt::ControlModifier) || view.ToolMode == kSelectTool)) {
    // Makes TwoDMouseUp swallow the matching release, since the drag tools never saw this press.
    pickPress_ = true;
    pickAndSelect(PickAt2D(plane, x, y));
    return;
  }
  if (button == Qt::LeftButton && view.ToolMode == kPaintTool) {
    // The index is brought up to date before the stroke, which keeps it.
    const PickHit hit = PickAt2D(plane, x, y);
    painting_ = true;
    paintAt(hit);
    return;
  }
  MouseDown2D(*TwoDWins[plane], ToolButton(button), x, y);
  RefreshViews();
}

bool TMDIChild::TwoDDoubleClick(int plane, Qt::MouseButton button, int x, int y,
                                Qt::KeyboardModifiers modifiers) {
  if (closing_ || button != Qt::LeftButton ||
      !((modifiers & Qt::ControlModifier) || view.ToolMode == kSelectTool))
    return false;
  // Qt sends the double click in place of the second press, so the release that follows it must be
  // swallowed as well.
  pickPress_ = true;
  const PickHit hit = PickAt2D(plane, x, y);
  pickAndSelect(hit);
  // The hit is checked too, because a click on empty space can leave an earlier frame selected,
  // whose options should not open.
  if (hit && SelectedNode.kind == NodeKind::Frame) EditButtonClick();
  return true;
}

void TMDIChild::TwoDMouseMove(int plane, int x, int y) {
  if (closing_) return;
  if (painting_) {
    paintAt(PickAt2D(plane, x, y));
  } else {
    MouseMove2D(*TwoDWins[plane], x, y);
    RefreshViews();
  }
  // The frame under the pointer, while no drag changes the model.
  if (painting_ || TwoDWins[plane]->dragButtons == 0) showHover(PickAt2D(plane, x, y));
  // Comes last, because a drag may have moved the view and with it the world point under the
  // pointer.
  showCursor(plane, x, y);
}

// Turns a finished drag into one document edit from the matrix before to the matrix after. The
// callback holds this window and must not outlive it.
FrameMatrixRecorder TMDIChild::matrixRecorder() {
  return [this](Frame& frame, const FrameTransformMatrix& before,
                const FrameTransformMatrix& after) { Data.SetFrameMatrix(frame, before, after); };
}

void TMDIChild::EndDrags() {
  for (auto& plane : TwoDWins) EndDrag2D(*plane, matrixRecorder());
  endPaint();
}

// A left release first ends a pick, then a stroke, and reaches the drag tools just when neither
// was running.
void TMDIChild::TwoDMouseUp(int plane, Qt::MouseButton button, int x, int y) {
  if (closing_) return;
  if (button == Qt::LeftButton && pickPress_) {
    pickPress_ = false;
    return;
  }
  if (button == Qt::LeftButton && painting_) {
    endPaint();
    return;
  }
  MouseUp2D(*TwoDWins[plane], x, y, matrixRecorder());
  // The button is up for the other planes too. One left marked as dragging would show no hover
  // name in TwoDMouseMove.
  for (int other = 0; other < 3; ++other) {
    if (other != plane) TwoDWins[other]->dragButtons = 0;
  }
  RefreshViews();
}

}  // namespace cme
