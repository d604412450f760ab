/*
 * Keeps a playback position inside the key range of a model and poses its frames there. Reset or
 * Refresh must come first: they fill the range and the hasKeys_ flag that Play and SetTick check.
 * Advance moves the tick only in the Playing state, and Pose refills the one stored pose, so a
 * reference from an earlier call sees the new values.
 */
#include "core/animation/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cme {

void Timeline::Reset(Model& model) {
  state_ = State::Stopped;
  ticksPerSecond = TicksPerSecond(model);
  Refresh(model);
  tick_ = first_;
}

void Timeline::Refresh(Model& model) {
  const AnimationSummary s = SummarizeAnimation(model.root);
  hasKeys_ = s.hasKeys;
  first_ = s.firstTime;
  last_ = s.lastTime;
  tick_ = std::clamp(tick_, static_cast<double>(first_), static_cast<double>(last_));
}

void Timeline::Play() {
  if (!hasKeys_) return;
  if (tick_ >= last_ && !loop) tick_ = first_;
  state_ = State::Playing;
}

void Timeline::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void Timeline::Stop() {
  state_ = State::Stopped;
  tick_ = first_;
}

void Timeline::SetTick(double tick) {
  if (!hasKeys_ || !std::isfinite(tick)) return;
  tick_ = std::clamp(tick, static_cast<double>(first_), static_cast<double>(last_));
  if (state_ == State::Stopped) state_ = State::Paused;
}

bool Timeline::Advance(double seconds) {
  // Written as a negation so that a NaN is turned away along with zero and negative times.
  if (state_ != State::Playing || !(seconds > 0)) return false;
  const double before = tick_;
  const double span = last_ - first_;
  tick_ += seconds * ticksPerSecond;
  if (tick_ > last_) {
    if (loop && span > 0) {
      // The overshoot carries into the next round: with keys 0-160, tick 150 plus 0.005 s at 4800
      // gives 174, which becomes 14.
      tick_ = first_ + std::fmod(tick_ - first_, span);
    } else {
      tick_ = last_;
      if (!loop) state_ = State::Paused;
    }
  }
  return tick_ != before;
}

std::string Timeline::TimeText() const {
  char text[96];
  // Floored first, since %.0f alone would show 39.7 as 40.
  std::snprintf(text, sizeof text, "Tick %.0f of %d-%d, %.3f s", std::floor(tick_), first_, last_,
                seconds());
  return text;
}

const FramePose& Timeline::Pose(Model& model) {
  PoseFrames(model.root, tick_, pose_);
  return pose_;
}

}  // namespace cme
