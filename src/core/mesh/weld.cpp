/*
 * Finds for each vertex an earlier one to merge with, through a hash table of grid cells, and then
 * rewrites the mesh to use the merged vertices. Only vertices that found no partner enter the
 * table, so a target is its own target and merges do not run on in chains. The rewrite numbers the
 * groups, drops corners that became repeats, and removes faces left too small, in that order,
 * since each step works on the result of the one before.
 */
#include "core/mesh/weld.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/mesh/mesh_lists.h"

namespace cme {

namespace {

// Spreads every input bit over the word, as the bucket is taken from the low bits alone.
std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

// Each axis is treated differently, so that swapped coordinates do not fall together. Unsigned
// arithmetic lets negative cells wrap.
std::uint64_t cellHash(std::int64_t x, std::int64_t y, std::int64_t z) {
  return mix(static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^
             mix(static_cast<std::uint64_t>(y) + 0x632BE59BD9B4E019ULL) ^
             mix(static_cast<std::uint64_t>(z) * 0x8CB92BA72F3D8DD7ULL));
}

// A position's key for exact matching: -0 counts as 0.
std::int64_t exactKey(float v) { return std::bit_cast<std::uint32_t>(v + 0.0f); }

// The grid cell of a coordinate for a tolerance; far or not finite values share the edge cells,
// where the distance test still decides.
std::int64_t cellOf(float v, float eps) {
  // The negated tests also catch NaN, which goes to the lower edge cell. The limits keep the cast
  // in range and leave room for stepping to a neighbouring cell.
  const double c = std::floor(double{v} / eps);
  if (!(c > -1e15)) return -1000000000000000LL;
  if (!(c < 1e15)) return 1000000000000000LL;
  return static_cast<std::int64_t>(c);
}

// A null list is not compared, so with all three null any two vertices agree.
struct Agreement {
  const std::vector<Vector>* normals = nullptr;
  const std::vector<TwoDVect>* uvs = nullptr;
  const std::vector<fRGBA>* colours = nullptr;
  float eps = 0;

  // The equality test is for equal infinities, whose difference is NaN and would fail the first
  // test.
  static bool near(float a, float b, float eps) { return std::fabs(a - b) <= eps || a == b; }
  bool operator()(std::size_t a, std::size_t b) const {
    if (normals) {
      const Vector &p = (*normals)[a], &q = (*normals)[b];
      if (!near(p.x, q.x, eps) || !near(p.y, q.y, eps) || !near(p.z, q.z, eps)) return false;
    }
    if (uvs) {
      const TwoDVect &p = (*uvs)[a], &q = (*uvs)[b];
      if (!near(p.u, q.u, eps) || !near(p.v, q.v, eps)) return false;
    }
    if (colours) {
      const fRGBA &p = (*colours)[a], &q = (*colours)[b];
      if (!near(p.r, q.r, eps) || !near(p.g, q.g, eps) || !near(p.b, q.b, eps) ||
          !near(p.a, q.a, eps))
        return false;
    }
    return true;
  }
};

}  // namespace

std::vector<int> WeldTargets(const Frame& frame, float eps, bool attributes) {
  const std::vector<Vector>& p = frame.vertices;
  const std::size_t n = p.size();
  std::vector<int> target(n);
  // Written so that NaN becomes 0 as well as a negative tolerance.
  if (!(eps >= 0)) eps = 0;
  Agreement agree;
  agree.eps = eps;
  if (attributes) {
    if (frame.hasNormals &&
        SharesVertexIndexing(frame, frame.normals.faceNormalIndices, frame.normals.normals.size()))
      agree.normals = &frame.normals.normals;
    if (frame.hasTextureCoords && SharesVertexIndexing(frame, frame.textureCoords.textureFaces,
                                                       frame.textureCoords.textureCoords.size()))
      agree.uvs = &frame.textureCoords.textureCoords;
    if (frame.hasVertexColors && SharesVertexIndexing(frame, frame.vertexColors.colorFaces,
                                                      frame.vertexColors.vertexColors.size()))
      agree.colours = &frame.vertexColors.vertexColors;
  }
  // Representatives are chained per hash bucket of their cell; a chain may hold other cells too,
  // which the position test tells apart.
  std::size_t buckets = 16;
  while (buckets < 2 * n) buckets *= 2;
  // The bucket count is a power of two, so this mask picks a bucket without a division.
  const std::uint64_t mask = buckets - 1;
  std::vector<int> head(buckets, -1);
  std::vector<int> next(n, -1);
  const double eps2 = double{eps} * eps;
  // Vertices are compared with representatives only. With eps 1 and points at 0, 0.9 and 1.8, the
  // second joins the first, but the third is 1.8 from it and stays apart.
  for (std::size_t v = 0; v < n; ++v) {
    const Vector& a = p[v];
    int found = -1;
    std::uint64_t own;
    if (eps == 0) {
      own = cellHash(exactKey(a.x), exactKey(a.y), exactKey(a.z)) & mask;
      // Exact agreement carries over from one vertex to the next, so at most one representative
      // can match and the first hit ends the search. A NaN coordinate equals nothing and never
      // merges.
      for (int r = head[own]; r >= 0 && found < 0; r = next[static_cast<std::size_t>(r)]) {
        const Vector& b = p[static_cast<std::size_t>(r)];
        if (a.x == b.x && a.y == b.y && a.z == b.z && agree(v, static_cast<std::size_t>(r)))
          found = r;
      }
    } else {
      // Cells twice the tolerance wide: the points within it lie in two cells a side at most.
      const float cell = 2 * eps;
      const std::int64_t cx = cellOf(a.x, cell), cy = cellOf(a.y, cell), cz = cellOf(a.z, cell);
      own = cellHash(cx, cy, cz) & mask;
      // Picks the neighbour that the tolerance reaches into. With eps 1 the cells are 2 wide: 2.5
      // lies in cell 1 and reaches down to 1.5, so cell 0 is searched too; 3.5 reaches up to 4.5,
      // so cell 2 is.
      const auto side = [&](float coordinate, std::int64_t c) -> std::int64_t {
        return double{coordinate} - eps < static_cast<double>(c) * cell ? -1 : 1;
      };
      const std::int64_t sx = side(a.x, cx), sy = side(a.y, cy), sz = side(a.z, cz);
      // The three bits of `corner` choose own cell or neighbour on each axis. Two of the eight may
      // share a bucket, which only repeats some tests.
      for (int corner = 0; corner < 8; ++corner) {
        const std::uint64_t bucket =
            cellHash(cx + (corner & 1 ? sx : 0), cy + (corner & 2 ? sy : 0),
                     cz + (corner & 4 ? sz : 0)) &
            mask;
        for (int r = head[bucket]; r >= 0; r = next[static_cast<std::size_t>(r)]) {
          const Vector& b = p[static_cast<std::size_t>(r)];
          const double ex = double{a.x} - b.x, ey = double{a.y} - b.y, ez = double{a.z} - b.z;
          // The lowest index wins, so the result does not depend on the order of buckets or
          // chains.
          if (ex * ex + ey * ey + ez * ez <= eps2 && (found < 0 || r < found) &&
              agree(v, static_cast<std::size_t>(r)))
            found = r;
        }
      }
    }
    if (found >= 0) {
      target[v] = found;
    } else {
      target[v] = static_cast<int>(v);
      next[v] = head[own];
      head[own] = static_cast<int>(v);
    }
  }
  return target;
}

WeldResult WeldMesh(Frame& frame, float eps) {
  WeldResult result;
  result.verticesBefore = frame.vertices.size();
  result.facesBefore = frame.faces.size();
  const std::vector<int> target = WeldTargets(frame, eps, true);
  std::vector<int> newIndex(target.size());
  std::size_t count = 0;
  for (std::size_t v = 0; v < target.size(); ++v) {
    const auto t = static_cast<std::size_t>(target[v]);
    // A target never lies after its vertex, so its new index is already set. Targets 0 1 0 3 give
    // new indices 0 1 0 2 and a count of 3.
    newIndex[v] = t == v ? static_cast<int>(count++) : newIndex[t];
  }
  RenumberVertices(frame, newIndex, count);

  // Corners that repeat the vertex before them (round the face) go, in every corner list.
  const std::vector<std::vector<FaceP>*> lists = CornerLists(frame);
  std::vector<char> keep(frame.faces.size(), 1);
  bool dropped = false;
  for (std::size_t f = 0; f < frame.faces.size(); ++f) {
    IndexList& corners = frame.faces[f].indices;
    const std::size_t n = corners.size();
    if (n < 3) continue;
    bool repeats = false;
    for (std::size_t k = 0; k < n && !repeats; ++k) repeats = corners[k] == corners[(k + 1) % n];
    if (!repeats) continue;
    std::vector<char> keepCorner(n, 1);
    std::size_t left = n;
    for (std::size_t k = 0; k < n; ++k) {
      // The last corner of a run stays: 5 5 7 8 loses its first corner, and 5 7 8 5 its last,
      // which meets the first round the face. The test on `left` keeps one corner when all are
      // equal.
      if (corners[k] == corners[(k + 1) % n] && left > 1) {
        keepCorner[k] = 0;
        --left;
      }
    }
    if (left == n) continue;
    if (left < 3) {
      // Only marked here, as removing the face now would shift the ones still to come.
      keep[f] = 0;
      dropped = true;
      continue;
    }
    for (std::vector<FaceP>* list : lists) {
      // A list with no entry for this face, or with another number of corners, cannot be matched
      // corner by corner and is left alone. n is the count from before any list was cut.
      if (f >= list->size() || (*list)[f].indices.size() != n) continue;
      IndexList& c = (*list)[f].indices;
      IndexList kept;
      for (std::size_t k = 0; k < n; ++k)
        if (keepCorner[k]) kept.push_back(c[k]);
      c = std::move(kept);
    }
  }
  if (dropped) KeepFaces(frame, keep);
  RefreshDerived(frame);
  result.verticesAfter = frame.vertices.size();
  result.facesAfter = frame.faces.size();
  return result;
}

}  // namespace cme
