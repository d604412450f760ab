// The structure tree, the four frame-editing buttons and the 2D mouse tools of a model window.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "app/frame_options_dialog.h"
#include "app/mdi_child.h"
#include "app/rename_frame_dialog.h"
#include "app/structure_tree.h"
#include "app/structure_tree_model.h"
#include "app/three_d_win_frame.h"
#include "app/two_d_image.h"
#include "render/tools/two_d_tools.h"

namespace cme {

// Replaces all nodes with ones built from Data. SelectedNode survives this, because
// ChildSelectedChange ignores an index that has no node.
void TMDIChild::RebuildTree() {
  // The reset leaves no node current; the selection-change event it sends carries no node.
  treeModel_->reset(BuildStructureTree(Data, Data.cursor));
  tree_->expandAll();
  tree_->header()->resizeSection(
      0, treeModel_->contentWidth(tree_->fontMetrics(), tree_->indentation()));
}

// The Add button's present caption is an input as well as a result: ButtonsForNode receives it and
// returns the caption to show next, so the outcome can depend on what the button said before.
void TMDIChild::applyButtons(const NodeData& node) {
  const TreeButtons b = ButtonsForNode(node, addButton_->text().toStdString());
  editButton_->setEnabled(b.edit);
  addButton_->setEnabled(b.add);
  deleteButton_->setEnabled(b.del);
  renameButton_->setEnabled(b.rename);
  addButton_->setText(QString::fromStdString(b.addCaption));
}

// Carries a click in the tree to the window and to Data; SyncSelection goes the other way. The 3D
// view is redrawn only when the node belongs to another frame than before, so moving between nodes
// of one frame costs no picture.
void TMDIChild::ChildSelectedChange(const QModelIndex& index) {
  const TreeNodeSpec* node = treeModel_->node(index);
  if (!node) return;
  // Must be read before SelectedNode is overwritten, or the comparison below would never see a
  // change.
  const Frame* oldFrame = SelectedNode.frame;
  SelectedNode = node->data;
  Data.selected = SelectedNode;
  applyButtons(SelectedNode);
  if (SelectedNode.frame && SelectedNode.frame != oldFrame) {
    SelectFrame(Data.root, *SelectedNode.frame);
    render3d();
  }
}

// Takes over the selection that an edit left in Data. Frames are held by value in their parent's
// list, so adding or deleting one can move others, and the frame pointer kept here from before the
// edit must not be used again.
void TMDIChild::SyncSelection() {
  SelectedNode = Data.selected;
  if (SelectedNode.kind == NodeKind::None) {
    applyButtons(NodeData{});
  } else {
    applyButtons(SelectedNode);
  }
}

// The selection is taken from Data first, since the rebuild itself selects nothing.
void TMDIChild::afterStructureEdit() {
  SyncSelection();
  RebuildTree();
  render3d();
}

// The dialog is shared through app_, so its text is set anew each time. The tree is rebuilt after
// Cancel too, but only an accepted name goes through Data.RenameFrame.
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
  // A 2D drag still under way is ended and its matrix change recorded while the dragged frame
  // still exists. This comes before the switch, so it also happens when the node turns out to be
  // of a kind that cannot be deleted.
  EndDrags();
  switch (SelectedNode.kind) {
    case NodeKind::Frame:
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

// What is added follows from the selected node: a child frame, a slot in the frame's material
// list, or a model material. A list and its entries act alike.
void TMDIChild::Addbuttonclick() {
  switch (SelectedNode.kind) {
    case NodeKind::Frame:
      if (!SelectedNode.frame) return;
      // AddFrame refuses a child beyond kMaxFrameDepth; the return then skips the refresh, as
      // nothing has changed.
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

// Frame nodes open the options dialog, all other kinds go to the material editor. The dialog works
// on the frame itself, so the flags copied beforehand serve twice: to restore the frame on Cancel,
// and as the earlier state that RecordFrameOptions receives. Accepting without a change records
// nothing and redraws nothing.
void TMDIChild::EditButtonClick() {
  if (SelectedNode.kind != NodeKind::Frame) {
    OpenMaterialEditor();
    return;
  }
  Frame* frame = SelectedNode.frame;
  if (!frame) return;
  const FrameFlags before(*frame);
  TframeF& dialog = app_.frameOptions;
  dialog.frame = frame;
  dialog.reload = true;
  const bool ok = dialog.exec() == QDialog::Accepted;
  // The dialog outlives this call, so it must not keep a pointer to a frame that may later move or
  // be deleted.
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

// The editor works on a frame's material list. For the model's own materials a temporary frame
// stands in, listing every material in order so that slot and material index agree: with three
// materials the list is 0, 1, 2, and choosing the last sets slot 2. That frame ends with this
// call.
void TMDIChild::OpenMaterialEditor() {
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
  if (app_.materialEditor->OpenMaterialEditor(Data, *frame)) {
    SyncSelection();
    RebuildTree();
  }
  // Redrawn whatever the editor returned, while the tree is rebuilt only when it returned true.
  render3d();
}

namespace {
MouseButton ToolButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    default:
      // Any button other than left and right, side buttons included, counts as the middle one.
      return MouseButton::Middle;
  }
}
}  // namespace

void TMDIChild::TwoDMouseDown(int plane, Qt::MouseButton button, int x, int y) {
  if (closing_) return;
  MouseDown2D(*TwoDWins[plane], ToolButton(button), 0, x, y);
  RefreshViews();
}

void TMDIChild::TwoDMouseMove(int plane, int x, int y) {
  if (closing_) return;
  MouseMove2D(*TwoDWins[plane], 0, x, y);
  RefreshViews();
}

// Gives the 2D tools a way to hand a finished drag to Data with the matrices from before and after
// it. The function captures this window, so it must not be kept longer than the window lives.
FrameMatrixRecorder TMDIChild::matrixRecorder() {
  return [this](Frame& frame, const FrameTransformMatrix& before,
                const FrameTransformMatrix& after) { Data.SetFrameMatrix(frame, before, after); };
}

void TMDIChild::EndDrags() {
  for (auto& plane : TwoDWins) EndDrag2D(*plane, matrixRecorder());
}

void TMDIChild::TwoDMouseUp(int plane, Qt::MouseButton button, int x, int y) {
  if (closing_) return;
  MouseUp2D(*TwoDWins[plane], ToolButton(button), 0, x, y, matrixRecorder());
  // The release reaches one plane only, so the button state of the other two is cleared here;
  // otherwise they could go on as if a button were still held.
  for (int other = 0; other < 3; ++other) {
    if (other != plane) TwoDWins[other]->dragButtons = 0;
  }
  RefreshViews();
}

}  // namespace cme
