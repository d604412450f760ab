#include "core/interchange/gltf_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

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
                   std::uint64_t bufferBytes, const std::string& bufferUri) {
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
    views(meshes);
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
    nodes(frames, children, meshes);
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
  void views(const std::vector<MeshPart>& meshes) {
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
      views.member("target", std::uint64_t(target));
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

  // The frames in pre-order; meshes are numbered in the same order.
  void nodes(const std::vector<const Frame*>& frames,
             const std::vector<std::vector<std::size_t>>& children,
             const std::vector<MeshPart>& meshes) {
    Json& j = json_;
    const AxisChange change = ChangeFor(AxesChoice::YUp);
    j.key("nodes");
    j.open('[');
    std::size_t mesh = 0, withMesh = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Frame* f = frames[i];
      j.open('{');
      j.key("name");
      j.string(f->name);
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
      if (f->hasMesh) {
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
    j.close(']');
  }

 private:
  const Model& model_;
  std::vector<std::string> images_;
  std::size_t materialCount_ = 0;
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
  // The frames in pre-order, the order of their nodes, and each one's children.
  std::vector<const Frame*> frames;
  std::vector<std::vector<std::size_t>> children;
  std::vector<std::pair<const Frame*, std::size_t>> open{{&model.root, 0}};
  while (!open.empty()) {
    const auto [f, parent] = open.back();
    open.pop_back();
    const std::size_t index = frames.size();
    if (index > 0) children[parent].push_back(index);
    frames.push_back(f);
    children.emplace_back();
    for (auto c = f->children.rbegin(); c != f->children.rend(); ++c) open.emplace_back(&*c, index);
  }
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
  for (const MaterialData& m : model.materials) result.textured = result.textured || m.hasTexture;
  const std::string bufferUri =
      binary ? std::string() : Utf8FromPath(PathFromUtf8(fileName).stem()) + ".bin";
  std::string head = GltfText(model, usesDefault)
                         .make(frames, children, meshFrames, meshes, bufferBytes, bufferUri);
  const auto writeBuffer = [&](std::FILE* f) {
    for (const MeshPart& mesh : meshes) {
      if (!writeAll(f, mesh.bytes.data(), mesh.bytes.size())) return false;
    }
    return true;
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

}  // namespace cme
