// What the views of a model window answer to the pointer: picking the frame under it (Select,
// or Ctrl with any tool), its name while hovering, Paint Material strokes, and the framing and
// counts the main window shows.
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeView>
#include <algorithm>

#include "core/edit/model_counts.h"
#include "core/render/view3d/three_d_view.h"
#include "core/render/view3d/view_framing.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/structure_tree_model.h"
#include "qt/widgets/three_d_win_frame.h"

namespace cme {

const PickIndex& TMDIChild::pickIndex() {
  // Built once for a state of the model; a stroke's paint changes no face's place.
  if (Data.revision() != pickRevision_ && !painting_) {
    pickIndex_.Build(Data.root);
    pickRevision_ = Data.revision();
  }
  return pickIndex_;
}

PickHit TMDIChild::PickAt2D(int plane, int x, int y) {
  if (closing_) return {};
  return pickIndex().Cast(PlaneRay(*TwoDWins[plane], x, y));
}

PickHit TMDIChild::PickAt3D(int x, int y) {
  if (closing_) return {};
  return pickIndex().Cast(PixelRay(ThreeDWin->core(), x, y));
}

void TMDIChild::SelectPickedFrame(Frame& frame) {
  for (int n = 0; n < treeModel_->nodeCount(); ++n) {
    const QModelIndex index = treeModel_->indexOfNode(n);
    const NodeData& node = treeModel_->node(index)->data;
    if (node.kind != NodeKind::Frame || node.frame != &frame) continue;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    return;
  }
}

void TMDIChild::pickAndSelect(const PickHit& hit) {
  // A click on empty space keeps the selection.
  if (hit) SelectPickedFrame(*hit.frame);
}

void TMDIChild::showHover(const PickHit& hit) {
  hoverText_ = hit ? QString::fromStdString("Frame frm-" + hit.frame->name) : QString();
}

int TMDIChild::paintMaterial() const {
  const int m = paintMaterialBox_->currentIndex();
  return m >= 0 && static_cast<std::size_t>(m) < Data.materials.size() ? m : -1;
}

void TMDIChild::fillPaintMaterials() {
  const int keep = paintMaterialBox_->currentIndex();
  paintMaterialBox_->clear();
  for (std::size_t i = 0; i < Data.materials.size(); ++i) {
    const Vector d = Data.materials[i].diffuse;
    const auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255); };
    QPixmap swatch(12, 12);
    swatch.fill(QColor(channel(d.x), channel(d.y), channel(d.z)));
    QPainter(&swatch).drawRect(0, 0, 11, 11);
    // Numbered as the tree numbers them.
    paintMaterialBox_->addItem(QIcon(swatch), QString("Material %1").arg(i + 1));
  }
  if (paintMaterialBox_->count() > 0)
    paintMaterialBox_->setCurrentIndex(std::clamp(keep, 0, paintMaterialBox_->count() - 1));
}

void TMDIChild::paintAt(const PickHit& hit) {
  const int m = paintMaterial();
  if (!hit || m < 0) return;
  const bool current = pickRevision_ == Data.revision();
  if (!Data.PaintMaterial(*hit.frame, hit.face, m)) return;
  if (current) pickRevision_ = Data.revision();
  ThreeDWin->Render();
}

void TMDIChild::endPaint() {
  if (!painting_) return;
  painting_ = false;
  Data.EndMaterialStroke();
  // A stroke may have given meshes new material slots, which the tree shows.
  RebuildTree();
}

bool TMDIChild::ThreeDMouse(QMouseEvent& event) {
  if (closing_) return false;
  const int x = event.position().toPoint().x(), y = event.position().toPoint().y();
  const bool left = event.button() == Qt::LeftButton;
  const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
  switch (event.type()) {
    case QEvent::MouseButtonPress:
      if (left && ctrl) {
        pickPress_ = true;
        pickAndSelect(PickAt3D(x, y));
        return true;
      }
      if (left && view.ToolMode == kPaintTool) {
        // The index is brought up to date before the stroke, which keeps it.
        const PickHit hit = PickAt3D(x, y);
        painting_ = true;
        paintAt(hit);
        return true;
      }
      // With Select a click picks, and a drag still turns the camera.
      if (left && view.ToolMode == kSelectTool) {
        clickPending_ = true;
        clickStart_ = {x, y};
      }
      return false;
    case QEvent::MouseMove:
      if (painting_) {
        const PickHit hit = PickAt3D(x, y);
        paintAt(hit);
        showHover(hit);
        return true;
      }
      if (ThreeDWin->core().dragButtons == 0) showHover(PickAt3D(x, y));
      return false;
    case QEvent::MouseButtonRelease:
      if (left && pickPress_) {
        pickPress_ = false;
        return true;
      }
      if (left && painting_) {
        endPaint();
        return true;
      }
      if (left && clickPending_) {
        clickPending_ = false;
        if ((QPoint(x, y) - clickStart_).manhattanLength() <= 2) pickAndSelect(PickAt3D(x, y));
      }
      return false;
    case QEvent::MouseButtonDblClick:
      if (left && (ctrl || view.ToolMode == kSelectTool)) {
        const PickHit hit = PickAt3D(x, y);
        pickAndSelect(hit);
        if (hit && SelectedNode.kind == NodeKind::Frame) EditButtonClick();
        return true;
      }
      return false;
    default:
      return false;
  }
}

QString TMDIChild::countsText() const {
  QString text = QString::fromStdString(CountsText(CountFrames(Data.root)));
  if (SelectedNode.frame)
    text += QString::fromStdString("; selected: " + CountsText(CountFrames(*SelectedNode.frame)));
  return text;
}

void TMDIChild::FitModel() {
  const ThreeDView& core = ThreeDWin->core();
  FitViewsToBox(FramesBox(Data.root, Data.root), planeSizes(), core.width, core.height, view);
  render3d();
}

void TMDIChild::FitSelected() {
  Frame& top = SelectedNode.frame ? *SelectedNode.frame : Data.root;
  const ThreeDView& core = ThreeDWin->core();
  FitViewsToBox(FramesBox(Data.root, top), planeSizes(), core.width, core.height, view);
  render3d();
}

}  // namespace cme
