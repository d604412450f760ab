// Frame: the node of the model tree, owning its children and its optional mesh by value.
// FrameFlags: a snapshot of a frame's eleven option switches.
#pragma once

#include <string>
#include <vector>

#include "core/scene/records.h"

namespace cme {

// A frame's mesh: its vertices and faces, the attribute lists with their switches, and the
// derived bounds and face normals. A frame holds it as its base, so that the fields read as the
// frame's own; a mesh edit's undo record keeps one beside the frame's address.
struct FrameMesh {
  Vector boundsMin;  // derived: smallest corner of the face vertices, in the frame's own space
  Vector boundsMax;
  std::vector<Vector> vertices;
  std::vector<FaceP> faces;
  TempNormal faceNormals;  // derived: one per entry of normals.faceNormalIndices

  bool hasMaterialList = false;
  MeshMaterialList materialList;
  bool hasNormals = false;
  MeshNormals normals;
  bool hasTextureCoords = false;
  MeshTextureCoords textureCoords;
  bool hasVertexColors = false;
  MeshVertexColors vertexColors;
};

struct Frame : FrameMesh {
  FrameTransformMatrix frameMatrix;
  FrameTransformMatrix basePoseMatrix;  // written on save when hasBasePose; never read
  bool hasBasePose = false;
  bool renderBackwards = false;  // option "Render Backwards", suffix letter 2
  bool emissive = false;         // option "Emissive", suffix letter e
  bool animated = false;         // option "Corvanta Animated", suffix letter h
  bool gFlag = false;            // option "G Flag", suffix letter g
  std::string name;              // without the "frm-" prefix and the "__" flag suffix
  std::vector<Frame> children;
  bool hasMesh = false;  // the mesh fields of the base hold a mesh

  // The frame's address as of the last tree rebuild or load: depth, then entries 0..pathDepth
  // (the last entry is the traversal counter, 0). Addresses grow with the tree.
  int pathDepth = 0;
  std::vector<int> path{0};
  const void* treeNode = nullptr;  // the structure-tree node that shows this frame, if any

  int selectState = 0;   // 0 not selected, 1 the selected frame, 2 below the selected frame
  bool visibleA = true;  // the views draw a frame only while visibleA and visibleC are set
  bool visibleB = true;
  bool visibleC = true;

  bool hasAnimation = false;
  AnimationKey animationKey;

  // View caches, refilled by the view that draws the frame before it reads them.
  std::vector<Vector> worldVertices;
  std::vector<Vector> worldNormals;
  std::vector<Vector> worldFaceNormals;

  Frame() = default;
  explicit Frame(std::string frameName) : name(std::move(frameName)) {}
};

struct FrameFlags {
  bool hasBasePose = false;
  bool renderBackwards = false;
  bool emissive = false;
  bool animated = false;
  bool gFlag = false;
  bool hasMesh = false;
  bool hasMaterialList = false;
  bool hasNormals = false;
  bool hasTextureCoords = false;
  bool hasVertexColors = false;
  bool hasAnimation = false;

  FrameFlags() = default;
  explicit FrameFlags(const Frame& f)
      : hasBasePose(f.hasBasePose),
        renderBackwards(f.renderBackwards),
        emissive(f.emissive),
        animated(f.animated),
        gFlag(f.gFlag),
        hasMesh(f.hasMesh),
        hasMaterialList(f.hasMaterialList),
        hasNormals(f.hasNormals),
        hasTextureCoords(f.hasTextureCoords),
        hasVertexColors(f.hasVertexColors),
        hasAnimation(f.hasAnimation) {}
  // Writes the eleven switches back into a frame.
  void applyTo(Frame& f) const {
    f.hasBasePose = hasBasePose;
    f.renderBackwards = renderBackwards;
    f.emissive = emissive;
    f.animated = animated;
    f.gFlag = gFlag;
    f.hasMesh = hasMesh;
    f.hasMaterialList = hasMaterialList;
    f.hasNormals = hasNormals;
    f.hasTextureCoords = hasTextureCoords;
    f.hasVertexColors = hasVertexColors;
    f.hasAnimation = hasAnimation;
  }
  friend bool operator==(const FrameFlags&, const FrameFlags&) = default;
};

// The deepest a frame may lie below the root (the root is at depth 0). The writer indents three
// spaces a level and the reader takes lines of at most 1023 characters, so a tree this deep
// saves into a file that opens again; real models stay under 30 levels. The reader, Add and
// Paste keep to it, and the walks that recurse are safe at this depth on a small stack.
inline constexpr int kMaxFrameDepth = 300;

// The levels below `frame`: 0 for a frame without children. Walks without recursion.
int SubtreeHeight(const Frame& frame);

// Field-by-field comparison of everything a file, the clipboard or undo carries: matrices,
// options, name, children, mesh data and the derived bounds and face normals. The address copy,
// the tree-node handle, the selection mark and the view caches take no part.
bool SameFrameData(const Frame& a, const Frame& b);

}  // namespace cme
