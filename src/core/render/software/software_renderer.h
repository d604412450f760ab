// SoftwareRenderer: the 3D view's own rasteriser. It draws each frame's mesh material by
// material into an Image with its own depth buffer: lighting at the vertices (a head light),
// clipping against the near plane and the four screen edges, projection to whole pixels, a
// back-face test, then an outline (wireframe), one colour per polygon (flat) or Gouraud colour
// with texture, specular and alpha blending (smooth); depth is kept as 1/z.
//
// Pixels are written straight into the image's memory. Polygons of any corner count are handled
// in buffers that grow to fit; a face with an index outside its list is skipped, as is a
// material slot naming no material of the model, so a damaged mesh never stops a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/image/canvas.h"
#include "core/image/image.h"
#include "core/render/view3d/draw_order.h"
#include "core/render/view3d/three_d_view.h"
#include "core/scene/texture.h"

namespace cme {

// A render vertex: eye-space position (after projection x and y are pixels and z keeps the eye
// depth), eye-space normal, texture coordinate, lit colour (0..1) and specular intensity (0..1).
struct vectd {
  Vector position;
  Vector normal;
  TwoDVect uv;
  Vector colour;
  float specular = 0;
};

// A point p is inside when n·p − dist ≥ 0.
struct ClipPlane {
  float nx = 0, ny = 0, nz = 0, dist = 0;
};

// The normal given to the corners of a face of a mesh without normals: the unit normal of the
// face's plane, turned towards the eye (eye space, eye at the origin); (0, 0, 1) for a face
// without area. Lit by the head light, such a mesh shows its shape and texture.
Vector FacingNormal(const std::vector<vectd>& corners);

// The integer part of a colour value, held to 0..255 (NaN gives 0): material values from a file
// may lie anywhere, and a channel must never spill into its neighbours.
inline std::uint32_t PixelChannel(double v) {
  if (!(v >= 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint32_t>(v);
}

// Whether the triangle with whole-pixel corners (X, Y) has a pixel of a width × height picture
// to fill: a pixel centre inside it, or on a top or left edge.
bool CoversPixel(const std::int64_t X[3], const std::int64_t Y[3], int width, int height);

class SoftwareRenderer : public ThreeDRenderer {
 public:
  SoftwareRenderer();

  // ThreeDRenderer.
  void Resize(ThreeDView& view) override;
  void BeginRender(ThreeDView& view) override;
  bool WantsTranslucentPass(const ThreeDView& view) const override;
  void RenderFrame(ThreeDView& view, Frame& frame, const FrameTransformMatrix& modelView) override;
  void RenderBones(ThreeDView& view, const std::vector<BoneLine>& lines) override;
  void EndRender(ThreeDView& view) override;

  // The picture; its size follows the view's client size.
  const Image& picture() const { return image; }

  // Background and depth buffer reset.
  void ClearImage(ColorRef background);

  // Row y of the picture in progress, cleared now if it has not been yet: BeginRender leaves
  // the clearing to the first drawing of each row, which then finds it in the cache, and
  // EndRender clears the rows nothing was drawn on.
  void PrepareRow(std::size_t y) {
    if (pendingRows_ != 0 && owner().rowPending_[y] != 0) clearRow(y);
  }
  void ClearPendingRows();
  // Draws renderList with the material of the frame's mesh material slot; the frame's eye-space
  // caches must be filled.
  void DrawMaterial(int slot, const Frame& frame);
  vectd LightVertex(const vectd& vertex) const;
  // Clips clipBuffer against one plane; returns the new visible flag (0 once it has vanished).
  int polyclip(int visible, const ClipPlane& plane);
  static vectd lineclip(const vectd& a, const vectd& b, float t);
  // Whole-pixel coordinates for every entry of clipBuffer.
  void ProjectPolygon();
  // The projected clipBuffer's winding test: true when the polygon is to be culled.
  bool BackFacing(const Frame& frame) const;
  void DrawPolygon();
  void WirePolygon();
  void FillPolygon();

  // The picture and its depth buffer.
  Image image;
  std::vector<float> depthBuffer;  // 1/z of the nearest pixel drawn so far, 1/5000 where none
  int stride = 0;
  int pixelCount = 0;

  // Projection, taken from the view at every picture.
  int halfW = 0, halfH = 0;
  float projScale = 1;
  ClipPlane clipPlanes[5];

  // The view's settings for the picture in progress, taken at its start.
  RenderSettings settings;
  int cullThreshold = -6;

  // The polygons of the material being drawn (a face and its mean eye depth, read from the
  // frame's eye-space caches), and the polygon being drawn.
  std::vector<polygon> renderList;
  std::vector<vectd> clipBuffer;

  // Current material.
  Vector ambient, diffuse, specular;
  float alpha = 1;
  float power = 0;
  const Texture* texture = nullptr;
  Texture defaultTexture;  // one opaque white texel

  bool renderBackwards = false;
  int selectState = 0;

 private:
  void fitToView(const ThreeDView& view);
  bool insideAllPlanes() const;
  // Projects the frame's eye-space vertices, each once.
  void projectVertices(const Frame& frame);
  void buildRenderList(const Frame& frame, int slot);
  // Draws one face; a face with an index outside its lists is skipped.
  void drawFace(const Frame& frame, int face, bool cullable);
  // Whether the fan of the projected face with these vertex indices fills any pixel.
  bool fanCoversPixel(const int* index, std::size_t n) const;
  // The material of a slot, or nullptr when the slot names none of the model's materials.
  const MaterialData* slotMaterial(const Frame& frame, int slot) const;
  // The face's corners into clipBuffer; projected, x and y are the corners' pixels.
  void loadPolygon(const Frame& frame, int face, bool projected);
  void lightPolygon(const Frame& frame, int face);
  // Fills the projected face (all of it inside the clip planes) as a fan, lighting and loading
  // its corners only once a triangle of it is found to cover a pixel.
  template <bool Smooth>
  void fillFace(const Frame& frame, std::size_t face, const int* index, std::size_t n);
  // drawFace for every face of the slot, in order, a mesh with normals being filled: triangles
  // inside the clip planes, most faces of a big mesh, take a short way.
  template <bool Smooth>
  void fillFaces(const Frame& frame, int slot, bool cullable);
  // The corners of a face that needs no clipping into corners_, lit; false (and nothing drawn)
  // when a corner's attributes are damaged.
  bool prepareCorners(const Frame& frame, std::size_t face, const int* index, std::size_t n);
  // Fills the triangle with whole-pixel corners (X, Y); load(q) gives its corner values (1/z,
  // then in smooth shading red, green, blue, u, v and specular) when it is found to cover a
  // pixel, and may refuse by returning false, which fillTriangle then returns.
  template <bool Smooth, class Load>
  bool fillTriangle(const std::int64_t X[3], const std::int64_t Y[3], Load&& load);

  void clearRow(std::size_t y);

  // A big mesh is filled in bands of rows on several threads, each thread with a renderer of
  // its own (this one and helpers_) that walks the same faces in the same order and draws only
  // the rows of its bands, so that every pixel sees the same drawing as on one thread. There may
  // be more bands than threads: the threads share the busy and the empty rows.
  // The renderer whose picture, depth buffer and projected vertices this one draws with: itself,
  // or the one it fills a band for.
  SoftwareRenderer& owner() { return owner_ != nullptr ? *owner_ : *this; }
  const SoftwareRenderer& owner() const { return owner_ != nullptr ? *owner_ : *this; }
  // The lit-normal cache made ready for a material's faces with `normals` normals.
  void startLitCache(std::size_t normals);
  // This helper made ready to draw on `from`'s picture with its material.
  void takeBand(const SoftwareRenderer& from);
  // The first row of band k of `bands` over `height` rows.
  static int BandStart(int height, std::size_t bands, std::size_t k);
  // Helpers for `threads` threads in all.
  void makeHelpers(std::size_t threads);
  // draw(renderer, k) for each band k of `bands`, with the renderer's rows set to the band's,
  // on `threads` threads with the helpers made; start(renderer) on each thread before its first.
  void inBands(std::size_t threads, std::size_t bands,
               const std::function<void(SoftwareRenderer&)>& start,
               const std::function<void(SoftwareRenderer&, std::size_t)>& draw);
  // What becomes of a face of the slot being drawn: left out, drawn whole by drawFace, or
  // filled or outlined on its rows top..bottom−1 (of the picture) only.
  struct FacePlace {
    enum Kind { kSkip, kWhole, kRows } kind = kSkip;
    std::int64_t top = 0, bottom = 0;
  };
  // The faces of the slot sorted into bins_ by the bands of the rows that place(f), a
  // FacePlace, gives them, in order; false when there is no room for the bins.
  template <class Place>
  bool binFaces(const Frame& frame, int slot, std::size_t threads, std::size_t bands,
                Place&& place);
  // Where the wireframe outline of face f goes.
  FacePlace outlinePlace(const Frame& frame, std::size_t f) const;
  // The outlines of the slot's faces, in this renderer's rows.
  void wireFaces(const Frame& frame, int slot);
  // wireFaces' faces sorted into bands, then outlined band by band.
  void wireFacesInBands(const Frame& frame, int slot, std::size_t threads, std::size_t bands);
  RecentEdges drawnEdges_;  // the outlines' recent edges
  // fillFaces' faces, sorted into bands by the rows they cover, then filled band by band.
  template <bool Smooth>
  void fillFacesInBands(const Frame& frame, int slot, bool cullable, std::size_t threads,
                        std::size_t bands);
  // One band's part of fillFacesInBands: the faces binned for it, in order.
  template <bool Smooth>
  void fillBand(const Frame& frame, bool cullable, std::size_t band);
  SoftwareRenderer* owner_ = nullptr;
  std::vector<std::unique_ptr<SoftwareRenderer>> helpers_;
  int bandTop_ = 0, bandBottom_ = std::numeric_limits<int>::max();  // rows drawn on
  // Per share of the faces and per band: the faces to fill, a drawFace one marked by kWholeFace.
  static constexpr std::uint32_t kWholeFace = 0x80000000u;
  static constexpr std::size_t kSharesPerThread = 4;
  std::vector<std::vector<std::vector<std::uint32_t>>> bins_;
  std::vector<std::uint16_t> bandOfRow_;  // the band of each row of the picture

  const std::vector<MaterialData>* materials_ = nullptr;
  std::vector<std::uint8_t> rowPending_;  // 1: the row still shows the last picture
  std::size_t pendingRows_ = 0;
  std::uint32_t background_ = 0;

  // Every vertex of the prepared frame projected once: its pixel (meaningful when it is inside
  // every clip plane) and one bit per clip plane it lies outside of.
  struct ScreenPoint {
    std::int32_t x = 0, y = 0;
    float z = 0;  // eye depth
    std::uint32_t outside = 0;
  };
  ScreenPoint projectPoint(const Vector& p) const;
  // A triangle of fillFaces that needs no clipping and has area, with its projected corners.
  template <bool Smooth>
  void fillPlainTriangle(const Frame& frame, std::size_t f, const int* index, const ScreenPoint& p0,
                         const ScreenPoint& p1, const ScreenPoint& p2);
  const Frame* projectedFrame_ = nullptr;
  std::vector<ScreenPoint> screen_;
  // The corner values of the face being filled.
  struct FaceCorner {
    double inverseDepth = 0;
    float r = 0, g = 0, b = 0, u = 0, v = 0, specular = 0;
  };
  std::vector<FaceCorner> corners_;
  std::uint32_t flatPixel_ = 0;  // the flat-shaded polygon's colour as a pixel
  std::vector<vectd> clipOut_;
  std::vector<float> clipDist_;
  struct LitNormal {
    Vector colour;
    float specular = 0;
    std::uint32_t stamp = 0;  // which DrawMaterial call filled the entry
  };
  // LightVertex's colour and specular for a normal, with the halfway vector h it computes.
  void shade(const Vector& normal, const Vector& h, LitNormal& out) const;
  Vector halfway_;  // the halfway vector of the picture's lights, set by DrawMaterial
  // The lit normal of a cache key, lit now unless this DrawMaterial call has lit it already.
  const LitNormal& litNormal(std::size_t key, const Vector& normal);
  // The flat-shaded colour of a polygon from the sums of its n corners' colours and specular.
  void setFlatPixel(float r, float g, float b, float s, std::size_t n);
  std::vector<LitNormal> litCache_;  // LightVertex results by normal index
  std::uint32_t litGeneration_ = 0;
};

}  // namespace cme
