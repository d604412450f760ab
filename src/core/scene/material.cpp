/*
 * Hashes a material from just the fields that its operator== compares, and separately compares two
 * materials field by field; a field dropped from operator== must leave the hash too, or equal
 * materials would hash apart.
 */
#include "core/scene/material.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace cme {

std::size_t MergeHash(const MaterialData& m) {
  std::uint64_t h = 1469598103934665603u;
  const auto mix = [&h](float v) {
    if (v == 0) v = 0;  // -0 equals 0
    std::uint32_t bits;
    // The hash works on the bit pattern, where 0 is 0x00000000 and -0 is 0x80000000, so without
    // the step above two equal colours could hash apart.
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211u;
  };
  for (const Vector* c : {&m.diffuse, &m.specular, &m.emissive, &m.ambient}) {
    mix(c->x);
    mix(c->y);
    mix(c->z);
  }
  mix(m.alpha);
  mix(m.power);
  h = (h ^ (m.hasTexture ? 1u : 0u)) * 1099511628211u;
  // operator== ignores the name when the switch is off, so a leftover name must stay out of the
  // hash.
  if (m.hasTexture) h ^= std::hash<std::string>{}(m.textureFile);
  return static_cast<std::size_t>(h);
}

bool SameMaterialData(const MaterialData& a, const MaterialData& b) {
  // Two null pointers match, a single null does not; two 256 x 256 images match whatever their
  // texels hold.
  const auto sameTexture = [&] {
    if (a.texture == b.texture) return true;
    if (!a.texture || !b.texture) return false;
    return a.texture->width == b.texture->width && a.texture->height == b.texture->height;
  };
  // A NaN in a float field makes a material differ even from itself.
  return a.diffuse == b.diffuse && a.alpha == b.alpha && a.power == b.power &&
         a.specular == b.specular && a.emissive == b.emissive && a.shadingModel == b.shadingModel &&
         a.ambient == b.ambient && a.hasTexture == b.hasTexture && a.textureFile == b.textureFile &&
         a.mappingType == b.mappingType && a.imageWidth == b.imageWidth &&
         a.imageHeight == b.imageHeight && a.cropUMin == b.cropUMin && a.cropUMax == b.cropUMax &&
         a.cropVMin == b.cropVMin && a.cropVMax == b.cropVMax && a.uvSwap == b.uvSwap &&
         a.uRepeat == b.uRepeat && a.vRepeat == b.vRepeat && a.uAlternate == b.uAlternate &&
         a.vAlternate == b.vAlternate && a.uScale == b.uScale && a.vScale == b.vScale &&
         a.uOffset == b.uOffset && a.vOffset == b.vOffset &&
         std::equal(std::begin(a.projectionMatrix), std::end(a.projectionMatrix),
                    std::begin(b.projectionMatrix)) &&
         a.blendingType == b.blendingType && a.blending == b.blending &&
         a.ambientFactor == b.ambientFactor && a.diffuseFactor == b.diffuseFactor &&
         a.specularFactor == b.specularFactor && a.transparency == b.transparency &&
         a.reflectivity == b.reflectivity && a.roughness == b.roughness && sameTexture();
}

}  // namespace cme
