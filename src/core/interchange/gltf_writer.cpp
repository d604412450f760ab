#include "core/interchange/gltf_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "core/animation/frame_pose.h"
#include "core/animation/key_channel.h"
#include "core/base/file_names.h"
#include "core/base/parallel.h"
#include "core/formats/file_replace.h"
#include "core/interchange/axes.h"
#include "core/scene/corner_mesh.h"

namespace cme {

namespace {

constexpr int kFloat = 5126, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// The smallest and largest value of each component of an attribute.
template <int N>
struct Bounds {
  std::array<float, N> lo{}, hi{};
  bool any = false;
  void add(const std::array<float, N>& v) {
    if (!any) {
      lo = hi = v;
      any = true;
      return;
    }
    for (int i = 0; i < N; ++i) {
      lo[i] = std::min(lo[i], v[i]);
      hi[i] = std::max(hi[i], v[i]);
    }
  }
};

// One primitive: the faces of one material in a frame's mesh, with vertices of its own.
struct Primitive {
  int material = -1;  // into the model's materials; -1 for the default material
  std::size_t vertices = 0, indices = 0;
  Bounds<3> position, normal;
  Bounds<2> uv;
  Bounds<4> colour;
  std::uint32_t indexLo = 0, indexHi = 0;
};

// A frame's mesh as it goes into the file: its primitives and their bytes, in the order of the
// buffer views (per primitive positions, normals, texture coordinates, colours, indices).
struct MeshPart {
  std::vector<Primitive> primitives;
  std::vector<char> bytes;
  bool normals = false, uvs = false, colours = false;
  std::size_t polygons = 0, dropped = 0;
};

void put(char*& at, const void* data, std::size_t size) {
  std::memcpy(at, data, size);
  at += size;
}

MeshPart makeMesh(const Frame& frame, std::size_t materialCount, const AxisChange& change) {
  MeshPart part;
  const CornerMesh m = MakeCornerMesh(frame, materialCount);
  part.dropped = m.droppedFaces;
  part.normals = !m.normals.empty();
  part.uvs = !m.uvs.empty();
  part.colours = !m.colours.empty();
  // The materials in the order the faces first use them, and the faces of each in file order.
  std::vector<int> orderOf(materialCount + 1, -1);  // by material + 1
  std::vector<std::size_t> start;                   // per primitive, then the end
  for (int material : m.materials) {
    int& at = orderOf[static_cast<std::size_t>(material + 1)];
    if (at < 0) {
      at = static_cast<int>(part.primitives.size());
      part.primitives.emplace_back().material = material;
      start.push_back(0);
    }
    ++start[static_cast<std::size_t>(at)];
  }
  std::size_t sum = 0;
  for (std::size_t& s : start) sum += std::exchange(s, sum);
  start.push_back(sum);
  std::vector<std::size_t> facesInOrder(m.faces.size());
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
      const auto p =
          static_cast<std::size_t>(orderOf[static_cast<std::size_t>(m.materials[i] + 1)]);
      facesInOrder[next[p]++] = i;
    }
  }
  // Each primitive's vertices in the order its faces first use them.
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> localOf(m.positions.size(), kUnused);
  std::vector<std::vector<int>> used(part.primitives.size());
  std::size_t bytes = 0;
  const std::size_t perVertex =
      sizeof(float) * (3 + (part.normals ? 3 : 0) + (part.uvs ? 2 : 0) + (part.colours ? 4 : 0));
  for (std::size_t p = 0; p < part.primitives.size(); ++p) {
    Primitive& prim = part.primitives[p];
    for (std::size_t k = start[p]; k < start[p + 1]; ++k) {
      const FaceP& face = m.faces[facesInOrder[k]];
      for (int v : face.indices) {
        std::uint32_t& local = localOf[static_cast<std::size_t>(v)];
        if (local == kUnused) {
          local = static_cast<std::uint32_t>(used[p].size());
          used[p].push_back(v);
        }
      }
      prim.indices += 3 * (face.indices.size() - 2);
      if (face.indices.size() > 3) ++part.polygons;
    }
    for (int v : used[p]) localOf[static_cast<std::size_t>(v)] = kUnused;
    prim.vertices = used[p].size();
    bytes += prim.vertices * perVertex + prim.indices * sizeof(std::uint32_t);
  }
  part.bytes.resize(bytes);
  char* at = part.bytes.data();
  for (std::size_t p = 0; p < part.primitives.size(); ++p) {
    Primitive& prim = part.primitives[p];
    const std::vector<int>& vertices = used[p];
    for (int v : vertices) {
      const Vector q = change.unapply(m.positions[static_cast<std::size_t>(v)]);
      const std::array<float, 3> c = {q.x, q.y, q.z};
      prim.position.add(c);
      put(at, c.data(), sizeof c);
    }
    if (part.normals) {
      for (int v : vertices) {
        // glTF's normals are of unit length.
        const Vector q = change.unapply(m.normals[static_cast<std::size_t>(v)]);
        std::array<float, 3> c = {q.x, q.y, q.z};
        if (const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z); length > 0) {
          const float inverse = 1 / length;
          for (float& k : c) k *= inverse;
        }
        prim.normal.add(c);
        put(at, c.data(), sizeof c);
      }
    }
    if (part.uvs) {
      for (int v : vertices) {
        const TwoDVect& t = m.uvs[static_cast<std::size_t>(v)];
        // glTF's texture origin is the top left corner, ours the bottom left.
        const std::array<float, 2> c = {t.u, 1 - t.v};
        prim.uv.add(c);
        put(at, c.data(), sizeof c);
      }
    }
    if (part.colours) {
      for (int v : vertices) {
        const fRGBA& k = m.colours[static_cast<std::size_t>(v)];
        const std::array<float, 4> c = {k.r, k.g, k.b, k.a};
        prim.colour.add(c);
        put(at, c.data(), sizeof c);
      }
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      localOf[static_cast<std::size_t>(vertices[i])] = static_cast<std::uint32_t>(i);
    }
    std::uint32_t lo = kUnused, hi = 0;
    for (std::size_t k = start[p]; k < start[p + 1]; ++k) {
      const auto& corners = m.faces[facesInOrder[k]].indices;
      // The axes are mirrored, so the corners go the other way round: the fan starts at the
      // last corner.
      const std::size_t n = corners.size();
      const auto corner = [&](std::size_t j) {
        return localOf[static_cast<std::size_t>(corners[n - 1 - j])];
      };
      for (std::size_t j = 1; j + 1 < n; ++j) {
        const std::uint32_t t[3] = {corner(0), corner(j), corner(j + 1)};
        for (std::uint32_t i : t) {
          lo = std::min(lo, i);
          hi = std::max(hi, i);
        }
        put(at, t, sizeof t);
      }
    }
    prim.indexLo = prim.indices ? lo : 0;
    prim.indexHi = hi;
    for (int v : vertices) localOf[static_cast<std::size_t>(v)] = kUnused;
  }
  return part;
}

// The frames in pre-order, the order of their nodes, and each one's children.
struct FrameTree {
  std::vector<const Frame*> frames;
  std::vector<std::vector<std::size_t>> children;
};

FrameTree frameTree(const Model& model) {
  FrameTree tree;
  std::vector<std::pair<const Frame*, std::size_t>> open{{&model.root, 0}};
  while (!open.empty()) {
    const auto [f, parent] = open.back();
    open.pop_back();
    const std::size_t index = tree.frames.size();
    if (index > 0) tree.children[parent].push_back(index);
    tree.frames.push_back(f);
    tree.children.emplace_back();
    for (auto c = f->children.rbegin(); c != f->children.rend(); ++c) open.emplace_back(&*c, index);
  }
  return tree;
}

// A frame transform in glTF's axes, as a node's translation, rotation and scale (glTF composes
// them as the game does: scaled, then turned, then moved); `sheared` when they do not make the
// matrix again.
TransformParts nodeParts(const FrameTransformMatrix& local, const AxisChange& change,
                         bool& sheared) {
  float rows[16];
  change.fromGame(local, rows);
  // The rows are for column vectors; the game's convention is their transpose.
  FrameTransformMatrix m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m.m[c * 4 + r] = rows[r * 4 + c];
  }
  const TransformParts parts = Decompose(m);
  const FrameTransformMatrix back = Compose(parts);
  for (int i = 0; i < 16; ++i) {
    if (std::abs(back.m[i] - m.m[i]) > 1e-5f * (1 + std::abs(m.m[i]))) sheared = true;
  }
  return parts;
}

bool sameValue(float a, float b) { return std::abs(a - b) <= 1e-6f * (1 + std::abs(b)); }
bool sameVector(const Vector& a, const Vector& b) {
  return sameValue(a.x, b.x) && sameValue(a.y, b.y) && sameValue(a.z, b.z);
}
bool sameRotation(const Quaternion& a, const Quaternion& b) {
  const bool plus =
      sameValue(a.w, b.w) && sameValue(a.x, b.x) && sameValue(a.y, b.y) && sameValue(a.z, b.z);
  return plus || (sameValue(-a.w, b.w) && sameValue(-a.x, b.x) && sameValue(-a.y, b.y) &&
                  sameValue(-a.z, b.z));
}

// One animated frame's keys as the file holds them: the times in seconds and, for each part of
// the node's transform that the keys move, its value at each time.
struct Track {
  std::size_t node = 0;
  TransformParts rest;  // the node's own parts
  std::vector<float> seconds;
  std::vector<Vector> translation, scale;  // empty for a part the keys leave alone
  std::vector<Quaternion> rotation;
};

// The model's animation as one glTF animation: a track per frame whose keys play, with their
// bytes for the buffer (per track the times, then translations, rotations and scales), and what
// could not be written.
struct AnimationPlan {
  std::vector<Track> tracks;
  std::vector<char> bytes;
  std::uint64_t unplayedKeys = 0, unplayedFrames = 0;  // keys that never play
  std::uint64_t crowdedKeys = 0;    // keys too close to the one before for a float of seconds
  std::uint64_t matrixFrames = 0;   // frames whose matrix keys became the three parts
  std::uint64_t shearedFrames = 0;  // animated frames whose matrices have a shear
  int firstTick = 0;                // the first key's tick when it is below 0, else 0
};

// glTF times start at 0 s and rise strictly: a model whose keys start before tick 0 is written
// from its first key, and a key whose time as a float is no later than the one before it (at
// ticks of several hours) is not written.
AnimationPlan planAnimation(const Model& model, const std::vector<const Frame*>& frames) {
  AnimationPlan plan;
  std::vector<std::pair<std::size_t, std::vector<const TimedFloatKeys*>>> timed;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = *frames[i];
    if (!f.hasAnimation || f.animationKey.keys.empty()) continue;
    std::vector<const TimedFloatKeys*> played = PlayedKeys(f.animationKey);
    if (!played.empty()) plan.firstTick = std::min(plan.firstTick, played.front()->time);
    timed.emplace_back(i, std::move(played));
  }
  const AxisChange change = ChangeFor(AxesChoice::YUp);
  const double ticksPerSecond = TicksPerSecond(model);
  std::size_t bytes = 0;
  for (const auto& [node, played] : timed) {
    const Frame& f = *frames[node];
    Track track;
    track.node = node;
    bool sheared = false;
    track.rest = nodeParts(f.frameMatrix, change, sheared);
    std::vector<TransformParts> keys;
    for (const TimedFloatKeys* key : played) {
      const auto seconds =
          static_cast<float>((static_cast<double>(key->time) - plan.firstTick) / ticksPerSecond);
      if (!track.seconds.empty() && seconds <= track.seconds.back()) {
        ++plan.crowdedKeys;
        continue;
      }
      FrameTransformMatrix local = f.frameMatrix;
      ApplyKeyValues(f.animationKey.keyType, key->values.data(), local);
      track.seconds.push_back(seconds);
      keys.push_back(nodeParts(local, change, sheared));
    }
    if (const std::size_t unplayed = f.animationKey.keys.size() - played.size()) {
      plan.unplayedKeys += unplayed;
      ++plan.unplayedFrames;
    }
    if (keys.empty()) continue;
    plan.shearedFrames += sheared;
    // A part is written when the key type sets it, or when it moves all the same (a scale key
    // that turns a mirror to another axis).
    const int type = f.animationKey.keyType;
    const bool matrix = type == kMatrixKeys;
    plan.matrixFrames += matrix;
    const auto moves = [&](auto same) {
      return std::any_of(keys.begin(), keys.end(),
                         [&](const TransformParts& k) { return !same(k, track.rest); });
    };
    if (matrix || type == kPositionKeys ||
        moves([](const TransformParts& a, const TransformParts& b) {
          return sameVector(a.translation, b.translation);
        })) {
      for (const TransformParts& k : keys) track.translation.push_back(k.translation);
    }
    if (matrix || type == kRotationKeys ||
        moves([](const TransformParts& a, const TransformParts& b) {
          return sameRotation(a.rotation, b.rotation);
        })) {
      // Each the same sign as the one before, so that readers that interpolate the longer way
      // round from a key of the other sign take the shorter way as the game does.
      for (const TransformParts& k : keys) {
        Quaternion q = k.rotation;
        if (!track.rotation.empty() && Dot(track.rotation.back(), q) < 0) {
          q = {-q.w, -q.x, -q.y, -q.z};
        }
        track.rotation.push_back(q);
      }
    }
    if (matrix || type == kScaleKeys || moves([](const TransformParts& a, const TransformParts& b) {
          return sameVector(a.scale, b.scale);
        })) {
      for (const TransformParts& k : keys) track.scale.push_back(k.scale);
    }
    bytes += sizeof(float) * (track.seconds.size() + 3 * track.translation.size() +
                              4 * track.rotation.size() + 3 * track.scale.size());
    plan.tracks.push_back(std::move(track));
  }
  plan.bytes.resize(bytes);
  char* at = plan.bytes.data();
  // A key value that is not finite is written as 0, as the file's other numbers are.
  const auto values = [&](std::initializer_list<float> list) {
    for (float v : list) {
      const float c = std::isfinite(v) ? v : 0.0f;
      put(at, &c, sizeof c);
    }
  };
  for (const Track& t : plan.tracks) {
    put(at, t.seconds.data(), t.seconds.size() * sizeof(float));
    for (const Vector& v : t.translation) values({v.x, v.y, v.z});
    for (const Quaternion& q : t.rotation) values({q.x, q.y, q.z, q.w});  // glTF's order
    for (const Vector& v : t.scale) values({v.x, v.y, v.z});
  }
  return plan;
}

// JSON text, written as it goes: each value after the first of its list or object is preceded by
// a comma.
class Json {
 public:
  std::string text;

  void raw(std::string_view s) {
    comma();
    text += s;
  }
  void key(std::string_view k) {
    comma();
    quoted(k);
    text += ':';
    first_ = true;
  }
  void open(char c) {
    comma();
    text += c;
    first_ = true;
  }
  void close(char c) {
    text += c;
    first_ = false;
  }
  void string(std::string_view s) {
    comma();
    quoted(s);
  }
  void number(std::uint64_t v) {
    comma();
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    text.append(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
  // A float as the shortest text that reads back as the same float; JSON has no infinities or
  // not-a-numbers, so those are written as 0.
  void number(float v) {
    comma();
    if (!std::isfinite(v)) v = 0;
    char buffer[32];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    text.append(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
  void numbers(const float* v, std::size_t n) {
    open('[');
    for (std::size_t i = 0; i < n; ++i) number(v[i]);
    close(']');
  }
  template <class T>
  void member(std::string_view k, T v) {
    key(k);
    number(v);
  }

 private:
  void comma() {
    if (!first_) text += ',';
    first_ = false;
  }
  void quoted(std::string_view s) {
    text += '"';
    for (const char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        text += '\\';
        text += c;
      } else if (u < 0x20) {
        static const char kHex[] = "0123456789abcdef";
        text += "\\u00";
        text += kHex[u >> 4];
        text += kHex[u & 15];
      } else {
        text += c;
      }
    }
    text += '"';
  }
  bool first_ = true;
};

class GltfText {
 public:
  GltfText(const Model& model, bool usesDefault) : model_(model) {
    for (const MaterialData& m : model.materials) {
      if (m.hasTexture &&
          std::find(images_.begin(), images_.end(), m.textureFile) == images_.end()) {
        images_.push_back(m.textureFile);
      }
    }
    materialCount_ = model.materials.size() + (usesDefault || model.materials.empty() ? 1 : 0);
  }

  // The whole JSON text; `bufferUri` is empty for a .glb.
  std::string make(const std::vector<const Frame*>& frames,
                   const std::vector<std::vector<std::size_t>>& children,
                   const std::vector<const Frame*>& meshFrames, const std::vector<MeshPart>& meshes,
                   const AnimationPlan& animation, std::uint64_t bufferBytes,
                   const std::string& bufferUri) {
    json_.open('{');
    json_.key("asset");
    json_.open('{');
    json_.key("version");
    json_.string("2.0");
    json_.key("generator");
    json_.string("Corvanta Model Editor");
    json_.close('}');
    json_.key("extensionsUsed");
    json_.open('[');
    json_.string("KHR_materials_pbrSpecularGlossiness");
    json_.close(']');
    views(meshes, animation);
    if (bufferBytes) {
      json_.key("buffers");
      json_.open('[');
      json_.open('{');
      json_.member("byteLength", std::uint64_t{bufferBytes});
      if (!bufferUri.empty()) {
        json_.key("uri");
        json_.string(bufferUri);
      }
      json_.close('}');
      json_.close(']');
    }
    if (!images_.empty()) {
      json_.key("images");
      json_.open('[');
      for (const std::string& image : images_) {
        json_.open('{');
        json_.key("uri");
        json_.string(image);
        json_.close('}');
      }
      json_.close(']');
    }
    materials();
    meshList(meshFrames, meshes);
    nodes(frames, children, meshes, animation);
    animations(animation);
    if (!images_.empty()) {
      json_.key("samplers");
      json_.raw("[{}]");
    }
    json_.key("scenes");
    json_.raw("[{\"nodes\":[0]}]");
    if (!images_.empty()) {
      json_.key("textures");
      json_.open('[');
      for (std::size_t i = 0; i < images_.size(); ++i) {
        json_.open('{');
        json_.member("source", std::uint64_t{i});
        json_.member("sampler", std::uint64_t{0});
        json_.close('}');
      }
      json_.close(']');
    }
    json_.member("scene", std::uint64_t{0});
    json_.close('}');
    return std::move(json_.text);
  }

 private:
  // The accessors and their buffer views, one each, in the order of the bytes.
  void views(const std::vector<MeshPart>& meshes, const AnimationPlan& animation) {
    // glTF allows no empty list: a model without faces or keys has no accessors.
    if (animation.tracks.empty() &&
        std::all_of(meshes.begin(), meshes.end(),
                    [](const MeshPart& m) { return m.primitives.empty(); })) {
      return;
    }
    Json views;
    views.open('[');
    Json& a = json_;
    a.key("accessors");
    a.open('[');
    std::uint64_t offset = 0;
    std::size_t view = 0;
    const auto add = [&](std::size_t count, int component, const char* type, std::size_t size,
                         int target, const float* lo, const float* hi, std::size_t n) {
      views.open('{');
      views.member("buffer", std::uint64_t{0});
      views.member("byteOffset", offset);
      views.member("byteLength", std::uint64_t{count * size});
      if (target) views.member("target", std::uint64_t(target));
      views.close('}');
      offset += count * size;
      a.open('{');
      a.member("bufferView", std::uint64_t{view++});
      a.member("byteOffset", std::uint64_t{0});
      a.member("componentType", std::uint64_t(component));
      a.member("count", std::uint64_t{count});
      a.key("type");
      a.string(type);
      if (lo) {
        a.key("max");
        a.numbers(hi, n);
        a.key("min");
        a.numbers(lo, n);
      }
    };
    for (const MeshPart& mesh : meshes) {
      for (const Primitive& p : mesh.primitives) {
        add(p.vertices, kFloat, "VEC3", 12, kArrayBuffer, p.position.lo.data(),
            p.position.hi.data(), 3);
        a.close('}');
        if (mesh.normals) {
          add(p.vertices, kFloat, "VEC3", 12, kArrayBuffer, p.normal.lo.data(), p.normal.hi.data(),
              3);
          a.close('}');
        }
        if (mesh.uvs) {
          add(p.vertices, kFloat, "VEC2", 8, kArrayBuffer, p.uv.lo.data(), p.uv.hi.data(), 2);
          a.close('}');
        }
        if (mesh.colours) {
          add(p.vertices, kFloat, "VEC4", 16, kArrayBuffer, p.colour.lo.data(), p.colour.hi.data(),
              4);
          a.close('}');
        }
        add(p.indices, kUnsignedInt, "SCALAR", 4, kElementArrayBuffer, nullptr, nullptr, 0);
        a.key("max");
        a.open('[');
        a.number(std::uint64_t{p.indexHi});
        a.close(']');
        a.key("min");
        a.open('[');
        a.number(std::uint64_t{p.indexLo});
        a.close(']');
        a.close('}');
      }
    }
    firstKeyAccessor_ = view;
    for (const Track& t : animation.tracks) {
      const std::size_t n = t.seconds.size();
      add(n, kFloat, "SCALAR", 4, 0, &t.seconds.front(), &t.seconds.back(), 1);
      a.close('}');
      if (!t.translation.empty()) {
        add(n, kFloat, "VEC3", 12, 0, nullptr, nullptr, 0);
        a.close('}');
      }
      if (!t.rotation.empty()) {
        add(n, kFloat, "VEC4", 16, 0, nullptr, nullptr, 0);
        a.close('}');
      }
      if (!t.scale.empty()) {
        add(n, kFloat, "VEC3", 12, 0, nullptr, nullptr, 0);
        a.close('}');
      }
    }
    a.close(']');
    views.close(']');
    if (view) {
      a.key("bufferViews");
      a.raw(views.text);
    }
  }

  void materials() {
    json_.key("materials");
    json_.open('[');
    for (std::size_t i = 0; i < materialCount_; ++i) {
      const bool ours = i < model_.materials.size();
      material(ours ? model_.materials[i] : MaterialData{},
               ours ? "material" + std::to_string(i) : "default");
    }
    json_.close(']');
  }

  void material(const MaterialData& m, const std::string& name) {
    Json& j = json_;
    const auto texture = [&](const char* k) {
      if (!m.hasTexture) return;
      j.key(k);
      j.open('{');
      j.member("index", std::uint64_t(std::find(images_.begin(), images_.end(), m.textureFile) -
                                      images_.begin()));
      j.close('}');
    };
    const auto colour = [&](const char* k, std::array<float, 4> c, std::size_t n) {
      const bool white = std::all_of(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n),
                                     [](float v) { return v == 1.0f; });
      if (white) return;  // glTF's default
      j.key(k);
      j.numbers(c.data(), n);
    };
    j.open('{');
    j.key("name");
    j.string(name);
    j.key("pbrMetallicRoughness");
    j.open('{');
    texture("baseColorTexture");
    colour("baseColorFactor", {m.diffuse.x, m.diffuse.y, m.diffuse.z, m.alpha}, 4);
    j.member("metallicFactor", 0.0f);
    // Shinier and more specular is smoother.
    const float intensity =
        m.specular.x * 0.2125f + m.specular.y * 0.7154f + m.specular.z * 0.0721f;
    const float shininess = std::clamp(std::sqrt(m.power / 1000), 0.0f, 1.0f);
    const float roughness = 1 - shininess * std::max(intensity, 0.0f);
    if (roughness != 1.0f) j.member("roughnessFactor", roughness);
    j.close('}');
    if (m.emissive.x != 0 || m.emissive.y != 0 || m.emissive.z != 0) {
      j.key("emissiveFactor");
      const float e[3] = {m.emissive.x, m.emissive.y, m.emissive.z};
      j.numbers(e, 3);
    }
    if (m.alpha < 1) {
      j.key("alphaMode");
      j.string("BLEND");
    }
    j.key("extensions");
    j.open('{');
    j.key("KHR_materials_pbrSpecularGlossiness");
    j.open('{');
    colour("diffuseFactor", {m.diffuse.x, m.diffuse.y, m.diffuse.z, 1}, 4);
    colour("specularFactor", {m.specular.x, m.specular.y, m.specular.z, 1}, 3);
    if (m.power / 1000 != 1.0f) j.member("glossinessFactor", m.power / 1000);
    texture("diffuseTexture");
    j.close('}');
    j.close('}');
    j.close('}');
  }

  void meshList(const std::vector<const Frame*>& meshFrames, const std::vector<MeshPart>& meshes) {
    Json& j = json_;
    std::uint64_t accessor = 0;
    bool any = false;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      const MeshPart& mesh = meshes[i];
      if (mesh.primitives.empty()) continue;
      if (!any) {
        j.key("meshes");
        j.open('[');
        any = true;
      }
      j.open('{');
      j.key("name");
      j.string(meshFrames[i]->name);
      j.key("primitives");
      j.open('[');
      for (const Primitive& p : mesh.primitives) {
        j.open('{');
        j.member("mode", std::uint64_t{4});
        j.member("material", std::uint64_t(p.material < 0 ? model_.materials.size()
                                                          : static_cast<std::size_t>(p.material)));
        j.key("attributes");
        j.open('{');
        j.member("POSITION", accessor++);
        if (mesh.normals) j.member("NORMAL", accessor++);
        if (mesh.uvs) j.member("TEXCOORD_0", accessor++);
        if (mesh.colours) j.member("COLOR_0", accessor++);
        j.close('}');
        j.member("indices", accessor++);
        j.close('}');
      }
      j.close(']');
      j.close('}');
    }
    if (any) j.close(']');
  }

  // The frames in pre-order; meshes are numbered in the same order. An animated node has its
  // translation, rotation and scale (glTF animates no matrix), each unless it is glTF's default.
  void nodes(const std::vector<const Frame*>& frames,
             const std::vector<std::vector<std::size_t>>& children,
             const std::vector<MeshPart>& meshes, const AnimationPlan& animation) {
    Json& j = json_;
    const AxisChange change = ChangeFor(AxesChoice::YUp);
    std::vector<const Track*> trackOf(frames.size(), nullptr);
    for (const Track& t : animation.tracks) trackOf[t.node] = &t;
    j.key("nodes");
    j.open('[');
    std::size_t mesh = 0, withMesh = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Frame* f = frames[i];
      j.open('{');
      j.key("name");
      j.string(f->name);
      if (const Track* t = trackOf[i]) {
        const TransformParts& p = t->rest;
        if (!(p.translation == Vector{})) {
          const float v[3] = {p.translation.x, p.translation.y, p.translation.z};
          j.key("translation");
          j.numbers(v, 3);
        }
        if (!(p.rotation == Quaternion{})) {
          const float v[4] = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
          j.key("rotation");
          j.numbers(v, 4);
        }
        if (!(p.scale == Vector{1, 1, 1})) {
          const float v[3] = {p.scale.x, p.scale.y, p.scale.z};
          j.key("scale");
          j.numbers(v, 3);
        }
        nodeRest(*f, i, children, meshes, mesh, withMesh);
        continue;
      }
      float rows[16];
      change.fromGame(f->frameMatrix, rows);
      bool identity = true;
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
          identity = identity && rows[r * 4 + c] == (r == c ? 1.0f : 0.0f);
      }
      if (!identity) {
        // glTF's matrices are column by column.
        float columns[16];
        for (int r = 0; r < 4; ++r) {
          for (int c = 0; c < 4; ++c) columns[c * 4 + r] = rows[r * 4 + c];
        }
        j.key("matrix");
        j.numbers(columns, 16);
      }
      nodeRest(*f, i, children, meshes, mesh, withMesh);
    }
    j.close(']');
  }

  // A node's mesh and children, and the end of it.
  void nodeRest(const Frame& f, std::size_t i,
                const std::vector<std::vector<std::size_t>>& children,
                const std::vector<MeshPart>& meshes, std::size_t& mesh, std::size_t& withMesh) {
    Json& j = json_;
    if (f.hasMesh) {
      if (!meshes[mesh].primitives.empty()) j.member("mesh", std::uint64_t{withMesh++});
      ++mesh;
    }
    if (!children[i].empty()) {
      j.key("children");
      j.open('[');
      for (std::size_t c : children[i]) j.number(std::uint64_t{c});
      j.close(']');
    }
    j.close('}');
  }

  // One animation of every track: per part a sampler from the track's times to its values, and
  // a channel from the sampler to the part of the node.
  void animations(const AnimationPlan& animation) {
    if (animation.tracks.empty()) return;
    Json& j = json_;
    Json samplers;
    samplers.open('[');
    j.key("animations");
    j.open('[');
    j.open('{');
    j.key("channels");
    j.open('[');
    std::uint64_t accessor = firstKeyAccessor_, sampler = 0;
    for (const Track& t : animation.tracks) {
      const std::uint64_t input = accessor++;
      const auto part = [&](bool written, const char* path) {
        if (!written) return;
        samplers.open('{');
        samplers.member("input", input);
        samplers.key("interpolation");
        samplers.string("LINEAR");
        samplers.member("output", accessor++);
        samplers.close('}');
        j.open('{');
        j.member("sampler", sampler++);
        j.key("target");
        j.open('{');
        j.member("node", std::uint64_t{t.node});
        j.key("path");
        j.string(path);
        j.close('}');
        j.close('}');
      };
      part(!t.translation.empty(), "translation");
      part(!t.rotation.empty(), "rotation");
      part(!t.scale.empty(), "scale");
    }
    j.close(']');
    samplers.close(']');
    j.key("samplers");
    j.raw(samplers.text);
    j.close('}');
    j.close(']');
  }

 private:
  const Model& model_;
  std::vector<std::string> images_;
  std::size_t materialCount_ = 0;
  std::uint64_t firstKeyAccessor_ = 0;  // the accessor of the first track's times
  Json json_;
};

bool writeAll(std::FILE* f, const void* data, std::size_t size) {
  return size == 0 || std::fwrite(data, 1, size, f) == size;
}

void putWord(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

GltfWritten WriteGltf(const Model& model, const std::string& fileName, bool binary) {
  GltfWritten result;
  const FrameTree tree = frameTree(model);
  const std::vector<const Frame*>& frames = tree.frames;
  std::vector<const Frame*> meshFrames;
  for (const Frame* f : frames) {
    if (f->hasMesh) meshFrames.push_back(f);
  }
  // The meshes are made on several threads, each taking the next frame that is left.
  std::vector<MeshPart> meshes(meshFrames.size());
  std::size_t faces = 0;
  for (const Frame* f : meshFrames) faces += f->faces.size();
  const AxisChange change = ChangeFor(AxesChoice::YUp);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> outOfMemory{false};
  OnThreads(std::min(meshFrames.size(), ThreadsFor(faces, std::size_t{1} << 15)), [&](std::size_t) {
    for (std::size_t i; (i = next++) < meshFrames.size();) {
      try {
        meshes[i] = makeMesh(*meshFrames[i], model.materials.size(), change);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    }
  });
  AnimationPlan animation;
  try {
    animation = planAnimation(model, frames);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  if (outOfMemory) {
    result.error = "not enough memory to write " + fileName;
    return result;
  }
  bool usesDefault = false;
  std::uint64_t bufferBytes = 0;
  for (const MeshPart& mesh : meshes) {
    result.polygons += mesh.polygons;
    result.dropped += mesh.dropped;
    bufferBytes += mesh.bytes.size();
    for (const Primitive& p : mesh.primitives) usesDefault = usesDefault || p.material < 0;
  }
  bufferBytes += animation.bytes.size();
  for (const MaterialData& m : model.materials) result.textured = result.textured || m.hasTexture;
  const std::string bufferUri =
      binary ? std::string() : Utf8FromPath(PathFromUtf8(fileName).stem()) + ".bin";
  std::string head =
      GltfText(model, usesDefault)
          .make(frames, tree.children, meshFrames, meshes, animation, bufferBytes, bufferUri);
  const auto writeBuffer = [&](std::FILE* f) {
    for (const MeshPart& mesh : meshes) {
      if (!writeAll(f, mesh.bytes.data(), mesh.bytes.size())) return false;
    }
    return writeAll(f, animation.bytes.data(), animation.bytes.size());
  };
  if (!binary) {
    const std::string bin = Utf8FromPath(PathFromUtf8(fileName).replace_extension(".bin"));
    if ((bufferBytes && !ReplaceFile(bin, writeBuffer)) ||
        !ReplaceFile(fileName,
                     [&](std::FILE* f) { return writeAll(f, head.data(), head.size()); })) {
      result.error = "cannot write " + fileName;
      return result;
    }
    result.ok = true;
    return result;
  }
  // A .glb: its header, the JSON chunk padded with spaces and the binary chunk (whose records
  // are all four-byte values) after it.
  head.append((4 - head.size() % 4) % 4, ' ');
  const std::uint64_t total = 12 + 8 + head.size() + (bufferBytes ? 8 + bufferBytes : 0);
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    result.error = "the model is too large for a .glb file (4 GB at most): " + fileName;
    return result;
  }
  std::string header;
  putWord(header, 0x46546C67);  // "glTF"
  putWord(header, 2);
  putWord(header, static_cast<std::uint32_t>(total));
  putWord(header, static_cast<std::uint32_t>(head.size()));
  putWord(header, 0x4E4F534A);  // "JSON"
  std::string binHeader;
  putWord(binHeader, static_cast<std::uint32_t>(bufferBytes));
  putWord(binHeader, 0x004E4942);  // "BIN"
  if (!ReplaceFile(fileName, [&](std::FILE* f) {
        return writeAll(f, header.data(), header.size()) && writeAll(f, head.data(), head.size()) &&
               (!bufferBytes ||
                (writeAll(f, binHeader.data(), binHeader.size()) && writeBuffer(f)));
      })) {
    result.error = "cannot write " + fileName;
    return result;
  }
  result.ok = true;
  return result;
}

std::vector<ImportNote> GltfAnimationNotes(const Model& model) {
  const AnimationPlan plan = planAnimation(model, frameTree(model).frames);
  std::vector<ImportNote> notes;
  const auto frames = [](std::uint64_t n) {
    return FormatCount(n) + (n == 1 ? " frame" : " frames");
  };
  if (plan.unplayedKeys) {
    notes.push_back({NoteKind::PassedOver, NoteAt::File, 0,
                     std::string(plan.unplayedKeys == 1 ? "animation key" : "animation keys") +
                         " on " + frames(plan.unplayedFrames) +
                         " never played (of a key type other than rotation, scale, position and "
                         "matrix, with too few values, or at the time of an earlier key)",
                     plan.unplayedKeys});
  }
  if (plan.crowdedKeys) {
    notes.push_back({NoteKind::PassedOver, NoteAt::File, 0,
                     std::string(plan.crowdedKeys == 1 ? "animation key" : "animation keys") +
                         " too close to the key before for glTF's times (floats of seconds)",
                     plan.crowdedKeys});
  }
  if (plan.shearedFrames) {
    notes.push_back({NoteKind::PassedOver, NoteAt::File, 0,
                     "the shears of " + frames(plan.shearedFrames) +
                         " with animation (glTF moves a node by translation, rotation and scale "
                         "only)"});
  }
  if (plan.matrixFrames) {
    notes.push_back({NoteKind::Converted, NoteAt::File, 0,
                     "the matrix keys of " + frames(plan.matrixFrames) +
                         " written as translation, rotation and scale"});
  }
  if (plan.firstTick < 0) {
    notes.push_back({NoteKind::Converted, NoteAt::File, 0,
                     "the animation starts at tick " + std::to_string(plan.firstTick) +
                         ", before 0; it is written to start at 0 s"});
  }
  return notes;
}

}  // namespace cme
