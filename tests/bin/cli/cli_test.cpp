// The corvanta-model tool as a user runs it: exit codes, messages on standard error, the JSON
// of `info --json`, and single and batch conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/base/file_names.h"
#include "core/formats/xsi/model_reader.h"
#include "core/image/png_io.h"
#include "support/run_tool.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Starts the tool with an argument string, catches its exit code and both output streams in a
// ToolRun, and checks them along with the files it left behind. The Tool fixture gives each test a
// scratch folder for inputs, outputs and the captured streams. JSON output goes through JsonParser
// into Json values, so a test can compare key order as well as content, while written models and
// pictures are read back with the library's own readers. Small inputs are often built inside the
// test, which lets expected line numbers, byte offsets and counts be worked out from the text
// beside them.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// GoogleTest builds a new fixture object for each test, so SetUp makes a new ScratchFolder each
// time and files of one test cannot serve another by accident. dir_ is just the path: scratch_
// owns the folder object, and dir_ must not be used after TearDown.
class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<cme::test::ScratchFolder>();
    dir_ = scratch_->path();
  }
  void TearDown() override { scratch_.reset(); }

  // The arguments are one string, so a caller must put quotes round a path that holds spaces. Each
  // call captures into the same two files in dir_. The result therefore carries copies of the
  // text, which stay valid when a test calls run again, and a test that lists dir_ has to leave
  // out "stdout" and "stderr".
  ToolRun run(const std::string& args) {
    const std::string out = (dir_ / "stdout").string(), err = (dir_ / "stderr").string();
    const int code = cme::test::RunTool(args, out, err);
    return {code, slurp(out), slurp(err)};
  }
  // A file that is missing or cannot be opened reads as an empty string, without an error. Where
  // that difference matters, check fs::exists as well.
  static std::string slurp(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
  }
  // The tool repeats a path in its messages as it was given, so tests build both the argument and
  // the expected message from this one function.
  static std::string model(const std::string& name) {
    return std::string(CME_TEST_DATA) + "/models/" + name;
  }
  std::unique_ptr<cme::test::ScratchFolder> scratch_;
  fs::path dir_;
};

TEST_F(Tool, ExitCodesAndMessages) {
  struct Case {
    std::string args;
    int code;
    std::string err;  // expected in standard error ("" for nothing)
  };
  // Code 2 stands for a mistake in the command line, code 1 for a file that could not be read or
  // written. Notes on standard error do not make a run fail: x_form.x is passed with code 0 and a
  // note about its vertex colours. Offset 0x10 is byte 16, the first one after the 16-byte header
  // of an .x file. For -j, the numbers 0 and 257, a word and a missing value all get the same
  // message.
  const Case cases[] = {
      {"--help", 0, ""},
      {"--version", 0, ""},
      {"", 2, "Usage"},
      {"frobnicate", 2, "unknown command"},
      {"info", 2, "Usage"},
      {"info --bogus " + model("x_form.x"), 2, "unknown option"},
      {"info " + model("x_form.x"), 0, "passed over: vertex colours of 1 mesh"},
      {"info --strict " + model("binary.x"), 1, "Not a valid .X file: " + model("binary.x")},
      {"info " + model("binary.x"), 1, "binary.x, offset 0x10: unknown token"},
      {"info --strict " + model("x_form.x"), 0, "passed over: vertex colours of 1 mesh"},
      {"info " + model("no_such.x"), 1, "Unable to open file: " + model("no_such.x")},
      {"info " + model("bad_number.x"), 1, "line 6"},
      {"info " + std::string(CME_TEST_DATA) + "/models", 1, "Not a valid "},
      {"convert " + model("x_form.x"), 2, "Usage"},
      {"convert " + model("x_form.x") + " out.txt", 2, "must be an .xsi, .x, .gltf, .glb or .obj"},
      {"info --axes sideways " + model("x_form.x"), 2, "--axes takes auto, y-up, z-up or none"},
      {"convert --textures png " + model("x_form.x") + " out.obj", 2, "--textures takes tga"},
      {"convert " + model("x_form.x") + " /nonexistent-folder/out.xsi", 1,
       "Unable to save: /nonexistent-folder/out.xsi"},
      {"convert -j 0 " + model("x_form.x") + " -o out", 2, "-j takes a number of threads"},
      {"convert -j 257 " + model("x_form.x") + " -o out", 2, "-j takes a number of threads"},
      {"convert -j two " + model("x_form.x") + " -o out", 2, "-j takes a number of threads"},
      {"convert " + model("x_form.x") + " -o out -j", 2, "-j takes a number of threads"},
  };
  for (const Case& c : cases) {
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    // Nothing expected means exactly nothing. Searching for an empty string would succeed at
    // position 0 of any text, so this case needs a comparison of its own.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
  }
  // Help that was asked for goes to standard output, whereas the "Usage" cases above look for
  // their text in standard error.
  EXPECT_NE(run("--help").out.find("convert"), std::string::npos);
}

// Models of other tools go in by extension and out by the output's extension, with the notes of
// both on standard error.
TEST_F(Tool, ForeignFormatsInAndOut) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the tool opens it. Keep this form, or close a named stream by hand, in front of a
  // run.
  std::ofstream(dir_ / "tri.obj") << "o tri\nv 0 0 2\nv 1 0 2\nv 0 1 2\nf 1 2 3\n";
  const std::string obj = (dir_ / "tri.obj").string();
  ToolRun r = run("info " + obj);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("tri"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("axes: right-handed Y up"), std::string::npos) << r.err;
  // Each output is also read again by the tool, so a format has to survive both writing and
  // reading. The .obj result is called back.obj because tri.obj is the input and would be
  // overwritten. One triangle went in, hence one face is looked for.
  for (const char* out : {"tri.x", "tri.gltf", "tri.glb", "back.obj", "tri.xsi"}) {
    const std::string path = (dir_ / out).string();
    r = run("convert " + obj + " " + path);
    EXPECT_EQ(r.code, 0) << out << "\n" << r.err;
    r = run("info --json " + path);
    EXPECT_EQ(r.code, 0) << out << "\n" << r.err;
    EXPECT_NE(r.out.find("\"faces\":1"), std::string::npos) << out << "\n" << r.out;
  }
  // One missing file among several is enough for code 1, even though the first file can be read.
  r = run("info " + model("x_form.x") + " " + (dir_ / "missing.glb").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Unable to open file"), std::string::npos) << r.err;
}

// Images the game cannot read, converted on the way: `convert` writes them beside the output,
// where the written model finds them; `info` only says what it would write.
TEST_F(Tool, TexturesAreConvertedBesideTheOutputAndInfoWritesNothing) {
  fs::create_directories(dir_ / "in");
  std::ofstream(dir_ / "in" / "tri.obj")
      << "mtllib tri.mtl\nv 0 0 2\nv 1 0 2\nv 0 1 2\nvt 0 0\nusemtl red\nf 1/1 2/1 3/1\n";
  std::ofstream(dir_ / "in" / "tri.mtl") << "newmtl red\nKd 1 0 0\nmap_Kd wood.png\n";
  cme::Image image(2, 1);
  // Both pixels are opaque green. Red and blue are zero, so the value is the same whichever of the
  // two comes first in the word, and it matches Texel{0, 255, 0, 255} below.
  image.at(0, 0) = image.at(1, 0) = 0xFF00FF00u;
  ASSERT_TRUE(cme::WritePng(image, (dir_ / "in" / "wood.png").string()));
  const std::string in = (dir_ / "in" / "tri.obj").string();

  // Without an output path, the folder of the input is where the converted image would go, so the
  // note names in/wood.tga. The exists check after it shows that the run left no such file.
  ToolRun r = run("info --textures tga " + in);
  EXPECT_EQ(r.code, 0) << r.err;
  std::string note = "texture wood.png would be converted to ";
  note += (dir_ / "in" / "wood.tga").string();
  EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "in" / "wood.tga"));

  fs::create_directories(dir_ / "sub");
  // The output lies in another folder than the input, so the two checks after the run can tell
  // "beside the output" from "beside the input".
  const fs::path out = dir_ / "sub" / "OUT.x";
  r = run("convert --textures tga " + in + " " + out.string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "wood.tga"));
  EXPECT_FALSE(fs::exists(dir_ / "in" / "wood.tga"));
  cme::Model back;
  ASSERT_TRUE(cme::ReadModelFile(out.string(), back).ok());
  ASSERT_EQ(back.materials.size(), 1u);
  // The model stores the bare file name, with no folder. It is found because wood.tga lies next to
  // OUT.x, and the texture checks below confirm that the reader really loaded it.
  EXPECT_EQ(back.materials[0].textureFile, "wood.tga");
  EXPECT_EQ(back.materials[0].texture->width, 2);
  EXPECT_EQ(back.materials[0].texture->at(0, 0), (cme::Texel{0, 255, 0, 255}));

  // A different wood.tga beside the input is not taken for the converted image.
  std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 24, 0x20};
  tga.append(9, '\x7F');
  std::ofstream(dir_ / "in" / "wood.tga", std::ios::binary) << tga;
  fs::create_directories(dir_ / "other");
  const fs::path again = dir_ / "other" / "OUT.x";
  // The same input is converted once more into a new folder, now with the other wood.tga already
  // lying beside the input.
  r = run("convert --textures tga " + in + " " + again.string());
  EXPECT_EQ(r.code, 0) << r.err;
  cme::Model other;
  ASSERT_TRUE(cme::ReadModelFile(again.string(), other).ok());
  ASSERT_EQ(other.materials.size(), 1u);
  // The texture's name is only printed on failure, not checked. What counts is that the file named
  // by the model holds the picture of wood.png: two pixels wide and green.
  EXPECT_EQ(other.materials[0].texture->width, 2) << other.materials[0].textureFile << "\n"
                                                  << r.err;
  EXPECT_EQ(other.materials[0].texture->at(0, 0), (cme::Texel{0, 255, 0, 255}));
}

// Just enough JSON to check the shape of `info --json`.
struct Json {
  // The order of the alternatives matters, as array() and object() fetch them by position, 4 and
  // 5, counted from 0 for null. An object is a vector of pairs and not a map, so its members stay
  // in the order of the text and keys() can check that order.
  std::variant<std::nullptr_t, bool, double, std::string, std::vector<Json>,
               std::vector<std::pair<std::string, Json>>>
      v;
  // std::get throws std::bad_variant_access when the value is of another kind. A document of the
  // wrong shape thus ends the test with a failure instead of giving a default.
  const std::vector<std::pair<std::string, Json>>& object() const { return std::get<5>(v); }
  const std::vector<Json>& array() const { return std::get<4>(v); }
  // Searches from the front, so the first of two equal keys wins, and throws when the key is
  // absent. The result refers into this object: keep the parsed document in a variable for as long
  // as references such as `wheel` or `frames` are in use.
  const Json& operator[](const std::string& key) const {
    for (const auto& [k, value] : object()) {
      if (k == key) return value;
    }
    throw std::runtime_error("no key " + key);
  }
};

// A recursive descent parser with a single cursor, i_: each function starts at the cursor and
// leaves it just behind what it read. Reads through at() throw at the end of the text, so a
// document cut short ends in an exception. The text is held by reference and must outlive the
// parser; the tests pass the `out` of a ToolRun that is still in scope.
class JsonParser {
 public:
  explicit JsonParser(const std::string& s) : s_(s) {}
  // The text must hold exactly one value, with nothing but white space after it. Two objects
  // printed one behind the other would throw here, and the test for several files relies on that.
  Json parse() {
    Json j = value();
    space();
    if (i_ != s_.size()) throw std::runtime_error("trailing text");
    return j;
  }

 private:
  // The cast is needed because std::isspace is undefined for negative values, which bytes beyond
  // ASCII have where char is signed.
  void space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  void expect(char c) {
    space();
    if (i_ >= s_.size() || s_[i_] != c) throw std::runtime_error(std::string("expected ") + c);
    ++i_;
  }
  std::string string() {
    expect('"');
    std::string out;
    while (s_.at(i_) != '"') {
      if (s_[i_] == '\\') {
        ++i_;
        if (s_.at(i_) == 'u') {
          out += static_cast<char>(std::stoi(s_.substr(i_ + 1, 4), nullptr, 16));
          i_ += 4;
        } else {
          // An escaped quote or backslash stands for itself. Since it is consumed here, the loop
          // condition does not see an escaped quote and take it for the end of the string.
          out += s_[i_];
        }
      } else {
        out += s_[i_];
      }
      ++i_;
    }
    ++i_;
    return out;
  }
  // The first character that is not white space decides the kind: a brace, a bracket, a quote, one
  // of the three words, and otherwise a number. Members and items call this function again, so
  // nesting goes as deep as the call stack allows.
  Json value() {
    space();
    const char c = s_.at(i_);
    if (c == '{') {
      ++i_;
      std::vector<std::pair<std::string, Json>> members;
      space();
      // The empty object is handled before the loop, which insists on a key. With "{}" the loop
      // would call string(), find a brace in place of the quote and throw. The empty array below
      // is treated apart for the same reason.
      if (s_.at(i_) == '}') {
        ++i_;
        return Json{members};
      }
      for (;;) {
        std::string key = string();
        expect(':');
        members.emplace_back(key, value());
        space();
        // After a comma the loop wants another member, so "{"a":1,}" throws in string(). Without a
        // comma only the closing brace is accepted.
        if (s_.at(i_) == ',') {
          ++i_;
          continue;
        }
        expect('}');
        return Json{members};
      }
    }
    if (c == '[') {
      ++i_;
      std::vector<Json> items;
      space();
      if (s_.at(i_) == ']') {
        ++i_;
        return Json{items};
      }
      for (;;) {
        items.push_back(value());
        space();
        if (s_.at(i_) == ',') {
          ++i_;
          continue;
        }
        expect(']');
        return Json{items};
      }
    }
    if (c == '"') return Json{string()};
    // The comma operator moves the cursor first and then yields the value. compare() looks at no
    // more characters than are left, so a text that ends in the middle of a word is merely unequal
    // here and does not throw.
    if (s_.compare(i_, 4, "true") == 0) return i_ += 4, Json{true};
    if (s_.compare(i_, 5, "false") == 0) return i_ += 5, Json{false};
    if (s_.compare(i_, 4, "null") == 0) return i_ += 4, Json{nullptr};
    // std::stod reports how many characters it took, and the cursor moves by that many: for "-1,"
    // it takes 2 and stops at the comma. Text that starts no number makes it throw, which is how
    // unknown words are rejected.
    std::size_t used = 0;
    const double d = std::stod(s_.substr(i_), &used);
    i_ += used;
    return Json{d};
  }
  const std::string& s_;
  std::size_t i_ = 0;
};

// The names come in the order of the document, so comparing with a list checks the order, and also
// that no key is missing or extra. A value that is not an object throws.
std::vector<std::string> keys(const Json& j) {
  std::vector<std::string> k;
  for (const auto& [key, value] : j.object()) k.push_back(key);
  return k;
}

TEST_F(Tool, InfoJsonHasExactlyTheDocumentedKeys) {
  const ToolRun r = run("info --json " + model("two_children.xsi"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json j = JsonParser(r.out).parse();
  EXPECT_EQ(keys(j), (std::vector<std::string>{"file", "reader", "frames", "materials", "animation",
                                               "notes"}));
  // The file is named just as it stood on the command line.
  EXPECT_EQ(std::get<std::string>(j["file"].v), model("two_children.xsi"));
  EXPECT_EQ(std::get<std::string>(j["reader"].v), "strict");
  EXPECT_TRUE(j["notes"].array().empty());
  const auto& frames = j["frames"].array();
  ASSERT_EQ(frames.size(), 3u);
  const std::vector<std::string> frameKeys = {
      "name",          "depth",           "parent",         "flags",
      "hasMesh",       "vertices",        "faces",          "normals",
      "textureCoords", "vertexColors",    "animationKeys",  "materialSlots",
      "faceSlots",     "degenerateFaces", "unusedVertices", "weldableVertices"};
  for (const Json& f : frames) EXPECT_EQ(keys(f), frameKeys);
  const Json& wheel = frames[1];
  // The frames form a flat list in which `parent` is an index and `depth` the level. Here wheel
  // has index 1, depth 1 and parent 0, and the frame at index 0 has parent -1 for none.
  EXPECT_EQ(std::get<std::string>(wheel["name"].v), "wheel");
  // The parser keeps each number as a double, so counts and indices are fetched as double too.
  // Asking for an int would not compile, since the variant has no such alternative.
  EXPECT_EQ(std::get<double>(wheel["depth"].v), 1);
  EXPECT_EQ(std::get<double>(wheel["parent"].v), 0);
  EXPECT_EQ(std::get<double>(frames[0]["parent"].v), -1);
  EXPECT_EQ(std::get<std::string>(wheel["flags"].v), "ehg");
  EXPECT_EQ(std::get<bool>(wheel["hasMesh"].v), true);
  EXPECT_EQ(std::get<double>(wheel["vertices"].v), 3);
  EXPECT_EQ(std::get<double>(wheel["animationKeys"].v), 2);
  EXPECT_EQ(wheel["materialSlots"].array().size(), 1u);
  EXPECT_EQ(std::get<double>(wheel["faceSlots"].array().at(0).v), 1);
  const auto& materials = j["materials"].array();
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_EQ(keys(materials[0]), (std::vector<std::string>{
                                    "diffuse", "alpha", "power", "specular", "emissive", "ambient",
                                    "shadingModel", "hasTexture", "textureFile", "textureSize"}));
  EXPECT_EQ(std::get<std::string>(materials[0]["textureFile"].v), "wood.bmp");
  EXPECT_EQ(materials[0]["textureSize"].array().size(), 2u);
}

// The animated frames with their key type, key count and time range, in text and in JSON; a
// model without animation has no such part.
TEST_F(Tool, InfoListsTheAnimatedFrames) {
  const ToolRun text = run("info " + model("walking_mech.x"));
  ASSERT_EQ(text.code, 0) << text.err;
  // The heading and the first two frames are matched as one piece of text, which fixes their order
  // and spacing. The later frames are looked up one at a time.
  EXPECT_NE(text.out.find("animation (7 frames, 160 ticks per second, ticks 0 to 160):\n"
                          "  body  position, 5 keys, ticks 0 to 160\n"
                          "  head  rotation, 3 keys, ticks 0 to 160\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  footl  matrix, 5 keys, ticks 0 to 160\n"), std::string::npos);
  EXPECT_NE(text.out.find("  gun  scale, 4 keys, ticks 0 to 160\n"), std::string::npos);

  const ToolRun r = run("info --json " + model("walking_mech.x"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json j = JsonParser(r.out).parse();
  const Json& animation = j["animation"];
  EXPECT_EQ(keys(animation),
            (std::vector<std::string>{"ticksPerSecond", "firstTime", "lastTime", "frames"}));
  EXPECT_EQ(std::get<double>(animation["ticksPerSecond"].v), 160);
  const auto& frames = animation["frames"].array();
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(keys(frames[0]), (std::vector<std::string>{"name", "frame", "keyType", "type", "played",
                                                       "keys", "firstTime", "lastTime"}));
  // gun is at position 6 of the animated frames, but its "frame" number is 9. The two numberings
  // differ, so a position in this list must not be used as a frame number.
  const Json& gun = frames[6];
  EXPECT_EQ(std::get<std::string>(gun["name"].v), "gun");
  EXPECT_EQ(std::get<double>(gun["frame"].v), 9);
  EXPECT_EQ(std::get<double>(gun["keyType"].v), 1);
  EXPECT_EQ(std::get<std::string>(gun["type"].v), "scale");
  EXPECT_EQ(std::get<double>(gun["keys"].v), 4);
  EXPECT_EQ(std::get<double>(gun["lastTime"].v), 160);

  const ToolRun still = run("info --json " + model("x_form.x"));
  ASSERT_EQ(still.code, 0) << still.err;
  EXPECT_EQ(keys(JsonParser(still.out).parse()),
            (std::vector<std::string>{"file", "reader", "frames", "materials", "notes"}));
}

// Several files are one JSON document, an array of their objects; output that cannot be
// written is a failure.
TEST_F(Tool, InfoJsonOfSeveralFilesIsOneArray) {
  const ToolRun r = run("info --json " + model("two_children.xsi") + " " + model("x_form.x"));
  ASSERT_EQ(r.code, 0) << r.err;
  const Json j = JsonParser(r.out).parse();
  ASSERT_EQ(j.array().size(), 2u);
  EXPECT_EQ(std::get<std::string>(j.array()[0]["file"].v), model("two_children.xsi"));
  EXPECT_EQ(std::get<std::string>(j.array()[1]["file"].v), model("x_form.x"));

  // The skip leaves the test at this point, after the array checks, so those still count where the
  // device does not exist. On Linux, opening /dev/full succeeds and each write to it fails as if
  // the disk were full.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to write to";
  const std::string err = (dir_ / "stderr").string();
  // RunTool is called directly because run() sends standard output to a file in the scratch
  // folder, where writing would work.
  EXPECT_EQ(cme::test::RunTool("info --json " + model("x_form.x"), "/dev/full", err), 1);
  EXPECT_NE(slurp(err).find("unable to write to standard output"), std::string::npos);
}

// The picture is written like a model save: in whole or not at all, never over a file the user
// protected, and with no temporary file left.
TEST_F(Tool, RenderReplacesThePictureLikeASave) {
  const fs::path png = dir_ / "m.png";
  ToolRun r = run("render " + model("x_form.x") + " " + png.string() + " --size 16x16");
  ASSERT_EQ(r.code, 0) << r.err;
  // A PNG file begins with one byte beyond ASCII followed by the letters "PNG", hence the three
  // characters from position 1.
  EXPECT_EQ(slurp(png).substr(1, 3), "PNG");
  std::ofstream(dir_ / "locked.png") << "old";
  // On POSIX systems, replacing a file by renaming another over it needs rights on the folder and
  // not on the file. The read-only mark alone would not stop such a save, so the refusal and the
  // unchanged content are both checked.
  fs::permissions(dir_ / "locked.png", fs::perms::owner_read);
  r = run("render " + model("x_form.x") + " " + (dir_ / "locked.png").string() + " --size 16x16");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(slurp(dir_ / "locked.png"), "old");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdout" && name != "stderr") names.push_back(name);
  }
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared. A temporary file left by either the good or the refused run would appear as an extra
  // name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"locked.png", "m.png"}));
}

// Faces with bad indices are a finding and not a failure: the count stands in the report on
// standard output and the exit code stays 0.
TEST_F(Tool, InfoReportsFacesThatPointOutsideTheirLists) {
  const ToolRun r = run("info " + model("bad_indices.x"));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("2 faces; 1 faces with indices outside their lists"), std::string::npos)
      << r.out;
}

// Code 1 does not mean that there is no output. Standard output must still be a complete JSON
// document, here with the single vertex that was read before the damage.
TEST_F(Tool, InfoJsonStillShowsWhatWasReadBeforeALoadEndedEarly) {
  const ToolRun r = run("info --json " + model("bad_number.x"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Unable to read the whole file"), std::string::npos);
  const Json j = JsonParser(r.out).parse();
  EXPECT_EQ(std::get<double>(j["frames"].array().at(0)["vertices"].v), 1);
}

// A load that ends early still says first what was repaired on the way there, each note once,
// and the end names the place as the file has it: a line of text, a byte offset of binary.
TEST_F(Tool, ALoadThatEndedEarlySaysAllItDidOnTheWay) {
  const std::string text =
      scratch_->write("repaired.x", std::string("xof 0302txt 0032\n}\n"
                                                "Frame a {\n Mesh m {\n"
                                                "  2;\n  1;2;3;,\n"
                                                "  4;oops;6;;\n  0;;\n }\n}\n"));
  ToolRun r = run("info " + text);
  EXPECT_EQ(r.code, 1);
  // All of standard error is compared, not searched, so a note printed twice or in another order
  // fails the test.
  EXPECT_EQ(r.err, text + ": line 2: repaired: a \"}\" without its object: passed over\n" +
                       "Unable to read the whole file: " + text +
                       ", line 7: a number was expected\n");

  // A binary file: the header, the names "Frame" and "a", "{", then a token no file has.
  std::string binary = "xof 0302bin 0032";
  // Appends a 16-bit number with its low byte first, the byte order of the binary format.
  const auto word = [&binary](unsigned v) { binary.append({char(v & 0xff), char(v >> 8)}); };
  // A name is token 1, then its length as a 32-bit number, then its letters without a closing
  // zero. The length is written as two words, low one first, so the high word is 0 for these short
  // names.
  const auto name = [&](const std::string& n) {
    word(1);
    word(static_cast<unsigned>(n.size()));
    word(0);
    binary += n;
  };
  name("Frame");
  name("a");
  word(10);
  // The offset adds up as 16 bytes of header, 2 + 4 + 5 = 11 for "Frame", 2 + 4 + 1 = 7 for "a"
  // and 2 for the brace, which makes 36. The JSON gives it as the number 36, while the message on
  // standard error writes it as 0x24.
  word(0x201);  // at byte 36
  const std::string damaged = scratch_->write("damaged.x", binary);
  struct Case {
    std::string file, key;
    double position;
  };
  for (const Case& c : {Case{text, "line", 7}, Case{damaged, "offset", 36}}) {
    r = run("info --json " + c.file);
    EXPECT_EQ(r.code, 1) << c.file;
    const Json j = JsonParser(r.out).parse();
    EXPECT_EQ(std::get<std::string>(j["frames"].array().at(0)["name"].v), "a");
    const Json& end = j["notes"].array().back();
    EXPECT_EQ(keys(end), (std::vector<std::string>{"kind", c.key, "text"})) << c.file;
    EXPECT_EQ(std::get<std::string>(end["kind"].v), "damaged");
    EXPECT_EQ(std::get<double>(end[c.key].v), c.position) << c.file;
  }
  EXPECT_NE(run("info " + damaged).err.find(damaged + ", offset 0x24: unknown token"),
            std::string::npos);
}

TEST_F(Tool, AFileTheStrictReaderCannotReadIsReadWholeWithItsNotes) {
  const std::string file = model("top_level_mesh.x");
  ToolRun r = run("info " + file);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("plate  mesh: 3 vertices, 1 faces"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, file + ": line 3: converted: a mesh at the top level became the frame plate\n");

  r = run("info --json " + file);
  ASSERT_EQ(r.code, 0) << r.err;
  const Json j = JsonParser(r.out).parse();
  EXPECT_EQ(std::get<std::string>(j["reader"].v), "complete");
  ASSERT_EQ(j["notes"].array().size(), 1u);
  const Json& note = j["notes"].array()[0];
  EXPECT_EQ(keys(note), (std::vector<std::string>{"kind", "line", "text"}));
  EXPECT_EQ(std::get<std::string>(note["kind"].v), "converted");
  EXPECT_EQ(std::get<double>(note["line"].v), 3);

  // --strict: today's reader alone, which finds no mesh outside a frame.
  r = run("info --json --strict " + file);
  ASSERT_EQ(r.code, 0) << r.err;
  // The strict run succeeds too, and without any note. Only "reader" and "hasMesh" show that the
  // mesh was left out, which is why both are checked.
  EXPECT_EQ(r.err, "");
  const Json strict = JsonParser(r.out).parse();
  EXPECT_EQ(std::get<std::string>(strict["reader"].v), "strict");
  EXPECT_EQ(std::get<bool>(strict["frames"].array().at(0)["hasMesh"].v), false);

  const std::string out = (dir_ / "plate.xsi").string();
  r = run("convert " + file + " " + out);
  ASSERT_EQ(r.code, 0) << r.err;
  cme::Model converted;
  ASSERT_TRUE(cme::ReadModelFile(out, converted).ok());
  // The conversion, run without --strict, keeps the mesh: its three vertices are in the root frame
  // of the written model.
  EXPECT_EQ(converted.root.vertices.size(), 3u);
}

TEST_F(Tool, ConvertsOneFileAndABatch) {
  const std::string single = (dir_ / "box.xsi").string();
  ToolRun r = run("convert " + model("x_form.x") + " " + single);
  ASSERT_EQ(r.code, 0) << r.err;
  cme::Model converted;
  ASSERT_TRUE(cme::ReadModelFile(single, converted).ok());
  EXPECT_EQ(converted.root.vertices.size(), 4u);

  const fs::path out = dir_ / "batch";
  // With -o, all the paths are inputs and the one after -o is a folder. Each output takes the name
  // of its input with the extension .xsi.
  r = run("convert " + model("x_form.x") + " " + model("two_children.xsi") + " " +
          model("bad_number.x") + " -o " + out.string());
  EXPECT_EQ(r.code, 1) << "one input ended early";
  EXPECT_TRUE(fs::exists(out / "x_form.xsi"));
  EXPECT_TRUE(fs::exists(out / "two_children.xsi"));
  EXPECT_FALSE(fs::exists(out / "bad_number.xsi")) << "a load that ended early writes nothing";

  // Two inputs of one name would write one output: the batch is refused, naming both.
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  fs::copy_file(model("x_form.x"), dir_ / "a" / "m.x");
  fs::copy_file(model("two_children.xsi"), dir_ / "b" / "m.xsi");
  const fs::path clash = dir_ / "clash";
  r = run("convert " + (dir_ / "a" / "m.x").string() + " " + (dir_ / "b" / "m.xsi").string() +
          " -o " + clash.string());
  // The clash gives code 2, like other mistakes in the command line, while the batch above,
  // stopped by the content of one file, gave 1.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find((dir_ / "a" / "m.x").string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((dir_ / "b" / "m.xsi").string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(clash / "m.xsi")) << "nothing is written";
}

// The mesh options run in the order given, each with its note, and `info` tells beforehand what
// they would find.
TEST_F(Tool, ConvertRunsTheMeshOptionsInOrderWithANoteEach) {
  // Two squares side by side, each corner its own vertex, one of them wound the other way round,
  // and a vertex that no face uses.
  std::ofstream(dir_ / "soup.x") << "xof 0302txt 0032\nFrame soup {\n Mesh m {\n  9;\n"
                                    "  0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;,\n"
                                    "  1;0;0;, 2;0;0;, 2;1;0;, 1;1;0;, 5;5;5;;\n"
                                    "  2;\n  4;0,1,2,3;,\n  4;4,7,6,5;;\n }\n}\n";
  const std::string obj = (dir_ / "soup.x").string();
  ToolRun r = run("info " + obj);
  ASSERT_EQ(r.code, 0) << r.err;
  // Vertices 1 and 4 both lie at 1;0;0 and vertices 2 and 7 both at 1;1;0, which makes the two to
  // weld. Vertex 8, at 5;5;5, is the unused one.
  EXPECT_NE(r.out.find("0 degenerate faces, 1 unused vertices, 2 vertices to weld"),
            std::string::npos)
      << r.out;
  const std::string out = (dir_ / "soup.xsi").string();
  r = run("convert " + obj + " " + out +
          " --weld --fix-winding --normals=smooth:30 --scale=2 --simplify=0.5 --optimise");
  ASSERT_EQ(r.code, 0) << r.err;
  // Welding removes the two doubles, so 9 vertices become 7, with the unused one still among them.
  // The squares then share an edge and count as one piece, in which one face is turned. It has
  // open borders, hence 0 closed. Two squares are four triangles, which explains why the
  // simplified count is higher than the one before it.
  const std::vector<std::string> notes = {
      "weld: 9 -> 7 vertices, 2 -> 2 faces",
      "fix winding: 1 faces turned round in 1 pieces (0 closed)",
      "normals: smooth within 30 degrees, 7 normals",
      "scale: 2 times, 1 meshes",
      "simplify: 2 -> 4 faces",  // in triangles, which the borders keep
      "optimise: "};
  // Each search starts where the previous note was found, so notes in the wrong order fail. When
  // one is missing, `at` stays where it was and the remaining notes are still looked for.
  std::size_t at = 0;
  for (const std::string& note : notes) {
    const std::size_t found = r.err.find(out + ": " + note, at);
    EXPECT_NE(found, std::string::npos) << note << "\n" << r.err;
    at = found == std::string::npos ? at : found;
  }
  r = run("info --json " + out);
  EXPECT_NE(r.out.find("\"unusedVertices\":0,\"weldableVertices\":0"), std::string::npos) << r.out;

  // The same input and output were converted successfully just before, so a code of 2 can only
  // come from the option added here. Each one has a value it does not take, such as an angle of
  // 200, a scale of 0 or any value at all for --flip.
  for (const char* bad : {"--weld=-1", "--normals=round", "--normals=smooth:200", "--scale=0",
                          "--mirror=w", "--simplify=2", "--max-faces=many", "--flip=yes"}) {
    r = run("convert " + obj + " " + out + " " + bad);
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("takes"), std::string::npos) << bad << "\n" << r.err;
  }
}

// Files that crash or hang the importer fail alone: the batch converts every other file, then
// names each file it did not convert with the cause, and exits 1.
TEST_F(Tool, ABatchConvertsEveryFileItCanAndSaysWhichFailed) {
  const fs::path in = dir_ / "in";
  fs::create_directories(in);
  // Each bracket opens another array inside the last, so a parser that calls itself for each level
  // would need 200000 nested calls. This is the file expected to bring the importer down.
  std::ofstream(in / "brackets.gltf") << std::string(200000, '[');
  std::ofstream(in / "plain.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  std::ofstream(in / "refused.ply") << "not a model";
  // Good files stand between the bad ones, so a batch that stopped at its first failure would miss
  // x_form.x and plain.obj.
  const std::string inputs = (in / "brackets.gltf").string() + " " + model("x_form.x") + " " +
                             (in / "refused.ply").string() + " " + (in / "plain.obj").string() +
                             " " + model("bad_number.x");
  const fs::path out = dir_ / "out";
  const ToolRun r = run("convert -j 2 " + inputs + " -o " + out.string());
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(fs::exists(out / "x_form.xsi"));
  EXPECT_TRUE(fs::exists(out / "plain.xsi"));
  EXPECT_FALSE(fs::exists(out / "brackets.xsi"));
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer ends the crashing child with an exit code of its own.
  const char* const crashed = "failed";
#else
  const char* const crashed = "crashed";
#endif
  // The closing list follows the order of the inputs, not the order in which the jobs end, and
  // gives each file its own cause: a crash, a refusal, or a load that ended early.
  const std::string summary = (in / "brackets.gltf").string() + ": not converted: " + crashed +
                              "\n" + (in / "refused.ply").string() + ": not converted: refused\n" +
                              model("bad_number.x") + ": not converted: ended early\n";
  // The sizes are unsigned, so a shorter standard error would make the subtraction below wrap
  // round to a huge position. This stops the test before that.
  ASSERT_GE(r.err.size(), summary.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - summary.size()), summary) << r.err;
  EXPECT_NE(r.err.find("This file made the importer fail: it "), std::string::npos) << r.err;
}

// A batch on several threads writes the same files and prints the same messages, in the order of
// the inputs, as on one; a progress line appears only on a terminal.
TEST_F(Tool, ConvertsABatchOnSeveralThreads) {
  std::string inputs;
  for (int copy = 0; copy < 4; ++copy) {
    for (const char* name : {"x_form.x", "bad_number.x", "two_children.xsi", "binary.x"}) {
      // The number in front, as in "0-x_form.x", keeps the four copies apart. Equal names would
      // lead to equal outputs, and the batch would be refused as a whole.
      std::string file = std::to_string(copy);
      file.append("-").append(name);
      const fs::path in = dir_ / "in" / file;
      fs::create_directories(in.parent_path());
      fs::copy_file(model(name), in);
      inputs.append(" ").append(in.string());
    }
  }
  auto convert = [&](const char* jobs, const char* folder) {
    std::string args = "convert -j ";
    args.append(jobs).append(inputs).append(" -o ").append((dir_ / folder).string());
    return args;
  };
  const ToolRun one = run(convert("1", "one"));
  const ToolRun many = run(convert("5", "many"));
  EXPECT_EQ(one.code, 1);
  EXPECT_EQ(many.code, 1);
  // The same messages in the same order, each output named by its own folder.
  std::string manyAsOne = many.err;
  const std::string manyFolder = (dir_ / "many").string(), oneFolder = (dir_ / "one").string();
  // Replaces the folder name wherever it occurs. The next search begins behind the text just put
  // in, so replaced text is not looked at again.
  for (auto at = manyAsOne.find(manyFolder); at != std::string::npos;
       at = manyAsOne.find(manyFolder, at + oneFolder.size())) {
    manyAsOne.replace(at, manyFolder.size(), oneFolder);
  }
  EXPECT_EQ(manyAsOne, one.err);
  EXPECT_NE(one.err.find("0-bad_number.x"), std::string::npos) << one.err;
  // 0-binary.x is the fourth input and 1-bad_number.x the sixth, so their messages must come in
  // this order.
  EXPECT_LT(one.err.find("0-binary.x"), one.err.find("1-bad_number.x")) << one.err;
  EXPECT_EQ(one.err.find('\r'), std::string::npos) << "no progress line into a file";
  std::size_t written = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "one")) {
    const fs::path twin = dir_ / "many" / entry.path().filename();
    ASSERT_TRUE(fs::exists(twin)) << twin;
    EXPECT_EQ(slurp(entry.path()), slurp(twin)) << twin;
    ++written;
  }
  // Of the four models in each of the four copies, two can be converted, x_form.x and
  // two_children.xsi, which makes 8 files. The count also guards against an empty folder, for
  // which the loop would compare nothing.
  EXPECT_EQ(written, 8u);

  // On a terminal (script gives the tool one), the count of files done, cleared at the end.
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script command";
  const std::string tty = (dir_ / "tty").string();
  // script runs the quoted command on a terminal of its own and, with -e, passes on its exit code,
  // which the check below needs. The recording goes to /dev/null, and what the terminal showed is
  // redirected into the file tty.
  std::string command = "script -qfec '";
  command.append(CME_BINARY_DIR).append("/bin/corvanta-model ").append(convert("3", "tty-out"));
  command.append("' /dev/null >").append(tty);
  ASSERT_NE(std::system(command.c_str()), 0) << "one input fails";
  const std::string screen = slurp(tty);
  // A carriage return followed by ESC [K goes back to the start of the line and erases it, so each
  // count replaces the one before. 4 copies of 4 models make the 16 files.
  EXPECT_NE(screen.find("\r\x1b[K16 of 16 files done"), std::string::npos) << screen;
  // The count is cleared before the closing list of the files not converted.
  const std::size_t cleared = screen.rfind("\r\x1b[K");
  ASSERT_NE(cleared, std::string::npos) << screen;
  EXPECT_EQ(screen.find("files done", cleared), std::string::npos) << screen;
  EXPECT_NE(screen.find("0-bad_number.x: not converted: ended early", cleared), std::string::npos)
      << screen;
}

// -j N runs N files at once: the tool's test meeting holds each of the first N jobs until N have
// begun, which never happens one after another (the jobs then fail, saying so).
TEST_F(Tool, ConvertWithNJobsRunsNFilesAtOnce) {
  std::string inputs;
  // Names made by appending: GCC 12 warns falsely on "literal" + a string here.
  const auto name = [](int i, const char* extension) {
    std::string text = "m";
    text += std::to_string(i);
    text += extension;
    return text;
  };
  // Six files are more than the four that have to meet, so the run also shows that jobs after the
  // meeting go through.
  for (int i = 0; i < 6; ++i) {
    const fs::path in = dir_ / name(i, ".x");
    fs::copy_file(model("x_form.x"), in);
    inputs += ' ';
    inputs += in.string();
  }
#ifdef _WIN32
  _putenv_s("CME_TEST_BATCH_MEETING", "4");
#else
  // The variable is set in the test's own process and reaches the tool through the environment it
  // inherits. It is removed right after the run so that later tests in this process do not wait
  // for a meeting.
  setenv("CME_TEST_BATCH_MEETING", "4", 1);
#endif
  const ToolRun r = run(
      std::string("convert -j 4").append(inputs).append(" -o ").append((dir_ / "out").string()));
#ifdef _WIN32
  _putenv_s("CME_TEST_BATCH_MEETING", "");
#else
  unsetenv("CME_TEST_BATCH_MEETING");
#endif
  EXPECT_EQ(r.code, 0) << r.err;
  // The files' own notes (the vertex colours the reader passes over), and no job that waited.
  EXPECT_EQ(r.err.find("never ran at once"), std::string::npos) << r.err;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(fs::exists(dir_ / "out" / name(i, ".xsi"))) << i;
}

// A pyramid whose base is 4 by 2 and whose tip stands 3 high off its centre, so that each axis
// shows another outline; its normals point away from its middle, so smooth shading differs from
// flat.
constexpr const char* kPyramid = R"(xof 0302txt 0032
Frame pyramid {
 Mesh p {
  4;
  0;0;0;, 4;0;0;, 0;2;0;, 1;0.5;3;;
  4;
  3;0,2,1;, 3;0,1,3;, 3;1,2,3;, 3;2,0,3;;
  MeshMaterialList {
   1; 1; 0;;
   Material { 0.8;0.6;0.2;1.0;; 10.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
  }
  MeshNormals {
   4;
   -0.77;-0.38;-0.46;, 0.94;-0.21;-0.26;, -0.62;0.69;-0.37;, -0.11;-0.05;0.99;;
   4;
   3;0,2,1;, 3;0,1,3;, 3;1,2,3;, 3;2,0,3;;
  }
 }
}
)";

// Each of render's options changes the picture as it says, against the picture of no options.
TEST_F(Tool, RenderOptionsEachChangeThePicture) {
  const std::string pyramid = scratch_->write("pyramid.x", std::string(kPyramid));
  int n = 0;
  // Renders the pyramid into a new file on each call, numbered by n, so that no picture overwrites
  // another. The checks inside are EXPECT because ASSERT returns without a value, which a lambda
  // that returns an image cannot do. An unreadable picture therefore gives an empty image and the
  // test goes on.
  auto picture = [&](const std::string& options) {
    const std::string png = (dir_ / ("p" + std::to_string(n++) + ".png")).string();
    const ToolRun r = run("render " + pyramid + " " + png + " --size 96x64 " + options);
    EXPECT_EQ(r.code, 0) << options << "\n" << r.err;
    std::optional<cme::Image> image = cme::ReadPng(png);
    EXPECT_TRUE(image) << options;
    if (!image) return cme::Image();
    EXPECT_EQ(image->width(), 96) << options;
    EXPECT_EQ(image->height(), 64) << options;
    return *image;
  };
  // The width of what differs from the background (the corner pixel).
  auto modelWidth = [](const cme::Image& image) {
    // These starting values make a picture without a model come out below zero: at a width of 96
    // it gives -1 - 96 + 1 = -96, so the checks for more than 0 fail as they should. The corner
    // pixel must be background for this to work.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.at(x, y) == image.at(0, 0)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    return right - left + 1;
  };
  const cme::Image standard = picture("");
  ASSERT_GT(modelWidth(standard), 0) << "the model is in the picture";
  // Options are compared with the standard picture and with the others of their own group, so two
  // planes that gave the same view would be noticed. Pictures of different groups are not
  // compared.
  const std::vector<std::vector<std::string>> differing = {
      {"--plane xy", "--plane xz", "--plane zy"},
      {"--mode wire", "--mode flat"},
  };
  for (const std::vector<std::string>& group : differing) {
    std::vector<cme::Image> pictures;
    for (const std::string& options : group) {
      pictures.push_back(picture(options));
      EXPECT_GT(modelWidth(pictures.back()), 0) << options;
      EXPECT_FALSE(pictures.back() == standard) << options;
      // The newest picture is last in the list, and the bound i + 1 leaves it out so that it is
      // not compared with itself.
      for (std::size_t i = 0; i + 1 < pictures.size(); ++i)
        EXPECT_FALSE(pictures[i] == pictures.back()) << group[i] << " and " << options;
    }
  }
  // Compares the pictures for full equality, so two runs with the same settings have to give the
  // same pixels.
  EXPECT_TRUE(picture("--mode smooth") == standard) << "smooth is the default";
  // The farther the camera, the smaller the model.
  const int near = modelWidth(picture("--distance 8")), far = modelWidth(picture("--distance 30"));
  EXPECT_GT(near, far);
  EXPECT_GT(far, 0);
}

TEST_F(Tool, WorksOnFilesInAFolderNamedWithLettersBeyondAscii) {
  const std::string folder = cme::Utf8FromPath(dir_) + "/Mod\u00e8les \u00fc \u6a21\u578b";
  fs::create_directories(cme::PathFromUtf8(folder));
  fs::copy_file(model("x_form.x"), cme::PathFromUtf8(folder + "/Kiste.x"));
  const std::string out = folder + "/Kiste \u00e4.xsi";
  // The folder and the output name both contain spaces, so the paths are put in quotes to arrive
  // as one argument each.
  ToolRun r = run("convert \"" + folder + "/Kiste.x\" \"" + out + "\"");
  ASSERT_EQ(r.code, 0) << r.err;
  cme::Model converted;
  ASSERT_TRUE(cme::ReadModelFile(out, converted).ok());
  EXPECT_EQ(converted.root.vertices.size(), 4u);
  r = run("info \"" + out + "\"");
  EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
