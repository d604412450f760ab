// The software renderer's per-frame pipeline: eye-space caches, render lists per material,
// lighting, clipping, projection and the back-face test. The pixel filling is in
// software_fill.cpp.
#include "core/render/software/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>

#include "core/base/parallel.h"
#include "core/base/view_math.h"
#include "core/image/canvas.h"
#include "core/render/view3d/drawing_normals.h"

namespace cme {

namespace {

// The depth buffer holds 1/z; the far plane is the start value.
constexpr float kClearDepth = 1.0f / kFarPlane;

// Projected pixels stay within this distance of the origin, so that garbage input (NaN or
// enormous coordinates) can neither overflow the rounding nor make the fill loops endless.
// Clipped polygons of real models never come near it.
constexpr double kPixelLimit = 1 << 20;

// Computes in double and rounds once at the end, so the difference b - a loses nothing to float
// rounding before it is scaled. With t = 0 the result is exactly a.
float lerp(float a, float b, float t) { return static_cast<float>(a + (double{b} - a) * t); }

// A NaN fails both comparisons and comes through unchanged; callers that need a number have to
// keep NaN out themselves.
float clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

// The clamp must come before the rounding, which ends in a 32-bit integer. The result lies within
// -1048576 to 1048576, small enough for a float to hold exactly, so loadPolygon can store it in a
// float position and BackFacing can compute with it without loss.
std::int32_t pixelCoordinate(double v) {
  if (!(v > -kPixelLimit)) v = -kPixelLimit;  // NaN too
  if (v > kPixelLimit) v = kPixelLimit;
  return cme::round(static_cast<float>(v));
}

// Signed distance, positive on the visible side of the plane. Callers test !(distance >= 0) rather
// than distance < 0, so that a NaN coordinate counts as outside.
float planeDistance(const ClipPlane& plane, const Vector& p) {
  return static_cast<float>(double{plane.nx} * p.x + double{plane.ny} * p.y +
                            double{plane.nz} * p.z - plane.dist);
}

// float(pow(x, power)) for 0 < x <= 1. A whole power n up to 64 is multiplied out: the product
// lies within (n − 1)·2^-53 < 2^-47 of x^n, and pow within two units of the last place (2^-51),
// so where both ends of a band of 2^-44 around the product round to the same float, pow's result
// rounds to it as well. Otherwise, and for every other power, pow decides.
float highlightPower(float x, float power) {
  const double base = x;
  // The range test stands before the cast to int because converting a float too large for an int
  // is undefined. A power such as 12.5 fails the last comparison and goes to pow.
  if (power >= 1 && power <= 64 && power == static_cast<float>(static_cast<int>(power))) {
    double product = 1, square = base;
    // Square-and-multiply over the bits of the power. For 5 (binary 101) the product takes x, the
    // square grows to x^2 and then x^4, and the last bit makes the product x * x^4 = x^5.
    for (int n = static_cast<int>(power);; n >>= 1) {
      if ((n & 1) != 0) product *= square;
      if (n == 1) break;
      square *= square;
    }
    if (product > 0x1p-900) {  // far from the subnormals, where the bound would not hold
      const float low = static_cast<float>(product * (1 - 0x1p-44));
      const float high = static_cast<float>(product * (1 + 0x1p-44));
      if (low == high) return low;
    }
  }
  return static_cast<float>(std::pow(base, double{power}));
}

// The texel count is checked as well as the two sizes, because a texture may claim more pixels
// than it holds. DrawMaterial replaces one that fails with the 1 by 1 default.
bool usableTexture(const Texture* t) {
  return t != nullptr && t->width > 0 && t->height > 0 &&
         t->texels.size() >= static_cast<std::size_t>(t->width) * t->height;
}

// The face's normal and texture corners (where the mesh has them) cover its n corners and name
// entries of their lists.
[[gnu::always_inline]] inline bool attributesUsable(const Frame& frame, std::size_t f,
                                                    std::size_t n) {
  const auto covered = [n, f](const std::vector<FaceP>& faces, std::size_t listSize) {
    if (f >= faces.size() || faces[f].indices.size() < n) return false;
    const int* index = faces[f].indices.data();
    for (std::size_t j = 0; j < n; ++j) {
      // Going through unsigned turns a negative index into a huge one (-1 becomes 4294967295), so
      // a single comparison rejects both negative and too large indices.
      if (static_cast<std::size_t>(static_cast<unsigned>(index[j])) >= listSize) return false;
    }
    return true;
  };
  // The check is against worldNormals, the list the drawing code reads. RenderFrame gives it its
  // size in wireframe too, where its values are not computed.
  if (frame.hasNormals && !covered(frame.normals.faceNormalIndices, frame.worldNormals.size())) {
    return false;
  }
  if (frame.hasTextureCoords &&
      !covered(frame.textureCoords.textureFaces, frame.textureCoords.textureCoords.size())) {
    return false;
  }
  return true;
}

// Every corner of the face names an entry of each list it reads.
bool faceUsable(const Frame& frame, std::size_t f) {
  const IndexList& corners = frame.faces[f].indices;
  // A face without corners has no mean depth to sort by, so it never enters the render list.
  if (corners.empty()) return false;
  const std::size_t vertexCount = frame.worldVertices.size();
  for (int index : corners) {
    if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) return false;
  }
  return attributesUsable(frame, f, corners.size());
}

}  // namespace

// The default texture is a single opaque white texel. Texture corners are scaled by width - 1 and
// height - 1, which are 0 here, so any finite corner lands on that texel and an untextured
// material can take the same path as a textured one.
SoftwareRenderer::SoftwareRenderer() {
  defaultTexture.texels.assign(1, Texel{255, 255, 255, 255});
  defaultTexture.width = 1;
  defaultTexture.height = 1;
  defaultTexture.hasAlpha = false;
  texture = &defaultTexture;
}

// Sizes the picture, the depth buffer and the row flags together; they must agree, since clearRow
// indexes all three by the same row. No row is left pending here, because the depth buffer is
// refilled on the spot. BeginRender marks the rows again afterwards.
void SoftwareRenderer::Resize(ThreeDView& view) {
  image.Resize(view.clientWidth, view.clientHeight, PixelFromColor(view.settings.ThreeDWinColor));
  stride = image.width();
  pixelCount = image.width() * image.height();
  depthBuffer.assign(static_cast<std::size_t>(pixelCount), kClearDepth);
  rowPending_.assign(static_cast<std::size_t>(image.height()), 0);
  pendingRows_ = 0;
  fitToView(view);
}

// Builds the five clip planes from the window's half sizes and the projection scale, with normals
// pointing into the visible space. The four side planes pass through the eye, hence their distance
// of 0. With halfW equal to projScale the half angle is about 45 degrees, and plane 1 keeps points
// with x >= -z.
void SoftwareRenderer::fitToView(const ThreeDView& view) {
  halfW = view.halfW;
  halfH = view.halfH;
  projScale = view.projScale;
  // Taking 0.0001 radians off the half angle puts the side planes slightly inside the window's
  // edges, so a point clipped onto a plane projects just within the picture instead of on or
  // beyond its border.
  const double a1 = std::atan2(double{static_cast<float>(halfW)}, double{projScale}) - 0.0001;
  const double a2 = std::atan2(double{static_cast<float>(halfH)}, double{projScale}) - 0.0001;
  const auto f = [](double v) { return static_cast<float>(v); };
  const float s1 = f(std::sin(a1)), c1 = f(std::cos(a1));
  const float s2 = f(std::sin(a2)), c2 = f(std::cos(a2));
  // The near plane comes first, so drawFace clips against it before the side planes, and bit 0 of
  // a ScreenPoint's outside mask stands for it. Planes 1 and 2 are the right and left edges of the
  // picture, 3 and 4 the bottom and top, since projection subtracts x and y from the centre.
  clipPlanes[0] = {0, 0, 1, kNearPlane};
  clipPlanes[1] = {c1, 0, s1, 0};
  clipPlanes[2] = {-c1, 0, s1, 0};
  clipPlanes[3] = {0, c2, s2, 0};
  clipPlanes[4] = {0, -c2, s2, 0};
}

// Must run before any frame is drawn: it copies the settings and remembers the material list that
// the later calls read. The view is fitted even when the size is unchanged, because the projection
// scale may have changed alone.
void SoftwareRenderer::BeginRender(ThreeDView& view) {
  if (image.width() != view.clientWidth || image.height() != view.clientHeight) Resize(view);
  fitToView(view);
  settings = view.settings;
  materials_ = view.data != nullptr ? &view.data->materials : nullptr;
  projectedFrame_ = nullptr;
  background_ = PixelFromColor(settings.ThreeDWinColor);
  // Nothing is cleared yet. The rows are only marked, and each is cleared when something first
  // draws on it or, at the latest, in EndRender. This has to follow Resize, which sets the flags
  // to 0.
  std::fill(rowPending_.begin(), rowPending_.end(), std::uint8_t{1});
  pendingRows_ = rowPending_.size();
}

bool SoftwareRenderer::WantsTranslucentPass(const ThreeDView& view) const {
  // Without transparency the translucent pass would visit every frame and draw nothing.
  return view.settings.allowTransparent;
}

void SoftwareRenderer::RenderBones(ThreeDView&, const std::vector<BoneLine>& lines) {
  // The lines go over every row, drawn on or not: the rows still to clear are cleared first.
  ClearPendingRows();
  Canvas canvas(image);
  // The same projection as projectPoint. It divides by z, so both ends must have been moved to the
  // near plane or beyond before it is called.
  const auto pixel = [&](const Vector& v) {
    return std::pair{CanvasCoord(halfW - (double{v.x} / v.z) * projScale),
                     CanvasCoord(halfH - (double{v.y} / v.z) * projScale)};
  };
  for (const BoneLine& line : lines) {
    Vector a = line.from, b = line.to;
    if (a.z < kNearPlane && b.z < kNearPlane) continue;
    // The part in front of the near plane.
    if (a.z < kNearPlane || b.z < kNearPlane) {
      // The references point at the local copies a and b, so the caller's line stays as it is.
      // Exactly one end is behind here, so the two depths differ and the division is sound.
      Vector& behind = a.z < kNearPlane ? a : b;
      const Vector& front = a.z < kNearPlane ? b : a;
      // The share of the way from the front end to the near plane. Were the plane at 1, ends at
      // depths 3 and -1 would give (1 - 3) / (-1 - 3) = 0.5, and the hidden end moves to the
      // middle of the line.
      const float t = (kNearPlane - front.z) / (behind.z - front.z);
      behind = {front.x + (behind.x - front.x) * t, front.y + (behind.y - front.y) * t, kNearPlane};
    }
    const auto [x0, y0] = pixel(a);
    const auto [x1, y1] = pixel(b);
    canvas.penColor = line.color;
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
  }
}

// Rows on which nothing was drawn still hold the previous picture until this point; skipping this
// call would leave it showing there.
void SoftwareRenderer::EndRender(ThreeDView&) { ClearPendingRows(); }

// Gives one row its background colour and empty depth. The buffers belong to the owner's picture,
// also when a band helper makes the call. Colour and depth must be cleared together, or old depths
// would hide new pixels.
void SoftwareRenderer::clearRow(std::size_t y) {
  SoftwareRenderer& picture = owner();
  const auto width = static_cast<std::size_t>(picture.image.width());
  std::uint32_t* const row = picture.image.data() + y * width;
  std::fill(row, row + width, picture.background_);
  float* const depth = picture.depthBuffer.data() + y * width;
  std::fill(depth, depth + width, kClearDepth);
  picture.rowPending_[y] = 0;
  --pendingRows_;
}

void SoftwareRenderer::ClearImage(ColorRef background) {
  std::fill(depthBuffer.begin(), depthBuffer.end(), kClearDepth);
  Canvas canvas(image);
  canvas.brushColor = background;
  canvas.FillRect(0, 0, image.width(), image.height());
  // The flags are dropped because both buffers have just been filled. A row left pending would
  // later be cleared again, to background_, and lose the colour given here along with whatever was
  // drawn since.
  std::fill(rowPending_.begin(), rowPending_.end(), std::uint8_t{0});
  pendingRows_ = 0;
}

// Clears what is still pending within this renderer's own band, so renderers working on other
// bands do not touch the same rows. Negative band limits are raised to 0 before the conversion to
// an unsigned type, and the loop ends early once the count of pending rows is 0.
void SoftwareRenderer::ClearPendingRows() {
  const std::size_t rows = owner().rowPending_.size();
  const auto end = std::min(rows, static_cast<std::size_t>(std::max(bandBottom_, 0)));
  for (auto y = static_cast<std::size_t>(std::max(bandTop_, 0)); pendingRows_ != 0 && y < end;
       ++y) {
    PrepareRow(y);
  }
}

// Returns null when the view has no data or the slot is negative; callers skip the material then.
// The sign is tested first because the slot is converted to an unsigned index.
const MaterialData* SoftwareRenderer::slotMaterial(const Frame& frame, int slot) const {
  if (materials_ == nullptr || slot < 0) return nullptr;
  return SlotMaterial(frame, static_cast<std::size_t>(slot), *materials_);
}

// Pass 0 fills the frame's eye-space vertices and normals and draws the opaque materials; a later
// pass reuses those cached lists for the translucent ones. Pass 0 must therefore have run for the
// same frame and modelView before any other pass.
void SoftwareRenderer::RenderFrame(ThreeDView& view, Frame& frame,
                                   const FrameTransformMatrix& modelView) {
  projectedFrame_ = nullptr;  // projected again for this picture's camera, once per frame
  if (view.renderPass == 0) {
    // The vertices and normals of a big mesh are worked on in parts on several threads; the
    // vertices of a mesh with materials are projected in the same pass.
    constexpr std::size_t kPart = std::size_t{1} << 15;
    const std::size_t count = frame.vertices.size();
    const std::vector<Vector>& normals = frame.normals.normals;
    const bool project = frame.hasMaterialList && !frame.materialList.materials.empty();
    // The lists get their final size before the threads start. Each part then writes only its own
    // range of entries, so no locking is needed and no vector moves under a running thread.
    frame.worldVertices.resize(count);
    frame.worldNormals.resize(normals.size());
    if (project) screen_.resize(count);
    // Rounds up to whole parts: 70000 vertices give (70000 + 32767) / 32768 = 3 parts, the last
    // one holding the remaining 4464. An empty list gives 0 parts.
    const std::size_t vertexParts = (count + kPart - 1) / kPart;
    // Wireframe lights nothing: the normals are only counted, for the faces' index checks.
    const std::size_t lit = settings.renderMode != RenderMode::Wireframe ? normals.size() : 0;
    // Vertex parts and normal parts share one numbering, vertices first. A part number k at or
    // above vertexParts stands for normal part k - vertexParts.
    const std::size_t parts = vertexParts + (lit + kPart - 1) / kPart;
    ForEachPart(parts, ThreadsFor(count + lit, kPart, 16), [&](std::size_t, std::size_t k) {
      if (k < vertexParts) {
        const std::size_t from = k * kPart, to = std::min(count, from + kPart);
        if (project) {
          for (std::size_t i = from; i < to; ++i) {
            const Vector p = VectorMatrix(frame.vertices[i], modelView);
            frame.worldVertices[i] = p;
            screen_[i] = projectPoint(p);
          }
        } else {
          for (std::size_t i = from; i < to; ++i)
            frame.worldVertices[i] = VectorMatrix(frame.vertices[i], modelView);
        }
        return;
      }
      const std::size_t from = (k - vertexParts) * kPart,
                        to = std::min(normals.size(), from + kPart);
      for (std::size_t i = from; i < to; ++i) {
        Vector n = NormMatrix(normals[i], modelView);
        // A scaled frame (or a file's unnormalised normal) would otherwise saturate the
        // lighting: a frame scaled by 3 turns every face into its specular colour. Unit normals
        // under the usual rotations are left exactly as they come.
        const double squared = double{n.x} * n.x + double{n.y} * n.y + double{n.z} * n.z;
        // Comparing the squared length saves a root. A tolerance of 2e-3 on the square allows
        // about 0.1 percent on the length, while a frame scaled by 3 has a square near 9 and is
        // normalised.
        if (std::fabs(squared - 1) > 2e-3) n = Normalize(n);
        frame.worldNormals[i] = n;
      }
    });
    // Set only after the threads have finished. DrawMaterial sees from it that screen_ already
    // belongs to this frame and does not project again.
    if (project) projectedFrame_ = &frame;
    // A mesh without normals is lit per face in flat shading (loadPolygon) and, in smooth
    // shading, by the normals its faces give each vertex; in the view cache only.
    if (!frame.hasNormals && settings.renderMode == RenderMode::Smooth) {
      // Replaces the list sized above with normals made from the faces, still in the mesh's own
      // space; the next loop turns them into eye space. loadPolygon uses them only if there is one
      // for each vertex.
      VertexNormals(frame, frame.worldNormals);
      for (Vector& n : frame.worldNormals) n = Normalize(NormMatrix(n, modelView));
    }
  }
  if (!frame.hasMaterialList || frame.materialList.materials.empty()) return;
  if (view.renderPass != 0 && !settings.allowTransparent) return;
  const int slots = static_cast<int>(frame.materialList.materials.size());
  for (int m = 0; m < slots; ++m) {
    const MaterialData* material = slotMaterial(frame, m);
    if (material == nullptr) continue;
    const bool translucent = material->alpha != 1.0f;
    // Gives each material exactly one pass. With transparency on, pass 0 takes alpha 1 and the
    // other pass the rest; with transparency off, pass 0 takes everything and DrawMaterial draws
    // it with alpha 1.
    if (view.renderPass == 0 ? (settings.allowTransparent && translucent) : !translucent) continue;
    DrawMaterial(m, frame);
  }
}

// Used when screen_ belongs to another frame or has been invalidated, as at the start of the
// translucent pass. It needs worldVertices to be filled already.
void SoftwareRenderer::projectVertices(const Frame& frame) {
  projectedFrame_ = &frame;
  const std::vector<Vector>& eye = frame.worldVertices;
  screen_.resize(eye.size());
  for (std::size_t i = 0; i < eye.size(); ++i) screen_[i] = projectPoint(eye[i]);
}

// Projects a vertex once for all faces that share it and notes in a bit mask which planes it lies
// outside of. A point in front of the near plane but beyond planes 1 and 3 gets 2 + 8 = 10; 0
// means it needs no clipping.
inline SoftwareRenderer::ScreenPoint SoftwareRenderer::projectPoint(const Vector& p) const {
  std::uint32_t outside = 0;
  for (std::uint32_t k = 0; k < 5; ++k) {
    if (!(planeDistance(clipPlanes[k], p) >= 0)) outside |= 1u << k;
  }
  // The pixel is computed even for points at or behind the eye, where the division may give
  // infinity or a mirrored position. pixelCoordinate keeps the number in range, and drawFace does
  // not use it, as the outside mask is not 0.
  const double z = p.z, d = projScale;
  return {pixelCoordinate(halfW - (p.x / z) * d), pixelCoordinate(halfH - (p.y / z) * d), p.z,
          outside};
}

// Collects one slot's faces with their mean eye-space depth, ready for sorting. Damaged faces are
// left out first, because the depth is read through their corner indices.
void SoftwareRenderer::buildRenderList(const Frame& frame, int slot) {
  renderList.clear();
  for (std::size_t f = 0; f < frame.faces.size(); ++f) {
    if (FaceSlot(frame.materialList, f) != slot || !faceUsable(frame, f)) continue;
    const std::vector<Vector>& eye = frame.worldVertices;
    const float depth =
        MeanDepth(frame.faces[f].indices, eye.size(), [&eye](std::size_t v) { return eye[v].z; });
    renderList.push_back({depth, static_cast<int>(f)});
  }
}

// Copies one face into clipBuffer, the working polygon that lighting, clipping and drawing then
// change in place. Indices are not checked here: the caller must have tested the corners against
// the vertices and called attributesUsable. Missing normals or texture corners get fixed stand-by
// values.
void SoftwareRenderer::loadPolygon(const Frame& frame, int face, bool projected) {
  const auto f = static_cast<std::size_t>(face);
  const IndexList& corners = frame.faces[f].indices;
  const std::size_t n = corners.size();
  clipBuffer.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    vectd& v = clipBuffer[j];
    v.position = frame.worldVertices[static_cast<std::size_t>(corners[j])];
    v.normal = frame.hasNormals ? frame.worldNormals[static_cast<std::size_t>(
                                      frame.normals.faceNormalIndices[f].indices[j])]
                                : Vector{0, 0, 1};
    v.uv = frame.hasTextureCoords ? frame.textureCoords.textureCoords[static_cast<std::size_t>(
                                        frame.textureCoords.textureFaces[f].indices[j])]
                                  : TwoDVect{0, 0};
    v.colour = {};
    v.specular = 0;
  }
  if (!frame.hasNormals &&
      settings.renderMode != RenderMode::Wireframe) {  // wireframe lights nothing
    // Needs the eye-space positions, so it must run before the projected pixels overwrite x and y
    // at the end of this method.
    const Vector facing = FacingNormal(clipBuffer);
    if (settings.renderMode == RenderMode::Smooth &&
        frame.worldNormals.size() == frame.vertices.size()) {
      // The vertices' normals, on the side of the face that is seen, as two-sided lighting
      // turns them.
      Vector sum;
      for (std::size_t j = 0; j < n; ++j) {
        const Vector& c = frame.worldNormals[static_cast<std::size_t>(corners[j])];
        clipBuffer[j].normal = c;
        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
      }
      // The sum over the corners decides for the whole face. Turning each normal on its own could
      // leave neighbouring corners pointing to opposite sides, with a false shading between them.
      if (dotproduct(sum, facing) < 0)
        for (vectd& v : clipBuffer) v.normal = {-v.normal.x, -v.normal.y, -v.normal.z};
    } else {
      for (vectd& v : clipBuffer) v.normal = facing;
    }
  }
  // Leaves the buffer as ProjectPolygon would: x and y in whole pixels, z still the eye-space
  // depth. The face may then be drawn without being projected again.
  if (projected) {
    for (std::size_t j = 0; j < n; ++j) {
      const ScreenPoint& s = owner().screen_[static_cast<std::size_t>(corners[j])];
      clipBuffer[j].position.x = static_cast<float>(s.x);
      clipBuffer[j].position.y = static_cast<float>(s.y);
    }
  }
}

// Returns the unit normal on the side towards the eye. For the triangle (0,0,5), (1,0,5), (0,1,5)
// the sums give (0,0,1), which points away along with the corner sum (1,1,15), so the result is
// (0,0,-1).
Vector FacingNormal(const std::vector<vectd>& corners) {
  // Newell's sum: the polygon's area vector, sound for any corner count and for polygons whose
  // first corners are in a line.
  double nx = 0, ny = 0, nz = 0, cx = 0, cy = 0, cz = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // The index wraps round, so the last corner is paired with the first and the outline is
    // closed.
    const Vector& a = corners[i].position;
    const Vector& b = corners[(i + 1) % corners.size()].position;
    nx += (double{a.y} - b.y) * (double{a.z} + b.z);
    ny += (double{a.z} - b.z) * (double{a.x} + b.x);
    nz += (double{a.x} - b.x) * (double{a.y} + b.y);
    cx += a.x;
    cy += a.y;
    cz += a.z;
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // No area: fewer than three corners, or all of them in a line. The fixed direction avoids
  // dividing by zero.
  if (length == 0) return {0, 0, 1};
  // The eye sits at the origin: turn the normal towards it.
  const double sign = nx * cx + ny * cy + nz * cz > 0 ? -1 : 1;
  return {static_cast<float>(sign * nx / length), static_cast<float>(sign * ny / length),
          static_cast<float>(sign * nz / length)};
}

// Draws the faces of one material slot: it sets the material's lighting values, makes sure the
// vertices are projected, and then picks a path by render mode, sorting, normals and mesh size.
// The frame's worldVertices and worldNormals must be up to date.
void SoftwareRenderer::DrawMaterial(int slot, const Frame& frame) {
  renderBackwards = frame.renderBackwards;
  if (settings.renderMode != RenderMode::Wireframe) {
    const MaterialData* material = slotMaterial(frame, slot);
    if (material == nullptr) return;
    // With transparency off a translucent material counts as opaque, so it is neither sorted nor
    // exempt from dropping back faces.
    alpha = settings.allowTransparent ? material->alpha : 1.0f;
    power = material->power;
    ambient = material->ambient;
    diffuse = material->diffuse;
    specular = material->specular;
    if (settings.renderMode == RenderMode::Smooth) {
      const Texture* own = material->texture.get();
      texture = material->hasTexture && usableTexture(own) ? own : &defaultTexture;
    }
  }

  // A big mesh is drawn on several threads in bands of at least kBandRows rows, a few bands for
  // each thread.
  constexpr std::size_t kBandsPerThread = 4;
  constexpr int kBandRows = 8;
  // Limits the bands to what the picture's height allows: 1080 rows give at most 135 bands, and a
  // picture lower than 8 rows still gives one.
  const auto mostBands = static_cast<std::size_t>(std::max(image.height() / kBandRows, 1));
  // Translucent faces depend on the order they are drawn in, so they go farthest first. Opaque
  // ones are sorted out by the depth buffer and can be drawn in mesh order.
  const bool sorted = alpha != 1.0f && settings.renderMode == RenderMode::Smooth;
  if (sorted) {
    buildRenderList(frame, slot);
    SortFarthestFirst(renderList);
  }

  if (settings.renderMode != RenderMode::Wireframe) {
    // The mean of the two directions, not brought back to unit length. It is the same for the
    // whole material, so it is worked out once here instead of for each normal.
    halfway_ = {
        static_cast<float>((double{settings.eyeDirection.x} + settings.lightDirection.x) * 0.5),
        static_cast<float>((double{settings.eyeDirection.y} + settings.lightDirection.y) * 0.5),
        static_cast<float>((double{settings.eyeDirection.z} + settings.lightDirection.z) * 0.5)};
    // Every material needs a fresh start, since the cached light depends on its colours and power
    // and not on the normal alone.
    startLitCache(frame.worldNormals.size());
  }

  selectState = frame.selectState;
  if (projectedFrame_ != &frame || screen_.size() != frame.worldVertices.size()) {
    projectVertices(frame);
  }
  // Polygons that need no clipping were projected with their vertices; a back face among them
  // is dropped before it is lit or copied.
  const bool cullable = !(alpha != 1.0f && settings.showHiddenTransparent &&
                          settings.renderMode == RenderMode::Smooth) &&
                        !renderBackwards && frame.hasNormals &&
                        settings.renderMode != RenderMode::Wireframe;
  if (sorted) {
    for (const polygon& p : renderList) drawFace(frame, p.face, cullable);
  } else if (!frame.materialList.faceIndexes.empty() &&
             settings.renderMode != RenderMode::Wireframe && frame.hasNormals) {
    // A big mesh is filled on several threads.
    constexpr std::size_t kFacesPerThread = std::size_t{1} << 15;
    const std::size_t threads =
        std::min(ThreadsFor(frame.faces.size(), kFacesPerThread, 16), mostBands);
    // More bands than threads let a thread that finishes an empty part of the picture take
    // another. With 4 threads and a picture 100 rows high, 16 bands are wanted but only 100 / 8 =
    // 12 are allowed.
    const std::size_t bands = std::min(threads * kBandsPerThread, mostBands);
    if (threads > 1 && settings.renderMode == RenderMode::Smooth) {
      // The render mode is a template argument, chosen once here rather than tested again for each
      // face.
      fillFacesInBands<true>(frame, slot, cullable, threads, bands);
    } else if (threads > 1) {
      fillFacesInBands<false>(frame, slot, cullable, threads, bands);
    } else if (settings.renderMode == RenderMode::Smooth) {
      fillFaces<true>(frame, slot, cullable);
    } else {
      fillFaces<false>(frame, slot, cullable);
    }
  } else if (!frame.materialList.faceIndexes.empty() &&
             settings.renderMode == RenderMode::Wireframe) {
    constexpr std::size_t kFacesPerThread = std::size_t{1} << 14;
    const std::size_t threads =
        std::min(ThreadsFor(frame.faces.size(), kFacesPerThread, 16), mostBands);
    if (threads > 1) {
      wireFacesInBands(frame, slot, threads, std::min(threads * kBandsPerThread, mostBands));
    } else {
      wireFaces(frame, slot);
    }
  } else if (!frame.materialList.faceIndexes.empty()) {
    // What remains are shaded meshes without normals. Their normals come from loadPolygon, so each
    // face goes through drawFace.
    const int faces = static_cast<int>(frame.faces.size());
    for (int f = 0; f < faces; ++f) {
      if (FaceSlot(frame.materialList, static_cast<std::size_t>(f)) == slot) {
        drawFace(frame, f, cullable);
      }
    }
  }
}

void SoftwareRenderer::startLitCache(std::size_t normals) {
  // LightVertex depends only on the normal for one material, so each normal is lit once.
  if (++litGeneration_ == 0) {
    for (LitNormal& lit : litCache_) lit.stamp = 0;
    litGeneration_ = 1;
  }
  // One entry more than there are normals: lightPolygon uses the last one for faces whose normals
  // are not in a list. The cache only grows, so changing between meshes does not reallocate it
  // each time.
  if (litCache_.size() < normals + 1) litCache_.resize(normals + 1);
}

// The first row of band k. Each band ends where the next one starts, so together they cover every
// row once: 100 rows in 3 bands start at 0, 33 and 66, and k = 3 gives 100. The product is formed
// in 64 bits.
int SoftwareRenderer::BandStart(int height, std::size_t bands, std::size_t k) {
  return static_cast<int>(static_cast<std::int64_t>(height) * static_cast<std::int64_t>(k) /
                          static_cast<std::int64_t>(bands));
}

// The calling renderer is one of the threads, so one helper fewer is needed. They are kept for
// later meshes. This must run before inBands, which indexes helpers_ without checking.
void SoftwareRenderer::makeHelpers(std::size_t threads) {
  while (helpers_.size() + 1 < threads) helpers_.push_back(std::make_unique<SoftwareRenderer>());
}

// Shares the bands out among the threads. Thread 0 draws with this renderer and the others each
// with a helper of their own, so scratch buffers are not shared. start runs once per thread,
// before its first band; draw runs once for each band, with the band limits already set.
void SoftwareRenderer::inBands(std::size_t threads, std::size_t bands,
                               const std::function<void(SoftwareRenderer&)>& start,
                               const std::function<void(SoftwareRenderer&, std::size_t)>& draw) {
  const int height = image.height();
  const int top = bandTop_, bottom = bandBottom_;
  const std::size_t pending = pendingRows_;
  // One char per thread and not vector<bool>, whose packed bits could not be written by several
  // threads at once.
  std::vector<char> started(threads, 0);
  ForEachPart(bands, threads, [&](std::size_t t, std::size_t k) {
    SoftwareRenderer& renderer = t == 0 ? *this : *helpers_[t - 1];
    if (started[t] == 0) {
      if (t > 0) renderer.takeBand(*this);
      start(renderer);
      started[t] = 1;
    }
    renderer.bandTop_ = BandStart(height, bands, k);
    renderer.bandBottom_ = BandStart(height, bands, k + 1);
    draw(renderer, k);
  });
  // This renderer took bands as well, so its own limits are put back; later drawing would
  // otherwise reach only the last band it worked on.
  bandTop_ = top;
  bandBottom_ = bottom;
  // The rows the helpers cleared are no longer pending.
  for (std::size_t t = 1; t < threads; ++t) pendingRows_ -= pending - helpers_[t - 1]->pendingRows_;
}

// Gives a helper what it needs to draw for another renderer: settings, projection, planes and the
// current material. The picture and the projected vertices are not copied but reached through
// owner(). A new member that drawing reads has to be added here, or helpers will draw with an old
// value.
void SoftwareRenderer::takeBand(const SoftwareRenderer& from) {
  // The constness is cast away because a helper clears and draws rows in the owner's picture.
  owner_ = const_cast<SoftwareRenderer*>(&from);
  pendingRows_ = from.pendingRows_;
  settings = from.settings;
  cullThreshold = from.cullThreshold;
  halfW = from.halfW;
  halfH = from.halfH;
  projScale = from.projScale;
  std::copy(std::begin(from.clipPlanes), std::end(from.clipPlanes), clipPlanes);
  materials_ = from.materials_;
  ambient = from.ambient;
  diffuse = from.diffuse;
  specular = from.specular;
  alpha = from.alpha;
  power = from.power;
  // May point at the owner's defaultTexture, so the owner has to outlive the helper's drawing.
  texture = from.texture;
  renderBackwards = from.renderBackwards;
  selectState = from.selectState;
  halfway_ = from.halfway_;
}

// Draws one face along one of three paths: straight from the projected vertices if it is unclipped
// and shaded with the mesh's normals, through clipBuffer without clipping if it is otherwise
// wholly visible, and else by lighting, clipping and projecting it in full.
void SoftwareRenderer::drawFace(const Frame& frame, int face, bool cullable) {
  const auto f = static_cast<std::size_t>(face);
  const IndexList& corners = frame.faces[f].indices;
  const std::size_t n = corners.size();
  if (n == 0) return;
  const int* index = corners.data();
  const std::size_t vertexCount = owner().screen_.size();
  std::uint32_t outside = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const auto i = static_cast<std::size_t>(static_cast<unsigned>(index[j]));
    if (i >= vertexCount) return;  // a damaged face is skipped
    // Joins the corners' masks. If the result is 0, every corner is inside all five planes, and so
    // is the whole face, because the space they enclose is convex.
    outside |= owner().screen_[i].outside;
  }
  if (n >= 3 && outside == 0) {
    // Whole pixels within the pixel limit: the winding in integers is exact.
    const ScreenPoint& p0 = owner().screen_[static_cast<std::size_t>(index[0])];
    const ScreenPoint& p1 = owner().screen_[static_cast<std::size_t>(index[1])];
    const ScreenPoint& p2 = owner().screen_[static_cast<std::size_t>(index[2])];
    // The winding of the first three corners on the screen. Corners (0,0), (0,10), (10,10) give 0
    // * 0 - 10 * (-10) = 100, and the reverse order gives -100. Differences stay within 2^21, so
    // the products fit easily in 64 bits.
    const std::int64_t cross =
        std::int64_t{p0.x - p1.x} * (p2.y - p1.y) - std::int64_t{p2.x - p1.x} * (p0.y - p1.y);
    if (cullable && cross < cullThreshold) return;
    if (settings.renderMode != RenderMode::Wireframe && frame.hasNormals) {
      // Only for triangles: in a face with more corners the first three may lie in a line while
      // the rest still enclose an area.
      if (n == 3 && cross == 0) return;  // no area, no pixel
      if (settings.renderMode == RenderMode::Smooth) {
        fillFace<true>(frame, f, index, n);
      } else {
        fillFace<false>(frame, f, index, n);
      }
      return;
    }
    // A small face of a big model often covers no pixel centre: then nothing is lit or copied.
    if (settings.renderMode != RenderMode::Wireframe && !fanCoversPixel(index, n)) return;
    if (!attributesUsable(frame, f, n)) return;
    loadPolygon(frame, face, true);
    lightPolygon(frame, face);
    DrawPolygon();
    return;
  }
  if (!attributesUsable(frame, f, n)) return;
  loadPolygon(frame, face, false);
  // Lighting comes before clipping, so corners made by the clipping get colours interpolated
  // between the original ones, and a flat face keeps the mean of its whole outline however much of
  // it is cut away.
  lightPolygon(frame, face);
  int visible = 1;
  // A polygon already inside skips the five clipping rounds. One with fewer than two corners is
  // sent through them on purpose, since polyclip reports it as not visible.
  if (clipBuffer.size() < 2 || !insideAllPlanes()) {
    for (const ClipPlane& plane : clipPlanes) visible = polyclip(visible, plane);
    if (visible != 1) return;
  }
  ProjectPolygon();
  // The test must follow ProjectPolygon, as it reads the winding from pixel positions.
  if (!BackFacing(frame)) DrawPolygon();
}

// Splits the face into triangles from its first corner, so 5 corners make 3 triangles, and stops
// at the first that covers a pixel centre. It expects checked indices and corners that need no
// clipping.
bool SoftwareRenderer::fanCoversPixel(const int* index, std::size_t n) const {
  const ScreenPoint& p0 = owner().screen_[static_cast<std::size_t>(index[0])];
  for (std::size_t j = 1; j + 1 < n; ++j) {
    const ScreenPoint& p1 = owner().screen_[static_cast<std::size_t>(index[j])];
    const ScreenPoint& p2 = owner().screen_[static_cast<std::size_t>(index[j + 1])];
    const std::int64_t X[3] = {p0.x, p1.x, p2.x};
    const std::int64_t Y[3] = {p0.y, p1.y, p2.y};
    if (CoversPixel(X, Y, owner().image.width(), owner().image.height())) return true;
  }
  return false;
}

// Lights the corners in clipBuffer. Smooth shading stores a colour in each corner; flat shading
// adds them up and turns the mean into one pixel value. It relies on the corners still being in
// the face's order, so it must run before clipping.
void SoftwareRenderer::lightPolygon(const Frame& frame, int face) {
  const std::size_t constantNormal = frame.worldNormals.size();
  if (settings.renderMode != RenderMode::Wireframe) {
    const std::size_t n = clipBuffer.size();
    const IndexList* normalCorners =
        frame.hasNormals ? &frame.normals.faceNormalIndices[static_cast<std::size_t>(face)].indices
                         : nullptr;
    float fr = 0, fg = 0, fb = 0, fs = 0;
    for (std::size_t j = 0; j < n; ++j) {
      vectd& v = clipBuffer[j];
      const std::size_t key =
          normalCorners != nullptr ? static_cast<std::size_t>((*normalCorners)[j]) : constantNormal;
      // Without normals a face is lit once, or per corner where smooth shading gave each corner
      // its vertex's normal.
      if (normalCorners == nullptr && (j == 0 || settings.renderMode == RenderMode::Smooth))
        litCache_[key].stamp = 0;
      const LitNormal& lit = litNormal(key, v.normal);
      if (settings.renderMode == RenderMode::Smooth) {
        v.colour = lit.colour;
        v.specular = lit.specular;
      } else {
        fr += lit.colour.x;
        fg += lit.colour.y;
        fb += lit.colour.z;
        fs += lit.specular;
      }
    }
    if (settings.renderMode == RenderMode::Flat) setFlatPixel(fr, fg, fb, fs, n);
  }
}

// Lights the normal on first use in this generation and returns the stored result after that. A
// key must stand for the same normal until the next startLitCache, which also makes sure the entry
// exists; otherwise the caller gets another normal's light.
const SoftwareRenderer::LitNormal& SoftwareRenderer::litNormal(std::size_t key,
                                                               const Vector& normal) {
  LitNormal& lit = litCache_[key];
  if (lit.stamp != litGeneration_) {
    shade(normal, halfway_, lit);
    lit.stamp = litGeneration_;
  }
  return lit;
}

// Takes sums over n corners, n not 0, and mixes the mean colour with the specular colour by the
// mean highlight. A mean of 0.5, a share of 0.2 and a highlight colour of 1 give 0.8 * 0.5 * 255 +
// 0.2 * 255 = 153.
void SoftwareRenderer::setFlatPixel(float r, float g, float b, float s, std::size_t n) {
  const float count = static_cast<float>(n);
  const double c[3] = {r / count, g / count, b / count};
  const double share = s / count;
  const double highlight[3] = {specular.x, specular.y, specular.z};
  std::uint32_t channel[3];
  for (int k = 0; k < 3; ++k) {
    channel[k] = PixelChannel((1 - share) * c[k] * 255 + share * highlight[k] * 255);
  }
  // Packed as opaque alpha, red, green and blue from the top byte down: channels 153, 0 and 0 give
  // 0xFF990000.
  flatPixel_ = 0xFF000000u | (channel[0] << 16) | (channel[1] << 8) | channel[2];
}

// Checks the face's normal and texture indices first and only then fills corners_, so a false
// return has changed nothing. The entries of index are used unchecked and must already be valid
// for screen_.
bool SoftwareRenderer::prepareCorners(const Frame& frame, std::size_t face, const int* index,
                                      std::size_t n) {
  // attributesUsable for a mesh with normals, with the index lists kept.
  const std::vector<FaceP>& normalFaces = frame.normals.faceNormalIndices;
  if (face >= normalFaces.size() || normalFaces[face].indices.size() < n) return false;
  const int* normalIndex = normalFaces[face].indices.data();
  const int* uvIndex = nullptr;
  if (frame.hasTextureCoords) {
    const std::vector<FaceP>& uvFaces = frame.textureCoords.textureFaces;
    if (face >= uvFaces.size() || uvFaces[face].indices.size() < n) return false;
    uvIndex = uvFaces[face].indices.data();
  }
  const std::size_t normalCount = frame.worldNormals.size();
  const std::size_t uvCount = frame.textureCoords.textureCoords.size();
  for (std::size_t j = 0; j < n; ++j) {
    if (static_cast<unsigned>(normalIndex[j]) >= normalCount) return false;
    if (uvIndex != nullptr && static_cast<unsigned>(uvIndex[j]) >= uvCount) return false;
  }
  corners_.resize(n);
  const bool smooth = settings.renderMode == RenderMode::Smooth;
  // Flat shading does not use texture corners, but they were checked above all the same, so a
  // damaged face is skipped in both modes alike.
  if (!smooth) uvIndex = nullptr;
  const double tw = texture->width - 1, th = texture->height - 1;
  float fr = 0, fg = 0, fb = 0, fs = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const auto key = static_cast<std::size_t>(normalIndex[j]);
    const LitNormal& lit = litNormal(key, frame.worldNormals[key]);
    FaceCorner& c = corners_[j];
    // The reciprocal of depth, unlike depth itself, changes linearly across the screen, so the
    // filling can interpolate it between corners; it is also what the depth buffer stores.
    c.inverseDepth = 1.0 / owner().screen_[static_cast<std::size_t>(index[j])].z;
    if (smooth) {
      c.r = lit.colour.x;
      c.g = lit.colour.y;
      c.b = lit.colour.z;
      c.specular = lit.specular;
      const TwoDVect uv =
          uvIndex != nullptr
              ? frame.textureCoords.textureCoords[static_cast<std::size_t>(uvIndex[j])]
              : TwoDVect{0, 0};
      // As FillPolygon scales them.
      c.u = static_cast<float>(uv.u * tw);
      // v counts upwards while texel rows count downwards, hence 1 - v. In a texture 5 rows high,
      // v = 0.25 gives 0.75 * 4 = row 3.
      c.v = static_cast<float>((1 - double{uv.v}) * th);
    } else {
      fr += lit.colour.x;
      fg += lit.colour.y;
      fb += lit.colour.z;
      fs += lit.specular;
    }
  }
  if (!smooth) setFlatPixel(fr, fg, fb, fs, n);
  return true;
}

// Lights a single vertex without the cache and returns a changed copy. The half direction is
// worked out from the settings here, so halfway_ need not be set, but the material's colours and
// power must be.
vectd SoftwareRenderer::LightVertex(const vectd& vertex) const {
  vectd out = vertex;
  Vector n = vertex.normal;
  if (renderBackwards && n.z > 0) n = {-n.x, -n.y, -n.z};
  out.normal = n;
  const Vector h{
      static_cast<float>((double{settings.eyeDirection.x} + settings.lightDirection.x) * 0.5),
      static_cast<float>((double{settings.eyeDirection.y} + settings.lightDirection.y) * 0.5),
      static_cast<float>((double{settings.eyeDirection.z} + settings.lightDirection.z) * 0.5)};
  LitNormal lit;
  shade(vertex.normal, h, lit);
  out.colour = lit.colour;
  out.specular = lit.specular;
  return out;
}

void SoftwareRenderer::shade(const Vector& normal, const Vector& h, LitNormal& out) const {
  Vector n = normal;
  // Depth grows away from the eye, so a normal with positive z points away from the viewer. For
  // frames drawn from both sides it is turned round, so the back is lit like a front.
  if (renderBackwards && n.z > 0) n = {-n.x, -n.y, -n.z};
  float diff = dotproduct(n, settings.lightDirection);
  float highlight = dotproduct(n, h);
  if (highlight > 1) highlight = 1;
  // Together with the limit above, this keeps the argument of highlightPower in its range, above 0
  // and at most 1. A power of 0 means no highlight here, whereas pow would return 1 and cover the
  // surface with it.
  if (highlight <= 0) {
    highlight = 0;
  } else {
    highlight = power != 0 ? highlightPower(highlight, power) : 0.0f;
  }
  diff = clamp01(diff);
  highlight = clamp01(highlight);
  // Ambient plus diffuse scaled by the light's share: 0.6 * 0.5 + 0.2 = 0.5. The highlight is kept
  // apart because it is mixed in later, with the specular colour.
  out.colour = {clamp01(static_cast<float>(double{diffuse.x} * diff + ambient.x)),
                clamp01(static_cast<float>(double{diffuse.y} * diff + ambient.y)),
                clamp01(static_cast<float>(double{diffuse.z} * diff + ambient.z))};
  out.specular = highlight;
}

// Makes the corner at share t of the way from a to b. Straight interpolation of every value is
// right because the positions are still in eye space, before the division by depth.
vectd SoftwareRenderer::lineclip(const vectd& a, const vectd& b, float t) {
  vectd r;
  r.position = {lerp(a.position.x, b.position.x, t), lerp(a.position.y, b.position.y, t),
                lerp(a.position.z, b.position.z, t)};
  r.normal = {lerp(a.normal.x, b.normal.x, t), lerp(a.normal.y, b.normal.y, t),
              lerp(a.normal.z, b.normal.z, t)};
  r.uv = {lerp(a.uv.u, b.uv.u, t), lerp(a.uv.v, b.uv.v, t)};
  r.colour = {lerp(a.colour.x, b.colour.x, t), lerp(a.colour.y, b.colour.y, t),
              lerp(a.colour.z, b.colour.z, t)};
  r.specular = lerp(a.specular, b.specular, t);
  return r;
}

bool SoftwareRenderer::insideAllPlanes() const {
  for (const vectd& v : clipBuffer) {
    for (const ClipPlane& plane : clipPlanes) {
      if (!(planeDistance(plane, v.position) >= 0)) return false;
    }
  }
  return true;
}

// Cuts the polygon at one plane. Inside corners are kept, and each outside corner is replaced by
// the points where its two edges cross the plane, so a triangle with one corner outside becomes a
// four-sided polygon, and a corner between two outside ones vanishes. A polygon already found
// invisible is passed over, so the caller can loop without testing.
int SoftwareRenderer::polyclip(int visible, const ClipPlane& plane) {
  if (visible != 1) return visible;
  const std::size_t n = clipBuffer.size();
  clipDist_.resize(n);
  bool allInside = true;
  for (std::size_t i = 0; i < n; ++i) {
    const float d = planeDistance(plane, clipBuffer[i].position);
    clipDist_[i] = d;
    if (!(d >= 0)) allInside = false;
  }
  // A polygon wholly inside comes out unchanged.
  if (allInside) return n >= 2 ? 1 : 0;
  clipOut_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t prev = i == 0 ? n - 1 : i - 1;
    const std::size_t next = i + 1 == n ? 0 : i + 1;
    const float di = clipDist_[i];
    if (di >= 0) {
      clipOut_.push_back(clipBuffer[i]);
      continue;
    }
    const float dp = clipDist_[prev], dn = clipDist_[next];
    // Strictly greater: a neighbour lying exactly on the plane is kept as a corner itself, and a
    // crossing point there would only repeat it. The edge to the previous corner is handled before
    // the one to the next, which preserves the winding.
    if (dp > 0) {
      // The share is measured from the outside corner: distances -1 and 3 give -1 / (-1 - 3) =
      // 0.25.
      clipOut_.push_back(lineclip(clipBuffer[i], clipBuffer[prev],
                                  static_cast<float>(double{di} / (double{di} - dp))));
    }
    if (dn > 0) {
      clipOut_.push_back(lineclip(clipBuffer[i], clipBuffer[next],
                                  static_cast<float>(double{di} / (double{di} - dn))));
    }
  }
  // Here clipBuffer still holds the uncut polygon, so the caller must stop on 0 and not draw it.
  // Two corners are enough, because faces of two corners are drawn as well.
  if (clipOut_.size() < 2) return 0;
  // Swapping instead of copying keeps the memory of both buffers for the next plane and the next
  // face.
  std::swap(clipBuffer, clipOut_);
  return 1;
}

// Replaces x and y with whole pixels and leaves z as the eye-space depth. It must run once per
// polygon, after clipping has removed everything nearer than the near plane, since it divides by
// z.
void SoftwareRenderer::ProjectPolygon() {
  const double d = projScale;
  for (vectd& v : clipBuffer) {
    const double z = v.position.z;
    v.position.x = static_cast<float>(pixelCoordinate(halfW - (v.position.x / z) * d));
    v.position.y = static_cast<float>(pixelCoordinate(halfH - (v.position.y / z) * d));
  }
}

// The counterpart of drawFace's early test, for polygons that had to be clipped: the same winding
// formula, on the first three projected corners, with the same exceptions that keep a back face.
bool SoftwareRenderer::BackFacing(const Frame& frame) const {
  if (clipBuffer.size() < 3) return false;  // no winding: always drawn
  const Vector& p0 = clipBuffer[0].position;
  const Vector& p1 = clipBuffer[1].position;
  const Vector& p2 = clipBuffer[2].position;
  const double cross =
      (double{p0.x} - p1.x) * (double{p2.y} - p1.y) - (double{p2.x} - p1.x) * (double{p0.y} - p1.y);
  if (!(cross < cullThreshold)) return false;
  if (alpha != 1.0f && settings.showHiddenTransparent && settings.renderMode == RenderMode::Smooth)
    return false;
  return !renderBackwards && frame.hasNormals && settings.renderMode != RenderMode::Wireframe;
}

void SoftwareRenderer::DrawPolygon() {
  if (settings.renderMode != RenderMode::Wireframe) {
    FillPolygon();
  } else {
    WirePolygon();
  }
}

// Tells wireFaces where a face's outline falls, so a band can skip faces that do not reach it. An
// empty result means nothing is to be drawn.
SoftwareRenderer::FacePlace SoftwareRenderer::outlinePlace(const Frame& frame,
                                                           std::size_t f) const {
  const IndexList& corners = frame.faces[f].indices;
  const std::size_t n = corners.size();
  const int* index = corners.data();
  const std::vector<ScreenPoint>& screen = owner().screen_;
  std::uint32_t outside = 0;
  // The limits start at opposite extremes, so the first corner sets both.
  std::int64_t top = std::numeric_limits<std::int64_t>::max();
  std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
  for (std::size_t j = 0; j < n; ++j) {
    const auto i = static_cast<std::size_t>(static_cast<unsigned>(index[j]));
    if (i >= screen.size()) return {};  // damaged: as drawFace skips it
    outside |= screen[i].outside;
    top = std::min<std::int64_t>(top, screen[i].y);
    bottom = std::max<std::int64_t>(bottom, screen[i].y);
  }
  if (n == 0) return {};
  // Clipping may change the outline, so its rows are not known from the corners; such a face goes
  // through drawFace in every band.
  if (n < 3 || outside != 0) return {FacePlace::kWhole};
  if (!attributesUsable(frame, f, n)) return {};
  // The bottom is exclusive: corners between rows 10 and 20 give the range 10 to 21.
  return {FacePlace::kRows, top, bottom + 1};  // a line paints its last row too
}

void SoftwareRenderer::wireFaces(const Frame& frame, int slot) {
  ClearPendingRows();
  // The canvas is confined to this renderer's band, so an outline crossing several bands is drawn
  // piece by piece, each thread painting only its own rows.
  Canvas canvas(owner().image, bandTop_, bandBottom_);
  canvas.penColor = settings.WireColor(selectState);
  drawnEdges_.Reset(3 * frame.faces.size());
  for (std::size_t f = 0; f < frame.faces.size(); ++f) {
    if (FaceSlot(frame.materialList, f) != slot) continue;
    const FacePlace at = outlinePlace(frame, f);
    if (at.kind == FacePlace::kWhole) {
      drawFace(frame, static_cast<int>(f), false);
    } else if (at.kind == FacePlace::kRows && at.bottom > bandTop_ && at.top < bandBottom_) {
      canvas.Outline(owner().screen_.data(), frame.faces[f].indices.data(),
                     frame.faces[f].indices.size(), drawnEdges_);
    }
  }
}

// Draws the projected polygon in clipBuffer as a closed outline. The buffer must not be empty;
// drawFace sees to that, as it comes here only with two or more corners.
void SoftwareRenderer::WirePolygon() {
  ClearPendingRows();
  Canvas canvas(owner().image, bandTop_, bandBottom_);
  canvas.penColor = settings.WireColor(selectState);
  canvas.MoveTo(CanvasCoord(clipBuffer[0].position.x), CanvasCoord(clipBuffer[0].position.y));
  for (std::size_t i = 1; i < clipBuffer.size(); ++i) {
    canvas.LineTo(CanvasCoord(clipBuffer[i].position.x), CanvasCoord(clipBuffer[i].position.y));
  }
  canvas.LineTo(CanvasCoord(clipBuffer[0].position.x), CanvasCoord(clipBuffer[0].position.y));
}

}  // namespace cme
