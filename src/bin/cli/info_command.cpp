// `info`: the structure of a model (frame tree, option flags, mesh counts, material slots and
// the merged material list), as text or as JSON: one object for one file, an array of them for
// several.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bin/cli/command.h"
#include "bin/cli/model_loading.h"
#include "core/animation/frame_pose.h"
#include "core/animation/key_channel.h"
#include "core/formats/format_constants.h"
#include "core/mesh/mesh_report.h"
#include "core/scene/frame_cursor.h"

namespace cme::cli {

namespace {

// One row of the frame tree, flattened in the order of the walk. `frame` points into the model, so
// the model must outlive the rows and keep its tree unchanged while they are used. `parent` is an
// index into the same rows, -1 at depth 0.
struct FrameRow {
  const Frame* frame;
  int depth;
  int parent;
};

// Parents are worked out from the depths alone: depths 0, 1, 2, 1 give parents -1, 0, 1, 0. The
// loop tests after its body, so the frame the cursor starts on has a row even when it is the only
// one.
std::vector<FrameRow> frameRows(Frame& root) {
  std::vector<FrameRow> rows;
  std::vector<int> lastAtDepth;  // the row index of the latest frame at each depth
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    const int d = cursor.depth;
    // The parent is the latest row one level up. This relies on the walk reaching a parent before
    // its children, so that entry d - 1 exists whenever d is above 0.
    rows.push_back({&cursor.GetFramePtr(), d, d == 0 ? -1 : lastAtDepth[d - 1]});
    // Deeper entries belong to a branch the walk has left and are cut off. In the example above,
    // the fourth row shrinks the list from three entries to two, then takes over entry 1.
    lastAtDepth.resize(static_cast<std::size_t>(d) + 1);
    lastAtDepth[d] = static_cast<int>(rows.size()) - 1;
  } while (cursor.IncRenderList());
  return rows;
}

// Elements left in a list whose flag is off are reported as 0.
template <class List>
std::size_t countIf(bool present, const List& list) {
  return present ? list.size() : 0;
}

// Faces of every kind that name an element outside their list: kept in the model so a save
// writes them back, but skipped by everything that draws or computes with them.
std::size_t badFaces(const Frame& f, std::size_t materialCount) {
  // Counts faces, not indices: with 4 vertices, a face of 0, 7, 9 counts once because the search
  // stops at its first bad index.
  const auto outside = [](const std::vector<FaceP>& faces, std::size_t size) {
    std::size_t n = 0;
    for (const FaceP& face : faces) {
      for (int i : face.indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= size) {
          ++n;
          break;
        }
      }
    }
    return n;
  };
  // The lists are added up, so a face with a bad vertex index and a bad normal index adds 2. A
  // list whose flag is off is not looked at.
  std::size_t n = 0;
  if (f.hasMesh) n += outside(f.faces, f.vertices.size());
  if (f.hasNormals) n += outside(f.normals.faceNormalIndices, f.normals.normals.size());
  if (f.hasTextureCoords) {
    n += outside(f.textureCoords.textureFaces, f.textureCoords.textureCoords.size());
  }
  if (f.hasVertexColors) {
    n += outside(f.vertexColors.colorFaces, f.vertexColors.vertexColors.size());
  }
  // Two levels are checked: the slot of a face must lie within this frame's materials, and each of
  // those must lie within the merged list of the model.
  if (f.hasMaterialList) {
    for (int slot : f.materialList.faceIndexes) {
      if (slot < 0 || static_cast<std::size_t>(slot) >= f.materialList.materials.size()) ++n;
    }
    for (int m : f.materialList.materials) {
      if (m < 0 || static_cast<std::size_t>(m) >= materialCount) ++n;
    }
  }
  return n;
}

// One count per slot, in the order of materialList.materials, and empty without a material list.
// Both printers pair the two lists by index, so their sizes must stay equal.
std::vector<std::size_t> facesPerSlot(const Frame& f) {
  std::vector<std::size_t> counts(f.hasMaterialList ? f.materialList.materials.size() : 0);
  for (std::size_t face = 0; face < f.faces.size(); ++face) {
    const int slot = FaceSlot(f.materialList, face);
    // A face with a slot outside the list is left out rather than counted past the end, so the
    // counts can add up to less than the number of faces.
    if (slot >= 0 && static_cast<std::size_t>(slot) < counts.size()) ++counts[slot];
  }
  return counts;
}

// The shortest decimal text that reads back as the same float, with a point whatever the locale:
// 0.1f gives 0.1. JSON has no infinity or NaN, so these become null, and the text listing shows
// the same word.
std::string number(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  // to_chars writes no terminating zero, hence the string built from a range. 32 characters are
  // more than the shortest form of a float needs.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  // The bytes are taken as unsigned: where char is signed, 0xE9 would be negative and print as
  // ffffffe9 instead of 00e9.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Names are 8-bit text; bytes outside ASCII are given as the Latin-1 characters.
      char buf[8];
      // The escape is six characters and a terminator, which fits the 8 bytes.
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string jsonVector(const Vector& v) {
  std::string out = "[";
  out.append(number(v.x)).append(",").append(number(v.y)).append(",").append(number(v.z));
  return out.append("]");
}

// Values 3 and 5 give [3,5]; an empty list gives [].
template <class List>
std::string jsonList(const List& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(list[i]);
  }
  out += ']';
  return out;
}

// Writes one object without a line end, since runInfo decides what separates or follows it. Free
// text goes through jsonString and floats through number, which keeps quotes, control bytes and
// non-finite values from breaking the syntax.
void printJson(const std::string& file, Model& model, const ImportReport& report,
               std::ostream& out) {
  out << "{\"file\":" << jsonString(file) << ",\"reader\":" << jsonString(report.reader)
      << ",\"frames\":[";
  const auto rows = frameRows(model.root);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Frame& f = *rows[i].frame;
    if (i) out << ',';
    // "parent" is an index into this same "frames" array. "materialSlots" and "faceSlots" have
    // equal lengths and match entry by entry.
    out << "{\"name\":" << jsonString(f.name) << ",\"depth\":" << rows[i].depth
        << ",\"parent\":" << rows[i].parent << ",\"flags\":\"" << FlagLetters(f)
        << "\",\"hasMesh\":" << (f.hasMesh ? "true" : "false")
        << ",\"vertices\":" << countIf(f.hasMesh, f.vertices)
        << ",\"faces\":" << countIf(f.hasMesh, f.faces)
        << ",\"normals\":" << countIf(f.hasNormals, f.normals.normals)
        << ",\"textureCoords\":" << countIf(f.hasTextureCoords, f.textureCoords.textureCoords)
        << ",\"vertexColors\":" << countIf(f.hasVertexColors, f.vertexColors.vertexColors)
        << ",\"animationKeys\":" << countIf(f.hasAnimation, f.animationKey.keys)
        << ",\"materialSlots\":"
        << jsonList(f.hasMaterialList ? f.materialList.materials : std::vector<int>{})
        << ",\"faceSlots\":" << jsonList(facesPerSlot(f));
    // A frame without a mesh is not measured; a default report takes its place, so that the three
    // keys are present in every frame object.
    const MeshReport mesh = f.hasMesh ? MeasureMesh(f) : MeshReport{};
    out << ",\"degenerateFaces\":" << mesh.degenerateFaces
        << ",\"unusedVertices\":" << mesh.unusedVertices
        << ",\"weldableVertices\":" << mesh.weldable << '}';
  }
  out << "],\"materials\":[";
  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    const MaterialData& m = model.materials[i];
    if (i) out << ',';
    // "textureSize" is [0,0] when no texture is held in memory, even if "hasTexture" is true.
    out << "{\"diffuse\":" << jsonVector(m.diffuse) << ",\"alpha\":" << number(m.alpha)
        << ",\"power\":" << number(m.power) << ",\"specular\":" << jsonVector(m.specular)
        << ",\"emissive\":" << jsonVector(m.emissive) << ",\"ambient\":" << jsonVector(m.ambient)
        << ",\"shadingModel\":" << m.shadingModel
        << ",\"hasTexture\":" << (m.hasTexture ? "true" : "false")
        << ",\"textureFile\":" << jsonString(m.textureFile) << ",\"textureSize\":["
        << (m.texture ? m.texture->width : 0) << ',' << (m.texture ? m.texture->height : 0) << "]}";
  }
  out << ']';
  const AnimationSummary animation = SummarizeAnimation(model.root);
  // The whole "animation" key is left out when no frame has a channel, so a reader of the output
  // must treat it as optional.
  if (!animation.channels.empty()) {
    out << ",\"animation\":{\"ticksPerSecond\":" << TicksPerSecond(model)
        << ",\"firstTime\":" << animation.firstTime << ",\"lastTime\":" << animation.lastTime
        << ",\"frames\":[";
    for (std::size_t i = 0; i < animation.channels.size(); ++i) {
      const FrameChannel& c = animation.channels[i];
      if (i) out << ',';
      out << "{\"name\":" << jsonString(c.name) << ",\"frame\":" << c.walkIndex
          << ",\"keyType\":" << c.keyType << ",\"type\":" << jsonString(KeyTypeName(c.keyType))
          << ",\"played\":" << (c.played ? "true" : "false") << ",\"keys\":" << c.keyCount
          << ",\"firstTime\":" << c.firstTime << ",\"lastTime\":" << c.lastTime << '}';
    }
    out << "]}";
  }
  out << ",\"notes\":[";
  for (std::size_t i = 0; i < report.notes.size(); ++i) {
    const ImportNote& n = report.notes[i];
    if (i) out << ',';
    out << "{\"kind\":" << jsonString(NoteKindName(n.kind));
    // A note carries a line, an offset or neither, depending on `at`.
    if (n.at == NoteAt::Line) out << ",\"line\":" << n.position;
    if (n.at == NoteAt::Offset) out << ",\"offset\":" << n.position;
    out << ",\"text\":" << jsonString(NoteText(n)) << '}';
  }
  out << "]}";
}

std::string text(const Vector& v) { return number(v.x) + " " + number(v.y) + " " + number(v.z); }

// The animated frames with their channels; nothing for a model without animation.
void printAnimation(Model& model, std::ostream& out) {
  const AnimationSummary animation = SummarizeAnimation(model.root);
  if (animation.channels.empty()) return;
  out << "animation (" << animation.channels.size()
      << (animation.channels.size() == 1 ? " frame, " : " frames, ") << TicksPerSecond(model)
      << " ticks per second";
  // There can be channels without a single key; the range of ticks is then left out.
  if (animation.hasKeys) out << ", ticks " << animation.firstTime << " to " << animation.lastTime;
  out << "):\n";
  for (const FrameChannel& c : animation.channels)
    out << "  " << (c.name.empty() ? "(unnamed)" : c.name) << "  " << ChannelText(c) << '\n';
}

void printText(const std::string& file, Model& model, std::ostream& out) {
  const auto rows = frameRows(model.root);
  out << file << "\nframes (" << rows.size() << "):\n";
  for (const FrameRow& row : rows) {
    const Frame& f = *row.frame;
    // Two spaces, and two more per level: a frame at depth 2 is indented by 6.
    out << std::string(2 + 2 * static_cast<std::size_t>(row.depth), ' ')
        << (f.name.empty() ? "(unnamed)" : f.name);
    const std::string flags = FlagLetters(f);
    if (!flags.empty()) out << "  [" << flags << ']';
    // The counts below belong to the mesh; a frame without one shows just its name and flags here.
    if (f.hasMesh) {
      out << "  mesh: " << f.vertices.size() << " vertices, " << f.faces.size() << " faces";
      if (f.hasNormals) out << ", " << f.normals.normals.size() << " normals";
      if (f.hasTextureCoords) {
        out << ", " << f.textureCoords.textureCoords.size() << " texture coordinates";
      }
      if (f.hasVertexColors) {
        out << ", " << f.vertexColors.vertexColors.size() << " vertex colours";
      }
      if (f.hasAnimation) out << ", " << f.animationKey.keys.size() << " animation keys";
      if (f.hasMaterialList) {
        const auto perSlot = facesPerSlot(f);
        out << "; material slots:";
        // Each slot gives its material's index in the merged list, then its faces, as in "3 (12
        // faces)". facesPerSlot has an entry for each material here, so `s` fits both lists.
        for (std::size_t s = 0; s < perSlot.size(); ++s) {
          out << ' ' << f.materialList.materials[s] << " (" << perSlot[s] << " faces)";
        }
      }
      // Bad indices are mentioned only when there are some, while the counts from MeasureMesh are
      // printed even when they are 0.
      const std::size_t bad = badFaces(f, model.materials.size());
      if (bad) out << "; " << bad << " faces with indices outside their lists";
      const MeshReport mesh = MeasureMesh(f);
      out << "; " << mesh.degenerateFaces << " degenerate faces, " << mesh.unusedVertices
          << " unused vertices, " << mesh.weldable << " vertices to weld";
    }
    out << '\n';
  }
  printAnimation(model, out);
  out << "materials (" << model.materials.size() << "):\n";
  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    const MaterialData& m = model.materials[i];
    out << "  " << i << ": diffuse " << text(m.diffuse) << ", alpha " << number(m.alpha)
        << ", power " << number(m.power) << ", specular " << text(m.specular) << ", emissive "
        << text(m.emissive) << ", ambient " << text(m.ambient) << ", shading model "
        << m.shadingModel;
    if (m.hasTexture) {
      out << ", texture " << m.textureFile << " (" << m.texture->width << " x " << m.texture->height
          << ')';
    }
    out << '\n';
  }
}

constexpr const char* kUsage =
    "[--json] [--strict] [--axes auto|y-up|z-up|none] [--textures tga] FILE...";

// All arguments are parsed before the first file is loaded, so an option placed after a file name
// still applies to it, and a wrong option ends the command before it has printed anything to
// `out`.
int runInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  std::vector<std::string> files;
  ImportOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Tried first, because import options start with '-' too and would be refused below as
    // unknown. It moves `i` on when the option has a value of its own.
    if (const int taken = TakeImportOption(args, i, options, err)) {
      if (taken < 0) return kExitUsage;
    } else if (a == "--json") {
      json = true;
    } else if (a.size() > 1 && a[0] == '-') {
      err << "corvanta-model info: unknown option " << a << '\n';
      return kExitUsage;
    } else {
      // A lone "-" also gets here and is taken as a file name.
      files.push_back(a);
    }
  }
  if (files.empty()) {
    err << "Usage: corvanta-model info " << kUsage << '\n';
    return kExitUsage;
  }
  // info only prints: --textures tga says what a conversion would write.
  options.onlySayConversions = true;
  // One failure decides the exit code of the whole run, but the loop still goes on to the
  // remaining files.
  int status = kExitOk;
  // Several files give one JSON array of their objects, so that the output is one document.
  const bool array = json && files.size() > 1;
  // Tells whether an object has been printed, not whether a file has been tried: when the first of
  // three files is refused, the second must not start with a comma.
  bool first = true;
  if (array) out << '[';
  for (const std::string& file : files) {
    Model model;
    ImportReport report;
    // Messages go to `err`, which leaves `out` to the JSON; `report` keeps the notes for
    // printJson.
    const LoadResult r = LoadForCommand(file, model, err, options, &report);
    if (r.status != LoadStatus::Loaded) status = kExitFailed;
    // A load that ended early still shows what was read.
    if (r.status != LoadStatus::Loaded && r.status != LoadStatus::EndedEarly) continue;
    if (json) {
      if (array && !first) out << ",\n";
      first = false;
      printJson(file, model, report, out);
      if (!array) out << '\n';
    } else {
      printText(file, model, out);
    }
  }
  // When every file was refused this still completes an empty array, whereas a single refused file
  // prints nothing on `out`.
  if (array) out << "]\n";
  return status;
}

}  // namespace

// runInfo receives the arguments without the command name, which main removes first.
Command InfoCommand() {
  return {"info", kUsage,
          "print the frame tree and the materials of each model (--json: one JSON object, an "
          "array of them for several files)",
          runInfo};
}

}  // namespace cme::cli
