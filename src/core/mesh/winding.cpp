/*
 * Turns faces round, either all of them or just those that disagree with their neighbours. For the
 * second, faces are joined through the edges they share by position, and each connected piece is
 * walked to find which way its faces turn relative to its first. The majority then decides, unless
 * the piece is closed, where the sign of its volume does. Faces are reversed only at the end,
 * because the volume is computed from the old corner order and the pending flips.
 */
#include "core/mesh/winding.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/mesh/mesh_lists.h"
#include "core/mesh/weld.h"

namespace cme {

void FlipMesh(Frame& frame) {
  for (std::size_t f = 0; f < frame.faces.size(); ++f) ReverseFace(frame, f);
  // Normals are negated along with the corners, so that both keep pointing to the same side.
  for (Vector& n : frame.normals.normals) n = {-n.x, -n.y, -n.z};
  for (Vector& n : frame.faceNormals.normals) n = {-n.x, -n.y, -n.z};
}

namespace {

struct Edge {
  std::uint64_t key;  // the two positions, smaller first
  std::uint32_t face;
  bool forward;  // the face walks the edge from the smaller position to the larger
};

// Six times the signed volume the faces enclose, as seen from the origin.
double signedVolume(const Frame& frame, const std::vector<std::uint32_t>& faces,
                    const std::vector<char>& flipped) {
  double sum = 0;
  for (std::uint32_t f : faces) {
    const IndexList& c = frame.faces[f].indices;
    const Vector& a = frame.vertices[static_cast<std::size_t>(c[0])];
    double part = 0;
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
      const Vector& b = frame.vertices[static_cast<std::size_t>(c[k])];
      const Vector& d = frame.vertices[static_cast<std::size_t>(c[k + 1])];
      // The triple product a . (b x d) of each triangle in the face's fan. For a closed piece the
      // sum does not depend on where the origin lies; a unit cube gives 6 or -6.
      part += double{a.x} * (double{b.y} * d.z - double{b.z} * d.y) +
              double{a.y} * (double{b.z} * d.x - double{b.x} * d.z) +
              double{a.z} * (double{b.x} * d.y - double{b.y} * d.x);
    }
    sum += flipped[f] ? -part : part;
  }
  return sum;
}

}  // namespace

WindingResult FixWinding(Frame& frame) {
  WindingResult result;
  const std::size_t faceCount = frame.faces.size();
  // Matching by position lets faces on both sides of a normal or texture seam count as neighbours.
  const std::vector<int> same = WeldTargets(frame, 0, false);
  std::vector<Edge> edges;
  edges.reserve(faceCount * 3);
  std::vector<char> usable(faceCount, 0);
  for (std::size_t f = 0; f < faceCount; ++f) {
    const IndexList& c = frame.faces[f].indices;
    bool ok = c.size() >= 3;
    for (int v : c) ok = ok && v >= 0 && static_cast<std::size_t>(v) < frame.vertices.size();
    if (!ok) continue;
    usable[f] = 1;
    for (std::size_t k = 0; k < c.size(); ++k) {
      const auto a = static_cast<std::uint32_t>(same[static_cast<std::size_t>(c[k])]);
      const auto b =
          static_cast<std::uint32_t>(same[static_cast<std::size_t>(c[(k + 1) % c.size()])]);
      // An edge between two vertices at one place has no direction to compare.
      if (a == b) continue;
      // Both directions give one key: 7 to 3 is stored as 3 and 7 with forward false, and a
      // neighbour walking 3 to 7 has the same key with forward true.
      const std::uint64_t key = a < b ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
      edges.push_back({key, static_cast<std::uint32_t>(f), a < b});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    return x.key < y.key || (x.key == y.key && x.face < y.face);
  });

  // Each edge links its first face to the others: same turn when they walk it oppositely.
  struct Link {
    std::uint32_t other;
    bool opposite;  // the other face must turn the other way to agree
  };
  std::vector<std::uint32_t> start(faceCount + 1, 0);
  std::vector<char> open(faceCount, 0);  // a face on an edge without exactly two faces
  // i to j is a run of equal keys. One face alone is a border, and three or more leave inside and
  // outside undecided, so either makes its faces open.
  for (std::size_t i = 0, j; i < edges.size(); i = j) {
    for (j = i + 1; j < edges.size() && edges[j].key == edges[i].key; ++j) {
    }
    if (j - i != 2) {
      for (std::size_t k = i; k < j; ++k) open[edges[k].face] = 1;
    }
    // First pass: counts the links of each face one place ahead, so that the running sum turns the
    // counts into start offsets. The second pass has to visit the same pairs, or the links would
    // not fit their places.
    for (std::size_t k = i + 1; k < j; ++k) {
      ++start[edges[i].face + 1];
      ++start[edges[k].face + 1];
    }
  }
  for (std::size_t f = 0; f < faceCount; ++f) start[f + 1] += start[f];
  std::vector<Link> links(start[faceCount]);
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0, j; i < edges.size(); i = j) {
    for (j = i + 1; j < edges.size() && edges[j].key == edges[i].key; ++j) {
    }
    for (std::size_t k = i + 1; k < j; ++k) {
      // Neighbours that agree walk their common edge in opposite directions, so the same direction
      // means one of them is turned.
      const bool opposite = edges[k].forward == edges[i].forward;
      links[fill[edges[i].face]++] = {edges[k].face, opposite};
      links[fill[edges[k].face]++] = {edges[i].face, opposite};
    }
  }

  // Walk each piece, giving every face its turn relative to the first face of the piece.
  std::vector<char> seen(faceCount, 0), turned(faceCount, 0), flipped(faceCount, 0);
  std::vector<std::uint32_t> piece, queue;
  for (std::size_t seed = 0; seed < faceCount; ++seed) {
    if (!usable[seed] || seen[seed]) continue;
    piece.clear();
    queue.assign(1, static_cast<std::uint32_t>(seed));
    seen[seed] = 1;
    bool closed = true;
    std::size_t turnedCount = 0;
    while (!queue.empty()) {
      const std::uint32_t f = queue.back();
      queue.pop_back();
      piece.push_back(f);
      if (open[f]) closed = false;
      if (turned[f]) ++turnedCount;
      for (std::uint32_t l = start[f]; l < start[f + 1]; ++l) {
        const Link& link = links[l];
        if (seen[link.other]) continue;
        // Marked when queued, not when taken out, so a face enters the piece once. Where links
        // contradict each other, the first one to reach a face decides.
        seen[link.other] = 1;
        turned[link.other] = static_cast<char>(turned[f] != link.opposite);
        queue.push_back(link.other);
      }
    }
    // The majority keeps its winding: faces that disagree with it flip.
    const bool flipTurned = turnedCount * 2 <= piece.size();
    for (std::uint32_t f : piece) flipped[f] = static_cast<char>(turned[f] == flipTurned);
    ++result.pieces;
    if (closed) {
      ++result.closedPieces;
      // A negative volume means the piece is inside out, so every decision is inverted, even
      // against the majority. A volume of 0 changes nothing.
      if (signedVolume(frame, piece, flipped) < 0) {
        for (std::uint32_t f : piece) flipped[f] = static_cast<char>(!flipped[f]);
      }
    }
  }
  // Faces that were not usable belong to no piece and keep their corners.
  for (std::size_t f = 0; f < faceCount; ++f) {
    if (!flipped[f]) continue;
    ReverseFace(frame, f);
    ++result.facesFlipped;
  }
  if (result.facesFlipped) RefreshDerived(frame);
  return result;
}

}  // namespace cme
