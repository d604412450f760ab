// The mesh tools' edits: the state of the frames before, recorded or put back.
#include <utility>

#include "core/edit/data_handler.h"
#include "core/edit/mesh_state.h"

namespace cme {

void SwapMeshState(Frame& frame, MeshState& state) {
  std::swap(frame.frameMatrix, state.matrix);
  if (state.withMesh) std::swap(static_cast<FrameMesh&>(frame), state.mesh);
}

MeshEditRecord DataHandler::MeshesBefore(MeshOperation operation,
                                         const std::vector<MeshTarget>& targets) {
  MeshEditRecord r;
  r.operation = operation;
  for (const MeshTarget& t : targets) {
    MeshState state;
    state.frame = addressOf(*t.frame);
    if (state.frame.depth < 0) continue;
    const Frame& f = *t.frame;
    state.matrix = f.frameMatrix;
    if (t.mesh) {
      state.withMesh = true;
      state.mesh = static_cast<const FrameMesh&>(f);
    }
    r.frames.push_back(std::move(state));
  }
  return r;
}

void DataHandler::RecordMeshEdit(MeshEditRecord before) {
  if (before.frames.empty()) return;
  beginEdit();
  record(std::move(before));
  settleSelection(SelectionAnchor{});
}

void DataHandler::RestoreMeshes(MeshEditRecord& before) {
  for (MeshState& state : before.frames)
    if (Frame* f = frameAt(state.frame)) SwapMeshState(*f, state);
  before.frames.clear();
}

void DataHandler::ResetMeshes(const MeshEditRecord& before) {
  for (const MeshState& state : before.frames) {
    if (Frame* f = frameAt(state.frame)) {
      MeshState copy = state;
      SwapMeshState(*f, copy);
    }
  }
}

}  // namespace cme
