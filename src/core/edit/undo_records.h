// The undo records of a document: one small struct per kind of edit, each owning exactly what
// playback needs to take the edit back and to make it again, held together in UndoInfo.
#pragma once

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {

// The stored kind numbers; 5 is not used.
enum UndoKind : int {
  ukTextureFile = 1,
  ukAmbient = 2,
  ukDiffuse = 3,
  ukSpecular = 4,
  ukAlpha = 6,
  ukHasTexture = 7,
  ukTextureCoords = 8,
  ukFaceMaterial = 9,
  ukAddMeshMaterialRef = 10,
  ukRemoveMeshMaterial = 11,
  ukAddMeshMaterial = 12,
  ukAddMaterial = 13,
  ukDeleteMaterial = 14,
  ukFrameMatrix = 15,
  ukRenameFrame = 16,
  ukAddFrame = 17,
  ukDeleteFrame = 18,
  ukFrameOptions = 19,
  ukPower = 20,
  ukPasteMaterials = 21,
  ukPasteMeshMaterials = 22,
  ukPasteFrame = 23,
  ukReload = 24,
  ukMeshEdit = 25,
  ukAnimation = 26,
  ukPaintMaterial = 27,
  ukTextureFiles = 28,
};

// A frame's place in the tree when the record was made: its depth and entries 0..depth, the last
// one 0, as a frame keeps them. Any depth.
struct FrameAddress {
  int depth = 0;
  std::vector<int> path{0};
  friend bool operator==(const FrameAddress&, const FrameAddress&) = default;
};

struct TextureFileRecord {
  static constexpr UndoKind kind = ukTextureFile;
  int material = 0;
  std::string newFile;
  std::string oldFile;
};

struct AmbientRecord {
  static constexpr UndoKind kind = ukAmbient;
  int material = 0;
  Vector newColor, oldColor;
};

struct DiffuseRecord {
  static constexpr UndoKind kind = ukDiffuse;
  int material = 0;
  Vector newColor, oldColor;
};

struct SpecularRecord {
  static constexpr UndoKind kind = ukSpecular;
  int material = 0;
  Vector newColor, oldColor;
};

struct AlphaRecord {
  static constexpr UndoKind kind = ukAlpha;
  int material = 0;
  float newAlpha = 0, oldAlpha = 0;
};

struct HasTextureRecord {
  static constexpr UndoKind kind = ukHasTexture;
  int material = 0;
  bool newState = false, oldState = false;
};

// Coordinate indices[i] moved from oldCoords[i] to newCoords[i].
struct TextureCoordsRecord {
  static constexpr UndoKind kind = ukTextureCoords;
  FrameAddress frame;
  std::vector<int> indices;
  std::vector<TwoDVect> newCoords;
  std::vector<TwoDVect> oldCoords;
};

struct FaceMaterialRecord {
  static constexpr UndoKind kind = ukFaceMaterial;
  FrameAddress frame;
  int face = 0;
  int newSlot = 0, oldSlot = 0;
};

struct AddMeshMaterialRefRecord {
  static constexpr UndoKind kind = ukAddMeshMaterialRef;
  FrameAddress frame;
  int material = 0;
};

// Slot `slot` (which held model material `value`) was removed; `changedFaces` had their slot
// lowered by one.
struct RemoveMeshMaterialRecord {
  static constexpr UndoKind kind = ukRemoveMeshMaterial;
  FrameAddress frame;
  int slot = 0;
  int value = 0;
  std::vector<int> changedFaces;
};

struct AddMeshMaterialRecord {
  static constexpr UndoKind kind = ukAddMeshMaterial;
  FrameAddress frame;
  int material = 0;  // index of the new model material
};

struct AddMaterialRecord {
  static constexpr UndoKind kind = ukAddMaterial;
};

// One frame whose list referred to the deleted material: the slot removed, the faces whose slot
// was lowered, and whether the emptied list was given the placeholder entry 0.
struct DeletedMaterialRef {
  FrameAddress frame;
  int slot = 0;
  std::vector<int> changedFaces;
  bool placeholder = false;
};

struct DeleteMaterialRecord {
  static constexpr UndoKind kind = ukDeleteMaterial;
  int material = 0;
  // In walk order; within one frame the slots from the highest down (a list may name the
  // material more than once).
  std::vector<DeletedMaterialRef> refs;
  MaterialData oldMaterial;
};

struct FrameMatrixRecord {
  static constexpr UndoKind kind = ukFrameMatrix;
  FrameAddress frame;
  FrameTransformMatrix newMatrix, oldMatrix;
};

struct RenameFrameRecord {
  static constexpr UndoKind kind = ukRenameFrame;
  FrameAddress frame;
  std::string newName, oldName;
};

// While the added child is in the tree `child` is empty: playback moves the frame between the
// tree and the record instead of copying it.
struct AddFrameRecord {
  static constexpr UndoKind kind = ukAddFrame;
  FrameAddress parent;
  int position = 0;
  Frame child;
};

// Holds the deleted subtree while it is out of the tree (moved, never copied).
struct DeleteFrameRecord {
  static constexpr UndoKind kind = ukDeleteFrame;
  FrameAddress parent;
  int position = 0;
  Frame child;
};

struct FrameOptionsRecord {
  static constexpr UndoKind kind = ukFrameOptions;
  FrameAddress frame;
  FrameFlags newFlags, oldFlags;
};

struct PowerRecord {
  static constexpr UndoKind kind = ukPower;
  int material = 0;
  float newPower = 0, oldPower = 0;
};

struct PasteMaterialsRecord {
  static constexpr UndoKind kind = ukPasteMaterials;
  int first = 0;  // index of the first pasted material; materials.size() of them
  std::vector<MaterialData> materials;
};

struct PasteMeshMaterialsRecord {
  static constexpr UndoKind kind = ukPasteMeshMaterials;
  FrameAddress frame;
  int first = 0;      // index of the first pasted model material
  int firstSlot = 0;  // the frame's slot count before the paste
  std::vector<MaterialData> materials;
};

// The materials the paste added to the model (first onwards) and the pasted child as inserted;
// like AddFrameRecord, `child` is empty while the child is in the tree.
struct PasteFrameRecord {
  static constexpr UndoKind kind = ukPasteFrame;
  FrameAddress parent;
  int first = 0;
  std::vector<MaterialData> materials;
  Frame child;
};

// The model file read again after another program changed it: while the record is on the list
// it holds the other model (the one before the reload when it was last done, the reloaded one
// when it was last undone), swapped with the document's, never copied.
struct ReloadRecord {
  static constexpr UndoKind kind = ukReload;
  Frame root;
  std::vector<MaterialData> materials;
  int animTicksPerSecond = 0;  // the speed of the keys goes with them
};

// The mesh tools, each one kind of mesh edit with its own caption.
enum class MeshOperation {
  Weld,
  SmoothNormals,
  FlatNormals,
  Flip,
  FixWinding,
  ApplyTransforms,
  Scale,
  Mirror,
  Simplify,
  Optimise,
};

// One frame's matrix and, where `withMesh` is set, its whole mesh.
struct MeshState {
  FrameAddress frame;
  FrameTransformMatrix matrix;
  bool withMesh = false;
  FrameMesh mesh;
};

// A mesh tool's change of some frames. Playback exchanges each frame's state with the stored
// one (a move, never a copy), so the record always holds the side that is not in the tree.
struct MeshEditRecord {
  static constexpr UndoKind kind = ukMeshEdit;
  MeshOperation operation = MeshOperation::Weld;
  std::vector<MeshState> frames;
};

// The animation channels of one or more frames before and after an edit of their keys.
struct AnimationRecord {
  static constexpr UndoKind kind = ukAnimation;
  enum class Edit { Delete, Retime, SetKey } edit = Edit::Delete;
  struct Channel {
    FrameAddress frame;
    bool newHas = false, oldHas = false;
    AnimationKey newKey, oldKey;
  };
  std::vector<Channel> channels;
};

// One frame's part of a Paint Material stroke: its list as it was before the stroke (faceIndexes
// entries and slots past these counts were added by it) and each face painted, with its slot
// before. `slot` is the slot of the painted material.
struct PaintedFrame {
  FrameAddress frame;
  bool hadMaterialList = false;
  std::size_t oldFaceIndexCount = 0;
  std::size_t oldSlotCount = 0;
  int slot = 0;
  std::vector<int> faces;
  std::vector<int> oldSlots;
};

// A stroke of the Paint Material tool: every face it went over was given model material
// `material`.
struct PaintMaterialRecord {
  static constexpr UndoKind kind = ukPaintMaterial;
  int material = 0;
  std::vector<PaintedFrame> frames;
};

// Several materials' texture names changed together (textures converted for the game).
struct TextureFilesRecord {
  static constexpr UndoKind kind = ukTextureFiles;
  std::vector<TextureFileRecord> files;
};

using UndoRecord =
    std::variant<TextureFileRecord, AmbientRecord, DiffuseRecord, SpecularRecord, AlphaRecord,
                 HasTextureRecord, TextureCoordsRecord, FaceMaterialRecord,
                 AddMeshMaterialRefRecord, RemoveMeshMaterialRecord, AddMeshMaterialRecord,
                 AddMaterialRecord, DeleteMaterialRecord, FrameMatrixRecord, RenameFrameRecord,
                 AddFrameRecord, DeleteFrameRecord, FrameOptionsRecord, PowerRecord,
                 PasteMaterialsRecord, PasteMeshMaterialsRecord, PasteFrameRecord, ReloadRecord,
                 MeshEditRecord, AnimationRecord, PaintMaterialRecord, TextureFilesRecord>;

struct UndoInfo {
  UndoRecord record;
  UndoKind kind() const {
    return std::visit([](const auto& r) { return std::decay_t<decltype(r)>::kind; }, record);
  }
};

// What the record's edit is called in the Undo and Redo captions ("Move Frame", "Rename Frame").
// A frame matrix change whose rotation and scale stayed is a move, any other a rotation.
const char* UndoCaption(const UndoInfo& info);
// The caption of a mesh tool ("Weld", "Simplify").
const char* MeshOperationCaption(MeshOperation operation);

// What became of the document's remembered selection after an edit, undo, redo or paste.
enum class SelectionChange {
  Kept,     // still the same node, reachable as before
  Found,    // the same node found again at its new place; `selected` was updated
  Cleared,  // the node no longer exists; `selected` is now "no selection"
};

// What one undo or redo step asks the model window to refresh.
struct UndoResult {
  bool redraw3D = false;
  bool redraw2D = false;
  bool rebuildTree = false;
  SelectionChange selection = SelectionChange::Kept;
};

}  // namespace cme
