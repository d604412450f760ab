/*
 * Walks a frame tree parent first and finds frames by address, descending from the root each time,
 * as frames hold no link to their parent. A walk starts from ResetRenderList and advances with
 * IncRenderList, which updates the depth and path that the lookups and the world matrix read. The
 * free functions write selection marks and addresses into the frames themselves.
 */
#include "core/scene/frame_cursor.h"

#include "core/base/view_math.h"

namespace cme {

void FrameCursor::ResetRenderList() {
  depth = 0;
  path.assign(1, 0);
}

Frame& FrameCursor::GetFramePtr() const {
  Frame* f = root_;
  for (int k = 0; k < depth; ++k) f = &f->children[static_cast<std::size_t>(path[k] - 1)];
  return *f;
}

Frame& FrameCursor::GetParentPtr() const {
  Frame* f = root_;
  for (int k = 0; k < depth - 1; ++k) f = &f->children[static_cast<std::size_t>(path[k] - 1)];
  return *f;
}

// For a root with two leaves, the path goes from {0} to {1, 0}, then {2, 0}; the next call climbs
// past the root, leaves depth at -1 and returns false.
bool FrameCursor::IncRenderList() {
  auto stepDown = [this] {
    ++path[static_cast<std::size_t>(depth)];
    ++depth;
    // The path is never shortened on the way up, so entries beyond depth may be stale and its size
    // does not give the depth.
    if (path.size() <= static_cast<std::size_t>(depth)) path.resize(depth + 1);
    path[static_cast<std::size_t>(depth)] = 0;
  };
  auto childCount = [this] { return GetFramePtr().children.size(); };
  if (depth < 0) return false;
  if (childCount() > static_cast<unsigned>(path[static_cast<std::size_t>(depth)])) {
    stepDown();
    return true;
  }
  // A root without children ends the walk with depth still 0.
  if (depth == 0) return false;
  for (;;) {
    --depth;
    if (depth == -1) return false;
    if (childCount() > static_cast<unsigned>(path[static_cast<std::size_t>(depth)])) {
      stepDown();
      return true;
    }
  }
}

FrameTransformMatrix FrameCursor::GetFrameMatrix() const {
  const Frame* f = root_;
  FrameTransformMatrix m = f->frameMatrix;
  for (int k = 0; k < depth; ++k) {
    f = &f->children[static_cast<std::size_t>(path[k] - 1)];
    m = MatrixMatrix(f->frameMatrix, m);
  }
  return m;
}

Frame* FrameCursor::FindFrame(int frameDepth, const std::vector<int>& entries) {
  // Looked up before anything is stored, so a failed search leaves the cursor where it was.
  Frame* f = FrameAt(*root_, frameDepth, entries);
  if (!f) return nullptr;
  depth = frameDepth;
  path.assign(entries.begin(), entries.begin() + frameDepth);
  // With the counter at 0, a walk continued from here enters this frame's first child next.
  path.push_back(0);
  return f;
}

std::vector<int> FrameCursor::Address() const {
  std::vector<int> a(path.begin(), path.begin() + (depth < 0 ? 0 : depth));
  a.push_back(0);
  return a;
}

Frame* FrameAt(Frame& root, int depth, const std::vector<int>& entries) {
  if (depth < 0 || entries.size() < static_cast<std::size_t>(depth)) return nullptr;
  Frame* f = &root;
  for (int k = 0; k < depth; ++k) {
    int e = entries[static_cast<std::size_t>(k)];
    if (e < 1 || static_cast<std::size_t>(e) > f->children.size()) return nullptr;
    f = &f->children[static_cast<std::size_t>(e - 1)];
  }
  return f;
}

void SetSubtreeSelection(Frame& frame, int value) {
  for (Frame& child : frame.children) {
    child.selectState = value;
    SetSubtreeSelection(child, value);
  }
}

void SelectFrame(Frame& root, Frame& selected) {
  // The whole tree is cleared first, since the selected frame lies within it and its marks would
  // otherwise be wiped.
  root.selectState = 0;
  SetSubtreeSelection(root, 0);
  selected.selectState = 1;
  SetSubtreeSelection(selected, 2);
}

namespace {
// One address buffer serves the whole recursion, and each call hands it back as it got it. The
// second child of the root's first child stores depth 2 and path {1, 2, 0}.
void refresh(Frame& f, std::vector<int>& address) {
  f.pathDepth = static_cast<int>(address.size());
  f.path = address;
  f.path.push_back(0);
  for (std::size_t i = 0; i < f.children.size(); ++i) {
    address.push_back(static_cast<int>(i + 1));
    refresh(f.children[i], address);
    address.pop_back();
  }
}
}  // namespace

void RefreshFrameAddresses(Frame& root) {
  std::vector<int> address;
  refresh(root, address);
}

void MarkLoaded(Frame& root) {
  RefreshFrameAddresses(root);
  root.selectState = 1;
  SetSubtreeSelection(root, 2);
}

}  // namespace cme
