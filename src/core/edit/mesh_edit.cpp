// The mesh tools' edits: the state of the frames before, recorded or put back.
#include <utility>

#include "core/edit/data_handler.h"
#include "core/edit/mesh_state.h"

namespace cme {

void SwapMeshState(Frame& frame, MeshState& state) {
  std::swap(frame.frameMatrix, state.matrix);
  if (!state.withMesh) return;
  std::swap(frame.boundsMin, state.boundsMin);
  std::swap(frame.boundsMax, state.boundsMax);
  std::swap(frame.vertices, state.vertices);
  std::swap(frame.faces, state.faces);
  std::swap(frame.faceNormals, state.faceNormals);
  std::swap(frame.hasMaterialList, state.hasMaterialList);
  std::swap(frame.materialList, state.materialList);
  std::swap(frame.hasNormals, state.hasNormals);
  std::swap(frame.normals, state.normals);
  std::swap(frame.hasTextureCoords, state.hasTextureCoords);
  std::swap(frame.textureCoords, state.textureCoords);
  std::swap(frame.hasVertexColors, state.hasVertexColors);
  std::swap(frame.vertexColors, state.vertexColors);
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
      state.boundsMin = f.boundsMin;
      state.boundsMax = f.boundsMax;
      state.vertices = f.vertices;
      state.faces = f.faces;
      state.faceNormals = f.faceNormals;
      state.hasMaterialList = f.hasMaterialList;
      state.materialList = f.materialList;
      state.hasNormals = f.hasNormals;
      state.normals = f.normals;
      state.hasTextureCoords = f.hasTextureCoords;
      state.textureCoords = f.textureCoords;
      state.hasVertexColors = f.hasVertexColors;
      state.vertexColors = f.vertexColors;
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
