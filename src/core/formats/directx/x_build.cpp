// From the parsed objects of a DirectX file to a Model (see BuildModel in x_parser.h).
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

#include "core/animation/key_channel.h"
#include "core/formats/directx/x_parser.h"
#include "core/formats/finite_values.h"
#include "core/formats/format_constants.h"
#include "core/scene/derived.h"
#include "core/scene/frame_cursor.h"
#include "core/scene/material.h"
#include "core/textures/texture_file.h"

namespace cme::x {

namespace {

// Builds the scene model from the parsed objects. Builder::run first indexes materials, meshes and
// frames by name and counts references, since those counts decide which top-level objects are
// placed. It then makes the frame tree recursively through frame(), meshFrame() and attachMesh(),
// which add materials to the model as they go. Animations are matched to frames by name once the
// tree rests in the model, and derived values come last. Two budgets shared by these methods limit
// how far repeated references can multiply the contents, and most things repaired, converted or
// left out become notes on the file.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// A frame's name and option letters as the file gives them, by the rule of the strict reader:
// lower case, an optional "frm-" prefix, then "__" and the letters e, 2, h, g.
struct FrameName {
  std::string name;
  LetterOptions flags;
};
// For example "FRM-Arm__2h" becomes "arm__2h" without its prefix; the "__" is found at 3, so the
// name is "arm" and the letters passed on are "2h".
FrameName frameName(std::string_view raw) {
  FrameName n;
  std::string s = lower(raw);
  if (s.rfind("frm-", 0) == 0) s.erase(0, 4);
  // The search starts at the second character, so a name that begins with "__" is not cut down to
  // nothing: "__e" stays whole as a name and sets no options.
  const std::size_t suffix = s.find("__", s.empty() ? 0 : 1);
  n.name = s.substr(0, suffix);
  if (suffix == std::string::npos) return n;
  n.flags = ParseFlagLetters(std::string_view(s).substr(suffix + 2));
  return n;
}

// Has to run before attachMesh, which looks at the frame's emissive option when it makes the
// materials.
void applyName(Frame& f, const FrameName& n) {
  f.name = n.name;
  n.flags.applyTo(f);
}

// Works on the caller's own copy of the data, so the parsed material keeps its colours for meshes
// in frames that are not emissive.
void exchangeColours(MaterialData& m) {
  for (Vector* c : {&m.diffuse, &m.specular, &m.emissive, &m.ambient}) ExchangeEmissiveColour(*c);
}

AnimationKey MergedKeys(const std::vector<XKey>& keys, const FrameTransformMatrix& own) {
  std::vector<AnimationKey> channels;
  channels.reserve(keys.size());
  for (const XKey& k : keys) channels.push_back({k.keyType, k.keys});
  return MergeChannels(channels, own);
}

// No vector index reaches this value; it marks a frame without a parent and ends the climb through
// the parents in run().
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Serves for one run: mesh data and key lists are moved out of the XFile where possible, so a
// second run would find them emptied. The file and the model are held by reference and must
// outlive it.
class Builder {
 public:
  Builder(XFile& f, Model& model, std::string folder, bool loadTextures)
      : f_(f), model_(model), folder_(std::move(folder)), loadTextures_(loadTextures) {
    std::size_t geometry = 0;
    for (const XMesh& m : f_.meshes) geometry += cost(m);
    // References may repeat objects, and objects that refer to others repeat those: a bound on
    // what all the copies together may hold, so that no file makes more than a few times its
    // own contents.
    frameBudget_ = 4 * (f_.frames.size() + f_.meshes.size() + f_.refs.size()) + 64;
    // A lone mesh of cost 1000 gives 4 * 1000 + 4096 = 8096, enough for eight copies; a ninth is
    // passed over. The fixed part leaves small files room to repeat their meshes more often.
    geometryBudget_ = 4 * geometry + 4096;
  }

  void run() {
    for (std::size_t i = 0; i < f_.materials.size(); ++i) {
      // emplace keeps the first object of a name, so later ones of the same name can't be reached
      // by reference. Unnamed objects are left out, as nothing can refer to them.
      if (!f_.materials[i].name.empty()) materialByName_.emplace(f_.materials[i].name, i);
    }
    for (std::size_t i = 0; i < f_.meshes.size(); ++i) {
      if (!f_.meshes[i].name.empty()) meshByName_.emplace(f_.meshes[i].name, i);
    }
    for (std::size_t i = 0; i < f_.frames.size(); ++i) {
      if (!f_.frames[i].name.empty()) frameByName_.emplace(f_.frames[i].name, i);
    }
    // Objects that frames refer to are definitions: they are placed where they are referred
    // to, not also at the top level.
    // A frame that only its own subtree refers to is no definition of that kind.
    std::vector<std::size_t> parent(f_.frames.size(), kNone);
    for (std::size_t i = 0; i < f_.frames.size(); ++i) {
      for (const Item& item : f_.frames[i].items) {
        if (item.kind == Item::FrameItem) parent[static_cast<std::size_t>(item.index)] = i;
      }
    }
    for (std::size_t i = 0; i < f_.frames.size(); ++i) {
      for (const Item& item : f_.frames[i].items) {
        if (item.kind != Item::RefItem) continue;
        const Ref& r = f_.refs[static_cast<std::size_t>(item.index)];
        // Meshes are looked up before frames, as in frame(); the two must agree, or an object
        // would be counted here and another one placed there.
        if (auto m = meshByName_.find(r.name); m != meshByName_.end()) {
          ++f_.meshes[m->second].uses;
        } else if (auto fr = frameByName_.find(r.name); fr != frameByName_.end()) {
          bool inside = false;
          // Climbs from the referring frame through its parents. If frame A holds B and B refers
          // to {A}, the climb goes B, then A, and finds it: A's count stays 0 and it is still
          // placed at the top level.
          for (std::size_t at = i; at != kNone && !inside; at = parent[at])
            inside = at == fr->second;
          if (!inside) ++f_.frames[fr->second].uses;
        }
      }
    }
    std::vector<Frame> placed;
    for (const Item& item : f_.top) {
      if (item.kind == Item::FrameItem &&
          f_.frames[static_cast<std::size_t>(item.index)].uses == 0) {
        placed.push_back(frame(static_cast<std::size_t>(item.index), 0));
      } else if (item.kind == Item::MeshItem &&
                 f_.meshes[static_cast<std::size_t>(item.index)].uses == 0) {
        // With no references to it, this mesh is placed only here, so its data can be moved.
        XMesh& m = f_.meshes[static_cast<std::size_t>(item.index)];
        placed.push_back(meshFrame(m, m.name.empty() ? "mesh" : m.name, false));
        f_.notes.add(NoteKind::Converted, NoteAt::Offset, m.pos,
                     "a mesh at the top level became the frame " + placed.back().name);
      }
    }
    // Without this, frames that refer to each other in a ring would all count as definitions and
    // the model would be empty. The meshes met here have references, so they are copied.
    if (placed.empty()) {
      // Objects at the top level that only refer to each other: all of them are placed.
      for (const Item& item : f_.top) {
        const auto at = static_cast<std::size_t>(item.index);
        if (item.kind == Item::FrameItem) placed.push_back(frame(at, 0));
        if (item.kind == Item::MeshItem) {
          placed.push_back(meshFrame(
              f_.meshes[at], f_.meshes[at].name.empty() ? "mesh" : f_.meshes[at].name, true));
        }
      }
    }
    // A single object becomes the root itself, with no extra level above it. With no objects at
    // all, the other branch leaves an empty root.
    if (placed.size() == 1) {
      model_.root = std::move(placed.front());
    } else {
      // Several top-level objects: an unnamed root holds them all, in file order.
      model_.root = Frame();
      model_.root.children = std::move(placed);
    }
    // Has to follow the placing of the meshes, as attachMesh sets the used mark.
    for (const XMaterial& m : f_.materials) {
      if (!m.used && !m.name.empty()) {
        f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, m.pos,
                     "the material " + m.name + ", which no mesh uses");
      }
    }
    // Waits until the root is in its final place, because it keeps pointers to frames inside the
    // tree.
    animations();
    for (const auto& [name, p] : f_.passedOver) {
      std::string text = IsKnownPassedOver(name) ? name : "the unknown object " + name;
      if (p.count > 1) text += " (" + std::to_string(p.count) + " times, the first here)";
      f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, p.firstPos, text);
    }
    // Textures left white, noted as OpenModelFile notes them for the strict reader.
    for (const std::string& note : textures_.notes())
      f_.notes.add(NoteKind::Repaired, NoteAt::File, 0, note);
    // Binary files hold any bit pattern, text ones no infinity or NaN.
    if (const std::size_t repaired = RepairNonFinite(model_))
      f_.notes.add(NoteKind::Repaired, NoteAt::File, 0, NonFiniteNote(repaired));
    // Comes after the repair above, so that nothing is derived from an infinity or NaN.
    derive(model_.root);
    MarkLoaded(model_.root);
  }

 private:
  // Recursion is bounded because frame() stops at 256 levels; the unnamed root and the frames made
  // for meshes add at most one level each.
  static void derive(Frame& f) {
    f.faceNormals.normals.reserve(f.normals.faceNormalIndices.size());
    PrepareRoomInParallel(f.faceNormals.normals);
    Nonfiledata(f);
    for (Frame& c : f.children) derive(c);
  }

  // Makes the frame at this index with all it holds. It calls itself for child frames, whether
  // nested or referred to, so each reference yields a separate copy of the subtree.
  Frame frame(std::size_t index, int depth) {
    const XFrame& xf = f_.frames[index];
    Frame out;
    applyName(out, frameName(xf.name));
    out.frameMatrix = xf.matrix;
    // Thirty frames that each refer twice to the next would unfold to over a billion. Their budget
    // is 4 * (30 + 58) + 64 = 416; after that, frames come out with name, options and matrix but
    // without contents.
    if (frameBudget_ == 0) return out;
    --frameBudget_;
    // Pushed only after the early return above, so that each push meets its pop at the end.
    building_.push_back(index);
    // What the frame holds, in file order: child frames and meshes, references resolved.
    struct Piece {
      bool isMesh;
      std::size_t index;
      bool shared;  // reached through a reference: copied, not moved
    };
    // Collected before anything is built, because the number of meshes decides whether a mesh goes
    // into this frame or into a child of its own.
    std::vector<Piece> pieces;
    for (const Item& item : xf.items) {
      const auto at = static_cast<std::size_t>(item.index);
      if (item.kind == Item::FrameItem) {
        // A nested frame stays in its place even when it is also referred to elsewhere; only
        // top-level ones are held back as definitions.
        pieces.push_back({false, at, false});
      } else if (item.kind == Item::MeshItem) {
        pieces.push_back({true, at, f_.meshes[at].uses > 0});
      } else {
        const Ref& r = f_.refs[at];
        if (auto m = meshByName_.find(r.name); m != meshByName_.end()) {
          pieces.push_back({true, m->second, true});
        } else if (auto fr = frameByName_.find(r.name); fr != frameByName_.end()) {
          // Only frames still under construction count as a loop. Two references side by side to
          // the same finished frame are fine and give two copies.
          if (std::find(building_.begin(), building_.end(), fr->second) != building_.end()) {
            f_.notes.add(NoteKind::Repaired, NoteAt::Offset, r.pos,
                         "the frame " + r.name + " refers to itself: the reference is passed over");
          } else {
            pieces.push_back({false, fr->second, true});
          }
        } else {
          f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, r.pos,
                       "a reference {" + r.name + "} that names no frame or mesh");
        }
      }
    }
    const auto meshes =
        std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.isMesh; });
    int meshNumber = 0;
    for (const Piece& p : pieces) {
      if (!p.isMesh) {
        // The top level has depth 0, so the deepest frame made has depth 255. Children below that
        // are dropped without a note, which keeps the recursion off the end of the stack.
        if (depth + 1 < 256) out.children.push_back(frame(p.index, depth + 1));
        continue;
      }
      XMesh& m = f_.meshes[p.index];
      ++meshNumber;
      if (meshes == 1) {
        attachMesh(out, m, p.shared);
      } else {
        // The number counts named meshes too: in a frame "arm", the meshes unnamed, "Hand",
        // unnamed become "arm_mesh1", "hand" and "arm_mesh3".
        const std::string name =
            m.name.empty() ? out.name + "_mesh" + std::to_string(meshNumber) : m.name;
        out.children.push_back(meshFrame(m, name, p.shared));
        f_.notes.add(NoteKind::Converted, NoteAt::Offset, m.pos,
                     "a mesh of the frame " + out.name +
                         ", which holds several, became the frame " + out.children.back().name);
      }
    }
    building_.pop_back();
    return out;
  }

  // The mesh's name goes through the same rule as a frame's, so option letters after "__" take
  // effect here as well. The matrix stays at the default of Frame.
  Frame meshFrame(XMesh& m, const std::string& name, bool shared) {
    Frame out;
    applyName(out, frameName(name));
    attachMesh(out, m, shared);
    return out;
  }

  // What a copy of the mesh holds, for the budget of copies.
  static std::size_t cost(const XMesh& m) {
    // The 1 gives even an empty mesh a price. Declared materials count because attachMesh may fill
    // up to that number, and a negative count is raised to 0, as the cast would make it huge. With
    // 8 vertices, 12 faces, 12 face indexes, 1 slot and 1 declared material the cost is 35.
    return 1 + m.mesh.vertices.size() + m.mesh.faces.size() +
           m.mesh.materialList.faceIndexes.size() + m.slots.size() +
           static_cast<std::size_t>(std::max(m.declaredMaterials, 0));
  }

  void attachMesh(Frame& to, XMesh& m, bool shared) {
    Frame& from = m.mesh;
    const std::size_t size = cost(m);
    // Tested before the subtraction, since the unsigned budget would wrap around below zero. A
    // refused mesh leaves its frame in the tree, just without geometry.
    if (size > geometryBudget_) {
      f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, m.pos,
                   "a further copy of the mesh " + m.name + ": the file repeats too much");
      return;
    }
    geometryBudget_ -= size;
    const auto take = [shared](auto& a, auto& b) {
      if (shared) {
        a = b;
      } else {
        a = std::move(b);
      }
    };
    to.hasMesh = true;
    take(to.vertices, from.vertices);
    take(to.faces, from.faces);
    to.hasNormals = from.hasNormals;
    take(to.normals, from.normals);
    to.hasTextureCoords = from.hasTextureCoords;
    take(to.textureCoords, from.textureCoords);
    to.hasVertexColors = from.hasVertexColors;
    take(to.vertexColors, from.vertexColors);
    to.hasMaterialList = m.hasMaterialList;
    take(to.materialList.faceIndexes, from.materialList.faceIndexes);
    if (!m.hasMaterialList) return;
    // Each slot adds exactly one entry, even for a repeated material, so that the face indexes
    // keep pointing at the right position. In an empty model, slots red, red, blue give the list
    // 0, 0, 1.
    for (const Slot& s : m.slots) {
      MaterialData data;
      // A material index of 0 or more names the parsed material directly; otherwise the slot is a
      // reference, looked up by name.
      if (s.material >= 0) {
        XMaterial& xm = f_.materials[static_cast<std::size_t>(s.material)];
        xm.used = true;
        data = materialData(xm);
      } else if (auto found = materialByName_.find(s.ref.name); found != materialByName_.end()) {
        XMaterial& xm = f_.materials[found->second];
        xm.used = true;
        data = materialData(xm);
      } else {
        f_.notes.add(
            NoteKind::Repaired, NoteAt::Offset, s.ref.pos,
            "the material {" + s.ref.name + "} is not in the file: a default material stands in");
      }
      // Done before addMaterial, so that materials are compared with their final colours.
      if (to.emissive) exchangeColours(data);
      to.materialList.materials.push_back(addMaterial(std::move(data)));
    }
    const int given = static_cast<int>(m.slots.size());
    if (given < m.declaredMaterials) {
      f_.notes.add(NoteKind::Repaired, NoteAt::Offset, m.pos,
                   "the mesh " + m.name + " names " + std::to_string(m.declaredMaterials) +
                       " materials but gives " + std::to_string(given) +
                       ": default materials stand in for the rest");
      // Never more slots than the faces can name.
      const std::size_t slots = std::min(static_cast<std::size_t>(m.declaredMaterials),
                                         to.materialList.faceIndexes.size() + m.slots.size());
      const int standIn = addMaterial(MaterialData());
      to.materialList.materials.resize(std::max(slots, m.slots.size()), standIn);
    }
  }

  MaterialData materialData(const XMaterial& xm) {
    MaterialData d = xm.data;
    if (!xm.texturePath.empty()) {
      const std::size_t cut = xm.texturePath.find_last_of("/\\");
      d.hasTexture = true;
      // Only the file name is kept, whichever slash the path uses: "maps\Stone.bmp" becomes
      // "Stone.bmp". The load then looks for it with the model's folder.
      d.textureFile = cut == std::string::npos ? xm.texturePath : xm.texturePath.substr(cut + 1);
    }
    return d;
  }

  // The merge rule of the strict reader: an equal earlier material is shared. Equal materials
  // never both enter the list, so the one found is the first.
  int addMaterial(MaterialData m) {
    auto& list = model_.materials;
    // The hash only narrows the search; the full comparison below decides, so different materials
    // with the same hash both stay in the list.
    const std::size_t key = MergeHash(m);
    const auto [first, last] = materialIndex_.equal_range(key);
    for (auto it = first; it != last; ++it) {
      if (list[it->second] == m) return static_cast<int>(it->second);
    }
    // The size before the push_back is the index the new material is about to get.
    materialIndex_.emplace(key, list.size());
    // Gives every new material a texture object of its own, which remains when it names no texture
    // or loading is turned off.
    m.texture = std::make_shared<Texture>();
    list.push_back(std::move(m));
    MaterialData& added = list.back();
    if (added.hasTexture && loadTextures_)
      added.texture = textures_.load(folder_, added.textureFile);
    return static_cast<int>(list.size() - 1);
  }

  void animations() {
    std::unordered_map<std::string, Frame*> frames;
    for (XAnimation& a : f_.animations) {
      // An animation without key lists is skipped without a note.
      if (a.keys.empty()) continue;
      if (a.target.name.empty()) {
        f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, a.pos, "an animation without its frame");
        continue;
      }
      if (frames.empty()) {
        // The first frame of each name in the order of the render list, found once for all
        // the animations.
        FrameCursor cursor(model_.root);
        cursor.ResetRenderList();
        do {
          // emplace ignores names already present, which is what makes the first frame win. The
          // pointers hold because nothing below adds or moves frames.
          frames.emplace(cursor.GetFramePtr().name, &cursor.GetFramePtr());
        } while (cursor.IncRenderList());
      }
      // The target passes through the same name rule as the frames did, so "FRM-Arm__2" finds the
      // frame "arm".
      const auto found = frames.find(frameName(a.target.name).name);
      Frame* frame = found == frames.end() ? nullptr : found->second;
      if (!frame) {
        f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, a.target.pos,
                     "an animation of the frame " + a.target.name + ", which is not in the file");
        continue;
      }
      // The first animation with keys wins; later ones for the same frame are noted and left out.
      if (frame->hasAnimation) {
        f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, a.pos,
                     "a second animation of the frame " + frame->name);
        continue;
      }
      frame->hasAnimation = true;
      const auto matrixKeys = std::find_if(a.keys.begin(), a.keys.end(), [](const XKey& k) {
        return k.keyType == 3 || k.keyType == 4;
      });
      // A single list skips this branch even if it holds matrix keys: nothing is left out then, so
      // no note is due. Of several matrix lists the first is taken.
      if (a.keys.size() > 1 && matrixKeys != a.keys.end()) {
        // Matrix keys say everything already: the other lists are left out.
        frame->animationKey.keyType = matrixKeys->keyType;
        frame->animationKey.keys = std::move(matrixKeys->keys);
        f_.notes.add(NoteKind::PassedOver, NoteAt::Offset, a.pos,
                     "key lists beside the matrix keys of the frame " + frame->name);
      } else if (a.keys.size() == 1) {
        frame->animationKey.keyType = a.keys[0].keyType;
        frame->animationKey.keys = std::move(a.keys[0].keys);
      } else {
        // Reached only with two or more lists, none of them matrix keys. The frame's own matrix,
        // already set by frame(), goes into the merge with them.
        frame->animationKey = MergedKeys(a.keys, frame->frameMatrix);
        f_.notes.add(NoteKind::Converted, NoteAt::Offset, a.pos,
                     "the " + std::to_string(a.keys.size()) + " key lists of the frame " +
                         frame->name + " became one list of matrix keys");
      }
    }
  }

  XFile& f_;
  Model& model_;
  std::string folder_;
  bool loadTextures_;
  TextureSet textures_;
  // From a name to the index in the matching vector of f_. Names are compared exactly as stored,
  // without the lower-casing used for animation targets.
  std::map<std::string, std::size_t> materialByName_, meshByName_, frameByName_;
  // The frames from the top level down to the one being made, used to detect references that lead
  // back to themselves.
  std::vector<std::size_t> building_;
  // From MergeHash to the index in model_.materials; several entries may share one hash.
  std::unordered_multimap<std::size_t, std::size_t> materialIndex_;
  // Both budgets are set in the constructor and only go down afterwards, across the whole tree.
  std::size_t frameBudget_ = 0;
  std::size_t geometryBudget_ = 0;
};

}  // namespace

// Uses up the file's meshes and key lists, so the same XFile can't be built from twice.
void BuildModel(XFile& file, Model& model, const std::string& folder, bool loadTextures) {
  Builder(file, model, folder, loadTextures).run();
  model.animTicksPerSecond = file.ticksPerSecond;
}

}  // namespace cme::x
