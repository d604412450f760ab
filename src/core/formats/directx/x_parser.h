// The data objects of a DirectX file as the parser finds them, before they become a Model: frames
// with their items in file order, meshes, materials, animations and the references between
// them, each with where it starts. The builder (x_build.cpp) resolves the references and makes
// the frame tree; keeping the two apart lets a reference name an object defined later.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/formats/directx/x_tokenizer.h"
#include "core/formats/import_report.h"
#include "core/scene/frame.h"
#include "core/scene/material.h"
#include "core/scene/model.h"

namespace cme::x {

struct Ref {
  std::string name;
  std::size_t pos = 0;
};

struct XMaterial {
  std::string name;
  MaterialData data;
  std::string texturePath;  // as written, before its folders are dropped
  std::size_t pos = 0;
  bool used = false;
};

// A material slot of a mesh: a material of its own or a reference to a named one.
struct Slot {
  int material = -1;  // into XFile::materials
  Ref ref;
};

struct XMesh {
  std::string name;
  std::size_t pos = 0;
  Frame mesh;  // vertices, faces and the sub-records with their presence flags
  bool hasMaterialList = false;
  int declaredMaterials = 0;
  std::vector<Slot> slots;
  // Coordinates or colours per vertex, whose corners are the mesh's faces: copied once parsed.
  bool facesForCoords = false;
  bool facesForColours = false;
  int uses = 0;  // references to it from frames
};

struct Item {
  enum Kind { FrameItem, MeshItem, RefItem } kind = FrameItem;
  int index = 0;  // into frames, meshes or refs
};

struct XFrame {
  std::string name;
  std::size_t pos = 0;
  FrameTransformMatrix matrix;
  std::vector<Item> items;
  int uses = 0;
};

struct XKey {
  int keyType = 0;
  std::vector<TimedFloatKeys> keys;
};

struct XAnimation {
  Ref target;
  std::size_t pos = 0;
  std::vector<XKey> keys;
};

// What the parser passed over, by object name: how many and where the first one was.
struct PassedOver {
  std::size_t count = 0;
  std::size_t firstPos = 0;
};

struct XFile {
  std::deque<XFrame> frames;
  std::deque<XMesh> meshes;
  std::vector<XMaterial> materials;
  std::vector<Ref> refs;
  std::vector<XAnimation> animations;
  std::vector<Item> top;          // top-level frames, meshes and references, in file order
  std::vector<int> topMaterials;  // named materials at the top level
  std::map<std::string, PassedOver> passedOver;
  int ticksPerSecond = 0;  // AnimTicksPerSecond, 0 when the file gives none
  ImportReport notes;      // positions as offsets; made lines or offsets by the reader
};

// Maps the pages of fresh memory on several threads where the system can, as
// TextSource::prepareForWriting does on one: for the tens of megabytes of a long list, one
// thread alone would take about as long as reading the list. The same for the room reserved
// behind the elements of a list.
void PrepareForWritingInParallel(char* begin, std::size_t bytes);
template <class T>
void PrepareRoomInParallel(std::vector<T>& list) {
  PrepareForWritingInParallel(reinterpret_cast<char*>(list.data() + list.size()),
                              (list.capacity() - list.size()) * sizeof(T));
}

// Reads every object of `tokens` into `file`. Stops at the first fault (tokens.failed()), with
// everything before it kept; an end of the data inside open objects closes them with a note.
void ParseObjects(Tokenizer& tokens, XFile& file);

// Objects the model has no place for that the format defines (skin weights, effect instances):
// listed as such; other names are listed as unknown objects.
bool IsKnownPassedOver(std::string_view name);

// Makes the model of a parsed file: resolves references, turns meshes at the top level and the
// meshes of frames with several into frames of their own, merges identical materials (loading
// each kept material's texture from `folder` or the current directory when `loadTextures`, as
// the strict reader does: through one TextureSet, within its budget), gives animation keys to
// their frames and computes every frame's derived data. Adds notes to `file.notes` for what it
// converts, repairs or passes over, and for each texture left white over the budget.
void BuildModel(XFile& file, Model& model, const std::string& folder, bool loadTextures);

}  // namespace cme::x
