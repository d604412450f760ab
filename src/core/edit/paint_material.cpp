// Paint Material: the strokes of the tool that gives faces a material, and their playback. A
// stroke is applied face by face as the pointer goes, into one record that grows until the
// stroke ends.
#include <algorithm>

#include "core/edit/data_handler.h"

namespace cme {

namespace {

// faceIndexes one entry a face: a short list's last entry stands for the faces past it.
void spreadFaceIndexes(Frame& frame) {
  auto& slots = frame.materialList.faceIndexes;
  if (slots.size() < frame.faces.size()) slots.resize(frame.faces.size(), slots.back());
}

}  // namespace

bool DataHandler::PaintMaterial(Frame& frame, int face, int m) {
  if (!frame.hasMesh || face < 0 || static_cast<std::size_t>(face) >= frame.faces.size() || m < 0 ||
      static_cast<std::size_t>(m) >= materials.size())
    return false;
  MeshMaterialList& list = frame.materialList;
  if (!frame.hasMaterialList || list.faceIndexes.empty() || list.materials.empty()) return false;
  const auto found = std::find(list.materials.begin(), list.materials.end(), m);
  const int slot = static_cast<int>(found - list.materials.begin());
  const auto f = static_cast<std::size_t>(face);
  if (found != list.materials.end() && FaceSlot(list, f) == slot) return false;
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return false;

  auto* stroke =
      strokeOpen_ && undoPos >= 0
          ? std::get_if<PaintMaterialRecord>(&undoList[static_cast<std::size_t>(undoPos)].record)
          : nullptr;
  if (stroke == nullptr || stroke->material != m) {
    beginEdit();
    record(PaintMaterialRecord{m, {}});
    stroke = &std::get<PaintMaterialRecord>(undoList.back().record);
    strokeOpen_ = true;
  } else {
    Modified = true;
    ++revision_;
  }
  auto part = std::find_if(stroke->frames.begin(), stroke->frames.end(),
                           [&](const PaintedFrame& p) { return p.frame == address; });
  if (part == stroke->frames.end()) {
    PaintedFrame p;
    p.frame = address;
    p.hadMaterialList = frame.hasMaterialList;
    p.oldFaceIndexCount = list.faceIndexes.size();
    p.oldSlotCount = list.materials.size();
    p.slot = slot;
    stroke->frames.push_back(std::move(p));
    part = stroke->frames.end() - 1;
  }
  if (found == list.materials.end()) {
    list.materials.push_back(m);
    slotInserted(address, slot);
  }
  part->slot = slot;
  spreadFaceIndexes(frame);
  part->faces.push_back(face);
  part->oldSlots.push_back(list.faceIndexes[f]);
  list.faceIndexes[f] = slot;
  return true;
}

void DataHandler::playPaint(const PaintMaterialRecord& r, bool forward) {
  if (forward) {
    for (const PaintedFrame& p : r.frames) {
      Frame* f = frameAt(p.frame);
      if (!f || f->materialList.faceIndexes.empty()) continue;
      MeshMaterialList& list = f->materialList;
      if (static_cast<std::size_t>(p.slot) >= list.materials.size()) {
        list.materials.push_back(r.material);
        slotInserted(p.frame, p.slot);
      }
      spreadFaceIndexes(*f);
      for (int face : p.faces)
        if (static_cast<std::size_t>(face) < list.faceIndexes.size())
          list.faceIndexes[static_cast<std::size_t>(face)] = p.slot;
    }
    return;
  }
  for (auto it = r.frames.rbegin(); it != r.frames.rend(); ++it) {
    const PaintedFrame& p = *it;
    Frame* f = frameAt(p.frame);
    if (!f) continue;
    MeshMaterialList& list = f->materialList;
    for (std::size_t k = p.faces.size(); k-- > 0;) {
      const auto face = static_cast<std::size_t>(p.faces[k]);
      if (face < list.faceIndexes.size()) list.faceIndexes[face] = p.oldSlots[k];
    }
    if (list.faceIndexes.size() > p.oldFaceIndexCount) list.faceIndexes.resize(p.oldFaceIndexCount);
    while (list.materials.size() > p.oldSlotCount) {
      list.materials.pop_back();
      slotRemoved(p.frame, static_cast<int>(list.materials.size()));
    }
    f->hasMaterialList = p.hadMaterialList;
  }
}

}  // namespace cme
