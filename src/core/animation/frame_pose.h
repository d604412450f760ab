// The posed frame tree: every frame's world transform at a time of the model's animation, through
// the same pre-order walk and the same products as the rest pose (FrameCursor::GetFrameMatrix),
// and what a model's animation holds (its animated frames, their channels and the time range).
#pragma once

#include <string>
#include <vector>

#include "core/base/vectors.h"
#include "core/scene/model.h"

namespace cme {

// World transforms of the frames in the order of the frame walk (pre-order, the root first),
// with the place of each frame's parent in that order (-1 for the root).
struct FramePose {
  std::vector<FrameTransformMatrix> world;
  std::vector<int> parent;
};

// The pose at `time` (ticks): each frame's own transform with its channel applied
// (ApplyChannel), multiplied as local(d)·…·local(1)·local(root). Frames without a played
// channel keep their own transform.
void PoseFrames(Frame& root, double time, FramePose& pose);
// The rest pose: the same walk with no key applied.
void RestPose(Frame& root, FramePose& pose);

// One animated frame (hasAnimation) as the timeline and the tool list it.
struct FrameChannel {
  std::string name;
  int walkIndex = 0;  // its place in the frame walk
  int keyType = 0;
  std::size_t keyCount = 0;
  int firstTime = 0, lastTime = 0;  // of its keys, in ticks; 0 and 0 without keys
  bool played = false;              // a key type that is played
};

struct AnimationSummary {
  std::vector<FrameChannel> channels;
  int firstTime = 0, lastTime = 0;  // over every channel with keys
  bool hasKeys = false;             // some frame has a key
};

AnimationSummary SummarizeAnimation(const Frame& root);
// One frame's channel as the summary lists it (walkIndex 0).
FrameChannel DescribeChannel(const Frame& frame);
// The channel in words: "rotation, 5 keys, ticks 0 to 160", or for a type that is not played
// "key type 3, not played, 2 keys, ticks 0 to 40".
std::string ChannelText(const FrameChannel& channel);

// The ticks per second of the model's keys: the file's AnimTicksPerSecond, or the DirectX
// default.
int TicksPerSecond(const Model& model);

}  // namespace cme
