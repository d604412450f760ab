// TimelinePanel: a model window's animation controls, under its structure tree and tools: play,
// pause, stop (back to the rest pose), loop, a slider to scrub, the current time in ticks and
// seconds, the speed in ticks per second, and the commands on keys (set a key at the current
// time, delete the selected frame's animation, retime). It shows a Timeline's state and hands
// every action to its owner; it never changes the model itself.
#pragma once

#include <QGroupBox>
#include <functional>

#include "core/animation/timeline.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace cme {

class TimelinePanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TimelinePanel(QWidget* parent = nullptr);

  // Shows the timeline's state: buttons, slider range and place, time, speed.
  void showState(const Timeline& timeline);
  // Whether a frame that can take a key, or one with animation, is selected.
  void setFrameCommands(bool canSetKey, bool canDelete);

  std::function<void()> onPlay, onPause, onStop, onSetKey, onDeleteAnimation, onRetime;
  std::function<void(bool)> onLoop;
  std::function<void(int)> onScrub;  // the slider's tick
  std::function<void(int)> onSpeed;  // ticks per second

  QPushButton* playButton() const { return play_; }
  QPushButton* pauseButton() const { return pause_; }
  QPushButton* stopButton() const { return stop_; }
  QCheckBox* loopBox() const { return loop_; }
  QSlider* slider() const { return slider_; }
  QLabel* timeLabel() const { return time_; }
  QSpinBox* speedBox() const { return speed_; }
  QPushButton* setKeyButton() const { return setKey_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* retimeButton() const { return retime_; }

 private:
  QPushButton* play_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* stop_ = nullptr;
  QCheckBox* loop_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* time_ = nullptr;
  QSpinBox* speed_ = nullptr;
  QPushButton* setKey_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* retime_ = nullptr;
  bool showing_ = false;  // the widgets are being set from the state: their signals are ours
};

}  // namespace cme
