// Timeline: the play state of one model window's animation, without a toolkit. Stopped is the
// rest pose (the views draw the model itself); playing and paused pose the model at the current
// tick. The shell calls Advance with the seconds since the last picture while playing, and asks
// for the pose to hand to its views. Nothing here changes the model.
#pragma once

#include <string>

#include "core/animation/frame_pose.h"
#include "core/scene/model.h"

namespace cme {

class Timeline {
 public:
  enum class State { Stopped, Playing, Paused };

  // Takes the model's time range and speed; stopped at its first key.
  void Reset(Model& model);
  // The range again after an edit of the keys (the state and the tick stay, within the range).
  void Refresh(Model& model);

  bool hasKeys() const { return hasKeys_; }
  State state() const { return state_; }
  bool posed() const { return state_ != State::Stopped; }

  void Play();  // from the start again when a play without loop had reached the end
  void Pause();
  void Stop();  // back to the rest pose, the tick to the first key
  // Scrubbing: the model posed at `tick` (kept within the range); a stopped timeline pauses.
  void SetTick(double tick);
  // Moves a playing timeline on by `seconds`. At the last key it starts again from the first
  // when looping, else it pauses there. True when the tick changed.
  bool Advance(double seconds);

  bool loop = true;
  int ticksPerSecond = 4800;  // the speed; the file's, else the DirectX default

  double tick() const { return tick_; }
  int firstTick() const { return first_; }
  int lastTick() const { return last_; }
  double seconds() const { return (tick_ - first_) / ticksPerSecond; }
  // "Tick 40 of 0-160, 0.250 s".
  std::string TimeText() const;

  // The pose at the current tick; only meaningful while posed().
  const FramePose& Pose(Model& model);

 private:
  State state_ = State::Stopped;
  bool hasKeys_ = false;
  int first_ = 0, last_ = 0;
  double tick_ = 0;
  FramePose pose_;
};

}  // namespace cme
