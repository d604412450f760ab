#include "core/formats/directx/x_parser.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <cstring>
#include <memory>

#include "core/base/parallel.h"
#include "core/formats/xsi/text_source.h"

namespace cme::x {

namespace {

// Object names compare without regard to letter case: exporters differ in it
// ("TextureFileName", "TextureFilename").
bool is(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Objects the model has no place for: passed over and listed, by name.
constexpr std::array<std::string_view, 9> kKnownPassedOver = {
    "SkinWeights", "XSkinMeshHeader", "VertexDuplicationIndices", "EffectInstance",  "DeclData",
    "FVFData",     "MeshFaceWraps",   "AnimTicksPerSecond",       "AnimationOptions"};

// A name for a message: long ones are cut.
std::string shortened(std::string_view name) {
  return name.size() <= 40 ? std::string(name) : std::string(name.substr(0, 40)) + "...";
}

// Records read alone before a long list is read on several threads.
constexpr std::size_t kSample = 1024;

// Deeper nesting ends the read: neither parsing nor building can then exhaust the stack.
constexpr int kMaxDepth = 256;

// Faces of three corners each, the commonest list, made on several threads from `n` records
// of four integers (3 and the corners) at `ints`: only while every count is 3 does each face
// start where the threads expect it. Returns how many leading faces were made (appended to
// `out`); the caller reads the rest one by one.
template <class Get>
std::size_t triangles(Get get, std::size_t n, std::vector<FaceP>& out) {
  if (n < (std::size_t{1} << 16)) return 0;
  const std::size_t base = out.size();
  out.reserve(base + n);
  const std::size_t threads = ReadingThreads();
  std::vector<std::size_t> firstOther(threads, n);
  // Each thread maps the pages of its part of the room first; the faces are then made in place.
  std::barrier sync(static_cast<std::ptrdiff_t>(threads), [&]() noexcept { out.resize(base + n); });
  const auto work = [&](std::size_t k) {
    const std::size_t begin = n / threads * k, end = k + 1 == threads ? n : n / threads * (k + 1);
    TextSource::prepareForWriting(reinterpret_cast<char*>(out.data() + base + begin),
                                  (end - begin) * sizeof(FaceP));
    sync.arrive_and_wait();
    for (std::size_t i = begin; i < end; ++i) {
      int v[8];  // room beyond the four read: the compiler cannot see the count is 3
      get(4 * i, v);
      if (v[0] != 3) {
        firstOther[k] = i;
        return;
      }
      out[base + i] = FaceP(3, v + 1);
    }
  };
  OnThreads(threads, work, [&](std::size_t k) {  // its faces and those after are the caller's
    firstOther[k] = n / threads * k;
    sync.arrive_and_drop();
  });
  const std::size_t made = *std::min_element(firstOther.begin(), firstOther.end());
  out.resize(base + made);
  return made;
}

void copyFaces(std::vector<FaceP>& to, const std::vector<FaceP>& from) {
  to.clear();
  to.reserve(from.size());
  PrepareRoomInParallel(to);
  to.resize(from.size());
  // Long lists are copied on several threads.
  const std::size_t n = from.size();
  ParallelFor(n, std::clamp<std::size_t>(n >> 16, 1, ReadingThreads()),
              [&](std::size_t begin, std::size_t end) {
                std::copy(from.begin() + static_cast<std::ptrdiff_t>(begin),
                          from.begin() + static_cast<std::ptrdiff_t>(end),
                          to.begin() + static_cast<std::ptrdiff_t>(begin));
              });
}

class Parser {
 public:
  Parser(Tokenizer& t, XFile& f) : t_(t), f_(f) {}

  void run() {
    for (;;) {
      t_.checkpoint();
      const Token& tk = t_.peek();
      switch (tk.kind) {
        case Tok::End:
          return;
        case Tok::Template:
          passTemplate();
          break;
        case Tok::Name:
          topObject(t_.next());
          break;
        case Tok::OBrace: {
          t_.next();
          const Ref r = reference(tk.pos);
          f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, r.pos,
                       "a reference {" + r.name + "} outside any object");
          break;
        }
        default:
          stray(t_.next());
          break;
      }
    }
  }

 private:
  void topObject(const Token& id) {
    if (is(id.text, "Frame")) {
      const int i = frame(id);
      if (i >= 0) f_.top.push_back({Item::FrameItem, i});
    } else if (is(id.text, "Mesh")) {
      const int i = mesh(id);
      if (i >= 0) f_.top.push_back({Item::MeshItem, i});
    } else if (is(id.text, "Material")) {
      const int i = material(id);
      if (i >= 0) f_.topMaterials.push_back(i);
    } else if (is(id.text, "AnimationSet")) {
      animationSet(id);
    } else if (is(id.text, "Animation")) {
      animation(id);
    } else if (is(id.text, "AnimTicksPerSecond")) {
      std::string name;
      if (!open(id, name)) return;
      int ticks = 0;
      if (t_.readInt(ticks) && ticks > 0) f_.ticksPerSecond = ticks;
      body(id);
    } else if (is(id.text, "Header")) {
      std::string name;
      if (open(id, name)) t_.skipObject();
    } else {
      passOver(id);
    }
  }

  void stray(const Token& tk) {
    if (tk.kind == Tok::CBrace && !strayBraceNoted_) {
      strayBraceNoted_ = true;
      f_.notes.add(NoteKind::Repaired, NoteAt::Offset, tk.pos,
                   "a \"}\" without its object: passed over");
    }
  }

  // "[name] {" after an object's identifier.
  bool open(const Token& id, std::string& name) {
    const Token& n = t_.peek();
    if (n.kind == Tok::Name || n.kind == Tok::Int || n.kind == Tok::Real) {
      name = std::string(n.text);
      t_.next();
    }
    if (t_.peek().kind != Tok::OBrace) {
      if (!t_.failed()) {
        t_.fail(t_.peek().pos, "\"{\" was expected after " + shortened(id.text));
      }
      return false;
    }
    t_.next();
    return true;
  }

  bool enter() {
    if (depth_ >= kMaxDepth) {
      t_.fail(t_.position(), "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
      return false;
    }
    ++depth_;
    return true;
  }

  // Opens an object that becomes a record of `list` (a frame, mesh or material), named and
  // placed as the file gives it: the record's index, or -1 (nothing added) when the object does
  // not open or lies too deep.
  template <class List>
  int openRecord(const Token& id, List& list) {
    std::string name;
    if (!open(id, name) || !enter()) return -1;
    auto& r = list.emplace_back();
    r.name = std::move(name);
    r.pos = id.pos;
    return static_cast<int>(list.size() - 1);
  }

  // "{ name }", "{ name guid }" or "{ guid }", after its "{".
  Ref reference(std::size_t pos) {
    Ref r;
    r.pos = pos;
    for (;;) {
      const Token tk = t_.next();
      if (tk.kind == Tok::CBrace || tk.kind == Tok::End) return r;
      if (tk.kind == Tok::Name && r.name.empty()) r.name = std::string(tk.text);
    }
  }

  void passTemplate() {
    t_.next();
    std::string name;
    const Token& n = t_.peek();
    if (n.kind == Tok::Name) {
      name = std::string(n.text);
      t_.next();
    }
    if (t_.peek().kind != Tok::OBrace) {
      if (!t_.failed()) t_.fail(t_.peek().pos, "\"{\" was expected after template " + name);
      return;
    }
    t_.next();
    t_.skipObject();
  }

  void passOver(const Token& id) {
    std::string name;
    if (!open(id, name)) return;
    PassedOver& p = f_.passedOver[shortened(id.text)];
    if (p.count++ == 0) p.firstPos = id.pos;
    t_.skipObject();
  }

  // The rest of an object after its members, up to its "}": nested objects go to `onObject`,
  // references to `onRef`; values the object does not need are passed over.
  template <class OnObject, class OnRef>
  void body(const Token& id, OnObject onObject, OnRef onRef) {
    for (;;) {
      const Token& tk = t_.peek();
      switch (tk.kind) {
        case Tok::CBrace:
          t_.next();
          return;
        case Tok::End:
          if (!t_.failed() && !endNoted_) {
            endNoted_ = true;
            f_.notes.add(NoteKind::Repaired, NoteAt::Offset, tk.pos,
                         "the data ends inside " + shortened(id.text) + ": closed there");
          }
          return;
        case Tok::Name:
          t_.checkpoint();
          if (t_.failed()) return;
          onObject(t_.next());
          break;
        case Tok::OBrace: {
          const std::size_t pos = tk.pos;
          t_.next();
          onRef(reference(pos));
          break;
        }
        case Tok::Template:
          passTemplate();
          break;
        default:
          t_.next();
          break;
      }
    }
  }
  template <class OnObject>
  void body(const Token& id, OnObject onObject) {
    body(id, onObject, [&](const Ref& r) {
      f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, r.pos,
                   "a reference {" + r.name + "} in " + shortened(id.text));
    });
  }
  void body(const Token& id) {
    body(id, [&](const Token& inner) { passOver(inner); });
  }

  // A count of records of `values` values each: never more than the rest of the data holds.
  bool count(int& n, std::size_t values, const char* what) {
    const std::size_t pos = t_.position();
    if (!t_.readInt(n)) return false;
    if (n < 0) {
      t_.fail(pos, "a negative count of " + std::string(what));
      return false;
    }
    if (static_cast<std::uint64_t>(n) * std::max<std::size_t>(values, 1) * t_.minValueBytes() >
        t_.remaining() + t_.minValueBytes()) {
      t_.fail(pos, std::to_string(n) + " " + what + ": more than the data holds");
      return false;
    }
    return true;
  }

  // `n` records of a text list appended to `out` (with room for them). A first part read on
  // this thread sizes the shares of the rest, read on several threads in rounds while they make
  // headway (each round sizes its shares by the text read so far, as numbers may grow longer
  // along a list; `growth(out, from)` scales the first guess, given where the first part
  // begins in `out`); what they leave is read on this thread. Wherever the plain form of
  // records ends, `one(out)` appends one record read by the single reads (false at a fault).
  template <class R, class One, class Growth>
  void textList(std::vector<R>& out, std::size_t n, std::vector<std::vector<R>>& pool, One one,
                Growth growth) {
    std::size_t got = 0;
    // Records on this thread up to the `upTo`th: plain ones in runs, one by the single reads
    // wherever a run stops; false at a fault.
    const auto alone = [&](std::size_t upTo) {
      while (got < upTo) {
        got += t_.readRecords(upTo - got, 0, out, pool);
        if (got == upTo) break;
        if (!one(out)) return false;
        ++got;
      }
      return true;
    };
    const std::size_t first = out.size();
    std::size_t from = t_.position();
    if (!alone(std::min(n, kSample))) return;
    double scale = growth(out, first);
    for (std::size_t last = got; got < n && last >= kSample / 4;) {
      const double perRecord =
          static_cast<double>(t_.position() - from) / static_cast<double>(last);
      from = t_.position();
      last = t_.readRecords(
          n - got,
          static_cast<std::size_t>(perRecord * scale * 1.02 * static_cast<double>(n - got)), out,
          pool);
      scale = 1;
      got += last;
    }
    alone(n);
    t_.dropBehind();
  }
  template <class R, class One>
  void textList(std::vector<R>& out, std::size_t n, std::vector<std::vector<R>>& pool, One one) {
    textList(out, n, pool, one, [](const std::vector<R>&, std::size_t) { return 1.0; });
  }

  template <int N, class T>
  void records(std::vector<T>& out, int n, std::vector<std::vector<T>>& pool) {
    static_assert(sizeof(T) == N * sizeof(float));
    out.clear();
    out.reserve(static_cast<std::size_t>(n));
    if (t_.encoding() == Encoding::Text) {
      textList(out, static_cast<std::size_t>(n), pool, [&](std::vector<T>& to) {
        float v[N];
        if (t_.readReals(v, N) != N) return false;
        T& r = to.emplace_back();
        std::memcpy(static_cast<void*>(&r), v, sizeof r);
        return true;
      });
      return;
    }
    // Binary reals are copied in bulk.
    TextSource::prepareRoom(out);
    out.resize(static_cast<std::size_t>(n));
    const std::size_t got =
        t_.readReals(reinterpret_cast<float*>(out.data()), static_cast<std::size_t>(n) * N);
    out.resize(got / N);  // a fault keeps the whole records before it
    t_.dropBehind();
  }

  // `n` faces whose corners index a list of `targets` entries.
  void faces(std::vector<FaceP>& out, int n, std::size_t targets) {
    out.reserve(static_cast<std::size_t>(n));
    if (t_.encoding() == Encoding::Binary) {
      binaryFaces(out, n);
      t_.dropBehind();
      return;
    }
    // Indices grow along a list: the first faces' text is shorter than the average by about
    // the digits their indices lack.
    textList(
        out, static_cast<std::size_t>(n), facePool_,
        [&](std::vector<FaceP>& to) { return oneFace(to); },
        [targets](const std::vector<FaceP>& read, std::size_t from) {
          int highest = 0;
          for (std::size_t i = from; i < read.size(); ++i) {
            for (int v : read[i].indices) highest = std::max(highest, v);
          }
          return std::clamp(
              (digitCount(targets) + 2.0) / (digitCount(static_cast<std::size_t>(highest)) + 2.0),
              1.0, 2.0);
        });
  }

  static int digitCount(std::size_t v) {
    int d = 1;
    while (v >= 10) {
      v /= 10;
      ++d;
    }
    return d;
  }

  // One face read alone.
  bool oneFace(std::vector<FaceP>& out) {
    int corners;
    if (!count(corners, 1, "corners")) return false;
    if (corners <= 3) {
      int v[4];  // one more than used: the compiler cannot see that count <= 3
      if (t_.readInts(v, static_cast<std::size_t>(corners)) != static_cast<std::size_t>(corners)) {
        return false;
      }
      out.emplace_back(corners, v);
    } else {
      scratch_.resize(static_cast<std::size_t>(corners));
      if (t_.readInts(scratch_.data(), scratch_.size()) != scratch_.size()) return false;
      out.emplace_back(corners, scratch_.data());
    }
    return true;
  }

  void binaryFaces(std::vector<FaceP>& out, int n) {
    for (int i = 0; i < n; ++i) {
      // Faces straight from their list while their counts are plain.
      const Tokenizer::IntSpan span = t_.listInts();
      if (span.count > 0) {
        const std::size_t threes = triangles(
            [&](std::size_t at, int* v) { std::memcpy(v, span.data + 4 * at, 4 * sizeof(int)); },
            std::min<std::size_t>(span.count / 4, static_cast<std::size_t>(n - i)), out);
        i += static_cast<int>(threes);
        std::size_t at = 4 * threes;
        int v[8];  // room beyond the four read: the compiler cannot see the count is at most 3
        while (i < n && at < span.count) {
          std::memcpy(v, span.data + 4 * at, 4);
          if (v[0] < 0 || v[0] > 3 || span.count - at - 1 < static_cast<std::size_t>(v[0])) break;
          std::memcpy(v + 1, span.data + 4 * (at + 1), 4 * static_cast<std::size_t>(v[0]));
          out.emplace_back(v[0], v + 1);
          at += 1 + static_cast<std::size_t>(v[0]);
          ++i;
        }
        t_.takeListInts(at);
        if (i == n) return;
      }
      if (!oneFace(out)) return;
    }
  }

  int frame(const Token& id) {
    const int index = openRecord(id, f_.frames);
    if (index < 0) return -1;
    body(
        id,
        [&](const Token& inner) {
          if (is(inner.text, "FrameTransformMatrix")) {
            matrix(inner, f_.frames[static_cast<std::size_t>(index)].matrix);
          } else if (is(inner.text, "Frame")) {
            const int child = frame(inner);
            if (child >= 0)
              f_.frames[static_cast<std::size_t>(index)].items.push_back({Item::FrameItem, child});
          } else if (is(inner.text, "Mesh")) {
            const int m = mesh(inner);
            if (m >= 0)
              f_.frames[static_cast<std::size_t>(index)].items.push_back({Item::MeshItem, m});
          } else {
            passOver(inner);
          }
        },
        [&](const Ref& r) {
          f_.refs.push_back(r);
          f_.frames[static_cast<std::size_t>(index)].items.push_back(
              {Item::RefItem, static_cast<int>(f_.refs.size()) - 1});
        });
    --depth_;
    return index;
  }

  void matrix(const Token& id, FrameTransformMatrix& m) {
    std::string name;
    if (!open(id, name)) return;
    float v[16];
    if (t_.readReals(v, 16) == 16) std::copy(v, v + 16, m.m);
    body(id);
  }

  int mesh(const Token& id) {
    const int index = openRecord(id, f_.meshes);
    if (index < 0) return -1;
    XMesh& xm = f_.meshes.back();
    Frame& m = xm.mesh;
    m.hasMesh = true;
    int n;
    if (count(n, 3, "vertices")) {
      records<3>(m.vertices, n, vectorPool_);
      if (!t_.failed() && count(n, 2, "faces")) faces(m.faces, n, m.vertices.size());
    }
    if (!t_.failed()) {
      body(id, [&](const Token& inner) {
        if (is(inner.text, "MeshNormals")) {
          normals(inner, m);
        } else if (is(inner.text, "MeshTextureCoords")) {
          textureCoords(inner, xm);
        } else if (is(inner.text, "MeshVertexColors")) {
          vertexColors(inner, xm);
        } else if (is(inner.text, "MeshMaterialList")) {
          materialList(inner, xm);
        } else {
          passOver(inner);
        }
      });
    }
    --depth_;
    return index;
  }

  void normals(const Token& id, Frame& m) {
    std::string name;
    if (!open(id, name)) return;
    m.hasNormals = true;
    int n;
    if (count(n, 3, "normals")) {
      records<3>(m.normals.normals, n, vectorPool_);
      if (!t_.failed() && count(n, 2, "normal faces"))
        faces(m.normals.faceNormalIndices, n, m.normals.normals.size());
    }
    body(id);
  }

  void textureCoords(const Token& id, XMesh& xm) {
    Frame& m = xm.mesh;
    std::string name;
    if (!open(id, name)) return;
    m.hasTextureCoords = true;
    int n;
    if (count(n, 2, "texture coordinates")) {
      auto& coords = m.textureCoords.textureCoords;
      records<2>(coords, n, coordPool_);
      // Coordinates per vertex with v downwards; ours are per face corner with v upwards.
      for (TwoDVect& c : coords) c.v = 1 - c.v;
      xm.facesForCoords = true;
    }
    body(id);
  }

  void vertexColors(const Token& id, XMesh& xm) {
    Frame& m = xm.mesh;
    std::string name;
    if (!open(id, name)) return;
    int n;
    if (count(n, 5, "vertex colours")) {
      // Colours per vertex become one colour per vertex, white where none is given, with the
      // faces' own corners.
      auto& colours = m.vertexColors.vertexColors;
      colours.assign(m.vertices.size(), fRGBA{1, 1, 1, 1});
      std::size_t outside = 0, firstOutside = 0;
      for (int i = 0; i < n; ++i) {
        const std::size_t pos = t_.position();
        int vertex;
        float c[4];
        if (!t_.readInt(vertex) || t_.readReals(c, 4) != 4) break;
        if (vertex < 0 || static_cast<std::size_t>(vertex) >= colours.size()) {
          if (outside++ == 0) firstOutside = pos;
          continue;
        }
        colours[static_cast<std::size_t>(vertex)] = {c[0], c[1], c[2], c[3]};
      }
      if (outside) {
        f_.notes.add(
            NoteKind::Repaired, NoteAt::Offset, firstOutside,
            std::to_string(outside) + " vertex colours for vertices the mesh lacks: passed over");
      }
      xm.facesForColours = true;
      m.hasVertexColors = true;
    }
    body(id);
  }

  void materialList(const Token& id, XMesh& xm) {
    std::string name;
    if (!open(id, name)) return;
    xm.hasMaterialList = true;
    int n, declared;
    if (count(declared, 1, "materials") && count(n, 1, "face materials")) {
      xm.declaredMaterials = declared;
      auto& slots = xm.mesh.materialList.faceIndexes;
      if (t_.encoding() == Encoding::Text) {
        slots.clear();
        slots.reserve(static_cast<std::size_t>(n));
        textList(slots, static_cast<std::size_t>(n), slotPool_, [&](std::vector<int>& to) {
          int v;
          if (t_.readInts(&v, 1) != 1) return false;
          to.push_back(v);
          return true;
        });
      } else {
        slots.resize(static_cast<std::size_t>(n));
        slots.resize(t_.readInts(slots.data(), slots.size()));
        t_.dropBehind();
      }
    }
    body(
        id,
        [&](const Token& inner) {
          if (is(inner.text, "Material")) {
            const int m = material(inner);
            if (m >= 0) xm.slots.push_back({m, {}});
          } else {
            passOver(inner);
          }
        },
        [&](const Ref& r) {
          xm.slots.push_back({-1, r});
        });
  }

  int material(const Token& id) {
    const int index = openRecord(id, f_.materials);
    if (index < 0) return -1;
    XMaterial& xm = f_.materials.back();
    float v[11];
    if (t_.readReals(v, 11) == 11) {
      MaterialData& d = xm.data;
      d.diffuse = {v[0], v[1], v[2]};
      d.alpha = v[3];
      d.power = v[4];
      d.specular = {v[5], v[6], v[7]};
      d.emissive = {v[8], v[9], v[10]};
    }
    body(id, [&](const Token& inner) {
      if (is(inner.text, "TextureFilename")) {
        std::string ignored;
        if (!open(inner, ignored)) return;
        std::string_view path;
        if (t_.readString(path)) f_.materials[static_cast<std::size_t>(index)].texturePath = path;
        body(inner);
      } else {
        passOver(inner);
      }
    });
    --depth_;
    return index;
  }

  void animationSet(const Token& id) {
    std::string name;
    if (!open(id, name) || !enter()) return;
    body(id, [&](const Token& inner) {
      if (is(inner.text, "Animation")) {
        animation(inner);
      } else {
        passOver(inner);
      }
    });
    --depth_;
  }

  void animation(const Token& id) {
    std::string name;
    if (!open(id, name) || !enter()) return;
    XAnimation a;
    a.pos = id.pos;
    body(
        id,
        [&](const Token& inner) {
          if (is(inner.text, "AnimationKey")) {
            animationKey(inner, a);
          } else {
            passOver(inner);
          }
        },
        [&](const Ref& r) { a.target = r; });
    f_.animations.push_back(std::move(a));
    --depth_;
  }

  void animationKey(const Token& id, XAnimation& a) {
    std::string name;
    if (!open(id, name)) return;
    XKey& key = a.keys.emplace_back();
    int n;
    if (t_.readInt(key.keyType) && count(n, 3, "animation keys")) {
      key.keys.reserve(static_cast<std::size_t>(n));
      std::vector<float> values;
      for (int k = 0; k < n; ++k) {
        if (k % 4096 == 4095) t_.checkpoint();
        int time, nValues;
        if (!t_.readInt(time) || !count(nValues, 1, "key values")) break;
        values.resize(static_cast<std::size_t>(nValues));
        if (t_.readReals(values.data(), values.size()) != values.size()) break;
        key.keys.emplace_back(time, nValues, values.data());
      }
    }
    body(id);
  }

  Tokenizer& t_;
  XFile& f_;
  int depth_ = 0;
  bool endNoted_ = false;
  bool strayBraceNoted_ = false;
  std::vector<int> scratch_;
  // The lists that the shares of long text lists are read into, one set for each kind of
  // record, kept for the whole file.
  std::vector<std::vector<Vector>> vectorPool_;
  std::vector<std::vector<TwoDVect>> coordPool_;
  std::vector<std::vector<int>> slotPool_;
  std::vector<std::vector<FaceP>> facePool_;
};

}  // namespace

void PrepareForWritingInParallel(char* begin, std::size_t bytes) {
  // More threads than four only wait for each other in the system.
  constexpr std::size_t kPerThread = std::size_t{4} << 20;
  const std::size_t threads =
      std::clamp<std::size_t>(bytes / kPerThread, 1, std::min<std::size_t>(ReadingThreads(), 4));
  ParallelFor(bytes, threads, [&](std::size_t from, std::size_t to) {
    TextSource::prepareForWriting(begin + from, to - from);
  });
}

bool IsKnownPassedOver(std::string_view name) {
  return std::any_of(kKnownPassedOver.begin(), kKnownPassedOver.end(),
                     [&](std::string_view k) { return is(k, name); });
}

void ParseObjects(Tokenizer& tokens, XFile& file) {
  Parser(tokens, file).run();
  // The copies of face lists come once the parser's lists are given back.
  for (XMesh& m : file.meshes) {
    if (m.facesForCoords) copyFaces(m.mesh.textureCoords.textureFaces, m.mesh.faces);
    if (m.facesForColours) copyFaces(m.mesh.vertexColors.colorFaces, m.mesh.faces);
  }
}

}  // namespace cme::x
