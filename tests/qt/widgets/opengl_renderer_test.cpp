// The OpenGL renderer against a real context (Mesa's llvmpipe): how textures are laid out for
// OpenGL, the material and culling state each slot leaves, and the far-to-near order of
// translucent faces, read back from the picture.
#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/view_math.h"
#include "qt/opengl/gl_renderer.h"
#include "support/face_normals.h"

using namespace cme;

namespace {

constexpr int kSize = 64;

// A context made current on an offscreen surface, drawing into a kSize x kSize target.
struct Context {
  QOffscreenSurface surface;
  QOpenGLContext context;
  std::unique_ptr<QOpenGLFramebufferObject> target;
  bool ok = false;
  Context() {
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    context.setFormat(format);
    surface.setFormat(format);
    surface.create();
    ok = context.create() && context.makeCurrent(&surface);
    if (!ok) return;
    target =
        std::make_unique<QOpenGLFramebufferObject>(kSize, kSize, QOpenGLFramebufferObject::Depth);
    target->bind();
  }
};

// A square of side 4 centred on the axis at eye depth z, its corners' texture coordinates at u.
void AddSquare(Frame& f, float z, float u) {
  const int base = static_cast<int>(f.vertices.size());
  for (auto [x, y] : {std::pair{-2.f, -2.f}, {2.f, -2.f}, {2.f, 2.f}, {-2.f, 2.f}}) {
    f.vertices.push_back({x, y, z});
    f.textureCoords.textureCoords.push_back({u, 0.5f});
  }
  const FaceP face{base, base + 1, base + 2, base + 3};
  f.faces.push_back(face);
  f.textureCoords.textureFaces.push_back(face);
  f.materialList.faceIndexes.push_back(0);
}

// A material without highlights: black specular, power 0.
MaterialData Matte(Vector ambient, Vector diffuse) {
  MaterialData m;
  m.ambient = ambient;
  m.diffuse = diffuse;
  m.specular = {0, 0, 0};
  m.power = 0;
  return m;
}

// One picture of the frame's opaque pass by a fresh renderer, lit from the eye.
QImage DrawOpaque(Context& gl, const Frame& f, const FrameTransformMatrix& mv,
                  const std::vector<MaterialData>& materials, const RenderSettings& settings) {
  GLRenderer r;
  r.InitState(kSize, kSize, materials, settings);
  r.BeginPicture(settings);
  r.RenderFrame(f, mv, 0, materials, settings);
  glFinish();
  return gl.target->toImage();
}

}  // namespace

class OpenGLRendererTest : public QObject {
  Q_OBJECT
 private slots:
  void textureRowsGoToOpenGLRowByRow();
  void materialStatePerSlot_data();
  void materialStatePerSlot();
  void translucentFacesAreDrawnFarthestFirst();
  void cornerListsOfTheirOwnDrawAsSharedOnes_data();
  void cornerListsOfTheirOwnDrawAsSharedOnes();
  void lightingFollowsTheSoftwareViewsRules_data();
  void lightingFollowsTheSoftwareViewsRules();
};

void OpenGLRendererTest::textureRowsGoToOpenGLRowByRow() {
  Context gl;
  if (!gl.ok) QSKIP("no OpenGL context");
  Texture t;
  t.width = 4;
  t.height = 2;
  t.texels.assign(8, Texel{});
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) t.at(x, y) = {static_cast<std::uint8_t>(x * 10 + y), 0, 0, 255};
  GLRenderer::UploadTexture(t);
  QVERIFY(t.glTexture != 0);
  std::uint8_t read[8 * 4] = {};
  glBindTexture(GL_TEXTURE_2D, t.glTexture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read);
  // The fourth texel of the first row is columns[3][0]; the second row starts with [0][1].
  QCOMPARE(int(read[3 * 4]), 30);
  QCOMPARE(int(read[4 * 4]), 1);
  QCOMPARE(int(read[7 * 4]), 31);
}

void OpenGLRendererTest::materialStatePerSlot_data() {
  QTest::addColumn<float>("power");
  QTest::addColumn<float>("alpha");
  QTest::addColumn<bool>("backwards");
  QTest::addColumn<float>("shininess");
  QTest::addColumn<bool>("specularLight");
  QTest::addColumn<bool>("culled");
  QTest::newRow("opaque") << 20.f << 1.f << false << 20.f << true << true;
  QTest::newRow("power above 128") << 200.f << 1.f << false << 128.f << true << true;
  QTest::newRow("power 0") << 0.f << 1.f << false << -1.f << false << true;
  QTest::newRow("render backwards") << 20.f << 1.f << true << 20.f << true << false;
  QTest::newRow("translucent") << 20.f << 0.5f << false << 20.f << true << false;
}

void OpenGLRendererTest::materialStatePerSlot() {
  QFETCH(float, power);
  QFETCH(float, alpha);
  QFETCH(bool, backwards);
  QFETCH(float, shininess);
  QFETCH(bool, specularLight);
  QFETCH(bool, culled);
  Context gl;
  if (!gl.ok) QSKIP("no OpenGL context");
  MaterialData m;
  m.power = power;
  m.alpha = alpha;
  std::vector<MaterialData> materials{m};
  Frame f;
  f.hasMesh = f.hasMaterialList = true;
  f.renderBackwards = backwards;
  f.materialList.materials = {0};
  AddSquare(f, -5, 0.5f);
  RenderSettings settings;
  GLRenderer r;
  r.InitState(kSize, kSize, materials, settings);
  r.BeginPicture(settings);
  r.RenderFrame(f, FrameTransformMatrix{}, alpha == 1.f ? 0 : 1, materials, settings);
  if (shininess >= 0) {
    GLfloat value = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &value);
    QCOMPARE(value, shininess);
  }
  GLfloat light[4] = {};
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, light);
  QCOMPARE(light[0], specularLight ? 1.f : 0.f);
  QCOMPARE(light[3], 1.f);
  QCOMPARE(bool(glIsEnabled(GL_CULL_FACE)), culled);
}

void OpenGLRendererTest::translucentFacesAreDrawnFarthestFirst() {
  Context gl;
  if (!gl.ok) QSKIP("no OpenGL context");
  // One translucent, textured material: a red and a green texel pick each face's colour.
  MaterialData m = Matte({1, 1, 1}, {0, 0, 0});
  m.alpha = 0.5f;
  m.hasTexture = true;
  auto texture = std::make_shared<Texture>();
  texture->width = 2;
  texture->height = 1;
  texture->texels = {Texel{255, 0, 0, 255}, Texel{0, 255, 0, 255}};
  m.texture = texture;
  std::vector<MaterialData> materials{m};
  Frame f;
  f.hasMesh = f.hasMaterialList = f.hasTextureCoords = true;
  f.materialList.materials = {0};
  AddSquare(f, -4, 0.75f);  // near: green, listed first
  AddSquare(f, -6, 0.25f);  // far: red
  RenderSettings settings;
  GLRenderer r;
  r.InitState(kSize, kSize, materials, settings);
  r.BeginPicture(settings);
  r.RenderFrame(f, FrameTransformMatrix{}, 0, materials, settings);  // draws nothing
  r.RenderFrame(f, FrameTransformMatrix{}, 1, materials, settings);
  glFinish();
  const QImage picture = gl.target->toImage();
  const QRgb centre = picture.pixel(kSize / 2, kSize / 2);
  // Far red first, then near green over it: red 0.25, green 0.5.
  QVERIFY2(
      qAbs(qRed(centre) - 64) <= 3 && qAbs(qGreen(centre) - 128) <= 3,
      qPrintable(
          QString("centre %1 %2 %3").arg(qRed(centre)).arg(qGreen(centre)).arg(qBlue(centre))));
}

namespace {

// A lit, textured pentagon and a triangle whose corners have normals and texture coordinates of
// their own, listed in vertex order (shared) or in reverse order with their own indices.
Frame Pentagon(bool ownLists) {
  Frame f;
  f.hasMesh = f.hasMaterialList = f.hasNormals = f.hasTextureCoords = true;
  f.materialList.materials = {0};
  f.vertices = {{-2, -2, -5},   {2, -2, -5},  {2.5f, 1, -5}, {0, 2.5f, -5},
                {-2.5f, 1, -5}, {-1, -1, -6}, {1, -1, -6},   {0, 1, -6}};
  for (std::size_t i = 0; i < f.vertices.size(); ++i) {
    const float a = 0.3f * static_cast<float>(i);
    f.normals.normals.push_back(Normalize({std::sin(a), std::cos(a) - 0.5f, 1}));
    f.textureCoords.textureCoords.push_back(
        {0.1f * static_cast<float>(i), 0.9f - 0.1f * static_cast<float>(i)});
  }
  f.faces = {{0, 1, 2, 3, 4}, {5, 6, 7}};
  f.materialList.faceIndexes = {0, 0};
  f.normals.faceNormalIndices = f.faces;
  f.textureCoords.textureFaces = f.faces;
  if (ownLists) {
    const int last = static_cast<int>(f.vertices.size()) - 1;
    std::reverse(f.normals.normals.begin(), f.normals.normals.end());
    std::reverse(f.textureCoords.textureCoords.begin(), f.textureCoords.textureCoords.end());
    for (FaceP& face : f.normals.faceNormalIndices)
      for (int& i : face.indices) i = last - i;
    f.textureCoords.textureFaces = f.normals.faceNormalIndices;
  }
  return f;
}

}  // namespace

void OpenGLRendererTest::cornerListsOfTheirOwnDrawAsSharedOnes_data() {
  QTest::addColumn<int>("mode");
  QTest::newRow("flat") << 1;
  QTest::newRow("smooth") << 2;
}

void OpenGLRendererTest::cornerListsOfTheirOwnDrawAsSharedOnes() {
  QFETCH(int, mode);
  Context gl;
  if (!gl.ok) QSKIP("no OpenGL context");
  MaterialData m;
  m.diffuse = {0.9f, 0.6f, 0.3f};
  m.ambient = {0.1f, 0.1f, 0.1f};
  m.power = 10;
  m.hasTexture = true;
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 2;
  texture->texels = {Texel{255, 0, 0, 255}, Texel{0, 255, 0, 255}, Texel{0, 0, 255, 255},
                     Texel{255, 255, 0, 255}};
  m.texture = texture;
  std::vector<MaterialData> materials{m};
  RenderSettings settings;
  settings.renderMode = static_cast<RenderMode>(mode);
  const auto draw = [&](const Frame& f) { return DrawOpaque(gl, f, {}, materials, settings); };
  const QImage shared = draw(Pentagon(false));
  QVERIFY(shared.pixel(kSize / 2, kSize / 2) != qRgb(0, 0, 0));
  QCOMPARE(draw(Pentagon(true)), shared);
}

namespace {

// A roof of two slopes of different steepness facing the eye, without normals, untextured.
Frame Roof() {
  Frame f;
  f.hasMesh = f.hasMaterialList = true;
  f.materialList.materials = {0};
  f.vertices = {{-2, -2, -5}, {2, -2, -5}, {2, 1, -4}, {-2, 1, -4}, {2, 2, -5}, {-2, 2, -5}};
  f.faces = {{0, 1, 2, 3}, {3, 2, 4, 5}};
  f.materialList.faceIndexes = {0, 0};
  return f;
}

}  // namespace

void OpenGLRendererTest::lightingFollowsTheSoftwareViewsRules_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("scaled");
  QTest::newRow("flat, no normals") << 1 << false;
  QTest::newRow("smooth, no normals") << 2 << false;
  QTest::newRow("flat, scaled frame") << 1 << true;
  QTest::newRow("smooth, scaled frame") << 2 << true;
}

void OpenGLRendererTest::lightingFollowsTheSoftwareViewsRules() {
  QFETCH(int, mode);
  QFETCH(bool, scaled);
  Context gl;
  if (!gl.ok) QSKIP("no OpenGL context");
  std::vector<MaterialData> materials{Matte({0, 0, 0}, {0.8f, 0.8f, 0.8f})};
  RenderSettings settings;
  settings.renderMode = static_cast<RenderMode>(mode);
  const auto draw = [&](const Frame& f, const FrameTransformMatrix& mv) {
    return DrawOpaque(gl, f, mv, materials, settings);
  };
  const Frame bare = Roof();
  Frame given = Roof();
  test::GiveNormalsOfTheFaces(given, mode == 1);
  if (!scaled) {
    // Lit by the normals its faces give it, as the software view does: never a silhouette.
    const QImage picture = draw(bare, {});
    QCOMPARE(picture, draw(given, {}));
    QVERIFY(picture.pixel(kSize / 2, kSize / 4) != picture.pixel(kSize / 2, kSize * 3 / 4));
    return;
  }
  // Scaled by 3 about the eye, the roof is three times the size three times as far away: the
  // same picture, not a darker one.
  FrameTransformMatrix big;
  for (int i : {0, 5, 10}) big.m[i] = 3;
  const QImage unscaled = draw(given, {}), enlarged = draw(given, big);
  const QRgb a = unscaled.pixel(kSize / 2, kSize / 4), b = enlarged.pixel(kSize / 2, kSize / 4);
  QVERIFY(qRed(a) > 60);
  QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 2,
           qPrintable(QString("unscaled %1, scaled %2").arg(qRed(a)).arg(qRed(b))));
}

QTEST_MAIN(OpenGLRendererTest)
#include "opengl_renderer_test.moc"
