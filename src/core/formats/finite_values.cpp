/*
 * Walks a model's materials and frame tree and overwrites infinite and NaN floats in place.
 * RepairNonFinite hands them to one Repair object, whose helpers end in value(), the single place
 * that tests, replaces and counts. NonFiniteNote turns such a count into text.
 */
#include "core/formats/finite_values.h"

#include <cmath>
#include <vector>

namespace cme {

namespace {

class Repair {
 public:
  std::size_t count = 0;

  void value(float& v, float replacement = 0) {
    if (!std::isfinite(v)) {
      v = replacement;
      ++count;
    }
  }
  void vec(Vector& v) {
    value(v.x);
    value(v.y);
    value(v.z);
  }
  void matrix(FrameTransformMatrix& m) {
    // Multiples of 5 below 16 (0, 5, 10, 15) are the diagonal of a 4x4 matrix, so a bad m[10]
    // becomes 1 and a bad m[11] becomes 0.
    for (int i = 0; i < 16; ++i) value(m.m[i], i % 5 == 0 ? 1.0f : 0.0f);
  }
  void material(MaterialData& m) {
    for (Vector* v : {&m.diffuse, &m.specular, &m.emissive, &m.ambient}) vec(*v);
    for (float* f : {&m.alpha, &m.power, &m.uScale, &m.vScale, &m.uOffset, &m.vOffset, &m.blending,
                     &m.ambientFactor, &m.diffuseFactor, &m.specularFactor, &m.transparency,
                     &m.reflectivity, &m.roughness})
      value(*f);
    for (float& f : m.projectionMatrix) value(f);
  }
  void frame(Frame& f) {
    matrix(f.frameMatrix);
    matrix(f.basePoseMatrix);
    for (Vector& v : f.vertices) vec(v);
    for (Vector& v : f.normals.normals) vec(v);
    for (TwoDVect& t : f.textureCoords.textureCoords) {
      value(t.u);
      value(t.v);
    }
    for (fRGBA& c : f.vertexColors.vertexColors) {
      for (float* v : {&c.r, &c.g, &c.b, &c.a}) value(*v);
    }
    for (TimedFloatKeys& k : f.animationKey.keys) {
      for (float& v : k.values) value(v);
    }
  }
};

}  // namespace

std::size_t RepairNonFinite(Model& model) {
  Repair repair;
  for (MaterialData& m : model.materials) repair.material(m);
  // An explicit stack keeps a deep hierarchy off the call stack. The pointers stay valid because
  // the walk changes numbers only and adds or removes no frame.
  std::vector<Frame*> stack{&model.root};
  while (!stack.empty()) {
    Frame* f = stack.back();
    stack.pop_back();
    repair.frame(*f);
    for (Frame& c : f->children) stack.push_back(&c);
  }
  return repair.count;
}

std::string NonFiniteNote(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " number that was" : " numbers that were") +
         " not finite (infinite or NaN) set to 0 (in a matrix: to the identity's)";
}

}  // namespace cme
