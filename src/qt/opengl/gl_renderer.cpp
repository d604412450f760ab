/*
 * Draws a model's frames through fixed-function OpenGL. InitState prepares a context; after that
 * each picture starts with BeginPicture and calls RenderFrame per frame and pass: pass 0 writes
 * opaque materials with depth, a later pass blends the translucent ones over them. RenderFrame
 * picks the material slots and DrawMeshGL sets the material state and chooses the faces, left in
 * slot_ or faces_ for eachFace to walk. DrawFaces then tries SharedFan, which indexes the frame's
 * own lists, and falls back on CornerFan, which copies every corner. The index and corner arrays
 * are members refilled by each draw, so they hold nothing between draws.
 */
#include "qt/opengl/gl_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/base/parallel.h"
#include "core/base/view_math.h"
#include "core/render/view3d/drawing_normals.h"

static_assert(sizeof(unsigned) == sizeof(GLuint), "the index arrays go to OpenGL as they are");

namespace cme {

namespace {

// Red sits in the lowest byte: 0x000080FF gives red 1.0, green 128/255 = 0.502 and blue 0. Alpha
// is fixed at 1.
void SetColor(ColorRef c) {
  glColor4f(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f, 1.0f);
}

// The pointer is tested before it is followed, since a material may be flagged as textured and
// carry no image.
bool TextureHasAlpha(const MaterialData& mat) {
  return mat.hasTexture && mat.texture && mat.texture->hasAlpha;
}

}  // namespace

void GLRenderer::InitState(int width, int height, const std::vector<MaterialData>& materials,
                           const RenderSettings& settings) {
#if defined(__GLIBC__)
  // A software driver (Mesa's llvmpipe) frees much of the memory it draws a picture with and
  // takes it again for the next one; by default glibc hands that top of the heap back to the
  // system each time, and every picture faults its pages in anew. Up to 64 MB stay.
  [[maybe_unused]] static const bool heapKept = mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
#endif
  // Only state that holds for the whole context belongs here; what depends on the render mode is
  // set by ApplyGLState at the end, which may switch some of it off again.
  glEnable(GL_DEPTH_TEST);
  // Normals of scaled frames (and files' unnormalised ones) would light too dark or too bright;
  // the software view renormalises them as well.
  glEnable(GL_NORMALIZE);
  glEnable(GL_BLEND);
  // The new colour counts by its alpha and the picture by the rest: at alpha 0.25 a quarter of the
  // face and three quarters of what lies behind it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // OpenGL starts with a global ambient light of 0.2; black removes it, so ambient light comes
  // from LIGHT0 alone.
  const GLfloat modelAmbient[4] = {0, 0, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
  // Back faces are lit with their normals reversed. This matters where DrawMeshGL turns culling
  // off and both sides can be seen.
  glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
  // Set while the model-view matrix is the identity, so the light stays fixed to the eye.
  const Vector& light = settings.lightDirection;
  // The fourth value 0 makes this a direction rather than a place. Only z changes sign: a light of
  // (0, 0, −1) is sent as (0, 0, 1), which shines from the viewer's side in eye space.
  const GLfloat position[4] = {light.x, light.y, -light.z, 0};
  const GLfloat white[4] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, white);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);

  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_SPECULAR);

  glEnable(GL_TEXTURE_2D);
  // The texel is multiplied with the lit colour, alpha included: a texel alpha of 0.5 on a
  // material alpha of 0.5 blends at 0.25.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  SetProjection(width, height);
  for (const MaterialData& mat : materials) {
    if (mat.texture) {
      mat.texture->glTexture = 0;  // names of an earlier context mean nothing here
      UploadTexture(*mat.texture);
    }
  }
  // Comes after the enables above, because Wireframe has to switch lighting and texturing off
  // again. Noting the mode afterwards spares the first BeginPicture the same work.
  ApplyGLState(settings);
  appliedRenderMode_ = settings.renderMode;
}

void GLRenderer::SetProjection(int width, int height) {
  // A window squeezed to no height would otherwise divide by zero in the aspect ratio below.
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfViewDegrees, static_cast<double>(width) / height, double{kNearPlane},
                 double{kFarPlane});
  // Leaves the model-view matrix selected and reset. The light does not move with it: OpenGL
  // stored its direction in eye space when InitState set it.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The background colour is sent along with the mode state, so a new colour in the same mode shows
// only after ForceApply.
void GLRenderer::ApplyGLState(const RenderSettings& settings) {
  const ColorRef c = settings.ThreeDWinColor;
  glClearColor(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
               static_cast<float>((c >> 16) & 0xFF) / 255.0f, 1.0f);
  // Smooth and Flat leave texturing alone, since DrawMeshGL switches it for each mesh. Wireframe
  // does not pass through there and must turn it off here.
  switch (settings.renderMode) {
    case RenderMode::Smooth:
      glEnable(GL_BLEND);
      glEnable(GL_LIGHTING);
      glEnable(GL_COLOR_MATERIAL);
      glShadeModel(GL_SMOOTH);
      break;
    case RenderMode::Flat:
      glDisable(GL_BLEND);
      glEnable(GL_LIGHTING);
      glEnable(GL_COLOR_MATERIAL);
      glShadeModel(GL_FLAT);
      break;
    case RenderMode::Wireframe:
      glDisable(GL_BLEND);
      glDisable(GL_LIGHTING);
      glDisable(GL_COLOR_MATERIAL);
      glDisable(GL_TEXTURE_2D);
      glShadeModel(GL_FLAT);
      break;
  }
}

void GLRenderer::DrawLines(const std::vector<Vector>& ends, const std::vector<ColorRef>& colors) {
  // The colours of the lines must not reach the materials (colour tracking is switched off
  // first) nor the current colour of the next picture.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // With the depth test off the lines are not written to the depth buffer either.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
  // glPushAttrib does not save matrices, so the frame's matrix is kept on its own stack. The
  // identity then lets the points through as eye-space coordinates.
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_LINES);
  // Stops at the shorter of the two lists, and a single end left over is not drawn: 5 ends with 3
  // colours give 2 lines, as k = 2 would need ends[5].
  for (std::size_t k = 0; k < colors.size() && 2 * k + 1 < ends.size(); ++k) {
    const ColorRef c = colors[k];
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
    for (const Vector& v : {ends[2 * k], ends[2 * k + 1]}) glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
  glPopMatrix();
  glPopAttrib();
}

void GLRenderer::UploadTexture(Texture& texture) {
  // An empty image gets no texture name; glTexture keeps the value it had.
  if (texture.width <= 0 || texture.height <= 0) return;
  // The width is widened first so that the product is worked out in size_t and not in int.
  std::vector<std::uint8_t> staging(static_cast<std::size_t>(texture.width) * texture.height * 4);
  for (int y = 0; y < texture.height; ++y) {
    for (int x = 0; x < texture.width; ++x) {
      const Texel& t = texture.at(x, y);
      // Rows are packed without gaps, four bytes to a texel: in an image 4 wide, texel (1, 2)
      // starts at (2 · 4 + 1) · 4 = 36.
      std::uint8_t* out = &staging[(static_cast<std::size_t>(y) * texture.width + x) * 4];
      out[0] = t.r;
      out[1] = t.g;
      out[2] = t.b;
      out[3] = t.a;
    }
  }
  // Rows of four-byte texels are always a multiple of 4 long, so OpenGL expects no padding. An
  // alignment of 8 left by other code would skew images of odd width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLuint name = 0;
  glGenTextures(1, &name);
  texture.glTexture = name;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The default minifying filter reads mipmaps. Only level 0 is uploaded, so with that default the
  // texture would be incomplete and not be applied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // OpenGL copies the texels during this call, so the staging buffer may go when the method
  // returns.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, staging.data());
}

void GLRenderer::BeginPicture(const RenderSettings& settings) {
  // An empty appliedRenderMode_ compares unequal to every mode, which is how ForceApply gets the
  // state sent again.
  if (settings.renderMode != appliedRenderMode_) {
    ApplyGLState(settings);
    appliedRenderMode_ = settings.renderMode;
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::RenderFrame(const Frame& frame, const FrameTransformMatrix& mv, int renderPass,
                             const std::vector<MaterialData>& materials,
                             const RenderSettings& settings) {
  glMatrixMode(GL_MODELVIEW);
  // Replaces the matrix instead of multiplying onto it, so frames can be drawn in any order
  // without a matrix stack.
  glLoadMatrixf(mv.m);
  const auto& slots = frame.materialList.materials;
  if (frame.hasMaterialList && !slots.empty() && settings.renderMode != RenderMode::Wireframe) {
    // A slot naming no material of the model is passed over.
    glDepthMask(GL_TRUE);
    for (std::size_t m = 0; m < slots.size(); ++m) {
      const MaterialData* mat = SlotMaterial(frame, m, materials);
      if (!mat) continue;
      // Pass 0 takes alpha 1 only; a material at 0.5 waits for a later pass. Flat mode draws with
      // alpha 1, so there the material's own alpha does not hold it back. DrawMeshGL ignores Flat
      // in later passes, so nothing is drawn twice.
      const bool opaque = mat->alpha == 1.0f && renderPass == 0;
      if ((opaque || settings.renderMode == RenderMode::Flat) && !TextureHasAlpha(*mat))
        DrawMeshGL(static_cast<int>(m), frame, mv, renderPass, *mat, settings);
    }
    // Translucent faces are tested against the opaque ones but leave no depth, so one of them
    // cannot hide another that is drawn after it.
    glDepthMask(GL_FALSE);
    for (std::size_t m = 0; m < slots.size(); ++m) {
      const MaterialData* mat = SlotMaterial(frame, m, materials);
      if (!mat) continue;
      if (renderPass != 0 && (mat->alpha != 1.0f || TextureHasAlpha(*mat)))
        DrawMeshGL(static_cast<int>(m), frame, mv, renderPass, *mat, settings);
    }
    // glClear obeys the depth mask as well: left off, the next picture would start with the depths
    // of this one.
    glDepthMask(GL_TRUE);
    return;
  }
  // Reached by frames without material slots in all modes, and by all frames in Wireframe. Only
  // the latter draw anything, and only in pass 0, so outlines are not drawn again by later passes.
  if (settings.renderMode != RenderMode::Wireframe || renderPass != 0) return;
  SetColor(settings.WireColor(frame.selectState));
  // Every face as a closed outline through its corners, in the frame's own coordinates.
  indices_.clear();
  const std::size_t vertexCount = frame.vertices.size();
  for (const FaceP& face : frame.faces) {
    unsigned first = 0, previous = 0;
    int valid = 0;
    for (int v : face.indices) {
      // A corner naming no vertex is skipped and its neighbours are joined directly.
      if (v < 0 || static_cast<std::size_t>(v) >= vertexCount) continue;
      if (valid == 0) first = static_cast<unsigned>(v);
      // Each corner after the first adds the edge that leads to it: 4, 7, 9 give 4–7 and 7–9 here,
      // and 9–4 when the loop is closed below.
      if (valid > 0) indices_.insert(indices_.end(), {previous, static_cast<unsigned>(v)});
      previous = static_cast<unsigned>(v);
      ++valid;
    }
    // Close the loop; a loop of one corner draws nothing.
    if (valid > 1) indices_.insert(indices_.end(), {previous, first});
  }
  if (indices_.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vector), frame.vertices.data());
  glDrawElements(GL_LINES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, indices_.data());
  glDisableClientState(GL_VERTEX_ARRAY);
}

void GLRenderer::DrawMeshGL(int slot, const Frame& frame, const FrameTransformMatrix& mv,
                            int renderPass, const MaterialData& mat,
                            const RenderSettings& settings) {
  const RenderMode mode = settings.renderMode;
  const bool textured = mat.hasTexture && mode != RenderMode::Flat && mat.texture;
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    // A texture that InitState did not upload still has the name 0 and is sent at its first use.
    if (mat.texture->glTexture == 0) UploadTexture(*mat.texture);
    glBindTexture(GL_TEXTURE_2D, mat.texture->glTexture);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  const float a = mode == RenderMode::Flat ? 1.0f : mat.alpha;
  const GLfloat ambient[4] = {mat.ambient.x, mat.ambient.y, mat.ambient.z, a};
  const GLfloat diffuse[4] = {mat.diffuse.x, mat.diffuse.y, mat.diffuse.z, a};
  const GLfloat specular[4] = {mat.specular.x, mat.specular.y, mat.specular.z, a};
  const GLfloat black[4] = {0, 0, 0, a};
  // OpenGL accepts exponents up to 128 and rejects larger ones, keeping the previous mesh's value.
  // A power of 200 is therefore sent as 128.
  const float shininess = std::min(mat.power, 128.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  // An emissive frame gives off its ambient colour whatever the light does. The black of other
  // frames must be sent too, since material state stays from one mesh to the next.
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, frame.emissive ? ambient : black);
  // An exponent of 0 would spread the highlight over the whole lit side, so the light's specular
  // part is switched off instead. That is state of the light, so each mesh with a highlight has to
  // switch it on again.
  if (shininess != 0.0f) {
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  } else {
    const GLfloat off[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_SPECULAR, off);
  }

  // Without culling the far side of a translucent mesh shows through the near one. Both branches
  // set the state, because the previous mesh may have left either.
  if ((settings.allowTransparent && mat.alpha != 1.0f) || frame.renderBackwards) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }

  const MeshMaterialList& list = frame.materialList;
  const std::size_t faceCount = frame.faces.size();
  faces_.clear();
  // Pass 0 needs no sorting, as the depth buffer settles what is in front. Naming the slot lets
  // eachFace filter the frame's faces without building a list.
  if (renderPass == 0) {
    slot_ = slot;
  } else {
    slot_ = -1;
    if (mode != RenderMode::Smooth) return;
    // Farthest faces first; eye-space z grows toward the viewer, so the depth is its negation.
    order_.clear();
    const std::vector<Vector>& vertices = frame.vertices;
    for (std::size_t f = 0; f < faceCount; ++f) {
      // Only this slot's faces are sorted against each other; slots follow one another in the
      // order RenderFrame takes them.
      if (FaceSlot(list, f) != slot) continue;
      const float z = MeanDepth(frame.faces[f].indices, vertices.size(),
                                [&](std::size_t v) { return VectorMatrix(vertices[v], mv).z; });
      // A face at a mean eye-space z of −10 gets depth 10 and is drawn before one at −4 with depth
      // 4.
      order_.push_back({-z, static_cast<int>(f)});
    }
    // Blending depends on the order and these faces write no depth, so the nearer ones must be
    // painted last.
    SortFarthestFirst(order_);
    for (const polygon& entry : order_) faces_.push_back(static_cast<std::size_t>(entry.face));
  }
  DrawFaces(frame, mat, mode == RenderMode::Smooth, textured);
}

template <class Fn>
bool GLRenderer::eachFace(const Frame& frame, Fn&& fn) const {
  // A negative slot_ means the explicit list in faces_, whose order must be kept for blending.
  // Otherwise fn sees only the faces of the slot, in the frame's order.
  if (slot_ < 0) {
    for (std::size_t f : faces_) {
      if (!fn(f)) return false;
    }
    return true;
  }
  for (std::size_t f = 0; f < frame.faces.size(); ++f) {
    if (FaceSlot(frame.materialList, f) == slot_ && !fn(f)) return false;
  }
  return true;
}

namespace {

// The entry j of face f of a per-face index list, −1 when the list has none.
int Entry(const std::vector<FaceP>& lists, std::size_t f, std::size_t j) {
  // A list may be shorter than the frame's faces or a face's corners. The −1 then fails Names, and
  // the caller keeps its default.
  if (f >= lists.size() || j >= lists[f].indices.size()) return -1;
  return lists[f].indices[j];
}

bool Names(int index, std::size_t size) {
  // Turns down the −1 of Entry as well as indices past the end: with 4 entries, 0 to 3 pass.
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

bool GLRenderer::SharedFan(const Frame& frame) {
  // Each corner's normal and texture coordinate are those of its vertex, as in most meshes:
  // the frame's own lists can then be drawn from directly, with only the triangles built.
  indices_.clear();
  // Vertex colours have index lists of their own, which are not compared here; such frames go to
  // CornerFan.
  if (frame.hasVertexColors) return false;
  // Room for triangles (pages that stay unused cost nothing); polygons make more as they come.
  indices_.resize(3 * (slot_ < 0 ? faces_.size() : frame.faces.size()));
  const std::size_t vertexCount = frame.vertices.size();
  const std::size_t normalCount = frame.hasNormals ? frame.normals.normals.size() : vertexCount;
  const std::size_t uvCount =
      frame.hasTextureCoords ? frame.textureCoords.textureCoords.size() : vertexCount;
  // One index must be good for all the lists drawn from. With 8 vertices but 6 texture coordinates
  // the limit is 6, and a corner at vertex 7 rules sharing out. A list the frame lacks counts as
  // vertexCount and so sets no limit.
  const std::size_t limit = std::min({vertexCount, normalCount, uvCount});
  const std::vector<FaceP>& normalFaces = frame.normals.faceNormalIndices;
  const std::vector<FaceP>& uvFaces = frame.textureCoords.textureFaces;
  std::size_t count = 0;
  const bool shared = eachFace(frame, [&](std::size_t f) {
    const IndexList& corners = frame.faces[f].indices;
    const std::size_t n = corners.size();
    const int* v = corners.data();
    const int* normal = nullptr;
    const int* uv = nullptr;
    if (frame.hasNormals) {
      if (f >= normalFaces.size() || normalFaces[f].indices.size() < n) return false;
      normal = normalFaces[f].indices.data();
    }
    if (frame.hasTextureCoords) {
      if (f >= uvFaces.size() || uvFaces[f].indices.size() < n) return false;
      uv = uvFaces[f].indices.data();
    }
    // n corners give at most 3 · (n − 2) indices, so 3 · n is room enough. Growing may move the
    // array, hence `out` is fetched only afterwards.
    if (indices_.size() < count + 3 * n) indices_.resize(2 * (count + 3 * n));
    unsigned* out = indices_.data() + count;
    if (n == 3) {
      // The common triangle with all corners sound, as the loop below would give it.
      const auto a = static_cast<unsigned>(v[0]), b = static_cast<unsigned>(v[1]),
                 c = static_cast<unsigned>(v[2]);
      const auto same = [&](const int* list) {
        return !list || (list[0] == v[0] && list[1] == v[1] && list[2] == v[2]);
      };
      // A negative index turns into a huge unsigned one and fails the limit, so −1 falls through
      // to the loop, which leaves that corner out.
      if (a < limit && b < limit && c < limit && same(normal) && same(uv)) {
        out[0] = b;
        out[1] = c;
        out[2] = a;
        count += 3;
        return true;
      }
    }
    unsigned first = 0, previous = 0;
    int valid = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (!Names(v[j], vertexCount)) continue;  // a corner without a vertex is left out
      if ((normal && normal[j] != v[j]) || (uv && uv[j] != v[j]) ||
          static_cast<std::size_t>(v[j]) >= limit) {
        indices_.clear();
        return false;
      }
      const auto index = static_cast<unsigned>(v[j]);
      if (valid == 0) first = index;
      if (valid >= 2) {
        // The first corner goes last in each triangle: quad 0 1 2 3 gives 1 2 0 and 2 3 0. The
        // winding stays the same, and GL_FLAT colours a triangle from its last vertex, so the
        // whole polygon takes the first corner's shade.
        out[0] = previous;
        out[1] = index;
        out[2] = first;
        out += 3;
      }
      previous = index;
      ++valid;
    }
    count = static_cast<std::size_t>(out - indices_.data());
    return true;
  });
  // indices_ may still have its working size here; CornerFan clears it before use.
  if (!shared) return false;
  // Cuts the reserved room down to the indices written, since DrawFaces draws indices_.size() of
  // them.
  indices_.resize(count);
  return true;
}

void GLRenderer::CornerFan(const Frame& frame, const MaterialData& mat, bool smooth) {
  const std::size_t vertexCount = frame.vertices.size();
  positions_.clear();
  normals_.clear();
  texCoords_.clear();
  colours_.clear();
  indices_.clear();
  eachFace(frame, [&](std::size_t f) {
    const IndexList& corners = frame.faces[f].indices;
    unsigned first = 0, previous = 0;
    int valid = 0;
    // Without normals: the face's own in flat shading, its vertices' in smooth shading.
    const Vector faceNormal = frame.hasNormals || smooth ? Vector{0, 0, 1} : FaceNormal(frame, f);
    for (std::size_t j = 0; j < corners.size(); ++j) {
      const int v = corners[j];
      if (!Names(v, vertexCount)) continue;
      // Taken before the position is added: with 6 floats stored, this corner becomes number 2.
      // Corners left out take no number, so the arrays stay in step.
      const auto index = static_cast<unsigned>(positions_.size() / 3);
      const Vector& p = frame.vertices[static_cast<std::size_t>(v)];
      positions_.insert(positions_.end(), {p.x, p.y, p.z});
      Vector n = faceNormal;
      if (frame.hasNormals) {
        n = {0, 0, 1};
        const int k = Entry(frame.normals.faceNormalIndices, f, j);
        if (Names(k, frame.normals.normals.size())) n = frame.normals.normals[k];
      } else if (smooth) {
        n = vertexNormals_[static_cast<std::size_t>(v)];
      }
      normals_.insert(normals_.end(), {n.x, n.y, n.z});
      TwoDVect uv{0, 0};
      if (frame.hasTextureCoords) {
        const int k = Entry(frame.textureCoords.textureFaces, f, j);
        if (Names(k, frame.textureCoords.textureCoords.size())) {
          uv = frame.textureCoords.textureCoords[k];
          // The rows are uploaded first row first, and v is turned over to match: 0.25 becomes
          // 0.75. DrawFaces does the same for shared lists.
          uv.v = 1.0f - uv.v;
        }
      }
      texCoords_.insert(texCoords_.end(), {uv.u, uv.v});
      const fRGBA* vc = nullptr;
      if (frame.hasVertexColors) {
        const int k = Entry(frame.vertexColors.colorFaces, f, j);
        if (Names(k, frame.vertexColors.vertexColors.size())) {
          vc = &frame.vertexColors.vertexColors[k];
        }
      }
      if (vc && smooth) {
        // The vertex's alpha is scaled by the material's: 0.5 and 0.5 give 0.25. Flat shading
        // stores 1 instead.
        colours_.insert(colours_.end(), {vc->r, vc->g, vc->b, vc->a * mat.alpha});
      } else if (smooth) {
        colours_.insert(colours_.end(), {1, 1, 1, mat.alpha});
      } else if (vc) {
        colours_.insert(colours_.end(), {vc->r, vc->g, vc->b, 1});
      } else {
        colours_.insert(colours_.end(), {1, 1, 1, 1});
      }
      if (valid == 0) first = index;
      // Same corner order as in SharedFan, so both ways shade a flat polygon alike.
      if (valid >= 2) indices_.insert(indices_.end(), {previous, index, first});
      previous = index;
      ++valid;
    }
    return true;
  });
}

void GLRenderer::DrawFaces(const Frame& frame, const MaterialData& mat, bool smooth,
                           bool textured) {
  // A mesh without normals is lit by the normals its faces give it (the software view's rule);
  // per-face normals in flat shading need the corners apart.
  if (!frame.hasNormals && smooth) VertexNormals(frame, vertexNormals_);
  const bool shared = (frame.hasNormals || smooth) && SharedFan(frame);
  if (!shared) CornerFan(frame, mat, smooth);
  if (indices_.empty()) return;

  glEnableClientState(GL_VERTEX_ARRAY);
  if (shared) {
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), frame.vertices.data());
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(Vector),
                    frame.hasNormals ? frame.normals.normals.data() : vertexNormals_.data());
    // Without a texture bound the coordinates change no pixel: they are neither copied nor sent.
    if (frame.hasTextureCoords && textured) {
      const std::vector<TwoDVect>& uv = frame.textureCoords.textureCoords;
      texCoords_.resize(uv.size() * 2);
      // A big mesh's coordinates (and the first faulting in of their array) on several threads.
      ParallelFor(uv.size(), ThreadsFor(uv.size(), std::size_t{1} << 17, 8),
                  [&](std::size_t from, std::size_t to) {
                    for (std::size_t i = from; i < to; ++i) {
                      texCoords_[2 * i] = uv[i].u;
                      texCoords_[2 * i + 1] = 1.0f - uv[i].v;
                    }
                  });
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
    } else {
      // Drawing from an array leaves the current coordinate undefined, so it is set afresh for a
      // draw without one. The colour below is set for the same reason.
      glTexCoord2f(0, 0);
    }
    if (smooth) {
      glColor4f(1, 1, 1, mat.alpha);
    } else {
      glColor4f(1, 1, 1, 1);
    }
  } else {
    glVertexPointer(3, GL_FLOAT, 0, positions_.data());
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals_.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colours_.data());
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT,
                 indices_.data());
  // Every array is switched off, also those this draw did not use. The next draw enables only what
  // it needs, and an array left on would be read through an old pointer.
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace cme
