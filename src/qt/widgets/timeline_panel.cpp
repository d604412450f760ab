/*
 * Builds the playback controls and connects them to callbacks that the owner sets. Data runs two
 * ways: showState() copies a Timeline into the widgets, and user actions leave through the
 * std::function members. The flag showing_ keeps the two apart, so that values written by
 * showState() do not come back as user edits. The two commands that depend on the selected frame
 * are enabled through setFrameCommands() instead.
 */
#include "qt/widgets/timeline_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace cme {

namespace {

// The parent widget owns the button and deletes it, so the panel can keep plain pointers.
QPushButton* button(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// A callback the owner has not set is empty, and calling an empty std::function would throw.
void call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

TimelinePanel::TimelinePanel(QWidget* parent) : QGroupBox("Animation", parent) {
  setObjectName("TimelinePanel");
  // The panel never widens the column it sits in: its captions are short and its slider
  // shrinks.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setStyleSheet("QPushButton { padding: 3px 2px; }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(3);

  auto* transport = new QHBoxLayout;
  transport->setSpacing(2);
  play_ = button("Play", "PlayButton", this);
  pause_ = button("Pause", "PauseButton", this);
  stop_ = button("Stop", "StopButton", this);
  for (QPushButton* b : {play_, pause_, stop_}) transport->addWidget(b);
  layout->addLayout(transport);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("TimeSlider");
  layout->addWidget(slider_);
  time_ = new QLabel(this);
  time_->setObjectName("TimeLabel");
  layout->addWidget(time_);

  auto* speedRow = new QHBoxLayout;
  loop_ = new QCheckBox("Loop", this);
  loop_->setObjectName("LoopBox");
  speedRow->addWidget(loop_);
  speedRow->addStretch();
  auto* speedLabel = new QLabel("Ticks/s", this);
  speedRow->addWidget(speedLabel);
  speed_ = new QSpinBox(this);
  speed_->setObjectName("SpeedBox");
  // Raising the minimum to 1 moves the box's initial value from 0 to 1. The signal is not
  // connected yet, so onSpeed hears nothing of it.
  speed_->setRange(1, 1000000);
  speed_->setToolTip("Ticks per second: the file's AnimTicksPerSecond, else 4800");
  speedLabel->setBuddy(speed_);
  speedRow->addWidget(speed_);
  layout->addLayout(speedRow);

  auto* commands = new QGridLayout;
  commands->setSpacing(2);
  setKey_ = button("Set Key", "SetKeyButton", this);
  setKey_->setToolTip("A key at the current time from the selected frame's own transform");
  retime_ = button("Retime...", "RetimeButton", this);
  delete_ = button("Delete Keys", "DeleteAnimationButton", this);
  delete_->setToolTip("Delete the selected frame's animation");
  commands->addWidget(setKey_, 0, 0);
  commands->addWidget(retime_, 0, 1);
  commands->addWidget(delete_, 1, 0, 1, 2);
  layout->addLayout(commands);

  // Enabling or disabling a button does not emit clicked, so these handlers need no showing_ test.
  // Each lambda reads its callback at click time, so the owner may set it after construction.
  connect(play_, &QPushButton::clicked, this, [this] { call(onPlay); });
  connect(pause_, &QPushButton::clicked, this, [this] { call(onPause); });
  connect(stop_, &QPushButton::clicked, this, [this] { call(onStop); });
  connect(setKey_, &QPushButton::clicked, this, [this] { call(onSetKey); });
  connect(delete_, &QPushButton::clicked, this, [this] { call(onDeleteAnimation); });
  connect(retime_, &QPushButton::clicked, this, [this] { call(onRetime); });
  // Unlike clicked, toggled also fires when code sets the state, as does valueChanged below; hence
  // the showing_ test.
  connect(loop_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && onLoop) onLoop(on);
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int tick) {
    if (!showing_ && onScrub) onScrub(tick);
  });
  connect(speed_, &QSpinBox::valueChanged, this, [this](int ticks) {
    if (!showing_ && onSpeed) onSpeed(ticks);
  });
}

void TimelinePanel::showState(const Timeline& t) {
  showing_ = true;
  const bool playing = t.state() == Timeline::State::Playing;
  play_->setEnabled(t.hasKeys() && !playing);
  pause_->setEnabled(playing);
  stop_->setEnabled(t.posed());
  slider_->setEnabled(t.hasKeys());
  // The slider clamps its value to the new range and may emit valueChanged: standing at 500, it
  // moves to 300 when the range becomes 0 to 300. Without showing_ the owner would get that as
  // onScrub(300).
  slider_->setRange(t.firstTick(), t.lastTick());
  // Rounds down on both sides of zero: 12.7 gives 12 and -0.5 gives -1, where the cast alone would
  // give 0.
  slider_->setValue(static_cast<int>(std::floor(t.tick())));
  loop_->setChecked(t.loop);
  speed_->setValue(t.ticksPerSecond);
  time_->setText(t.posed() ? QString::fromStdString(t.TimeText()) : QString("Rest pose"));
  retime_->setEnabled(t.hasKeys());
  showing_ = false;
}

void TimelinePanel::setFrameCommands(bool canSetKey, bool canDelete) {
  setKey_->setEnabled(canSetKey);
  delete_->setEnabled(canDelete);
}

}  // namespace cme
