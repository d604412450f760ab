// The remembered selection after edits, undo, redo and paste: followed to where its node now
// is, or cleared when the node is gone, and never left pointing at a frame that moved or died.
#include <gtest/gtest.h>

#include <functional>

#include "edit_fixtures.h"

namespace cme {
namespace {

using testing::FrameNode;

// root -> A, B -> B1, C
void Build(DataHandler& h) {
  // The tree and materials are written straight into the model without any edit method, so the
  // history holds only what a test does itself.
  h.materials = {testing::Colored(0), testing::Colored(1)};
  h.root.children.emplace_back("A");
  h.root.children.emplace_back("B");
  h.root.children[1].children.emplace_back("B1");
  h.root.children.emplace_back("C");
  h.root.children.shrink_to_fit();  // so that adding a sibling moves them all in memory
  // Comes last, because appending and shrinking can both put frames at new addresses.
  RefreshFrameAddresses(h.root);
}

// Depth-first search that tests a frame before its children and gives the first match, or null
// when no frame has the name. An edit can move frames, so the cases look theirs up again after
// one.
Frame* Named(Frame& f, const std::string& name) {
  if (f.name == name) return &f;
  for (Frame& c : f.children)
    if (Frame* hit = Named(c, name)) return hit;
  return nullptr;
}

struct SelCase {
  const char* name;
  const char* selectedFrame;
  std::function<void(DataHandler&)> act;
  SelectionChange expected;
};

// Found and Kept differ in whether the frame's address changes. In A, B, C, deleting A shifts C
// from index 2 to 1, so its node must be found again, while deleting C leaves A where it was.
const SelCase kCases[] = {
    {"DeleteTheSelectedFrame", "B", [](DataHandler& h) { h.DeleteFrame(*Named(h.root, "B")); },
     SelectionChange::Cleared},
    {"DeleteTheParentOfTheSelectedFrame", "B1",
     [](DataHandler& h) { h.DeleteFrame(*Named(h.root, "B")); }, SelectionChange::Cleared},
    {"DeleteAnEarlierSibling", "C", [](DataHandler& h) { h.DeleteFrame(*Named(h.root, "A")); },
     SelectionChange::Found},
    {"DeleteALaterSibling", "A", [](DataHandler& h) { h.DeleteFrame(*Named(h.root, "C")); },
     SelectionChange::Kept},
    {"AddASiblingMovesTheFrameInMemory", "C", [](DataHandler& h) { h.AddFrame(h.root, "D"); },
     SelectionChange::Found},
    {"UndoOfAddingTheSelectedFrame", "new", [](DataHandler& h) { h.Undo(); },
     SelectionChange::Cleared},
    {"UndoOfDeletingAnEarlierSibling", "C",
     [](DataHandler& h) {
       h.DeleteFrame(*Named(h.root, "A"));
       h.selected = FrameNode(*Named(h.root, "C"));
       h.Undo();
     },
     SelectionChange::Found},
    {"RedoOfDeletingTheSelectedFrame", "B",
     [](DataHandler& h) {
       h.DeleteFrame(*Named(h.root, "B"));
       h.Undo();
       h.selected = FrameNode(*Named(h.root, "B"));
       h.Redo();
     },
     SelectionChange::Cleared},
    {"RenameKeepsIt", "B1", [](DataHandler& h) { h.RenameFrame(*Named(h.root, "A"), "a"); },
     SelectionChange::Kept},
};

// The parameterized tests register as Cases/SelectionTest and the plain TESTs below as
// SelectionTest, so the two can share the name although their fixtures differ.
class SelectionTest : public ::testing::TestWithParam<SelCase> {};

TEST_P(SelectionTest, FollowsOrClears) {
  const SelCase& c = GetParam();
  DataHandler h;
  Build(h);
  // Added through AddFrame so that the case's Undo has a record to take back, and before the
  // lookup below, since adding can move frames.
  if (std::string(c.selectedFrame) == "new") {
    h.AddFrame(*Named(h.root, "B"), "new");
  }
  Frame* sel = Named(h.root, c.selectedFrame);
  ASSERT_TRUE(sel);
  h.selected = FrameNode(*sel);
  c.act(h);
  EXPECT_EQ(h.selectionChange(), c.expected);
  if (c.expected == SelectionChange::Cleared) {
    EXPECT_EQ(h.selected.kind, NodeKind::None);
    EXPECT_EQ(h.selected.frame, nullptr);
  } else {
    ASSERT_TRUE(h.selected.frame);
    // The pointer leads to the live frame of that name.
    EXPECT_EQ(h.selected.frame, Named(h.root, h.selected.frame->name));
    EXPECT_EQ(h.selected.frame->name, c.selectedFrame);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SelectionTest, UndoReportsWhatBecameOfTheSelection) {
  DataHandler h;
  Build(h);
  h.AddFrame(h.root, "D");
  h.selected = FrameNode(h.root.children[3]);
  UndoResult u = h.Undo();
  EXPECT_EQ(u.selection, SelectionChange::Cleared);
  h.selected = FrameNode(h.root.children[1]);
  u = h.Redo();
  // Whether bringing D back moves B depends on the vector's spare capacity, so Kept and Found both
  // pass; the pointer must match B's present address either way.
  EXPECT_NE(u.selection, SelectionChange::Cleared);
  EXPECT_EQ(h.selected.frame, &h.root.children[1]);
}

TEST(SelectionTest, MeshNodesGoWhenTheirPartIsSwitchedOff) {
  DataHandler h;
  h.root.children.push_back(testing::MeshFrame("M", {0}, {0}));
  h.materials = {testing::Colored(0)};
  RefreshFrameAddresses(h.root);
  Frame& m = h.root.children[0];
  FrameFlags before(m);
  m.hasMaterialList = false;
  h.RecordFrameOptions(m, before);
  // The list node stays selected until an undo or redo shows the switch off again.
  h.Undo();
  // The frame itself survives the redo; the node is cleared because the frame's material list is
  // switched off.
  NodeData list;
  list.kind = NodeKind::MeshMaterialList;
  list.frame = &h.root.children[0];
  h.selected = list;
  UndoResult r = h.Redo();
  EXPECT_EQ(r.selection, SelectionChange::Cleared);
}

TEST(SelectionTest, MaterialNodePastTheEndOfTheListIsCleared) {
  DataHandler h;
  h.AddMaterial();
  h.AddMaterial();
  // Undoing the second add leaves one material, so index 1 is past the end; undoing the first
  // leaves none, so index 0 is too. The last redo starts with nothing selected, which counts as
  // Kept.
  h.selected = testing::MaterialNode(1);
  EXPECT_EQ(h.Undo().selection, SelectionChange::Cleared);
  h.selected = testing::MaterialNode(0);
  EXPECT_EQ(h.Undo().selection, SelectionChange::Cleared);
  EXPECT_EQ(h.Redo().selection, SelectionChange::Kept);
}

TEST(SelectionTest, PasteIntoTheSelectedFrameKeepsItReachable) {
  testing::FakeClipboard clip;
  DataHandler h(clip);
  Build(h);
  h.selected = FrameNode(*Named(h.root, "A"));
  h.Copy();
  // The paste goes under the selected frame. C is the root's third child and has no children yet,
  // so the copy of A becomes its child 0.
  h.selected = FrameNode(*Named(h.root, "C"));
  h.Paste();
  ASSERT_NE(h.selectionChange(), SelectionChange::Cleared);
  EXPECT_EQ(h.selected.frame, &h.root.children[2]);
  // Select the pasted copy, undo the paste: it is gone.
  h.selected = FrameNode(h.root.children[2].children[0]);
  EXPECT_EQ(h.Undo().selection, SelectionChange::Cleared);
}

}  // namespace
}  // namespace cme
