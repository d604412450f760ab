/*
 * Runs mesh edits chosen from a menu on the selected frame or, with the Whole Model action
 * checked, on the whole model. A command first settles its window and frame, then takes a record
 * of the meshes as they are, runs the tool, and hands the record over as the edit's undo step
 * before the window is refreshed. Simplifying puts a dialog between the record and the final run:
 * its previews change the real meshes, each time starting from the record, and cancelling restores
 * them. The menu must be built before commands are updated or run, since the Whole Model state is
 * read from its action.
 */
#include "qt/widgets/mesh_tools.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

namespace {

// Names the edit for the record taken before it. Normals splits in two by mode, while Simplify and
// MaxFaces share one operation.
MeshOperation operationOf(const MeshTool& tool) {
  using K = MeshTool::Kind;
  switch (tool.kind) {
    case K::Weld:
      return MeshOperation::Weld;
    case K::Normals:
      return tool.normals == NormalMode::Flat ? MeshOperation::FlatNormals
                                              : MeshOperation::SmoothNormals;
    case K::Flip:
      return MeshOperation::Flip;
    case K::FixWinding:
      return MeshOperation::FixWinding;
    case K::ApplyTransforms:
      return MeshOperation::ApplyTransforms;
    case K::Scale:
      return MeshOperation::Scale;
    case K::Mirror:
      return MeshOperation::Mirror;
    case K::Simplify:
    case K::MaxFaces:
      return MeshOperation::Simplify;
    case K::Optimise:
      return MeshOperation::Optimise;
  }
  return MeshOperation::Weld;
}

std::vector<DataHandler::MeshTarget> targetsOf(const std::vector<MeshToolFrame>& frames) {
  std::vector<DataHandler::MeshTarget> targets;
  targets.reserve(frames.size());
  for (const MeshToolFrame& f : frames) targets.push_back({f.frame, f.mesh});
  return targets;
}

MeshTool tool(MeshTool::Kind kind) {
  MeshTool t;
  t.kind = kind;
  return t;
}

}  // namespace

MeshTools::MeshTools(TMainForm& form) : QObject(&form), form_(form) {}

// The name serves both as the object name and as the key in actions_, by which updateCommands
// tells the actions apart. The menu owns the action.
QAction* MeshTools::add(QMenu& menu, const std::string& name, const char* caption,
                        const char* hint) {
  QAction* a = menu.addAction(caption);
  a->setObjectName(QString::fromStdString(name));
  a->setStatusTip(hint);
  actions_[name] = a;
  return a;
}

// Looks up with find, so an unknown name gives null and adds no empty entry to the map.
QAction* MeshTools::action(const std::string& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void MeshTools::buildMenu(QMenu& menu) {
  using K = MeshTool::Kind;
  menu.setObjectName("FrameMenu");
  menu.menuAction()->setStatusTip("Mesh tools");
  const auto on = [this](QAction* a, auto handler) {
    connect(a, &QAction::triggered, this, handler);
  };
  on(add(menu, "FrameWeld", "&Weld", "Merge the vertices at the same place"),
     [this] { run(tool(K::Weld)); });
  on(add(menu, "FrameWeldWithin", "Weld W&ithin...",
         "Merge the vertices closer than a distance whose attributes agree as closely"),
     [this] {
       bool ok = false;
       const double eps =
           QInputDialog::getDouble(&form_, "Weld Within", "Distance:", 0.001, 0, 1e9, 6, &ok);
       if (!ok) return;
       MeshTool t = tool(K::Weld);
       t.value = static_cast<float>(eps);
       run(t);
     });
  menu.addSeparator();
  on(add(menu, "FrameSmoothNormals", "&Smooth Normals...",
         "Smooth normals across the edges whose faces meet at less than an angle"),
     [this] {
       bool ok = false;
       const double angle = QInputDialog::getDouble(
           &form_, "Smooth Normals",
           "Smooth where faces meet at less than (degrees):", kDefaultSmoothAngle, 0, 180, 1, &ok);
       if (!ok) return;
       MeshTool t = tool(K::Normals);
       t.value = static_cast<float>(angle);
       run(t);
     });
  on(add(menu, "FrameFlatNormals", "F&lat Normals", "One normal per face"), [this] {
    MeshTool t = tool(K::Normals);
    t.normals = NormalMode::Flat;
    run(t);
  });
  on(add(menu, "FrameFlip", "&Flip Faces", "Show the other side of every face"),
     [this] { run(tool(K::Flip)); });
  on(add(menu, "FrameFixWinding", "Fix Wi&nding",
         "Turn the faces of each piece the way most of them face, outwards where it is closed"),
     [this] { run(tool(K::FixWinding)); });
  menu.addSeparator();
  on(add(menu, "FrameApplyTransforms", "&Apply Transforms",
         "Bake the frame's transform into its mesh, leaving it the identity"),
     [this] { run(tool(K::ApplyTransforms)); });
  on(add(menu, "FrameScale", "S&cale...", "Scale the meshes"), [this] {
    bool ok = false;
    const double factor = QInputDialog::getDouble(&form_, "Scale", "Factor:", 1, -1e6, 1e6, 6, &ok);
    // Negative factors pass, but zero is refused because it would collapse the meshes to a point.
    if (!ok || factor == 0) return;
    MeshTool t = tool(K::Scale);
    t.value = static_cast<float>(factor);
    run(t);
  });
  QMenu* mirror = menu.addMenu("&Mirror");
  const std::pair<const char*, Axis> axes[] = {{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}};
  for (const auto& entry : axes) {
    // The handler runs long after this loop has ended, so it captures its own copy of the axis.
    const Axis axis = entry.second;
    const std::string caption = std::string("Across &") + entry.first;
    on(add(*mirror, std::string("FrameMirror") + entry.first, caption.c_str(),
           "Mirror the meshes, their faces still facing out"),
       [this, axis] {
         MeshTool t = tool(K::Mirror);
         t.axis = axis;
         run(t);
       });
  }
  menu.addSeparator();
  on(add(menu, "FrameSimplify", "Sim&plify...", "Fewer faces in the same shape"),
     [this] { simplify(); });
  on(add(menu, "FrameOptimise", "&Optimise",
         "Order faces and vertices to draw fastest; the picture stays the same"),
     [this] { run(tool(K::Optimise)); });
  menu.addSeparator();
  // This action has no handler; start and updateCommands read its checked state when they need it.
  QAction* whole = add(menu, "FrameWholeModel", "Whole Mo&del",
                       "The tools above work on every mesh of the model");
  whole->setCheckable(true);
}

// A null `frame` beside a non-null result means the whole model, so callers must test the returned
// window, not the frame. Drags are ended only once the tool is sure to go ahead.
TMDIChild* MeshTools::start(Frame*& frame) {
  TMDIChild* child = form_.activeChild();
  if (!child) return nullptr;
  const bool whole = action("FrameWholeModel")->isChecked();
  frame = whole ? nullptr : child->SelectedNode.frame;
  if (!frame && !whole) return nullptr;
  child->EndDrags();
  return child;
}

void MeshTools::redraw(TMDIChild& child) {
  child.view.ThreeDDirty = true;
  child.view.TwoDDirty = true;
  child.RefreshViews();
}

// Applying transforms needs only a selected frame, as a frame without a mesh still has a
// transform; the other tools need a mesh there. Whole Model itself needs just an open window.
void MeshTools::updateCommands(TMDIChild* child) {
  const bool whole = action("FrameWholeModel")->isChecked();
  Frame* frame = child ? child->SelectedNode.frame : nullptr;
  const bool mesh = child && (whole || (frame && frame->hasMesh));
  for (auto& [name, a] : actions_) {
    if (name == "FrameWholeModel") {
      a->setEnabled(child != nullptr);
    } else if (name == "FrameApplyTransforms") {
      a->setEnabled(child && (whole || frame));
    } else {
      a->setEnabled(mesh);
    }
  }
}

// Completes a finished edit. Previews call redraw alone, which leaves the tree and the status bar
// untouched.
void MeshTools::refresh(TMDIChild& child, const std::string& note) {
  redraw(child);
  child.SyncSelection();
  child.RebuildTree();
  form_.statusBar()->showMessage(QString::fromStdString(note), 10000);
}

void MeshTools::run(const MeshTool& t) {
  Frame* selected = nullptr;
  TMDIChild* child = start(selected);
  if (!child) return;
  DataHandler& data = child->Data;
  // Must come before RunMeshTool, which changes the meshes in place; afterwards the old state
  // could no longer be recorded.
  MeshEditRecord before =
      data.MeshesBefore(operationOf(t), targetsOf(MeshToolFrames(t, data, selected)));
  const std::string note = RunMeshTool(t, data, selected);
  data.RecordMeshEdit(std::move(before));
  refresh(*child, note);
}

void MeshTools::simplify() {
  Frame* selected = nullptr;
  TMDIChild* child = start(selected);
  if (!child) return;
  DataHandler& data = child->Data;
  const std::size_t faces = MeshToolFaces(data, selected);
  // Besides having nothing to simplify, a count of zero would become the divisor of the dialog's
  // share.
  if (faces == 0) return;
  MeshTool t = tool(MeshTool::Kind::MaxFaces);
  MeshEditRecord before =
      data.MeshesBefore(MeshOperation::Simplify, targetsOf(MeshToolFrames(t, data, selected)));
  std::string note;
  const auto preview = [&](std::size_t target) {
    // Without this reset each preview would simplify the previous result, and going from 100 faces
    // back up to 400 could not bring any back.
    data.ResetMeshes(before);
    t.maxFaces = target;
    note = RunMeshTool(t, data, selected);
    redraw(*child);
    return MeshToolFaces(data, selected);
  };
  SimplifyDialog dialog(&form_, faces, preview);
  // Keeping as many faces as there were counts as no edit, so it is undone like Cancel and leaves
  // no undo step.
  if (dialog.exec() != QDialog::Accepted || dialog.target() >= faces) {
    data.RestoreMeshes(before);
    redraw(*child);
    return;
  }
  // OK can be pressed within the 200 ms wait, while the meshes still show an older count, so the
  // accepted target is run once more. The record is moved away only after this last use.
  preview(dialog.target());
  data.RecordMeshEdit(std::move(before));
  refresh(*child, note);
}

SimplifyDialog::SimplifyDialog(QWidget* parent, std::size_t faces,
                               std::function<std::size_t(std::size_t)> preview)
    : QDialog(parent), preview_(std::move(preview)) {
  setObjectName("SimplifyDialog");
  setWindowTitle("Simplify");
  auto* form = new QFormLayout;
  form->addRow("Faces now:", new QLabel(QString::number(faces), this));
  faces_ = new QSpinBox(this);
  faces_->setObjectName("SimplifyFaces");
  // The spin box holds an int, so larger counts are capped. With a single face the start value is
  // 1, not 1 / 2 = 0.
  faces_->setRange(1, static_cast<int>(std::min<std::size_t>(faces, 2000000000)));
  faces_->setValue(static_cast<int>(std::max<std::size_t>(1, faces / 2)));
  faces_->setSuffix(" faces");
  form->addRow("Keep at most:", faces_);
  share_ = new QSlider(Qt::Horizontal, this);
  share_->setRange(1, 100);
  share_->setValue(50);
  form->addRow("Share:", share_);
  result_ = new QLabel(this);
  result_->setObjectName("SimplifyResult");
  form->addRow("After simplifying:", result_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  // The views follow the numbers once the user pauses, not at every step of the slider.
  wait_ = new QTimer(this);
  wait_->setSingleShot(true);
  wait_->setInterval(200);
  connect(wait_, &QTimer::timeout, this, &SimplifyDialog::showPreview);
  const double total = static_cast<double>(faces);
  connect(share_, &QSlider::valueChanged, this, [this, total](int percent) {
    // Rounds down but never below 1: with 7 faces, 50 percent gives 3.
    const int wanted = std::max(1, static_cast<int>(std::floor(total * percent / 100.0)));
    if (faces_->value() != wanted) faces_->setValue(wanted);
  });
  connect(faces_, &QSpinBox::valueChanged, this, [this, total](int value) {
    // Without the blocker the slider's whole percent would overwrite a typed number: of 1000
    // faces, 333 sets the slider to 33, which would write back 330.
    const QSignalBlocker quiet(share_);
    share_->setValue(std::max(1, static_cast<int>(std::lround(value * 100.0 / total))));
    result_->setText("...");
    // Starting a running timer begins its wait again, so a quick series of changes leads to one
    // preview, 200 ms after the last.
    wait_->start();
  });
  // The first preview runs inside the constructor, so whatever the callback uses must be ready
  // before the dialog is made.
  showPreview();
}

std::size_t SimplifyDialog::target() const { return static_cast<std::size_t>(faces_->value()); }

void SimplifyDialog::showPreview() {
  wait_->stop();
  const std::size_t made = preview_(target());
  result_->setText(QString("%1 faces").arg(made));
}

}  // namespace cme
