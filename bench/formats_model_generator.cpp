/*
 * Generates a rolling grid mesh as a DirectX .x file, in text through one buffering writer or in
 * binary tokens through another. Both generators compute values from their index, so the mesh is
 * never held in memory, and their index arithmetic must stay in step for the two files to describe
 * the same model. Output gathers in the writer's buffer, leaves in pieces of about 1 MiB, and a
 * failed write is remembered. At the end the generator flushes, reads size and status, closes the
 * file, and fills in the counts only if all went well.
 */
#include "formats_model_generator.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace cme::bench {

namespace {

// The FILE is borrowed: the destructor flushes what is left but does not close it.
class Out {
 public:
  explicit Out(std::FILE* f) : f_(f) { buf_.reserve(1 << 20); }
  ~Out() { flush(); }
  Out& operator<<(const char* s) {
    buf_ += s;
    if (buf_.size() > (1 << 20)) flush();
    return *this;
  }
  template <class... Values>
  void printf(const char* format, Values... values) {
    // A formatted piece must stay under 128 characters, because snprintf returns the full length
    // even when it had to cut the text. The lines written here need around 40.
    char line[128];
    const int n = std::snprintf(line, sizeof line, format, values...);
    buf_.append(line, static_cast<std::size_t>(n));
    if (buf_.size() > (1 << 20)) flush();
  }
  void flush() {
    // The size is added even if fwrite falls short, so bytes() counts only while ok() is true. An
    // empty buffer passes the test, 0 against 0, so the destructor can flush again after an
    // explicit flush.
    bytes_ += buf_.size();
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
    buf_.clear();
  }
  std::uint64_t bytes() const { return bytes_ + buf_.size(); }
  bool ok() const { return ok_; }

 private:
  std::FILE* f_;
  std::string buf_;
  std::uint64_t bytes_ = 0;
  bool ok_ = true;
};

}  // namespace

GeneratedModel WriteGridModel(const std::string& path, int side, int frames) {
  GeneratedModel result;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return result;
  // Widened before multiplying, so the product is not computed in int. Side 4 gives 16 vertices, 9
  // cells and 18 faces.
  const long long n = static_cast<long long>(side) * side;
  const long long cells = static_cast<long long>(side - 1) * (side - 1);
  const long long faces = 2 * cells;
  {
    // The inner scope ends the writer's life before fclose, since its destructor still uses f.
    Out out(f);
    const auto count = [&](long long v, const char* indent) {
      out << indent << std::to_string(v).c_str() << ";\n";
    };
    // Commas part the items and the last takes a semicolon: with total 3, i = 0 and 1 give a
    // comma, i = 2 the semicolon.
    const auto end = [&](long long i, long long total) { out << (i + 1 < total ? ",\n" : ";\n"); };
    out << "xof 0302txt 0032\n";
    // The brace opened here is closed after the loop under the same condition.
    if (frames > 1) out << "Frame grids {\n";
    for (int frame = 0; frame < frames; ++frame) {
      // Several grids stand in a row, each a frame of its own.
      out << (frames > 1 ? ("Frame grid" + std::to_string(frame) + " {\n").c_str()
                         : "Frame grid {\n");
      out << " FrameTransformMatrix {\n"
             "  1.000000,0.000000,0.000000,0.000000,\n  0.000000,1.000000,0.000000,0.000000,\n"
             "  0.000000,0.000000,1.000000,0.000000,\n";
      // A grid is just under 100 wide, so steps of 110 keep neighbours apart: frame 2 moves to x =
      // 220.
      out.printf("  %.6f,0.000000,0.000000,1.000000;;\n", frame * 110.0);
      out << " }\n Mesh grid {\n";
      count(n, "  ");
      for (long long i = 0; i < n; ++i) {
        // i % side is the column and i / side the row. Dividing by side keeps values from -50 to
        // just below 50: with side 1000, i = 1500 is column 500 of row 1, so x = 0 and z = -49.9.
        const double x = static_cast<double>(i % side) / side * 100.0 - 50.0;
        const double z = static_cast<double>(i / side) / side * 100.0 - 50.0;
        out.printf("  %.6f;%.6f;%.6f;", x, std::sin(x * 0.1) * std::cos(z * 0.1) * 5.0, z);
        end(i, n);
      }
      const auto face = [&](long long k, std::string& s) {
        // Each cell is split along its b-d diagonal, both halves turning the same way. With side
        // 4, k = 9 is the odd half of cell 4, at row 1 and column 1: b = 6, d = 9, e = 10.
        const long long cell = k / 2;
        const long long r = cell / (side - 1), c = cell % (side - 1);
        const long long a = r * side + c, b = a + 1, d = a + side, e = d + 1;
        s = k % 2 == 0 ? std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(b)
                       : std::to_string(b) + "," + std::to_string(d) + "," + std::to_string(e);
      };
      // The faces as a counted list at `indent`: the mesh's, and again its normals'.
      const auto faceList = [&](const char* indent) {
        count(faces, indent);
        std::string s;
        for (long long k = 0; k < faces; ++k) {
          face(k, s);
          out << indent << "3;" << s.c_str() << ";";
          end(k, faces);
        }
      };
      faceList("  ");
      out << "  MeshMaterialList {\n   2;\n";
      count(faces, "   ");
      for (long long k = 0; k < faces; ++k) {
        // k / 2 gives both triangles of a cell one material. Every seventh cell takes the second:
        // k = 14 and 15 are cell 7 and get 1.
        out << ((k / 2) % 7 == 0 ? "   1" : "   0");
        end(k, faces);
      }
      out << "   Material {\n    0.800000;0.600000;0.400000;1.000000;;\n    20.000000;\n"
             "    0.300000;0.300000;0.300000;;\n    0.000000;0.000000;0.000000;;\n"
             "    TextureFilename { \"grid.tga\"; }\n   }\n"
             "   Material {\n    0.200000;0.300000;0.900000;1.000000;;\n    50.000000;\n"
             "    0.800000;0.800000;0.800000;;\n    0.000000;0.000000;0.000000;;\n   }\n"
             "  }\n  MeshNormals {\n";
      count(n, "   ");
      for (long long i = 0; i < n; ++i) {
        const double x = static_cast<double>(i % side) / side;
        // One normal per vertex, in vertex order, so the mesh's face list can serve again as the
        // normals' list. The values depend on the column, not on the surface's slope.
        out.printf("   %.6f;%.6f;%.6f;", std::sin(x) * 0.3, std::cos(x) * 0.9, 0.3);
        end(i, n);
      }
      faceList("   ");
      out << "  }\n  MeshTextureCoords {\n";
      count(n, "   ");
      for (long long i = 0; i < n; ++i) {
        out.printf("   %.6f;%.6f;", static_cast<double>(i % side) / side,
                   static_cast<double>(i / side) / side);
        out << (i + 1 < n ? ",\n" : ";\n");
      }
      out << "  }\n }\n}\n";
    }
    if (frames > 1) out << "}\n";
    // The last piece must be out before ok() is asked, or a failure in it would be missed.
    out.flush();
    result.bytes = out.bytes();
    // Zero bytes also keeps the counts below at zero.
    if (!out.ok()) result = {};
  }
  // The C library may still hold buffered data, so a full disk can show up only here.
  if (std::fclose(f) != 0) return {};
  if (result.bytes) {
    result.vertices = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(frames);
    result.faces = static_cast<std::uint64_t>(faces) * static_cast<std::uint64_t>(frames);
  }
  return result;
}

namespace {

// Binary tokens into a buffer written out in large pieces.
class Tokens {
 public:
  explicit Tokens(std::FILE* f) : f_(f) {}
  ~Tokens() { flush(); }
  // Numbers are copied as they lie in memory, so the file gets the byte order of the machine
  // writing it.
  void token(std::uint16_t t) { put(&t, 2); }
  void dword(std::uint32_t v) { put(&v, 4); }
  void name(const char* n) {
    token(1);
    dword(static_cast<std::uint32_t>(std::strlen(n)));
    put(n, std::strlen(n));
  }
  // Opens a level that the caller must end with its own close().
  void object(const char* identifier, const char* objectName = nullptr) {
    name(identifier);
    if (objectName) name(objectName);
    token(10);
  }
  void close() { token(11); }
  void string(const char* s) {
    token(2);
    dword(static_cast<std::uint32_t>(std::strlen(s)));
    put(s, std::strlen(s));
    token(20);
  }
  // A list of `count` values, given by `value(i)`.
  template <class Value>
  void ints(std::uint64_t count, Value value) {
    // The count precedes the values, so it must be known in advance; value is then called once per
    // index, in ascending order.
    token(6);
    dword(static_cast<std::uint32_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::int32_t v = value(i);
      put(&v, 4);
    }
  }
  template <class Value>
  void reals(std::uint64_t count, Value value) {
    token(7);
    dword(static_cast<std::uint32_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      const float v = value(i);
      put(&v, 4);
    }
  }
  void flush() {
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
    bytes_ += buf_.size();
    buf_.clear();
  }
  std::uint64_t bytes() const { return bytes_ + buf_.size(); }
  bool ok() const { return ok_; }

 private:
  // Tokens and their data all pass through here, so this one size check bounds the buffer.
  void put(const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    buf_.insert(buf_.end(), c, c + n);
    if (buf_.size() > (1 << 20)) flush();
  }
  std::FILE* f_;
  std::vector<char> buf_;
  std::uint64_t bytes_ = 0;
  bool ok_ = true;
};

}  // namespace

GeneratedModel WriteBinaryGridModel(const std::string& path, int side) {
  GeneratedModel result;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return result;
  const std::uint64_t n = static_cast<std::uint64_t>(side) * side;
  const std::uint64_t cells = static_cast<std::uint64_t>(side - 1) * (side - 1);
  const std::uint64_t faces = 2 * cells;
  // The corners of face k, as the text model has them.
  const auto corner = [side](std::uint64_t k, int c) {
    const std::uint64_t cell = k / 2, r = cell / (side - 1), col = cell % (side - 1);
    const std::uint64_t a = r * side + col, b = a + 1, d = a + side, e = d + 1;
    const std::uint64_t even[3] = {a, d, b}, odd[3] = {b, d, e};
    return static_cast<std::int32_t>(k % 2 == 0 ? even[c] : odd[c]);
  };
  // The face list: its count, then per face 3 and its corners.
  const auto faceList = [&](std::uint64_t i) {
    if (i == 0) return static_cast<std::int32_t>(faces);
    // Index 0 is the count, so faces start at 1 and take four entries each: i = 5 is the 3 of face
    // 1, and i = 6 its first corner.
    const std::uint64_t k = (i - 1) / 4, at = (i - 1) % 4;
    return at == 0 ? 3 : corner(k, static_cast<int>(at - 1));
  };
  {
    Tokens out(f);
    const char header[] = "xof 0302bin 0032";
    // Written straight to the file while the token buffer is still empty, so it comes first. The
    // 16 leaves out the terminating null, and is added to the size at the end because the writer
    // did not count it.
    std::fwrite(header, 1, 16, f);
    out.object("Frame", "grid");
    out.object("FrameTransformMatrix");
    // Indices 0, 5, 10 and 15 are the diagonal, which makes an identity matrix.
    out.reals(16, [](std::uint64_t i) { return i % 5 == 0 ? 1.0f : 0.0f; });
    out.close();
    out.object("Mesh", "grid");
    out.ints(1, [&](std::uint64_t) { return static_cast<std::int32_t>(n); });
    out.reals(3 * n, [&](std::uint64_t i) {
      // Coordinates are interleaved: i = 7 is the y of vertex 2.
      const std::uint64_t v = i / 3;
      const double x = static_cast<double>(v % side) / side * 100.0 - 50.0;
      const double z = static_cast<double>(v / side) / side * 100.0 - 50.0;
      const double y = std::sin(x * 0.1) * std::cos(z * 0.1) * 5.0;
      return static_cast<float>(i % 3 == 0 ? x : i % 3 == 1 ? y : z);
    });
    out.ints(1 + 4 * faces, faceList);
    out.object("MeshMaterialList");
    // Two leading entries, the material count and the face count, shift the faces by 2: i = 16 is
    // face 14, in cell 7, and gets material 1.
    out.ints(2 + faces, [&](std::uint64_t i) {
      if (i == 0) return std::int32_t{2};
      if (i == 1) return static_cast<std::int32_t>(faces);
      return static_cast<std::int32_t>(((i - 2) / 2) % 7 == 0 ? 1 : 0);
    });
    const float first[11] = {0.8f, 0.6f, 0.4f, 1, 20, 0.3f, 0.3f, 0.3f, 0, 0, 0};
    const float second[11] = {0.2f, 0.3f, 0.9f, 1, 50, 0.8f, 0.8f, 0.8f, 0, 0, 0};
    out.object("Material");
    out.reals(11, [&](std::uint64_t i) { return first[i]; });
    out.object("TextureFilename");
    out.string("grid.tga");
    // Ends TextureFilename, then the Material around it.
    out.close();
    out.close();
    out.object("Material");
    out.reals(11, [&](std::uint64_t i) { return second[i]; });
    out.close();
    // Ends MeshMaterialList, which had to stay open around both materials.
    out.close();
    out.object("MeshNormals");
    out.ints(1, [&](std::uint64_t) { return static_cast<std::int32_t>(n); });
    out.reals(3 * n, [&](std::uint64_t i) {
      const double x = static_cast<double>((i / 3) % side) / side;
      return static_cast<float>(i % 3 == 0   ? std::sin(x) * 0.3
                                : i % 3 == 1 ? std::cos(x) * 0.9
                                             : 0.3);
    });
    out.ints(1 + 4 * faces, faceList);
    out.close();
    out.object("MeshTextureCoords");
    out.ints(1, [&](std::uint64_t) { return static_cast<std::int32_t>(n); });
    out.reals(2 * n, [&](std::uint64_t i) {
      const std::uint64_t v = i / 2;
      return static_cast<float>(i % 2 == 0 ? static_cast<double>(v % side) / side
                                           : static_cast<double>(v / side) / side);
    });
    // Innermost first: the texture coordinates, the mesh, the frame.
    out.close();
    out.close();
    out.close();
    out.flush();
    result.bytes = out.bytes() + 16;
    if (!out.ok()) result = {};
  }
  if (std::fclose(f) != 0) return {};
  if (result.bytes) {
    result.vertices = n;
    result.faces = faces;
  }
  return result;
}

}  // namespace cme::bench
