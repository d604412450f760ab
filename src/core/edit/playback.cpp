// Undo and redo: plays one record backwards or forwards from what it stores. Frames travel
// between the tree and their record by moving, so even a subtree holding a huge mesh costs no
// copy.
#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/edit/data_handler.h"
#include "core/edit/mesh_state.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

template <class T>
bool inside(const std::vector<T>& list, int i) {
  return i >= 0 && at(i) < list.size();
}

// Removes the `n` entries from `first` on, as far as the list holds them.
template <class T>
void eraseSpan(std::vector<T>& list, int first, std::size_t n) {
  const std::size_t from = std::min(at(first), list.size());
  const std::size_t to = std::min(from + n, list.size());
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from),
             list.begin() + static_cast<std::ptrdiff_t>(to));
}

constexpr UndoResult k3D{true, false, false};
constexpr UndoResult k3DTree{true, false, true};
constexpr UndoResult kAll{true, true, true};

}  // namespace

void ReloadTexture(MaterialData& material, const std::string& name, const std::string& folder) {
  material.textureFile = name;
  auto texture = std::make_shared<Texture>();
  LoadTexture(*texture, ResolveTextureName(folder, name));
  material.texture = std::move(texture);
}

UndoResult DataHandler::Undo() {
  if (!CanUndo()) return {};
  strokeOpen_ = false;
  ++revision_;
  selectionChange_ = SelectionChange::Kept;
  Modified = true;
  UndoResult result;
  playBack(undoList[at(undoPos)], false, result);
  --undoPos;
  result.selection = selectionChange_;
  return result;
}

UndoResult DataHandler::Reload(Model loaded) {
  beginEdit();
  record(
      ReloadRecord{std::move(loaded.root), std::move(loaded.materials), loaded.animTicksPerSecond});
  UndoResult result;
  playBack(undoList[at(undoPos)], true, result);
  Modified = false;  // the model is the file's again
  result.selection = selectionChange_;
  return result;
}

UndoResult DataHandler::Redo() {
  if (!CanRedo()) return {};
  strokeOpen_ = false;
  ++revision_;
  selectionChange_ = SelectionChange::Kept;
  Modified = true;
  ++undoPos;
  UndoResult result;
  playBack(undoList[at(undoPos)], true, result);
  result.selection = selectionChange_;
  return result;
}

void DataHandler::restoreMaterialReferences(const DeleteMaterialRecord& r) {
  const int m = r.material;
  // A list the deletion emptied holds only its placeholder; drop it before the entries move up,
  // so the list comes back exactly as it was.
  for (const DeletedMaterialRef& ref : r.refs) {
    if (!ref.placeholder) continue;
    if (Frame* f = frameAt(ref.frame)) f->materialList.materials.clear();
  }
  cursor.ResetRenderList();
  do {
    for (int& e : cursor.GetFramePtr().materialList.materials)
      if (e >= m) ++e;
  } while (cursor.IncRenderList());
  // Newest removal first: slots of one frame were removed from the highest down.
  for (auto it = r.refs.rbegin(); it != r.refs.rend(); ++it) {
    const DeletedMaterialRef& ref = *it;
    Frame* f = frameAt(ref.frame);
    if (!f) continue;
    auto& list = f->materialList.materials;
    list.insert(list.begin() + std::min<std::ptrdiff_t>(ref.slot, std::ssize(list)), m);
    auto& faces = f->materialList.faceIndexes;
    for (int k : ref.changedFaces)
      if (inside(faces, k)) ++faces[at(k)];
    slotInserted(ref.frame, ref.slot);
  }
}

void DataHandler::playBack(UndoInfo& info, bool forward, UndoResult& result) {
  SelectionAnchor anchor = anchorSelection();
  // The one-value material kinds: the field takes the stored value of the direction played.
  auto setMaterialField = [&](int m, auto MaterialData::*field, const auto& now,
                              const auto& before) {
    if (inside(materials, m)) materials[at(m)].*field = forward ? now : before;
    result = k3D;
  };
  // A texture name change: the material takes the name of the direction played, read again.
  const auto playTextureFile = [&](const TextureFileRecord& f) {
    if (inside(materials, f.material))
      ReloadTexture(materials[at(f.material)], forward ? f.newFile : f.oldFile, textureFolder);
  };
  std::visit(
      [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, TextureFileRecord>) {
          if (!inside(materials, r.material)) return;
          playTextureFile(r);
          result = k3D;
        } else if constexpr (std::is_same_v<R, TextureFilesRecord>) {
          result = k3D;
          if (forward) {
            for (const TextureFileRecord& f : r.files) playTextureFile(f);
          } else {
            for (auto it = r.files.rbegin(); it != r.files.rend(); ++it) playTextureFile(*it);
          }
        } else if constexpr (std::is_same_v<R, AmbientRecord>) {
          setMaterialField(r.material, &MaterialData::ambient, r.newColor, r.oldColor);
        } else if constexpr (std::is_same_v<R, DiffuseRecord>) {
          setMaterialField(r.material, &MaterialData::diffuse, r.newColor, r.oldColor);
        } else if constexpr (std::is_same_v<R, SpecularRecord>) {
          setMaterialField(r.material, &MaterialData::specular, r.newColor, r.oldColor);
        } else if constexpr (std::is_same_v<R, AlphaRecord>) {
          setMaterialField(r.material, &MaterialData::alpha, r.newAlpha, r.oldAlpha);
        } else if constexpr (std::is_same_v<R, HasTextureRecord>) {
          setMaterialField(r.material, &MaterialData::hasTexture, r.newState, r.oldState);
        } else if constexpr (std::is_same_v<R, PowerRecord>) {
          setMaterialField(r.material, &MaterialData::power, r.newPower, r.oldPower);
        } else if constexpr (std::is_same_v<R, TextureCoordsRecord>) {
          result = k3D;
          Frame* f = frameAt(r.frame);
          if (!f) return;
          auto& coords = f->textureCoords.textureCoords;
          const auto& values = forward ? r.newCoords : r.oldCoords;
          // Backwards in reverse order, so that a coordinate listed twice ends at its first
          // "before" value.
          const std::size_t n = std::min(r.indices.size(), values.size());
          for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = forward ? j : n - 1 - j;
            if (inside(coords, r.indices[i])) coords[at(r.indices[i])] = values[i];
          }
        } else if constexpr (std::is_same_v<R, FaceMaterialRecord>) {
          result = k3D;
          Frame* f = frameAt(r.frame);
          if (!f || !inside(f->materialList.faceIndexes, r.face)) return;
          f->materialList.faceIndexes[at(r.face)] = forward ? r.newSlot : r.oldSlot;
        } else if constexpr (std::is_same_v<R, AddMeshMaterialRefRecord>) {
          result = k3DTree;
          Frame* f = frameAt(r.frame);
          if (!f) return;
          auto& list = f->materialList.materials;
          if (forward) {
            list.push_back(r.material);
          } else if (!list.empty()) {
            list.pop_back();
          }
        } else if constexpr (std::is_same_v<R, RemoveMeshMaterialRecord>) {
          result = k3DTree;
          Frame* f = frameAt(r.frame);
          if (!f) return;
          auto& list = f->materialList.materials;
          auto& faces = f->materialList.faceIndexes;
          if (forward) {
            for (int& slot : faces)
              if (slot >= r.slot && slot != 0) --slot;
            if (inside(list, r.slot)) list.erase(list.begin() + r.slot);
            slotRemoved(r.frame, r.slot);
          } else {
            for (int k : r.changedFaces)
              if (inside(faces, k)) ++faces[at(k)];
            list.insert(list.begin() + std::min<std::ptrdiff_t>(r.slot, std::ssize(list)), r.value);
            slotInserted(r.frame, r.slot);
          }
        } else if constexpr (std::is_same_v<R, AddMeshMaterialRecord>) {
          result = k3DTree;
          Frame* f = frameAt(r.frame);
          if (!f) return;
          auto& list = f->materialList.materials;
          if (forward) {
            list.push_back(r.material);
            materials.emplace_back();
          } else {
            if (!list.empty()) list.pop_back();
            if (!materials.empty()) materials.pop_back();
          }
        } else if constexpr (std::is_same_v<R, AddMaterialRecord>) {
          result = k3DTree;
          if (forward) {
            materials.emplace_back();
          } else if (!materials.empty()) {
            materials.pop_back();
          }
        } else if constexpr (std::is_same_v<R, DeleteMaterialRecord>) {
          result = k3DTree;
          if (forward) {
            if (!inside(materials, r.material)) return;
            materials.erase(materials.begin() + r.material);
            materialRemoved(r.material);
            removeMaterialReferences(r.material, nullptr);
          } else {
            if (r.material < 0 || at(r.material) > materials.size()) return;
            materials.insert(materials.begin() + r.material, r.oldMaterial);
            materialInserted(r.material);
            restoreMaterialReferences(r);
          }
        } else if constexpr (std::is_same_v<R, FrameMatrixRecord>) {
          result = UndoResult{true, true, false};
          if (Frame* f = frameAt(r.frame)) f->frameMatrix = forward ? r.newMatrix : r.oldMatrix;
        } else if constexpr (std::is_same_v<R, AnimationRecord>) {
          result = kAll;
          for (const AnimationRecord::Channel& c : r.channels) {
            if (Frame* f = frameAt(c.frame)) {
              f->hasAnimation = forward ? c.newHas : c.oldHas;
              f->animationKey = forward ? c.newKey : c.oldKey;
            }
          }
        } else if constexpr (std::is_same_v<R, RenameFrameRecord>) {
          result = UndoResult{false, false, true};
          if (Frame* f = frameAt(r.frame)) f->name = forward ? r.newName : r.oldName;
        } else if constexpr (std::is_same_v<R, FrameOptionsRecord>) {
          result = kAll;
          if (Frame* f = frameAt(r.frame)) (forward ? r.newFlags : r.oldFlags).applyTo(*f);
        } else if constexpr (std::is_same_v<R, AddFrameRecord> ||
                             std::is_same_v<R, DeleteFrameRecord>) {
          result = kAll;
          Frame* parent = frameAt(r.parent);
          if (!parent) return;
          auto& children = parent->children;
          // Adding forward and deleting backward put the child in; the other two take it out.
          const bool insert = forward == std::is_same_v<R, AddFrameRecord>;
          if (insert) {
            if (r.position < 0 || at(r.position) > children.size()) return;
            children.insert(children.begin() + r.position, std::move(r.child));
            r.child = Frame();
            frameInserted(anchor, r.parent, r.position);
            SelectFrame(root, children[at(r.position)]);
          } else {
            if (!inside(children, r.position)) return;
            r.child = std::move(children[at(r.position)]);
            children.erase(children.begin() + r.position);
            frameRemoved(anchor, r.parent, r.position);
            SelectFrame(root, *parent);
          }
          RefreshFrameAddresses(root);
        } else if constexpr (std::is_same_v<R, PasteMaterialsRecord>) {
          result = k3DTree;
          if (forward) {
            materials.insert(materials.end(), r.materials.begin(), r.materials.end());
          } else {
            eraseSpan(materials, r.first, r.materials.size());
          }
        } else if constexpr (std::is_same_v<R, PasteMeshMaterialsRecord>) {
          result = k3DTree;
          Frame* f = frameAt(r.frame);
          if (!f) return;
          auto& list = f->materialList.materials;
          if (forward) {
            for (const MaterialData& mat : r.materials) {
              list.push_back(static_cast<int>(materials.size()));
              materials.push_back(mat);
            }
          } else {
            eraseSpan(materials, r.first, r.materials.size());
            eraseSpan(list, r.firstSlot, r.materials.size());
          }
        } else if constexpr (std::is_same_v<R, MeshEditRecord>) {
          result = kAll;
          for (MeshState& state : r.frames)
            if (Frame* f = frameAt(state.frame)) SwapMeshState(*f, state);
        } else if constexpr (std::is_same_v<R, PasteFrameRecord>) {
          result = kAll;
          Frame* parent = frameAt(r.parent);
          if (!parent) return;
          auto& children = parent->children;
          if (forward) {
            materials.insert(materials.end(), r.materials.begin(), r.materials.end());
            children.push_back(std::move(r.child));
            r.child = Frame();
          } else {
            eraseSpan(materials, r.first, r.materials.size());
            if (children.empty()) return;
            r.child = std::move(children.back());
            children.pop_back();
            frameRemoved(anchor, r.parent, static_cast<int>(children.size()));
          }
          SelectFrame(root, *parent);
          RefreshFrameAddresses(root);
        } else if constexpr (std::is_same_v<R, ReloadRecord>) {
          result = kAll;
          std::swap(root, r.root);
          std::swap(materials, r.materials);
          std::swap(animTicksPerSecond, r.animTicksPerSecond);
          RefreshFrameAddresses(root);
          cursor.ResetRenderList();
          // The selection marks follow the selected frame where the other tree has it.
          if (!anchor.hasFrame) return;
          if (Frame* f = FrameAt(root, anchor.frame.depth, anchor.frame.path))
            SelectFrame(root, *f);
        } else if constexpr (std::is_same_v<R, PaintMaterialRecord>) {
          result = k3DTree;
          playPaint(r, forward);
        }
      },
      info.record);
  settleSelection(anchor);
}

}  // namespace cme
