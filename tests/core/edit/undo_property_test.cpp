// Random sequences of every kind of edit, paste, undo and redo on generated models: the model
// stays consistent throughout, undoing everything gives back the original field by field, and
// redoing everything gives the final state again.
#include <gtest/gtest.h>

#include <random>

#include "edit_fixtures.h"

namespace cme {
namespace {

using testing::FrameNode;
using testing::SameModel;
using testing::Snapshot;

// Built by appending: GCC 12 warns falsely on `"x" + std::to_string(n)`.
std::string Label(const char* prefix, int n, const char* suffix = "") {
  std::string s = prefix;
  s += std::to_string(n);
  s += suffix;
  return s;
}

// One seeded generator drives a whole run, so a seed from a failure message repeats the same
// models and steps, given the same standard library: the distributions' algorithms are left to the
// implementation.
class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}
  // Gives 0 to n - 1. n must be at least 1, since the distribution needs a range that is not
  // inverted; callers turn empty lists away before drawing from them.
  int upTo(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return upTo(100) < percent; }
  float real() { return std::uniform_real_distribution<float>(-2, 2)(rng_); }

 private:
  std::mt19937 rng_;
};

MaterialData RandomMaterial(Gen& g) {
  MaterialData m;
  m.diffuse = {g.real(), g.real(), g.real()};
  m.power = float(g.upTo(5)) * 10;  // few values, so that equal materials happen
  // About half the materials share this colour; three random floats would hardly ever repeat, and
  // equal materials would not come up.
  if (g.chance(50)) m.diffuse = {1, 1, 1};
  m.hasTexture = g.chance(30);
  if (m.hasTexture) m.textureFile = Label("tex", g.upTo(3), ".tga");
  m.shadingModel = g.upTo(4);
  return m;
}

// Each index is drawn below the size of what it refers to: face corners below nv, material
// references below nMat, face slots below slots. A face may repeat a corner and two slots may name
// the same material. Frame names can repeat too, so the checks in this test tell frames apart by
// address.
Frame RandomFrame(Gen& g, int depth, int nMat) {
  Frame f(Label("f", g.upTo(1000)));
  f.frameMatrix.m[12] = g.real();
  f.emissive = g.chance(20);
  f.gFlag = g.chance(20);
  if (g.chance(70)) {
    f.hasMesh = true;
    const int nv = 3 + g.upTo(6), nf = 1 + g.upTo(5);
    for (int i = 0; i < nv; ++i) f.vertices.push_back({g.real(), g.real(), g.real()});
    for (int i = 0; i < nf; ++i) f.faces.push_back(FaceP{g.upTo(nv), g.upTo(nv), g.upTo(nv)});
    f.faceNormals.normals.assign(static_cast<std::size_t>(nf), Vector{0, 0, 1});
    // The switch is drawn apart from the data: slots and face indexes are filled even when it is
    // off, so edits also meet a list that is present but switched off.
    f.hasMaterialList = g.chance(85);
    const int slots = 1 + g.upTo(3);
    for (int i = 0; i < slots; ++i) f.materialList.materials.push_back(g.upTo(nMat));
    for (int i = 0; i < nf; ++i) f.materialList.faceIndexes.push_back(g.upTo(slots));
    f.hasNormals = g.chance(50);
    if (f.hasNormals) {
      f.normals.normals = {{0, 0, 1}, {1, 0, 0}};
      for (int i = 0; i < nf; ++i) f.normals.faceNormalIndices.push_back(FaceP{0, 1, 0});
    }
    f.hasTextureCoords = g.chance(60);
    if (f.hasTextureCoords)
      for (int i = 0; i < nv; ++i) f.textureCoords.textureCoords.push_back({g.real(), g.real()});
    f.hasVertexColors = g.chance(20);
    if (f.hasVertexColors) f.vertexColors.vertexColors = {{1, 0, 0, 1}};
    f.hasAnimation = g.chance(20);
    if (f.hasAnimation)
      f.animationKey.keys = {TimedFloatKeys(1, 2, std::vector<float>{1, 2}.data())};
  }
  // Depth 4 is the last, which bounds the recursion: up to 3 children under the root and 2 under
  // each deeper frame give at most 1 + 3 + 6 + 12 + 24 = 46 frames.
  if (depth < 4) {
    const int kids = g.upTo(depth == 0 ? 4 : 3);
    for (int i = 0; i < kids; ++i) f.children.push_back(RandomFrame(g, depth + 1, nMat));
  }
  return f;
}

void Generate(Gen& g, Model& m) {
  const int nMat = 1 + g.upTo(4);
  m.materials.clear();
  for (int i = 0; i < nMat; ++i) m.materials.push_back(RandomMaterial(g));
  m.root = RandomFrame(g, 0, nMat);
  // Has to follow the assignment: building the tree moves frames about, and their final addresses
  // exist only once the tree sits in m.root.
  RefreshFrameAddresses(m.root);
}

// Lists the frame and then its descendants, parents first, so the result is never empty. The
// pointers go into the live tree and hold only until an edit moves or removes frames.
void Collect(Frame& f, std::vector<Frame*>& out) {
  out.push_back(&f);
  for (Frame& c : f.children) Collect(c, out);
}

// Every material reference inside the model's list; the selection reaches a live node.
::testing::AssertionResult Consistent(DataHandler& h) {
  std::vector<Frame*> frames;
  Collect(h.root, frames);
  for (Frame* f : frames)
    for (int e : f->materialList.materials)
      if (e < 0 || static_cast<std::size_t>(e) >= h.materials.size())
        return ::testing::AssertionFailure() << "frame " << f->name << " refers to " << e;
  // The stored pointer is compared with the live frames and not followed, so a stale one is
  // reported here before the slot check below reads through it.
  if (h.selected.frame && std::find(frames.begin(), frames.end(), h.selected.frame) == frames.end())
    return ::testing::AssertionFailure() << "selection points outside the tree";
  if (h.selected.kind == NodeKind::Material &&
      static_cast<std::size_t>(h.selected.index) >= h.materials.size())
    return ::testing::AssertionFailure() << "selected material past the list";
  if (h.selected.kind == NodeKind::MeshMaterial &&
      static_cast<std::size_t>(h.selected.index) >= h.selected.frame->materialList.materials.size())
    return ::testing::AssertionFailure() << "selected slot past the list";
  return ::testing::AssertionSuccess();
}

// One random step. Returns false when the chosen step had nothing to act on.
int lastChoice = 0;
bool Step(Gen& g, DataHandler& h, testing::FakeClipboard& clip) {
  std::vector<Frame*> frames;
  Collect(h.root, frames);
  Frame& f = *frames[static_cast<std::size_t>(g.upTo(static_cast<int>(frames.size())))];
  const int nMat = static_cast<int>(h.materials.size());
  const int m = nMat ? g.upTo(nMat) : -1;
  auto& slots = f.materialList.materials;
  // Draws 0 to 25, so the default branch stands for 25 alone. The choice is kept outside the
  // function so that the test can tell a redo from a new edit and name the choice on failure.
  lastChoice = g.upTo(26);
  switch (lastChoice) {
    case 0:
      if (m < 0) return false;
      h.SetTextureFile(m, Label("new", g.upTo(9), ".tga"), Texture{});
      return true;
    case 1:
      if (m < 0) return false;
      h.SetAmbient(m, g.real(), g.real(), g.real());
      return true;
    case 2:
      if (m < 0) return false;
      h.SetDiffuse(m, g.real(), g.real(), g.real());
      return true;
    case 3:
      if (m < 0) return false;
      h.SetSpecular(m, g.real(), g.real(), g.real());
      return true;
    case 4: {
      if (m < 0) return false;
      // The model is changed first, so the old value has to be saved here and handed over with the
      // new one. Power, the frame matrix and the frame options below follow the same order.
      const float before = h.materials[static_cast<std::size_t>(m)].alpha;
      h.materials[static_cast<std::size_t>(m)].alpha = g.real();
      h.SetAlpha(m, before, h.materials[static_cast<std::size_t>(m)].alpha);
      return true;
    }
    case 5:
      if (m < 0) return false;
      h.SetHasTexture(m, !h.materials[static_cast<std::size_t>(m)].hasTexture);
      return true;
    case 6: {
      if (m < 0) return false;
      const float before = h.materials[static_cast<std::size_t>(m)].power;
      h.materials[static_cast<std::size_t>(m)].power = g.real();
      h.SetPower(m, before, h.materials[static_cast<std::size_t>(m)].power);
      return true;
    }
    case 7: {
      auto& coords = f.textureCoords.textureCoords;
      if (coords.empty()) return false;
      // Like a drag: every corner's start is taken first, then all of them move. A face may
      // list one coordinate twice.
      std::vector<int> idx;
      // With idx {2, 2}, start s and writes a then b, before is {s, s} and now is {b, b}. Reading
      // now inside the writing loop would give {a, b}, and a is not where the coordinate ends up.
      std::vector<TwoDVect> before, now;
      for (int i = 0, n = 1 + g.upTo(3); i < n; ++i) {
        idx.push_back(g.upTo(static_cast<int>(coords.size())));
        before.push_back(coords[static_cast<std::size_t>(idx.back())]);
      }
      for (std::size_t i = 0; i < idx.size(); ++i) {
        coords[static_cast<std::size_t>(idx[i])] = {g.real(), g.real()};
      }
      for (int k : idx) now.push_back(coords[static_cast<std::size_t>(k)]);
      h.MoveTextureCoords(f, before, now, idx);
      return true;
    }
    case 8:
      if (f.materialList.faceIndexes.empty() || slots.empty()) return false;
      h.SetFaceMaterial(f, g.upTo(static_cast<int>(f.materialList.faceIndexes.size())),
                        g.upTo(static_cast<int>(slots.size())));
      return true;
    case 9:
      if (!f.hasMesh || m < 0) return false;
      h.AddMeshMaterialRef(f, m);
      return true;
    case 10:
      if (slots.size() < 2) return false;
      h.RemoveMeshMaterial(f, g.upTo(static_cast<int>(slots.size())));
      return true;
    case 11:
      if (!f.hasMesh) return false;
      h.AddMeshMaterial(f);
      return true;
    case 12:
      h.AddMaterial();
      return true;
    case 13:
      if (nMat < 2) return false;
      h.DeleteMaterial(m);
      return true;
    case 14: {
      const FrameTransformMatrix before = f.frameMatrix;
      f.frameMatrix.m[g.upTo(16)] = g.real();
      h.SetFrameMatrix(f, before, f.frameMatrix);
      return true;
    }
    case 15:
      h.RenameFrame(f, g.chance(50) ? std::string() : Label("n", g.upTo(99)));
      return true;
    case 16:
      h.AddFrame(f, g.chance(50) ? "" : "added");
      return true;
    case 17:
      if (&f == &h.root) return false;
      h.DeleteFrame(f);
      return true;
    case 18: {
      const FrameFlags before(f);
      f.hasMesh = g.chance(50);
      f.hasMaterialList = g.chance(50);
      f.animated = !f.animated;
      h.RecordFrameOptions(f, before);
      return true;
    }
    case 19: {  // materials copied and pasted on the Materials node
      if (m < 0) return false;
      h.selected = testing::MaterialNode(m);
      if (g.chance(50)) h.selected.kind = NodeKind::Materials;
      h.Copy();
      h.selected = testing::MaterialNode(0);
      return h.Paste().changed;
    }
    case 20: {  // materials pasted on a mesh material list
      if (!(f.hasMesh && f.hasMaterialList) || m < 0) return false;
      h.selected = testing::MaterialNode(m);
      h.Copy();
      h.selected.kind = NodeKind::MeshMaterialList;
      h.selected.frame = &f;
      return h.Paste().changed;
    }
    case 21: {  // a frame of this model pasted under another
      h.selected = FrameNode(f);
      h.Copy();
      // The target is drawn from the whole tree, so it can be the copied frame itself or one of
      // its descendants.
      h.selected =
          FrameNode(*frames[static_cast<std::size_t>(g.upTo(static_cast<int>(frames.size())))]);
      return h.Paste().changed;
    }
    case 22: {  // a frame from another model
      // Both handlers share clip, which is how the frame gets across. Its material references
      // count into the other model's list, and the Consistent check after the step demands that
      // they end up inside h's list.
      DataHandler other(clip);
      Generate(g, other);
      other.selected = FrameNode(other.root);
      other.Copy();
      h.selected = FrameNode(f);
      return h.Paste().changed;
    }
    case 23: {  // a few undo steps, then perhaps some of them redone
      if (!h.CanUndo()) return false;
      const int undos = 1 + g.upTo(3);
      for (int i = 0; i < undos && h.CanUndo(); ++i) h.Undo();
      // The count goes by the planned undos, not those done. With 3 planned, 1 record applied and
      // 2 more waiting, it can redo up to 3 and end further along than it began.
      for (int i = g.upTo(undos + 1); i > 0 && h.CanRedo(); --i) h.Redo();
      return true;
    }
    case 24:
      if (!h.CanRedo()) return false;
      h.Redo();
      return true;
    default: {  // the user clicks somewhere in the tree
      const int pick = g.upTo(4);
      if (pick == 0) h.selected = FrameNode(f);
      if (pick == 1 && m >= 0) h.selected = testing::MaterialNode(m);
      if (pick == 2 && !slots.empty())
        h.selected = testing::MeshMaterialNode(f, g.upTo(static_cast<int>(slots.size())));
      if (pick == 3) h.selected = NodeData{};
      // Only the selection changes, so a click does not count as a step, yet later edits and undos
      // have to carry it along.
      return false;
    }
  }
}

TEST(UndoPropertyTest, UndoAllGivesTheOriginalAndRedoAllTheFinalState) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Gen g(seed);
    testing::FakeClipboard clip;
    DataHandler h(clip);
    Generate(g, h);
    const Model original = Snapshot(h);
    int steps = 0;
    for (int i = 0; i < 80; ++i) {
      const int before = h.undoPos;
      const Model previous = Snapshot(h);
      if (Step(g, h, clip)) ++steps;
      ASSERT_TRUE(Consistent(h)) << "after step " << i;
      // A redo also raises undoPos by one, hence the exclusion of choice 24. A step that leaves
      // undoPos alone recorded nothing to undo and skips the check.
      if (h.undoPos == before + 1 && lastChoice != 24) {
        // A new edit: undo gives back the state before it, redo the state after it.
        const Model now = Snapshot(h);
        h.Undo();
        ASSERT_TRUE(SameModel(h, previous)) << "undo of step " << i << " choice " << lastChoice;
        h.Redo();
        ASSERT_TRUE(SameModel(h, now)) << "redo of step " << i << " choice " << lastChoice;
      }
    }
    // A seed whose steps all had nothing to act on would pass the checks below without testing
    // anything.
    ASSERT_GT(steps, 0);
    // The sequence may end with undone records still waiting; "final" is the applied state.
    const Model final = Snapshot(h);
    const int finalPos = h.undoPos;
    std::vector<Model> states;  // states[p]: the model with records 0..p-1 applied
    states.push_back(final);
    while (h.CanUndo()) {
      h.Undo();
      ASSERT_TRUE(Consistent(h));
      states.push_back(Snapshot(h));
    }
    // Filled from the final state back to the first; reversing puts the original at index 0, so
    // that the index equals the number of applied records.
    std::reverse(states.begin(), states.end());
    ASSERT_TRUE(SameModel(h, original));
    // Stops at finalPos and not at the end of the list, as records undone during the sequence may
    // still wait past it.
    while (h.undoPos < finalPos) {
      h.Redo();
      ASSERT_TRUE(Consistent(h));
      // undoPos is the index of the last applied record, -1 when there is none. After the first
      // redo it is 0 and one record is applied, which is states[1].
      ASSERT_TRUE(SameModel(h, states[static_cast<std::size_t>(h.undoPos + 1)]))
          << "redo of record " << h.undoPos << " kind "
          << h.undoList[static_cast<std::size_t>(h.undoPos)].kind();
    }
    ASSERT_TRUE(SameModel(h, final));
  }
}

}  // namespace
}  // namespace cme
