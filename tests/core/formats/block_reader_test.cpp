// The reader's input from an open file, read in blocks (where a file cannot be mapped, and on
// Windows always): every read gives what the same read of the text in memory gives, wherever
// the block ends fall, for lines, CR LF pairs, "{" lines, numbers, lists, quotes and faults.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/file_names.h"
#include "core/formats/xsi/text_source.h"
#include "support/scratch_folder.h"

namespace cme {
namespace {

struct Face {
  std::vector<int> indices;
  Face() = default;
  Face(int n, const int* values) : indices(values, values + n) {}
};

// One unit of text in the shapes the model reader meets. `variant` puts a fault or an unusual
// token in it.
std::string unit(int i, const std::string& variant) {
  char buf[512];
  std::string s;
  std::snprintf(buf, sizeof buf, "Frame f_%d\n  {\nMesh mesh_%d {\r\n3;\n", i, i);
  s += buf;
  for (int v = 0; v < 3; ++v) {
    std::snprintf(buf, sizeof buf, " %d.5; -2.25e1; 0.%03d;%c\n", i + v, i, v < 2 ? ',' : ';');
    s += buf;
  }
  if (variant == "bad number") s.replace(s.rfind("-2.25e1"), 7, "x.5");
  s += "2;\n3;0,1,2;,\n4;0,1,2,3;;\n0,\n1;\n";
  // A real longer than the window the fast reads look at.
  s += variant == "long real" ? ";1.0;0." + std::string(300, '0') + "15;0.25;1.0;\n"
                              : ";1.0;0.5;0.25;1.0;\n";
  std::snprintf(buf, sizeof buf, "TextureFilename { \"tex %d.bmp\"; }\r\nname_%d;\n", i, i);
  s += buf;
  if (variant == "long line") s += std::string(1100, 'a') + "\n";
  return s;
}

std::string hex(float f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(f));
  return buf;
}

// Reads `units` units as the model reader would, logging every result and the state after it.
std::string readAll(TextSource& in, int units) {
  std::string log;
  const auto state = [&](const std::string& what) {
    log += what + " eof=" + std::to_string(in.eof()) + " failed=" + std::to_string(in.failed()) +
           " left=" + std::to_string(in.remaining()) + "\n";
  };
  const auto line = [&] {
    in.readLine();
    state("line [" + std::string(in.rawLine()) + "]");
  };
  line();  // the padding
  for (int u = 0; u < units; ++u) {
    line();
    line();
    const int n = in.readInt();
    std::vector<std::string> vertices;
    in.readRealRecords<3>(
        n, vertices, [](const float* v) { return hex(v[0]) + "," + hex(v[1]) + "," + hex(v[2]); });
    std::string joined;
    for (const auto& v : vertices) joined += v + " ";
    in.readSeparator();
    state("vertices " + std::to_string(n) + ": " + joined);
    const int m = in.readInt();
    in.readSeparator();
    std::vector<Face> faces;
    in.readFaces(faces, m, false, false, true);
    joined.clear();
    for (const Face& f : faces) {
      for (int x : f.indices) joined += std::to_string(x) + ",";
      joined += " ";
    }
    state("faces " + joined);
    std::vector<int> ints;
    in.readIntList(ints, 2);
    float four[4] = {};
    in.readSeparatedReals(four, 4);
    state("ints " + std::to_string(ints.size()) + " reals " + hex(four[0]) + hex(four[1]) +
          hex(four[2]) + hex(four[3]));
    state("quoted [" + in.readQuoted() + "]");
    line();
    in.readUntil(';');
    state("until [" + std::string(in.rawLine()) + "]");
    line();
  }
  line();  // the end of the text, or a last line without line feed
  log += "reason [" + in.failReason() + "] line " + std::to_string(in.failLine()) + "\n";
  return log;
}

class BlockReader : public ::testing::Test {
 protected:
  void SetUp() override { path_ = scratch_.path() / "model.x"; }

  // The log of reading `text` from the file in blocks of `block` bytes.
  std::string fromFile(const std::string& text, std::size_t block, int units) {
    std::FILE* file = OpenFile(path_, "wb");
    if (!file) return "cannot write";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    file = OpenFile(path_, "rb");
    if (!file) return "cannot read";
    // The first bytes stand for a header read before.
    char header[4];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return "short";
    TextSource in(file, text.size(), sizeof header, block);
    std::string log = readAll(in, units);
    std::fclose(file);
    return log;
  }
  static std::string fromMemory(const std::string& text, int units) {
    TextSource in(std::string_view(text).substr(4));
    return readAll(in, units);
  }
  test::ScratchFolder scratch_;
  std::filesystem::path path_;
};

TEST_F(BlockReader, ReadsWhatTheTextInMemoryGivesWhereverTheBlocksEnd) {
  struct Case {
    std::string variant;
    int at;            // the unit that holds it
    std::string last;  // what follows the last unit
  };
  const Case cases[] = {
      {"", 0, ""},          {"long real", 7, ""}, {"bad number", 9, ""},
      {"long line", 5, ""}, {"", 0, "last line"},  // a last line without line feed
  };
  constexpr int kUnits = 14;
  for (const Case& c : cases) {
    for (std::size_t shift = 0; shift < 128; shift += 3) {
      std::string text = "head" + std::string(shift, '#') + "\n";
      for (int u = 0; u < kUnits; ++u) text += unit(u, u == c.at ? c.variant : "");
      text += c.last;
      const std::string expected = fromMemory(text, kUnits);
      for (std::size_t block : {std::size_t{1}, std::size_t{1100}, std::size_t{2600}}) {
        ASSERT_EQ(fromFile(text, block, kUnits), expected)
            << "case \"" << c.variant << c.last << "\", shift " << shift << ", block " << block;
      }
      if (shift == 0 && c.variant == "bad number") {
        // The line counts of the blocks already dropped are kept.
        const std::size_t bad = text.find("x.5");
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + bad, '\n'));
        EXPECT_NE(expected.find("line " + std::to_string(line) + "\n"), std::string::npos)
            << expected.substr(expected.size() - 200);
      }
    }
  }
}

}  // namespace
}  // namespace cme
