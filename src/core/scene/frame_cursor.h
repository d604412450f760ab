// FrameCursor: the pre-order walk of a frame tree and the addressing of frames within it.
//
// A frame is addressed by its depth and, per level, the 1-based position of the child taken;
// the entry at index `depth` counts the children the walk has already entered. Addresses grow
// with the tree, so trees of any depth can be walked. A cursor walks the tree of one root,
// given at construction; the tree's shape must not change while a walk is in progress.
#pragma once

#include <vector>

#include "core/scene/frame.h"

namespace cme {

class FrameCursor {
 public:
  explicit FrameCursor(Frame& root) : root_(&root) {}

  int depth = 0;
  std::vector<int> path{0};

  // Binds the cursor to another root (a document whose root object was replaced).
  void Rebind(Frame& root) { root_ = &root; }
  Frame& Root() const { return *root_; }

  void ResetRenderList();
  // The frame the cursor stands on; the root when depth is 0 or -1.
  Frame& GetFramePtr() const;
  // Its parent; the root itself at depth 0 and 1.
  Frame& GetParentPtr() const;
  // Moves to the next frame in pre-order; false once every frame has been visited.
  bool IncRenderList();
  // World matrix of the current frame: local(d)·…·local(1)·local(root).
  FrameTransformMatrix GetFrameMatrix() const;

  // Copies a stored address (entries 0..depth) into the cursor and returns the frame there, or
  // nullptr when the address does not lead to a frame of the present tree.
  Frame* FindFrame(int frameDepth, const std::vector<int>& entries);
  // The cursor's address as a frame stores it: entries 0..depth, the last one set to 0.
  std::vector<int> Address() const;

 private:
  Frame* root_;
};

// Looks a frame up by a stored address without moving any cursor; nullptr when it leads nowhere.
Frame* FrameAt(Frame& root, int depth, const std::vector<int>& entries);

// Sets selectState of every frame below `frame` (not the frame itself) to `value`.
void SetSubtreeSelection(Frame& frame, int value);

// The selection rule: the whole tree 0, `selected` 1, its subtree 2.
void SelectFrame(Frame& root, Frame& selected);

// Refreshes every frame's stored address (pathDepth, path).
void RefreshFrameAddresses(Frame& root);

// How every reader leaves the tree it filled, whatever the load's outcome: fresh addresses, the
// root selected (1) and every frame below it marked (2).
void MarkLoaded(Frame& root);

}  // namespace cme
