#include "formats_model_generator.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace cme::bench {

namespace {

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
    char line[128];
    const int n = std::snprintf(line, sizeof line, format, values...);
    buf_.append(line, static_cast<std::size_t>(n));
    if (buf_.size() > (1 << 20)) flush();
  }
  void flush() {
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

GeneratedModel WriteGridModel(const std::string& path, int side) {
  GeneratedModel result;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return result;
  const long long n = static_cast<long long>(side) * side;
  const long long cells = static_cast<long long>(side - 1) * (side - 1);
  const long long faces = 2 * cells;
  {
    Out out(f);
    const auto count = [&](long long v, const char* indent) {
      out << indent << std::to_string(v).c_str() << ";\n";
    };
    const auto end = [&](long long i, long long total) { out << (i + 1 < total ? ",\n" : ";\n"); };
    out << "xof 0302txt 0032\nFrame grid {\n FrameTransformMatrix {\n"
           "  1.000000,0.000000,0.000000,0.000000,\n  0.000000,1.000000,0.000000,0.000000,\n"
           "  0.000000,0.000000,1.000000,0.000000,\n  0.000000,0.000000,0.000000,1.000000;;\n"
           " }\n Mesh grid {\n";
    count(n, "  ");
    for (long long i = 0; i < n; ++i) {
      const double x = static_cast<double>(i % side) / side * 100.0 - 50.0;
      const double z = static_cast<double>(i / side) / side * 100.0 - 50.0;
      out.printf("  %.6f;%.6f;%.6f;", x, std::sin(x * 0.1) * std::cos(z * 0.1) * 5.0, z);
      end(i, n);
    }
    count(faces, "  ");
    const auto face = [&](long long k, std::string& s) {
      const long long cell = k / 2;
      const long long r = cell / (side - 1), c = cell % (side - 1);
      const long long a = r * side + c, b = a + 1, d = a + side, e = d + 1;
      s = k % 2 == 0 ? std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(b)
                     : std::to_string(b) + "," + std::to_string(d) + "," + std::to_string(e);
    };
    std::string s;
    for (long long k = 0; k < faces; ++k) {
      face(k, s);
      out << "  3;" << s.c_str() << ";";
      end(k, faces);
    }
    out << "  MeshMaterialList {\n   2;\n";
    count(faces, "   ");
    for (long long k = 0; k < faces; ++k) {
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
      out.printf("   %.6f;%.6f;%.6f;", std::sin(x) * 0.3, std::cos(x) * 0.9, 0.3);
      end(i, n);
    }
    count(faces, "   ");
    for (long long k = 0; k < faces; ++k) {
      face(k, s);
      out << "   3;" << s.c_str() << ";";
      end(k, faces);
    }
    out << "  }\n  MeshTextureCoords {\n";
    count(n, "   ");
    for (long long i = 0; i < n; ++i) {
      out.printf("   %.6f;%.6f;", static_cast<double>(i % side) / side,
                 static_cast<double>(i / side) / side);
      out << (i + 1 < n ? ",\n" : ";\n");
    }
    out << "  }\n }\n}\n";
    out.flush();
    result.bytes = out.bytes();
    if (!out.ok()) result = {};
  }
  if (std::fclose(f) != 0) return {};
  if (result.bytes) {
    result.vertices = static_cast<std::uint64_t>(n);
    result.faces = static_cast<std::uint64_t>(faces);
  }
  return result;
}

}  // namespace cme::bench
