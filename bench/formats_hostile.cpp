// Small hostile model files and the cost of reading them: each should take time and memory in
// proportion to its size. Generates every file in a temporary folder, reads each in a child
// process of its own, by the strict reader and by the complete one, and prints the read time
// and the child's peak memory of each.
//
//   formats_hostile [--scale S]
//
// --scale multiplies the counts (default 1: the sizes below).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "child_measure.h"
#include "core/formats/directx/x_reader.h"
#include "core/formats/xsi/model_reader.h"

namespace {

namespace fs = std::filesystem;

// Must stay a plain struct: the child sends its raw bytes through a pipe. It has no success flag,
// so a child that dies while reading shows up as a row of zeros.
struct Measure {
  double seconds = 0;
  long peakKiB = 0;
};

// The clock starts and stops inside the child, so the fork is not counted. Freeing whatever `body`
// declares is, since its locals are destroyed before it returns.
Measure inOneChild(const std::function<void()>& body) {
  return cme::bench::InOneChild<Measure>([&] {
    const auto start = std::chrono::steady_clock::now();
    body();
    // `peakKiB` stays 0 here; `InOneChild` fills it in once this lambda has returned.
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return m;
  });
}

// One triangle, with the Mesh block left open so that a caller can add a material list inside it.
// Each user has to write the closing brace itself.
const char* kMesh = "  Mesh m {\n   3;\n   0;0;0;,\n   1;0;0;,\n   0;1;0;;\n   1;\n   3;0,1,2;;\n";

// The index goes into the first two colour components, so no two materials are equal: 12345 gives
// 345;12;0.5;1. A null `texture` leaves out the TextureFilename block.
std::string material(int i, const char* texture) {
  std::string m = "    Material {\n     " + std::to_string(i % 1000) + ";" +
                  std::to_string(i / 1000) + ";0.5;1;;\n     1;\n     0;0;0;;\n     0;0;0;;\n";
  if (texture) m += "     TextureFilename { \"" + std::string(texture) + "\"; }\n";
  return m + "    }\n";
}

// Frames each with a mesh, and an animation for each frame, named in reverse order.
void framesWithAnimations(std::ofstream& out, int n) {
  out << "xof 0302txt 0032\nFrame root {\n";
  for (int i = 0; i < n; ++i) out << " Frame f" << i << " {\n" << kMesh << "  }\n }\n";
  out << "}\nAnimationSet {\n";
  // Reverse order is the slow case for a search from the first frame on: 30000 animations would
  // take about 450 million name comparisons.
  for (int i = n - 1; i >= 0; --i) {
    out << " Animation {\n  {frm-f" << i << "}\n  AnimationKey {\n   0;\n   1;\n   0; 1; 1;;;\n"
        << "  }\n }\n";
  }
  out << "}\n";
}

// The mesh has one face, which uses material 0; the other n - 1 are declared but not used by it.
void distinctMaterials(std::ofstream& out, int n, const char* texture) {
  out << "xof 0302txt 0032\nFrame root {\n"
      << kMesh << "   MeshMaterialList {\n    " << n << ";\n    1;\n    0;;\n";
  for (int i = 0; i < n; ++i) out << material(i, texture);
  out << "   }\n  }\n}\n";
}

// Any work per block that grows with the face count multiplies here: 1000 blocks over 100000 faces
// make 100 million steps, though each block holds nothing.
void emptyCoordinateBlocks(std::ofstream& out, int faces, int blocks) {
  out << "xof 0302txt 0032\nFrame root {\n  Mesh m {\n   3;\n   0;0;0;,\n   1;0;0;,\n"
         "   0;1;0;;\n   "
      << faces << ";\n";
  // A comma separates the faces and a second semicolon ends the list, so the last face is written
  // differently.
  for (int i = 0; i < faces; ++i) out << "   3;0,1,2;" << (i + 1 < faces ? ",\n" : ";\n");
  for (int i = 0; i < blocks; ++i) out << "   MeshTextureCoords {\n    0;\n   }\n";
  out << "  }\n}\n";
}

void missingTextures(const fs::path& folder, std::ofstream& out, int names, int files) {
  // Each temporary stream creates an empty file and closes it at once, so thousands of files never
  // need as many open handles. The folder must already exist.
  for (int i = 0; i < files; ++i) std::ofstream(folder / ("other" + std::to_string(i) + ".bin"));
  out << "xof 0302txt 0032\nFrame root {\n"
      << kMesh << "   MeshMaterialList {\n    " << names << ";\n    1;\n    0;;\n";
  for (int i = 0; i < names; ++i) {
    const std::string name = "missing" + std::to_string(i) + ".tga";
    out << material(i, name.c_str());
  }
  out << "   }\n  }\n}\n";
}

void oneLongNumber(std::ofstream& out, std::size_t digits) {
  // A vertex coordinate: reals take every digit into account.
  out << "xof 0302txt 0032\nFrame root {\n  Mesh m {\n   1;\n   ";
  // Written in pieces of 1 MiB, so the generator never holds the whole number. The length is
  // rounded up to a whole number of pieces.
  const std::string chunk(1 << 20, '1');
  for (std::size_t done = 0; done < digits; done += chunk.size()) out << chunk;
  out << ";\n  }\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  double scale = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--scale S]\n", argv[0]);
      return 2;
    }
  }
  // Rounds towards zero: at scale 0.001 the 256 of the long number becomes 0, which writes no
  // digits at all.
  const auto n = [scale](int count) { return static_cast<int>(count * scale); };
  const fs::path dir = fs::temp_directory_path() / ("cme-hostile-" + std::to_string(getpid()));
  fs::create_directories(dir / "textures");
  {
    // An 18-byte TGA that claims 8192 x 8192.
    std::ofstream tga(dir / "liar.tga", std::ios::binary);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 32, 24, 0};
    tga.write(reinterpret_cast<const char*>(header), sizeof header);
  }
  // `file` is relative to the temporary folder, and `write` receives the stream already opened on
  // it.
  struct Case {
    const char* what;
    std::string file;
    std::function<void(std::ofstream&)> write;
  };
  const Case cases[] = {
      {"30000 frames, 30000 animations", "animations.x",
       [&](std::ofstream& o) { framesWithAnimations(o, n(30000)); }},
      {"100000 distinct materials", "materials.x",
       [&](std::ofstream& o) { distinctMaterials(o, n(100000), nullptr); }},
      {"100000 faces, 1000 empty MeshTextureCoords", "coords.x",
       [&](std::ofstream& o) { emptyCoordinateBlocks(o, n(100000), n(1000)); }},
      {"2000 missing textures, 5000 files beside", "textures/missing.x",
       [&](std::ofstream& o) { missingTextures(dir / "textures", o, n(2000), n(5000)); }},
      {"one real number of 256 MB", "number.x",
       [&](std::ofstream& o) { oneLongNumber(o, static_cast<std::size_t>(n(256)) << 20); }},
      {"30 materials naming an 18-byte 8192 x 8192 TGA", "liar.x",
       [&](std::ofstream& o) { distinctMaterials(o, 30, "liar.tga"); }},
  };
  std::printf("%-50s %10s %10s %12s %10s %12s\n", "file", "MB", "seconds", "peak MiB", "complete",
              "peak MiB");
  for (const Case& c : cases) {
    const fs::path path = dir / c.file;
    {
      // The inner block closes the stream, so the file is complete on disk before its size is
      // taken and the children read it.
      std::ofstream out(path, std::ios::binary);
      c.write(out);
    }
    const double mb = static_cast<double>(fs::file_size(path)) / (1 << 20);
    // The reader's result is not looked at, so a file it turns down is timed like one it accepts.
    const Measure m = inOneChild([&] {
      cme::Model model;
      cme::ReadModelFile(path.string(), model);
    });
    const Measure complete = inOneChild([&] {
      cme::Model model;
      cme::ImportReport report;
      cme::ReadXFile(path.string(), model, report);
    });
    // The captions are fixed text with the default counts; under --scale only the MB column shows
    // the real size.
    std::printf("%-50s %10.2f %10.3f %12.1f %10.3f %12.1f\n", c.what, mb, m.seconds,
                static_cast<double>(m.peakKiB) / 1024, complete.seconds,
                static_cast<double>(complete.peakKiB) / 1024);
    std::fflush(stdout);
  }
  // Removed only after the last case, because that one still needs liar.tga.
  fs::remove_all(dir);
  return 0;
}
