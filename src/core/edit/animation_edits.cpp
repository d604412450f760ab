// The document's edits of animation keys: deleting a frame's channel, retiming keys and setting a
// key from a frame's own transform. Each is one AnimationRecord holding the channels before and
// after.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/animation/key_channel.h"
#include "core/edit/data_handler.h"

namespace cme {

namespace {

// Fills only the old half of a channel, so it has to run before the frame is changed; the caller
// adds the new half.
AnimationRecord::Channel before(const FrameAddress& address, const Frame& f) {
  AnimationRecord::Channel c;
  c.frame = address;
  c.oldHas = f.hasAnimation;
  c.oldKey = f.animationKey;
  return c;
}

// Walks the tree parent first and skips channels that hold no keys, as there is nothing to retime
// in them.
void collectAnimated(Frame& f, std::vector<Frame*>& out) {
  if (f.hasAnimation && !f.animationKey.keys.empty()) out.push_back(&f);
  for (Frame& c : f.children) collectAnimated(c, out);
}

}  // namespace

void DataHandler::DeleteAnimation(Frame& frame) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0 || !frame.hasAnimation) return;
  beginEdit();
  AnimationRecord r;
  r.edit = AnimationRecord::Edit::Delete;
  r.channels.push_back(before(address, frame));
  frame.hasAnimation = false;
  frame.animationKey = {};
  record(std::move(r));
}

bool DataHandler::RetimeAnimation(Frame* frame, double factor, double shift) {
  std::vector<Frame*> frames;
  if (frame) {
    if (frame->hasAnimation && !frame->animationKey.keys.empty()) frames.push_back(frame);
  } else {
    // Recursion is safe to kMaxFrameDepth, the deepest any tree gets.
    collectAnimated(root, frames);
  }
  if (frames.empty() || !std::isfinite(factor) || !std::isfinite(shift)) return false;
  // Every resulting time is checked before anything is built, so one key out of int range refuses
  // the whole edit.
  for (const Frame* f : frames) {
    for (const TimedFloatKeys& k : f->animationKey.keys) {
      // Halves round away from zero: time 5 with factor 0.5 and shift 3 gives 5.5 and lands on 6.
      // The conversion further down repeats this formula, so the two must stay alike.
      const double t = std::round(k.time * factor + shift);
      if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
        return false;
    }
  }
  AnimationRecord r;
  r.edit = AnimationRecord::Edit::Retime;
  // The new channels are prepared in the record first; a frame without an address still ends the
  // call with the model unchanged.
  for (Frame* f : frames) {
    const FrameAddress address = addressOf(*f);
    if (address.depth < 0) return false;
    AnimationRecord::Channel c = before(address, *f);
    c.newHas = true;
    c.newKey = f->animationKey;
    for (TimedFloatKeys& k : c.newKey.keys)
      k.time = static_cast<int>(std::round(k.time * factor + shift));
    // A negative factor turns the keys round: they are kept in time order.
    std::stable_sort(
        c.newKey.keys.begin(), c.newKey.keys.end(),
        [](const TimedFloatKeys& a, const TimedFloatKeys& b) { return a.time < b.time; });
    // Channels are added in the order of `frames`, which lets the loop below pair them by index.
    r.channels.push_back(std::move(c));
  }
  beginEdit();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i]->hasAnimation = true;
    // Copied, not moved, because the record keeps the new keys as well.
    frames[i]->animationKey = r.channels[i].newKey;
  }
  record(std::move(r));
  return true;
}

bool DataHandler::SetKey(Frame& frame, int tick) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return false;
  const bool hasChannel = frame.hasAnimation;
  // A frame without a channel starts one with matrix keys; an existing channel keeps its type, and
  // a type that is not played is refused.
  const int keyType = hasChannel ? frame.animationKey.keyType : kMatrixKeys;
  if (!IsPlayedKeyType(keyType)) return false;
  AnimationRecord r;
  r.edit = AnimationRecord::Edit::SetKey;
  AnimationRecord::Channel c = before(address, frame);
  c.newHas = true;
  c.newKey = hasChannel ? frame.animationKey : AnimationKey{keyType, {}};
  float values[16];
  KeyValuesOf(frame.frameMatrix, keyType, values);
  const TimedFloatKeys key(tick, KeyValueCount(keyType), values);
  std::vector<TimedFloatKeys>& keys = c.newKey.keys;
  // Finds the first key at or after `tick`, which keeps a sorted list sorted. With keys at 0, 10
  // and 20, tick 10 replaces the second, 15 goes in before 20, and 30 goes to the end.
  const auto at = std::find_if(keys.begin(), keys.end(),
                               [&](const TimedFloatKeys& k) { return k.time >= tick; });
  if (at != keys.end() && at->time == tick) {
    *at = key;
  } else {
    keys.insert(at, key);
  }
  beginEdit();
  frame.hasAnimation = true;
  // The frame takes its copy before `c` is moved into the record on the next step.
  frame.animationKey = c.newKey;
  r.channels.push_back(std::move(c));
  record(std::move(r));
  return true;
}

}  // namespace cme
