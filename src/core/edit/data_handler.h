// DataHandler: the document of one model window. It owns the model (root frame and material
// list, as the Model it derives from), the undo list, the Untitled and Modified flags, the private
// clipboard format and a copy of the structure tree's selection.
//
// Every change to a model goes through one of its edit operations. Each drops the undone records,
// appends one record, makes the change (or confirms a change the caller made live, where the
// parameters say "before"), sets Modified and advances undoPos. Operations trust their callers
// that indices lie inside their lists; a frame that is not part of this model records nothing. They
// redraw nothing; the caller rebuilds the tree and redraws. After each operation, undo, redo or
// paste, `selected` either still reaches the same node, was moved to where that node now is, or was
// cleared; selectionChange() tells which.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/ports.h"
#include "core/edit/clipboard_block.h"
#include "core/edit/file_identity.h"
#include "core/edit/node_data.h"
#include "core/edit/undo_records.h"
#include "core/scene/frame_cursor.h"
#include "core/scene/model.h"

namespace cme {

// What Copy and Paste tell the user when they give up.
inline constexpr char kCopyTooLarge[] =
    "The selection cannot be copied: its block would be larger than 2 GiB or its frames nested "
    "too deeply";
inline constexpr char kCopyNoMemory[] = "Not enough memory to copy the selection";
inline constexpr char kPasteNoMemory[] = "Not enough memory to paste the block";

// What Paste did.
struct PasteResult {
  bool changed = false;  // one undo step was recorded
  std::string error;     // non-empty when a block of our format was refused as damaged
};

// Names a material's texture `name` and loads it, a relative name from beside the model
// (`folder`) first, as loading does.
void ReloadTexture(MaterialData& material, const std::string& name, const std::string& folder);

class DataHandler : public Model {
 public:
  // Without a clipboard, Copy does nothing and nothing can be pasted.
  DataHandler();
  explicit DataHandler(ClipboardPort& clipboard);
  DataHandler(const DataHandler&) = delete;
  DataHandler& operator=(const DataHandler&) = delete;

  std::vector<UndoInfo> undoList;
  int undoPos = -1;  // last applied record, -1 when none
  bool Untitled = false;
  bool Modified = false;
  unsigned clipboardFormat = 0;
  NodeData selected;  // the structure tree's last selected node
  FrameCursor cursor;
  // The model file's folder. Undo and redo of a texture-file change reload the image by name,
  // looking a relative name up here first and then in the current directory, as loading does.
  std::string textureFolder;
  // The file the model was read from or last saved to, as it was then; none for a model that
  // no file of ours holds.
  std::optional<FileIdentity> fileIdentity;

  bool CanUndo() const;
  bool CanRedo() const;
  void TruncateRedo();
  void PushUndo(UndoInfo record);

  // Material edits; m indexes `materials`.
  void SetTextureFile(int m, const std::string& fileName, Texture texture);
  // Renames the textures of several materials (each index once) in one undo step, loading each
  // new name as undo and redo do; nothing when `names` is empty.
  void SetTextureFiles(const std::vector<std::pair<int, std::string>>& names);
  void SetAmbient(int m, float red, float green, float blue);
  void SetDiffuse(int m, float red, float green, float blue);
  void SetSpecular(int m, float red, float green, float blue);
  void SetAlpha(int m, float alphaBefore, float alphaNow);  // the editor already set alphaNow
  void SetHasTexture(int m, bool on);
  void SetPower(int m, float powerBefore, float powerNow);  // the editor already set powerNow

  // Mesh material edits on a frame of this model.
  // The editor already moved coordinate indices[i] from before[i] to now[i].
  void MoveTextureCoords(Frame& frame, std::span<const TwoDVect> before,
                         std::span<const TwoDVect> now, std::span<const int> indices);
  void SetFaceMaterial(Frame& frame, int face, int slot);
  void AddMeshMaterialRef(Frame& frame, int m);
  void RemoveMeshMaterial(Frame& frame, int slot);
  void AddMeshMaterial(Frame& frame);
  // Paint Material: gives face `face` of a frame of this model the model material `m`, adding a
  // slot for it to the frame's list when the list has none. The faces painted until
  // EndMaterialStroke (or any other edit, undo or redo) make one undo step; the texture
  // coordinates stay. True when the face changed: a face that has the material already, one
  // that does not exist and a mesh without material slots are left as they are.
  bool PaintMaterial(Frame& frame, int face, int m);
  void EndMaterialStroke() { strokeOpen_ = false; }

  // Model material list.
  void AddMaterial();
  void DeleteMaterial(int m);

  // Frame edits.
  void SetFrameMatrix(Frame& frame, const FrameTransformMatrix& before,
                      const FrameTransformMatrix& now);  // the view already moved the frame
  void RenameFrame(Frame& frame, const std::string& name);
  // False, with nothing changed, when the new child would lie deeper than kMaxFrameDepth.
  bool AddFrame(Frame& parent, const std::string& name);
  void DeleteFrame(Frame& frame);                                   // never the root
  void RecordFrameOptions(Frame& frame, const FrameFlags& before);  // the dialog already changed it

  // Puts the model read again from its file in place of this one, as one undo step that leaves
  // the document unmodified; `selected` stays where the new tree has the same node.
  UndoResult Reload(Model loaded);

  // Mesh tools. The caller takes the state of the frames it is about to change (with their
  // meshes where `mesh` is set; matrices always), changes them, possibly live for a preview, and
  // then records the step with that state, or puts the state back instead when the change is
  // given up. Frames that are not part of this model are left out.
  struct MeshTarget {
    Frame* frame;
    bool mesh;
  };
  MeshEditRecord MeshesBefore(MeshOperation operation, const std::vector<MeshTarget>& targets);
  void RecordMeshEdit(MeshEditRecord before);
  void RestoreMeshes(MeshEditRecord& before);
  // Puts copies of the state back and keeps it, so that a preview can start again from it.
  void ResetMeshes(const MeshEditRecord& before);
  // Animation edits, each one step. DeleteAnimation takes a frame's channel away.
  void DeleteAnimation(Frame& frame);
  // Every key time of `frame`'s channel, or of every animated frame's when `frame` is null,
  // becomes time * factor + shift, rounded to a whole tick; false, with nothing changed, when a
  // time would leave the range of ticks or nothing has keys.
  bool RetimeAnimation(Frame* frame, double factor, double shift);
  // A key at `tick` from the frame's own transform, in its channel's key type (a new channel
  // holds matrix keys), replacing the key at that time; keys stay in time order. False, with
  // nothing changed, for a channel whose key type is not played.
  bool SetKey(Frame& frame, int tick);

  // Playback; each sets Modified. Without a record to play they change nothing.
  UndoResult Undo();
  UndoResult Redo();

  // Clipboard.
  bool CanCopy() const;
  // Puts the selected node on the clipboard; the reason when no block was placed (too large for
  // the block's layout, or out of memory), empty when it was or there is nothing to copy.
  std::string Copy();
  bool CanCut() const;
  void Cut();
  // Reads only the block's type, which the port keeps until the clipboard changes.
  bool CanPaste();
  // Fetches the block once; running out of memory refuses the paste and changes nothing.
  PasteResult Paste();
  // The three paste edits, on a block already decoded by ParseClipboardBlock.
  void PasteFrame(Frame& parent, ClipboardBlock block);
  void PasteMeshMaterials(Frame& frame, ClipboardBlock block);
  void PasteMaterials(ClipboardBlock block);

  // What became of `selected` in the last edit, undo, redo or paste.
  SelectionChange selectionChange() const { return selectionChange_; }
  // Counts every change of the model through this document (edits, strokes, undo, redo), and
  // MarkChanged for a model replaced from outside; views that keep something worked out from the
  // model compare it to know when to work it out again.
  unsigned long long revision() const { return revision_; }
  void MarkChanged() { ++revision_; }

 private:
  void beginEdit();
  void record(UndoRecord r);
  std::vector<std::uint8_t> encodeSelection() const;
  bool fits(int blockType) const;  // a block of that type can be pasted at `selected`
  // The frame's place in this model's tree; depth -1 when the frame is not part of it.
  FrameAddress addressOf(Frame& frame);
  Frame* frameAt(const FrameAddress& address);

  void playBack(UndoInfo& info, bool forward, UndoResult& result);
  void playPaint(const PaintMaterialRecord& r, bool forward);

  void removeMaterialReferences(int m, std::vector<DeletedMaterialRef>* refs);
  void restoreMaterialReferences(const DeleteMaterialRecord& r);

  // Selection keeping: taken before a change that moves frames or materials, settled after it.
  struct SelectionAnchor {
    bool hasFrame = false;
    FrameAddress frame;
  };
  SelectionAnchor anchorSelection();
  void frameInserted(SelectionAnchor& anchor, const FrameAddress& parent, int position);
  void frameRemoved(SelectionAnchor& anchor, const FrameAddress& parent, int position);
  void materialInserted(int m);
  void materialRemoved(int m);
  void slotInserted(const FrameAddress& frame, int slot);
  void slotRemoved(const FrameAddress& frame, int slot);
  void settleSelection(const SelectionAnchor& anchor);
  void clearSelection();

  ClipboardPort* clipboard_;
  SelectionChange selectionChange_ = SelectionChange::Kept;
  bool strokeOpen_ = false;  // the last record is a paint stroke still taking faces
  unsigned long long revision_ = 0;
};

}  // namespace cme
