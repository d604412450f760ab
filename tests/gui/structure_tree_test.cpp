// The structure tree and its buttons: nodes and captions, what each kind of node enables, the
// selection marks, every frame command with OK and Cancel, and that the remembered selection
// never outlives the node it names.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/frame_options_dialog.h"
#include "app/rename_frame_dialog.h"
#include "app/structure_tree.h"
#include "gui_support.h"

using namespace cme;
using namespace cme::test;

namespace {

// Walks the tree depth first and indents each caption by two spaces per level, so a flat list also
// proves the nesting: "Mesh lid" at depth 3 must come out with six spaces before it.
QStringList Captions(QTreeWidget* tree) {
  QStringList out;
  // A std::function captured by reference, because the lambda has to call itself for the children.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    out << QString(depth * 2, ' ') + item->text(0);
    // A node with children must be expanded. On failure the check leaves only this call of the
    // walk, so the captions below that node are absent from the list as well.
    QVERIFY2(item->childCount() == 0 || item->isExpanded(), qPrintable(item->text(0)));
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

// Exact match at any depth, so "Frame frm-" does not also find "Frame frm-empty". The same caption
// can stand under a mesh and under "Materials"; `occurrence` picks between them, with 0 for the
// mesh's entry and 1 for the model's own "Material 1". Returns nullptr when there are too few
// matches, which callers also use to check that a node is gone.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& caption, int occurrence = 0) {
  QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
  return occurrence < found.size() ? found[occurrence] : nullptr;
}

// The state of all four buttons as one value; the defaulted comparison lets a single QCOMPARE
// check it whole, caption included.
struct Buttons {
  bool rename, del, edit, add;
  QString addCaption;
  friend bool operator==(const Buttons&, const Buttons&) = default;
};

// The values are given by position, so their order must follow the members of Buttons.
Buttons ButtonsOf(TMDIChild* c) {
  return {c->renameButton()->isEnabled(), c->deleteButton()->isEnabled(),
          c->editButton()->isEnabled(), c->addButton()->isEnabled(), c->addButton()->text()};
}

}  // namespace

// Qt Test runs each private slot as a test and takes the slot ending in _data as the table for the
// one it is named after. Each test opens its own Editor, so no edit or undo step carries over to
// the next.
class StructureTreeTest : public QObject {
  Q_OBJECT
 private slots:
  void newModelShowsRootAndMaterials();
  void loadedModelNodes();
  void buttonsByKind_data();
  void buttonsByKind();
  void selectionMarksMoveWithTheFrame();
  void renameWithOkAndCancel();
  void addAndDeleteFrames();
  void addAndDeleteMaterials();
  void frameOptionsOkCancelAndNoChange();
  void frameOptionsEnableRules();
  void selectionIsDroppedWhenItsNodeGoes();
  void materialEditorHook();
};

void StructureTreeTest::newModelShowsRootAndMaterials() {
  Editor e;
  e.form->FileNew1Execute();
  TMDIChild* c = e.form->activeChild();
  QCOMPARE(Captions(c->tree()), QStringList({"Frame frm-", "Materials"}));
  QCOMPARE(ButtonsOf(c), (Buttons{false, false, false, false, "Add"}));
}

void StructureTreeTest::loadedModelNodes() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  QCOMPARE(
      Captions(c->tree()),
      QStringList({"Frame frm-scene", "  Frame frm-box", "    Mesh box", "      MeshMaterialList",
                   "        Material 1", "      MeshNormals", "    Frame frm-lid", "      Mesh lid",
                   "        MeshMaterialList", "          Material 2", "          Material 3",
                   "        MeshNormals", "  Frame frm-empty", "Materials", "  Material 1",
                   "  Material 2", "  Material 3"}));
  // The rebuild refreshes every frame's stored address.
  const Frame& lid = c->Data.root.children[0].children[0];
  // The lid lies two steps below the root, root to box to lid. Both steps count as 1 in the path
  // although the lid is children[0].children[0] here, and a 0 follows them.
  QCOMPARE(lid.pathDepth, 2);
  QCOMPARE(lid.path, (std::vector<int>{1, 1, 0}));
  QCOMPARE(lid.treeNode, static_cast<const void*>(Find(c->tree(), "Frame frm-lid")));
}

// Each row streams its values in the order of the addColumn calls, while buttonsByKind fetches
// them by column name. A new column needs a value in every row.
void StructureTreeTest::buttonsByKind_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("occurrence");
  QTest::addColumn<bool>("rename");
  QTest::addColumn<bool>("del");
  QTest::addColumn<bool>("edit");
  QTest::addColumn<bool>("add");
  QTest::addColumn<QString>("addCaption");
  // The root offers everything but Delete.
  QTest::newRow("root") << "Frame frm-scene" << 0 << true << false << true << true << "Add Frame";
  QTest::newRow("frame") << "Frame frm-box" << 0 << true << true << true << true << "Add Frame";
  QTest::newRow("mesh") << "Mesh box" << 0 << true << false << false << false << "Add";
  QTest::newRow("normals") << "MeshNormals" << 0 << true << false << false << false << "Add";
  QTest::newRow("mesh material list")
      << "MeshMaterialList" << 0 << true << false << true << true << "Add Material";
  // The box's list holds one material, and the last entry of a mesh cannot be deleted. The next
  // row takes an entry of the lid, which has two, and there Delete is enabled.
  QTest::newRow("single mesh material")
      << "Material 1" << 0 << true << false << true << true << "Add Material";
  QTest::newRow("one of two mesh materials")
      << "Material 2" << 0 << true << true << true << true << "Add Material";
  QTest::newRow("materials") << "Materials" << 0 << false << false << true << true
                             << "Add Material";
  // Occurrence 1 is the model's own material. Unlike a mesh's entry it has no Rename, and Delete
  // is enabled.
  QTest::newRow("material") << "Material 1" << 1 << false << true << true << true << "Add Material";
}

void StructureTreeTest::buttonsByKind() {
  QFETCH(QString, caption);
  QFETCH(int, occurrence);
  QFETCH(bool, rename);
  QFETCH(bool, del);
  QFETCH(bool, edit);
  QFETCH(bool, add);
  QFETCH(QString, addCaption);
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  QTreeWidgetItem* node = Find(c->tree(), caption, occurrence);
  QVERIFY(node);
  // Changing the current item is enough to update the buttons; no click is simulated.
  c->tree()->setCurrentItem(node);
  QCOMPARE(ButtonsOf(c), (Buttons{rename, del, edit, add, addCaption}));
  // The selection is held twice, in the window and in the model's data, and the two must agree.
  QCOMPARE(c->Data.selected.kind, c->SelectedNode.kind);
}

// The marks are 1 for the selected frame, 2 for a frame below it and 0 for the rest. Selecting the
// box therefore gives root 0, box 1, lid 2 and empty 0.
void StructureTreeTest::selectionMarksMoveWithTheFrame() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Frame& root = c->Data.root;
  Frame& box = root.children[0];
  Frame& lid = box.children[0];
  Frame& empty = root.children[1];
  // Loading marks the root and everything below.
  QCOMPARE(root.selectState, 1);
  QCOMPARE(lid.selectState, 2);
  c->tree()->setCurrentItem(Find(c->tree(), "Frame frm-box"));
  QCOMPARE(root.selectState, 0);
  QCOMPARE(box.selectState, 1);
  QCOMPARE(lid.selectState, 2);
  QCOMPARE(empty.selectState, 0);
  // Another node of the same frame, or a material node, changes no mark.
  c->tree()->setCurrentItem(Find(c->tree(), "Mesh box"));
  c->tree()->setCurrentItem(Find(c->tree(), "Materials"));
  QCOMPARE(box.selectState, 1);
  c->tree()->setCurrentItem(Find(c->tree(), "Frame frm-empty"));
  QCOMPARE(box.selectState, 0);
  QCOMPARE(lid.selectState, 0);
  QCOMPARE(empty.selectState, 1);
}

void StructureTreeTest::renameWithOkAndCancel() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  // Renaming from a mesh node renames the frame that holds the mesh: the caption checked
  // afterwards is the frame's.
  c->tree()->setCurrentItem(Find(c->tree(), "Mesh box"));
  // The handler must be set before the button call, since the line after that call already expects
  // the dialog to have been answered.
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) {
    QCOMPARE(d.Edit1()->text(), QString("box"));
    QCOMPARE(d.windowTitle(), QString("Rename Frame"));
    d.Edit1()->clear();
    QTest::keyClicks(d.Edit1(), "Crate");
    d.accept();
  });
  c->RenameButtonClick();
  // Typed as "Crate", stored in lower case.
  QCOMPARE(c->Data.root.children[0].name, std::string("crate"));
  QVERIFY(Find(c->tree(), "Frame frm-crate"));
  QVERIFY(c->Data.Modified);
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});

  // Cancel changes nothing; OK with the same name still records a step.
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) { d.reject(); });
  c->RenameButtonClick();
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) { d.accept(); });
  c->RenameButtonClick();
  QCOMPARE(c->Data.undoList.size(), std::size_t{2});
  QCOMPARE(c->Data.root.children[0].name, std::string("crate"));
}

void StructureTreeTest::addAndDeleteFrames() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  c->tree()->setCurrentItem(Find(c->tree(), "Frame frm-empty"));
  c->Addbuttonclick();
  QCOMPARE(c->Data.root.children[1].children.size(), std::size_t{1});
  // The new frame has nothing after "frm-" in its caption, and it must hang below the frame that
  // was selected.
  QTreeWidgetItem* added = Find(c->tree(), "Frame frm-");
  QVERIFY(added);
  QCOMPARE(added->parent()->text(0), QString("Frame frm-empty"));

  c->tree()->setCurrentItem(Find(c->tree(), "Frame frm-box"));
  // Deleting the box takes its child, the lid, with it; one undo step must bring both back.
  c->Deletebuttonclick();
  QCOMPARE(c->Data.root.children.size(), std::size_t{1});
  QVERIFY(!Find(c->tree(), "Frame frm-box"));
  QVERIFY(!Find(c->tree(), "Frame frm-lid"));
  e.form->EditUndo1Execute();
  QVERIFY(Find(c->tree(), "Frame frm-lid"));
  QCOMPARE(c->Data.root.children.size(), std::size_t{2});
}

void StructureTreeTest::addAndDeleteMaterials() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  // Add on a mesh's material list: a new model material and a new entry of the mesh.
  c->tree()->setCurrentItem(Find(c->tree(), "MeshMaterialList"));
  c->Addbuttonclick();
  // The file has three materials, so the new one gets index 3 and the caption "Material 4", one
  // more than its index. The box's list grows from {0} to {0, 3}.
  QCOMPARE(c->Data.materials.size(), std::size_t{4});
  QCOMPARE(c->Data.root.children[0].materialList.materials, (std::vector<int>{0, 3}));
  QVERIFY(Find(c->tree(), "Material 4", 0));
  // Delete a mesh material entry.
  c->tree()->setCurrentItem(Find(c->tree(), "Material 4", 0));
  c->Deletebuttonclick();
  QCOMPARE(c->Data.root.children[0].materialList.materials, (std::vector<int>{0}));
  // Add on "Materials" appends a material; Delete removes a model material.
  c->tree()->setCurrentItem(Find(c->tree(), "Materials"));
  c->Addbuttonclick();
  QCOMPARE(c->Data.materials.size(), std::size_t{5});
  // No mesh uses this material, so the caption occurs only under "Materials".
  c->tree()->setCurrentItem(Find(c->tree(), "Material 5"));
  c->Deletebuttonclick();
  QCOMPARE(c->Data.materials.size(), std::size_t{4});
}

void StructureTreeTest::frameOptionsOkCancelAndNoChange() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Frame* box = &c->Data.root.children[0];
  c->tree()->setCurrentItem(Find(c->tree(), "Frame frm-box"));

  // Cancel puts the old flags back.
  WhenModal<TframeF>([](TframeF& d) {
    QCOMPARE(d.windowTitle(), QString("Frame Options"));
    d.EmissiveBox->click();
    d.reject();
  });
  c->EditButtonClick();
  QVERIFY(!box->emissive);
  QVERIFY(!c->Data.Modified);

  // A box toggled twice records nothing.
  WhenModal<TframeF>([](TframeF& d) {
    // Two clicks end where they began, so OK finds no difference to record.
    d.EmissiveBox->click();
    d.EmissiveBox->click();
    d.accept();
  });
  c->EditButtonClick();
  QVERIFY(c->Data.undoList.empty());

  // OK with a change records one step and rebuilds the tree.
  WhenModal<TframeF>([](TframeF& d) {
    d.NormalsBox->click();
    d.accept();
  });
  c->EditButtonClick();
  // Fetched again from the model, so that the checks do not rest on an address taken before the
  // change.
  box = &c->Data.root.children[0];
  QVERIFY(!box->hasNormals);
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});
  QVERIFY(c->Data.Modified);
  // The mesh node had two children, its material list and its normals.
  QCOMPARE(Find(c->tree(), "Mesh box")->childCount(), 1);  // MeshNormals gone
}

void StructureTreeTest::frameOptionsEnableRules() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  c->tree()->setCurrentItem(Find(c->tree(), "Frame frm-box"));
  WhenModal<TframeF>([](TframeF& d) {
    QVERIFY(d.MeshBox->isChecked());
    QVERIFY(d.TexCoordsBox->isEnabled());  // Mesh and Materials
    d.MeshBox->click();
    // Without a mesh no other option applies. Texture coordinates need the material list too, as
    // the later clicks show.
    for (QCheckBox* b : {d.BackwardsBox, d.EmissiveBox, d.FlameBox, d.MaterialBox, d.TexCoordsBox,
                         d.NormalsBox, d.AnimationBox})
      QVERIFY(!b->isEnabled());
    QVERIFY(d.MaterialBox->isChecked());  // disabled, not cleared
    d.MeshBox->click();
    QVERIFY(d.TexCoordsBox->isEnabled());
    d.MaterialBox->click();
    QVERIFY(!d.TexCoordsBox->isEnabled());
    d.reject();
  });
  c->EditButtonClick();
  // The material box was unticked when the dialog was cancelled, yet the frame keeps its list.
  QVERIFY(c->Data.root.children[0].hasMaterialList);
}

void StructureTreeTest::selectionIsDroppedWhenItsNodeGoes() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  c->tree()->setCurrentItem(Find(c->tree(), "Frame frm-lid"));
  c->Deletebuttonclick();
  // The lid is gone: nothing may still act on it.
  QVERIFY(c->SelectedNode.kind == NodeKind::None || c->SelectedNode.frame != nullptr);
  // Either outcome is accepted: no selection, with all buttons off, or another frame that exists.
  // The caption is compared with itself because it is left open here.
  if (c->SelectedNode.kind == NodeKind::None) {
    QCOMPARE(ButtonsOf(c), (Buttons{false, false, false, false, c->addButton()->text()}));
  }
  c->Deletebuttonclick();  // must not touch freed memory (checked under sanitizers)
  // The box and the empty frame are both still there, so the second Delete removed neither.
  QCOMPARE(c->Data.root.children.size(), std::size_t{2});

  // Select a material, undo the step that made it: the buttons may not reach past the list.
  c->tree()->setCurrentItem(Find(c->tree(), "Materials"));
  c->Addbuttonclick();
  c->tree()->setCurrentItem(Find(c->tree(), "Material 4"));
  e.form->EditUndo1Execute();
  QCOMPARE(c->Data.materials.size(), std::size_t{3});
  // Undo took away index 3, so a material selection that remains must name index 0 to 2.
  if (c->SelectedNode.kind == NodeKind::Material) QVERIFY(c->SelectedNode.index < 3);
  c->Deletebuttonclick();
  // The last Delete may find a remaining material selected and remove it, or find nothing, leaving
  // two or three.
  QVERIFY(c->Data.materials.size() >= 2);
}

namespace {
// Stands in for the material editor and copies what it is handed, so the lists can be compared
// after the calls have returned.
class RecordingEditor : public MaterialEditorHook {
 public:
  bool OpenMaterialEditor(DataHandler&, Frame& frame) override {
    lists.push_back(frame.materialList.materials);
    current.push_back(frame.materialList.currentSlot);
    return false;
  }
  std::vector<std::vector<int>> lists;
  std::vector<int> current;
};
}  // namespace

void StructureTreeTest::materialEditorHook() {
  Editor e;
  RecordingEditor editor;
  e.form->setMaterialEditor(&editor);
  TMDIChild* c = e.open(Fixture("scene.x"));
  // The lid's list is {1, 2}; "Material 3" is index 2, which sits in slot 1.
  c->tree()->setCurrentItem(Find(c->tree(), "Material 3", 0));  // lid's second slot
  c->EditButtonClick();
  // For the "Materials" node the editor gets a frame whose list names every model material,
  // starting at slot 0.
  c->tree()->setCurrentItem(Find(c->tree(), "Materials"));
  c->EditButtonClick();
  // Occurrence 0 would be the lid's entry. The model's "Material 2" opens the full list at slot 1.
  c->tree()->setCurrentItem(Find(c->tree(), "Material 2", 1));
  c->EditButtonClick();
  QCOMPARE(editor.lists.size(), std::size_t{3});
  QCOMPARE(editor.lists[0], (std::vector<int>{1, 2}));
  QCOMPARE(editor.current[0], 1);
  QCOMPARE(editor.lists[1], (std::vector<int>{0, 1, 2}));
  QCOMPARE(editor.current[1], 0);
  QCOMPARE(editor.current[2], 1);
  QCOMPARE(c->SelectedNode.kind, NodeKind::Material);
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(StructureTreeTest)
#include "structure_tree_test.moc"
