// A model window's animation: the timeline panel's actions, playing on a timer, the pose handed
// to the views, and the commands on keys with the retime question.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/animation/key_channel.h"
#include "core/render/view3d/three_d_view.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/timeline_panel.h"
#include "qt/widgets/two_d_image.h"

namespace cme {

namespace {

// About 30 pictures a second while playing; nothing runs while the timeline is not playing.
constexpr int kPlayInterval = 33;

}  // namespace

// Connects the panel's actions to this window and creates the play timer, which showTimeline and
// AnimationChanged use unchecked, so this must run before either. The panel is created without a
// parent, so the caller has to place it where something owns it. The speed action goes through
// timelinePanel_, which must be set before that action can fire.
TimelinePanel* TMDIChild::buildTimeline() {
  auto* panel = new TimelinePanel;
  panel->onPlay = [this] { PlayAnimation(); };
  panel->onPause = [this] { PauseAnimation(); };
  panel->onStop = [this] { StopAnimation(); };
  panel->onLoop = [this](bool on) { timeline_.loop = on; };
  panel->onScrub = [this](int tick) { ScrubAnimation(tick); };
  panel->onSpeed = [this](int ticks) {
    timeline_.ticksPerSecond = ticks;
    timelinePanel_->showState(timeline_);
  };
  panel->onSetKey = [this] { SetKeyClick(); };
  panel->onDeleteAnimation = [this] { DeleteAnimationClick(); };
  panel->onRetime = [this] { RetimeClick(); };
  playTimer_ = new QTimer(this);
  playTimer_->setInterval(kPlayInterval);
  // Each step is the time really measured since the last one, not the nominal interval, so a late
  // timer does not slow the animation: a tick after 50 ms advances it by 0.05 seconds.
  connect(playTimer_, &QTimer::timeout, this,
          [this] { AdvanceAnimation(static_cast<double>(playClock_.restart()) / 1000.0); });
  return panel;
}

// For a newly shown model. Unlike AnimationChanged, it stops playing and hides the panel when
// there are no keys.
void TMDIChild::showTimeline() {
  playTimer_->stop();
  timeline_.Reset(Data);
  timelinePanel_->setVisible(timeline_.hasKeys());
  timelinePanel_->showState(timeline_);
}

// RebuildTree ends with this call, so edits that rebuild the tree need not make it themselves.
// Playing goes on as long as keys remain.
void TMDIChild::AnimationChanged() {
  timeline_.Refresh(Data);
  // Once shown, the panel stays for the window's model, so that keys can be set again after
  // the last channel was deleted.
  if (timeline_.hasKeys()) timelinePanel_->show();
  if (!timeline_.hasKeys()) {
    playTimer_->stop();
    timeline_.Stop();
  }
  timelinePanel_->showState(timeline_);
  applyButtons(SelectedNode);
}

// The 3D view and the planes are handed the same pointer into the timeline's result; null stands
// for the rest pose. Bones are drawn just while a pose is shown.
void TMDIChild::applyPose() {
  const FramePose* pose = timeline_.posed() ? &timeline_.Pose(Data) : nullptr;
  ThreeDWin->core().pose = pose;
  ThreeDWin->core().drawBones = pose != nullptr;
  for (auto& plane : TwoDWins) {
    plane->pose = pose;
    plane->drawBones = pose != nullptr;
  }
}

void TMDIChild::PlayAnimation() {
  timeline_.Play();
  if (timeline_.state() == Timeline::State::Playing) {
    // The clock starts afresh before the timer, so the first step does not count the time spent
    // paused or stopped. When Play leaves the timeline in another state, neither starts.
    playClock_.start();
    playTimer_->start();
  }
  timelinePanel_->showState(timeline_);
  render3d();
}

void TMDIChild::PauseAnimation() {
  timeline_.Pause();
  playTimer_->stop();
  timelinePanel_->showState(timeline_);
}

void TMDIChild::StopAnimation() {
  timeline_.Stop();
  playTimer_->stop();
  timelinePanel_->showState(timeline_);
  render3d();
}

// The timer is left alone here: if SetTick ends playing, the next AdvanceAnimation sees the state
// and stops it.
void TMDIChild::ScrubAnimation(int tick) {
  timeline_.SetTick(tick);
  timelinePanel_->showState(timeline_);
  render3d();
}

void TMDIChild::AdvanceAnimation(double seconds) {
  const bool moved = timeline_.Advance(seconds);
  // The state is read after the step, because Advance itself may end playing. The panel is
  // refreshed either way, but a picture is asked for just when the pose moved.
  if (timeline_.state() != Timeline::State::Playing) playTimer_->stop();
  timelinePanel_->showState(timeline_);
  if (moved) render3d();
}

void TMDIChild::SetKeyClick() {
  Frame* frame = SelectedNode.kind == NodeKind::Frame ? SelectedNode.frame : nullptr;
  if (!frame) return;
  EndDrags();
  // Playing leaves the tick between whole numbers, and the key goes to the whole tick at or before
  // it: 12.9 gives 12.
  const int tick = static_cast<int>(std::floor(timeline_.tick()));
  if (Data.SetKey(*frame, tick)) {
    SyncSelection();
    RebuildTree();
    render3d();
  }
}

void TMDIChild::DeleteAnimationClick() {
  Frame* frame = SelectedNode.kind == NodeKind::Frame ? SelectedNode.frame : nullptr;
  if (!frame || !frame->hasAnimation) return;
  EndDrags();
  Data.DeleteAnimation(*frame);
  // The selection is synced before the rebuild, since RebuildTree reaches applyButtons, which
  // reads the frame through SelectedNode.
  SyncSelection();
  RebuildTree();
  render3d();
}

void TMDIChild::RetimeClick() {
  QDialog dialog(this);
  dialog.setObjectName("RetimeDialog");
  dialog.setWindowTitle("Retime Animation");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* factor = new QDoubleSpinBox(&dialog);
  factor->setObjectName("RetimeFactor");
  factor->setDecimals(4);
  factor->setRange(-1000, 1000);
  factor->setValue(1);
  auto* shift = new QSpinBox(&dialog);
  shift->setObjectName("RetimeShift");
  shift->setRange(-100000000, 100000000);
  form->addRow("Scale key times by", factor);
  form->addRow("Then shift them by (ticks)", shift);
  layout->addLayout(form);
  // The frame is taken before the dialog runs and used after it. CheckFileOnDisk puts off a reload
  // while a modal dialog is open, so the model is not replaced under this pointer meanwhile.
  Frame* frame = SelectedNode.kind == NodeKind::Frame ? SelectedNode.frame : nullptr;
  auto* whole = new QRadioButton("Every animated frame", &dialog);
  whole->setObjectName("RetimeModel");
  auto* selected = new QRadioButton("The selected frame", &dialog);
  selected->setObjectName("RetimeFrame");
  selected->setEnabled(frame && frame->hasAnimation);
  whole->setChecked(true);
  layout->addWidget(whole);
  layout->addWidget(selected);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return;
  EndDrags();
  // A null frame means the whole model. The frame choice is enabled just for an animated frame, so
  // when it is checked the pointer is not null. With factor 2 and shift 10, a key at tick 100 is
  // meant to land on 210.
  if (Data.RetimeAnimation(selected->isChecked() ? frame : nullptr, factor->value(),
                           shift->value())) {
    SyncSelection();
    RebuildTree();
    render3d();
  } else {
    app_.ports.messages.ShowMessage("Key times would leave the range of ticks", "Retime Animation");
  }
}

}  // namespace cme
