// The document: construction, the undo list discipline and the edit operations.
#include "core/edit/data_handler.h"

#include <algorithm>
#include <utility>

#include "core/textures/texture_file.h"

namespace cme {

namespace {

// Stands in for the system clipboard where a document has none (the command-line tool, tests
// that do not copy): it never holds a block.
class NoClipboard final : public ClipboardPort {
 public:
  unsigned RegisterFormat(const std::string&) override { return 0; }
  bool HasFormat(unsigned) override { return false; }
  std::vector<std::uint8_t> GetBytes(unsigned) override { return {}; }
  std::vector<std::uint8_t> PeekBytes(unsigned, std::size_t) override { return {}; }
  void SetBytes(unsigned, const std::vector<std::uint8_t>&) override {}
};

// The instance is a function-local static, so it outlives the call and a document can keep a plain
// pointer to it.
NoClipboard& noClipboard() {
  static NoClipboard instance;
  return instance;
}

// The cast checks nothing: a negative index turns into a huge one, so callers must pass indices
// that are already valid.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Searches the subtree for the frame object itself; used only when a frame's stored address is
// out of date (an edit was made without a tree rebuild in between).
bool findAddress(Frame& here, const Frame* target, std::vector<int>& entries) {
  // Compares object identity, not contents, so two frames with equal data are never confused.
  if (&here == target) return true;
  for (std::size_t i = 0; i < here.children.size(); ++i) {
    // Path entries count children from 1, because 0 ends a path. Children 0 and 2 on the way down
    // give 1, 3.
    entries.push_back(static_cast<int>(i + 1));
    if (findAddress(here.children[i], target, entries)) return true;
    // Takes the failed branch off again, so that on success the entries hold just the way from the
    // root to the target.
    entries.pop_back();
  }
  return false;
}

}  // namespace

DataHandler::DataHandler() : DataHandler(noClipboard()) {}

// Only a pointer to the port is kept, so the port must outlive the document.
DataHandler::DataHandler(ClipboardPort& clipboard) : cursor(root), clipboard_(&clipboard) {
  clipboardFormat = clipboard_->RegisterFormat(kClipboardFormatName);
}

bool DataHandler::CanUndo() const { return undoPos >= 0; }

// Something can be redone while records lie past undoPos: with three records and undoPos 0, 0 < 2
// holds. After the newest record is applied, both sides are equal.
bool DataHandler::CanRedo() const {
  return !undoList.empty() && undoPos < static_cast<int>(undoList.size()) - 1;
}

void DataHandler::TruncateRedo() {
  while (static_cast<int>(undoList.size()) - 1 > undoPos) undoList.pop_back();
}

// Appends only; undoPos stays where it was, and record() is what advances it.
void DataHandler::PushUndo(UndoInfo record) { undoList.push_back(std::move(record)); }

// Must run before record(): it cuts the list back to undoPos, so that the record appended next
// lands at undoPos + 1. Operations call it only after their early returns, so a refused edit
// leaves the redo records alone.
void DataHandler::beginEdit() {
  strokeOpen_ = false;
  TruncateRedo();
  selectionChange_ = SelectionChange::Kept;
}

void DataHandler::record(UndoRecord r) {
  PushUndo(UndoInfo{std::move(r)});
  Modified = true;
  ++revision_;
  // Correct only because the list ended at undoPos before the append: with three records and
  // undoPos 2, the new one has index 3 and undoPos becomes 3.
  ++undoPos;
}

// Tries the path stored in the frame first and searches the whole tree only when that path leads
// elsewhere. The third child of the root's first child gets depth 2 and path 1, 3, 0; the root
// gets depth 0 and path 0.
FrameAddress DataHandler::addressOf(Frame& frame) {
  // The copy a frame keeps is normally current (every tree rebuild refreshes it); check it, so a
  // stale copy can never send a record to the wrong frame.
  if (FrameAt(root, frame.pathDepth, frame.path) == &frame &&
      frame.path.size() > at(frame.pathDepth)) {
    FrameAddress a;
    a.depth = frame.pathDepth;
    a.path.assign(frame.path.begin(), frame.path.begin() + frame.pathDepth);
    a.path.push_back(0);
    return a;
  }
  std::vector<int> entries;
  // Depth -1 tells the callers that the frame is not in this tree; they return before touching the
  // undo list.
  if (!findAddress(root, &frame, entries)) return FrameAddress{-1, {}};
  FrameAddress a;
  a.depth = static_cast<int>(entries.size());
  a.path = std::move(entries);
  a.path.push_back(0);
  return a;
}

Frame* DataHandler::frameAt(const FrameAddress& address) {
  return cursor.FindFrame(address.depth, address.path);
}

// ---- material edits ----

void DataHandler::SetTextureFile(int m, const std::string& fileName, Texture texture) {
  beginEdit();
  MaterialData& mat = materials[at(m)];
  // The old name is read here, so the record has to be made before the next line overwrites it.
  // Only the names go into the record, not the image.
  record(TextureFileRecord{m, fileName, mat.textureFile});
  mat.textureFile = fileName;
  mat.texture = std::make_shared<Texture>(std::move(texture));
}

void DataHandler::SetTextureFiles(const std::vector<std::pair<int, std::string>>& names) {
  // Returning before beginEdit keeps the redo records and avoids an undo step that does nothing.
  if (names.empty()) return;
  beginEdit();
  TextureFilesRecord r;
  for (const auto& [m, name] : names) {
    MaterialData& mat = materials[at(m)];
    // Takes the old name before ReloadTexture replaces it. Were an index listed twice, its second
    // entry would store the first new name as the old one.
    r.files.push_back({m, name, mat.textureFile});
    ReloadTexture(mat, name, textureFolder);
  }
  record(std::move(r));
}

void DataHandler::SetAmbient(int m, float red, float green, float blue) {
  beginEdit();
  MaterialData& mat = materials[at(m)];
  record(AmbientRecord{m, {red, green, blue}, mat.ambient});
  mat.ambient = {red, green, blue};
}

void DataHandler::SetDiffuse(int m, float red, float green, float blue) {
  beginEdit();
  MaterialData& mat = materials[at(m)];
  record(DiffuseRecord{m, {red, green, blue}, mat.diffuse});
  mat.diffuse = {red, green, blue};
}

void DataHandler::SetSpecular(int m, float red, float green, float blue) {
  beginEdit();
  MaterialData& mat = materials[at(m)];
  record(SpecularRecord{m, {red, green, blue}, mat.specular});
  mat.specular = {red, green, blue};
}

void DataHandler::SetAlpha(int m, float alphaBefore, float alphaNow) {
  beginEdit();
  // The old value has to come from the caller: the material already holds alphaNow, so reading it
  // here would record the new value twice.
  record(AlphaRecord{m, alphaNow, alphaBefore});
  materials[at(m)].alpha = alphaNow;
}

void DataHandler::SetHasTexture(int m, bool on) {
  beginEdit();
  MaterialData& mat = materials[at(m)];
  record(HasTextureRecord{m, on, mat.hasTexture});
  mat.hasTexture = on;
}

void DataHandler::SetPower(int m, float powerBefore, float powerNow) {
  beginEdit();
  record(PowerRecord{m, powerNow, powerBefore});
  materials[at(m)].power = powerNow;
}

// ---- mesh material edits ----

void DataHandler::MoveTextureCoords(Frame& frame, std::span<const TwoDVect> before,
                                    std::span<const TwoDVect> now, std::span<const int> indices) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  // Spans of unequal length are cut to the shortest, so lengths 4, 4 and 3 move three coordinates
  // and the record's three lists stay parallel.
  const std::size_t n = std::min({before.size(), now.size(), indices.size()});
  TextureCoordsRecord r;
  r.frame = address;
  r.indices.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(n));
  r.newCoords.assign(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(n));
  r.oldCoords.assign(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(n));
  auto& coords = frame.textureCoords.textureCoords;
  for (std::size_t i = 0; i < n; ++i) coords[at(indices[i])] = now[i];
  record(std::move(r));
}

void DataHandler::SetFaceMaterial(Frame& frame, int face, int slot) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  int& entry = frame.materialList.faceIndexes[at(face)];
  record(FaceMaterialRecord{address, face, slot, entry});
  entry = slot;
}

void DataHandler::AddMeshMaterialRef(Frame& frame, int m) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  record(AddMeshMaterialRefRecord{address, m});
  frame.materialList.materials.push_back(m);
}

void DataHandler::RemoveMeshMaterial(Frame& frame, int slot) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  RemoveMeshMaterialRecord r;
  r.frame = address;
  r.slot = slot;
  auto& faces = frame.materialList.faceIndexes;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    // Faces on the removed slot fall to the one before it, later ones follow their material, and 0
    // stays 0. Removing slot 2 turns faces 0, 1, 2, 3 into 0, 1, 1, 2. The changed faces are
    // listed because afterwards a 1 that was a 2 looks like one that was always 1.
    if (faces[k] >= slot && faces[k] != 0) {
      r.changedFaces.push_back(static_cast<int>(k));
      --faces[k];
    }
  }
  auto& list = frame.materialList.materials;
  // Read before the erase below, which would leave another material, or nothing, at this slot.
  r.value = list[at(slot)];
  record(std::move(r));
  list.erase(list.begin() + slot);
  slotRemoved(address, slot);
}

void DataHandler::AddMeshMaterial(Frame& frame) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  materials.emplace_back();
  // The new material is the last one, so its index is the size less one; the record and the mesh's
  // new slot both use it.
  const int m = static_cast<int>(materials.size()) - 1;
  record(AddMeshMaterialRecord{address, m});
  frame.materialList.materials.push_back(m);
}

// ---- model material list ----

void DataHandler::AddMaterial() {
  beginEdit();
  // The record needs no index, since the material always goes to the end of the list.
  record(AddMaterialRecord{});
  materials.emplace_back();
}

// Walks every frame (hidden lists too, so that undo can restore them the same way), drops the
// references to m, lowers those past it and moves the face slots down. A list may name m in more
// than one slot (equal materials merged on loading): every such slot goes, the highest first, so
// that no slot is left naming whichever material moves into m's place. Fills `refs` when given.
void DataHandler::removeMaterialReferences(int m, std::vector<DeletedMaterialRef>* refs) {
  std::vector<int> hits;
  cursor.ResetRenderList();
  do {
    Frame& f = cursor.GetFramePtr();
    auto& list = f.materialList.materials;
    hits.clear();
    for (std::size_t j = 0; j < list.size(); ++j) {
      // The test must come before the lowering below, or an m + 1 just lowered to m would count as
      // a hit. With m = 2, the list 2, 3, 1, 2 gives hits 0 and 3 and becomes 2, 2, 1, 2.
      if (list[j] == m) hits.push_back(static_cast<int>(j));
      if (list[j] > m) --list[j];
    }
    // In a do-while loop, continue jumps to the condition, so the cursor still advances to the
    // next frame.
    if (hits.empty()) continue;
    const FrameAddress address{cursor.depth, cursor.Address()};
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      const int s = *it;
      DeletedMaterialRef ref;
      ref.slot = s;
      list.erase(list.begin() + s);
      if (list.empty()) {
        // A list that loses its last slot gets material 0, so that faces on slot 0 still have an
        // entry; the flag marks that this entry was put in, not found.
        list.push_back(0);
        ref.placeholder = true;
      }
      for (std::size_t k = 0; k < f.materialList.faceIndexes.size(); ++k) {
        int& slot = f.materialList.faceIndexes[k];
        // Runs once for each removed slot, against the numbering of that moment. With hits 0 and
        // 3, faces 0, 1, 2, 3 become 0, 1, 2, 2 and then 0, 0, 1, 1.
        if (slot >= s && slot != 0) {
          if (refs) ref.changedFaces.push_back(static_cast<int>(k));
          --slot;
        }
      }
      if (refs) {
        ref.frame = address;
        refs->push_back(std::move(ref));
      }
      slotRemoved(address, s);
    }
  } while (cursor.IncRenderList());
}

void DataHandler::DeleteMaterial(int m) {
  beginEdit();
  DeleteMaterialRecord r;
  r.material = m;
  // Moved into the record before the erase, so the record owns the deleted material.
  r.oldMaterial = std::move(materials[at(m)]);
  materials.erase(materials.begin() + m);
  materialRemoved(m);
  removeMaterialReferences(m, &r.refs);
  // Recorded last, because the call above is still filling r.refs.
  record(std::move(r));
}

// ---- frame edits ----

void DataHandler::SetFrameMatrix(Frame& frame, const FrameTransformMatrix& before,
                                 const FrameTransformMatrix& now) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  record(FrameMatrixRecord{address, now, before});
  frame.frameMatrix = now;
}

void DataHandler::RenameFrame(Frame& frame, const std::string& name) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  record(RenameFrameRecord{address, name, frame.name});
  frame.name = name;
}

bool DataHandler::AddFrame(Frame& parent, const std::string& name) {
  const FrameAddress parentAddress = addressOf(parent);
  // True although nothing was added: false is kept for a child that would lie too deep.
  if (parentAddress.depth < 0) return true;
  if (parentAddress.depth >= kMaxFrameDepth) return false;
  beginEdit();
  // Taken while the old tree still stands; frameInserted then adjusts it for the new child before
  // settleSelection uses it.
  SelectionAnchor anchor = anchorSelection();
  AddFrameRecord r;
  r.parent = parentAddress;
  r.position = static_cast<int>(parent.children.size());
  // Copied because r is moved into the undo list before the position is needed again.
  const int position = r.position;
  if (name.empty()) {
    parent.children.emplace_back();
  } else {
    parent.children.emplace_back(name);
  }
  // The new child lives in the tree; the record takes it over only while it is undone.
  record(std::move(r));
  frameInserted(anchor, parentAddress, position);
  RefreshFrameAddresses(root);
  SelectFrame(root, parent.children.back());
  settleSelection(anchor);
  return true;
}

void DataHandler::DeleteFrame(Frame& frame) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 1) return;  // the root, or a frame of another tree
  beginEdit();
  SelectionAnchor anchor = anchorSelection();
  DeleteFrameRecord r;
  // Path entries count from 1 and positions from 0. For path 1, 3, 0 at depth 2, the position is 2
  // and the parent has depth 1 and path 1, 0.
  r.position = address.path[at(address.depth - 1)] - 1;
  r.parent.depth = address.depth - 1;
  r.parent.path.assign(address.path.begin(), address.path.begin() + r.parent.depth);
  r.parent.path.push_back(0);
  Frame& parent = *frameAt(r.parent);
  SelectFrame(root, parent);
  // The whole subtree moves into the record. From here on `frame` names an emptied object that the
  // next line erases, so it must not be used again.
  r.child = std::move(parent.children[at(r.position)]);
  parent.children.erase(parent.children.begin() + r.position);
  // Parent address and position are copied out before r is moved away, as frameRemoved still needs
  // them.
  const FrameAddress parentAddress = r.parent;
  const int position = r.position;
  record(std::move(r));
  frameRemoved(anchor, parentAddress, position);
  RefreshFrameAddresses(root);
  settleSelection(anchor);
}

void DataHandler::RecordFrameOptions(Frame& frame, const FrameFlags& before) {
  const FrameAddress address = addressOf(frame);
  if (address.depth < 0) return;
  beginEdit();
  // The frame already carries the new options, so its present flags are the new state and the
  // caller supplies the old one.
  record(FrameOptionsRecord{address, FrameFlags(frame), before});
  // An empty anchor is enough here, since no frame changes its place in the tree.
  settleSelection(SelectionAnchor{});
}

}  // namespace cme
