// Moving a mesh's geometry: baking frame transforms into vertices, scaling and mirroring. A mesh
// that is scaled or mirrored keeps showing its front (a change that mirrors reverses the faces'
// corners as well); a baked transform leaves the faces turned as the world saw them.
#pragma once

#include "core/scene/frame.h"

namespace cme {

// Transforms the mesh's vertices by `m` (points as row vectors) and its normals by the inverse
// transpose, normalised; reverses the faces when `m` mirrors and `keepFront` is set. False when
// `m` is the identity.
bool TransformMesh(Frame& frame, const FrameTransformMatrix& m, bool keepFront);

// Bakes the frame's matrix into its mesh and hands it down to its children (each child's matrix
// is followed by it), so that everything stays where and as it was in the world, the way the
// faces turn on the screen included, while the frame's own matrix becomes the identity. False
// when it already was.
bool ApplyFrameTransform(Frame& frame);

// Scales the mesh about the frame's origin by `factor` (not 0).
bool ScaleMesh(Frame& frame, float factor);

enum class Axis { X, Y, Z };

// Mirrors the mesh in the frame's own plane through the origin across `axis`.
void MirrorMesh(Frame& frame, Axis axis);

// The same for a whole model: every mesh and every frame's translation scaled (world positions
// scale about the world's origin), or every mesh mirrored and every matrix mirrored on both sides.
void ScaleModel(Frame& root, float factor);
void MirrorModel(Frame& root, Axis axis);

}  // namespace cme
