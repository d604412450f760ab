// Writes a large DirectX model for the reading and writing benchmarks: one frame (or several)
// holding a grid mesh with normals, per-vertex texture coordinates and two materials.
#pragma once

#include <cstdint>
#include <string>

namespace cme::bench {

struct GeneratedModel {
  std::uint64_t bytes = 0;
  std::uint64_t vertices = 0;
  std::uint64_t faces = 0;
};

// A side x side grid of vertices, two triangles per cell; with several frames, that many grids
// side by side, each a frame of its own in one top frame. Returns what was written, or zero
// counts when the file could not be written.
GeneratedModel WriteGridModel(const std::string& path, int side, int frames = 1);

// The same grid model in the binary encoding ("xof 0302bin 0032"), for the complete reader.
GeneratedModel WriteBinaryGridModel(const std::string& path, int side);

}  // namespace cme::bench
