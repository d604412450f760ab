/*
 * Chooses the words for an undo record. Frame matrix, mesh edit and animation records are opened
 * first, because their caption depends on their contents; the rest are told apart by kind number
 * alone. The results are string literals, so callers never free them and may keep the pointer. The
 * switches have no default, which lets a compiler warn when a new enumerator has no caption.
 */
#include "core/edit/undo_records.h"

namespace cme {

namespace {

// Compares elements 0 to 2, 4 to 6 and 8 to 10 of the matrix, stepping by 4 per row; 3, 7, 11 and
// the last row are left out. The comparison is exact, so even a rounding difference counts as a
// change.
bool SameRotation(const FrameTransformMatrix& a, const FrameTransformMatrix& b) {
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      if (a.m[row * 4 + column] != b.m[row * 4 + column]) return false;
  return true;
}

}  // namespace

const char* MeshOperationCaption(MeshOperation operation) {
  switch (operation) {
    case MeshOperation::Weld:
      return "Weld";
    case MeshOperation::SmoothNormals:
      return "Smooth Normals";
    case MeshOperation::FlatNormals:
      return "Flat Normals";
    case MeshOperation::Flip:
      return "Flip Faces";
    case MeshOperation::FixWinding:
      return "Fix Winding";
    case MeshOperation::ApplyTransforms:
      return "Apply Transforms";
    case MeshOperation::Scale:
      return "Scale";
    case MeshOperation::Mirror:
      return "Mirror";
    case MeshOperation::Simplify:
      return "Simplify";
    case MeshOperation::Optimise:
      return "Optimise";
  }
  // Reached only by a value that is none of the enumerators.
  return "Edit Mesh";
}

const char* UndoCaption(const UndoInfo& info) {
  // A change in m[12] alone gives "Move Frame". Changing m[0] from 1 to 2 gives "Rotate Frame"
  // although it is a scaling, and so does a move combined with a turn.
  if (const auto* move = std::get_if<FrameMatrixRecord>(&info.record))
    return SameRotation(move->newMatrix, move->oldMatrix) ? "Move Frame" : "Rotate Frame";
  if (const auto* mesh = std::get_if<MeshEditRecord>(&info.record))
    return MeshOperationCaption(mesh->operation);
  if (const auto* animation = std::get_if<AnimationRecord>(&info.record)) {
    // A value outside these three falls through to the kind switch below and is called
    // "Animation".
    switch (animation->edit) {
      case AnimationRecord::Edit::Delete:
        return "Delete Animation";
      case AnimationRecord::Edit::Retime:
        return "Retime Animation";
      case AnimationRecord::Edit::SetKey:
        return "Set Key";
    }
  }
  // The kind comes from the type the variant holds, so number and record cannot disagree.
  switch (info.kind()) {
    case ukTextureFile:
      return "Load Texture";
    case ukAmbient:
      return "Ambient Color";
    case ukDiffuse:
      return "Diffuse Color";
    case ukSpecular:
      return "Specular Color";
    case ukAlpha:
      return "Alpha";
    case ukHasTexture:
      return "Texture On/Off";
    case ukTextureCoords:
      return "Move Texture Coordinates";
    case ukFaceMaterial:
      return "Face Material";
    case ukAddMeshMaterialRef:
      return "Add Material Reference";
    case ukRemoveMeshMaterial:
      return "Remove Mesh Material";
    case ukAddMeshMaterial:
      return "Add Mesh Material";
    case ukAddMaterial:
      return "Add Material";
    case ukDeleteMaterial:
      return "Delete Material";
    // Matrix records have already returned above; this case keeps the switch complete.
    case ukFrameMatrix:
      return "Move Frame";
    case ukRenameFrame:
      return "Rename Frame";
    case ukAddFrame:
      return "Add Frame";
    case ukDeleteFrame:
      return "Delete Frame";
    case ukFrameOptions:
      return "Frame Options";
    case ukPower:
      return "Specular Power";
    case ukPasteMaterials:
      return "Paste Materials";
    case ukPasteMeshMaterials:
      return "Paste Mesh Materials";
    case ukPasteFrame:
      return "Paste Frame";
    case ukReload:
      return "Reload";
    // Mesh edits were answered from their operation above, so the break to "Edit" is not taken for
    // them.
    case ukMeshEdit:
      break;
    case ukAnimation:
      return "Animation";
    case ukPaintMaterial:
      return "Paint Material";
    case ukTextureFiles:
      return "Convert Textures";
  }
  return "Edit";
}

}  // namespace cme
