/*
 * Turns each frame's own matrix into a world matrix in one pre-order walk, with the animation
 * applied or as stored, and sums up which frames are animated and when. The posing functions
 * differ only in the callable they hand to the shared walk. The summary uses a stack of its own
 * but counts frames in the same order, so a channel's walkIndex also indexes FramePose::world and
 * parent.
 */
#include "core/animation/frame_pose.h"

#include <algorithm>

#include "core/animation/key_channel.h"
#include "core/base/view_math.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

template <class Local>
void walk(Frame& root, FramePose& pose, Local local) {
  // Cleared first, so a caller can reuse one FramePose for a whole sequence.
  pose.world.clear();
  pose.parent.clear();
  // The world transform and the walk index of the frame last visited at each depth: a frame's
  // parent is the one last visited one level up.
  std::vector<FrameTransformMatrix> levels;
  std::vector<int> indices;
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    const Frame& frame = cursor.GetFramePtr();
    const auto d = static_cast<std::size_t>(cursor.depth);
    // Entries deeper than the current frame may be stale, but pre-order overwrites a depth before
    // its children read it.
    if (levels.size() <= d) {
      levels.resize(d + 1);
      indices.resize(d + 1);
    }
    const FrameTransformMatrix own = local(frame);
    levels[d] = d == 0 ? own : MatrixMatrix(own, levels[d - 1]);
    indices[d] = static_cast<int>(pose.world.size());
    // For a root with children A and B, where A has a child A1, the parents are -1, 0, 1, 0: B
    // still finds the root at depth 0.
    pose.parent.push_back(d == 0 ? -1 : indices[d - 1]);
    pose.world.push_back(levels[d]);
  } while (cursor.IncRenderList());
}

}  // namespace

void PoseFrames(Frame& root, double time, FramePose& pose) {
  walk(root, pose, [time](const Frame& frame) {
    // A copy, so posing never changes the model.
    FrameTransformMatrix local = frame.frameMatrix;
    if (frame.hasAnimation) ApplyChannel(frame.animationKey, time, local);
    return local;
  });
}

void RestPose(Frame& root, FramePose& pose) {
  walk(root, pose, [](const Frame& frame) { return frame.frameMatrix; });
}

FrameChannel DescribeChannel(const Frame& frame) {
  FrameChannel c;
  c.name = frame.name;
  c.keyType = frame.animationKey.keyType;
  c.keyCount = frame.animationKey.keys.size();
  c.played = IsPlayedKeyType(c.keyType);
  // The keys need not be sorted. Without keys both iterators are end() and the times stay 0.
  const auto [lo, hi] = std::minmax_element(
      frame.animationKey.keys.begin(), frame.animationKey.keys.end(),
      [](const TimedFloatKeys& a, const TimedFloatKeys& b) { return a.time < b.time; });
  if (lo != frame.animationKey.keys.end()) {
    c.firstTime = lo->time;
    c.lastTime = hi->time;
  }
  return c;
}

AnimationSummary SummarizeAnimation(const Frame& root) {
  AnimationSummary summary;
  // The frames in the order of the frame walk: each before its children, children in order.
  std::vector<const Frame*> stack{&root};
  int index = 0;
  while (!stack.empty()) {
    const Frame& frame = *stack.back();
    stack.pop_back();
    // Pushed in reverse, so the first child is popped first.
    for (auto c = frame.children.rbegin(); c != frame.children.rend(); ++c) stack.push_back(&*c);
    if (frame.hasAnimation) {
      FrameChannel c = DescribeChannel(frame);
      c.walkIndex = index;
      if (c.keyCount > 0) {
        // The first channel with keys sets the range outright; otherwise the initial 0 would win
        // over keys at 20 to 40.
        summary.firstTime =
            summary.hasKeys ? std::min(summary.firstTime, c.firstTime) : c.firstTime;
        summary.lastTime = summary.hasKeys ? std::max(summary.lastTime, c.lastTime) : c.lastTime;
        summary.hasKeys = true;
      }
      summary.channels.push_back(std::move(c));
    }
    // Counts frames without animation too, as the pose walk does.
    ++index;
  }
  return summary;
}

std::string ChannelText(const FrameChannel& c) {
  std::string text = c.played ? std::string(KeyTypeName(c.keyType))
                              : "key type " + std::to_string(c.keyType) + ", not played";
  text += ", " + std::to_string(c.keyCount) + (c.keyCount == 1 ? " key" : " keys");
  if (c.keyCount > 0)
    text += ", ticks " + std::to_string(c.firstTime) + " to " + std::to_string(c.lastTime);
  return text;
}

int TicksPerSecond(const Model& model) {
  // A zero or negative rate counts as not given.
  return model.animTicksPerSecond > 0 ? model.animTicksPerSecond : kDefaultTicksPerSecond;
}

}  // namespace cme
