// The structure tree and its buttons: nodes and captions, what each kind of node enables, the
// selection marks, every frame command with OK and Cancel, and that the remembered selection
// never outlives the node it names.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <functional>

#include "core/edit/structure_tree.h"
#include "gui_support.h"
#include "qt/widgets/frame_options_dialog.h"
#include "qt/widgets/material_dialog.h"
#include "qt/widgets/rename_frame_dialog.h"

using namespace cme;
using namespace cme::test;

namespace {

// Every caption in tree order, indented by depth; every node with children must be expanded.
QStringList Captions(TMDIChild* c) {
  QStringList out;
  StructureTreeModel* m = c->treeModel();
  std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
    for (int row = 0; row < m->rowCount(parent); ++row) {
      const QModelIndex index = m->index(row, 0, parent);
      out << QString(depth * 2, ' ') + index.data().toString();
      if (m->hasChildren(index)) QVERIFY2(c->tree()->isExpanded(index), qPrintable(out.back()));
      walk(index, depth + 1);
    }
  };
  walk({}, 0);
  return out;
}

struct Buttons {
  bool rename, del, edit, add;
  QString addCaption;
  friend bool operator==(const Buttons&, const Buttons&) = default;
};

Buttons ButtonsOf(TMDIChild* c) {
  return {c->renameButton()->isEnabled(), c->deleteButton()->isEnabled(),
          c->editButton()->isEnabled(), c->addButton()->isEnabled(), c->addButton()->text()};
}

}  // namespace

class StructureTreeTest : public QObject {
  Q_OBJECT
 private slots:
  void newModelShowsRootAndMaterials();
  void loadedModelNodes();
  void buttonsByKind_data();
  void buttonsByKind();
  void clickAndArrowKeySelect_data();
  void clickAndArrowKeySelect();
  void selectionMarksMoveWithTheFrame();
  void renameWithOkAndCancel();
  void addAndDeleteFrames();
  void addAndDeleteMaterials();
  void frameOptionsOkCancelAndNoChange();
  void frameOptionsEnableRules();
  void selectionIsDroppedWhenItsNodeGoes();
  void treeKeepsItsPlaceAfterEdits();
  void materialEditorHook();
  void materialEditorDialogOpensOnTheSlot();
};

void StructureTreeTest::newModelShowsRootAndMaterials() {
  Editor e;
  TMDIChild* c = e.newWindow();
  QCOMPARE(Captions(c), QStringList({"Frame frm-", "Materials"}));
  QCOMPARE(ButtonsOf(c), (Buttons{false, false, false, false, "Add"}));
  // The focus coming to the tree without a click (as when the new window is shown in an
  // active main window) makes its first node current, which selects nothing.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(c->tree(), &focusIn);
  QVERIFY(c->tree()->currentIndex().isValid());
  QCOMPARE(ButtonsOf(c), (Buttons{false, false, false, false, "Add"}));
  QCOMPARE(c->Data.selected.kind, NodeKind::None);
}

void StructureTreeTest::loadedModelNodes() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  QCOMPARE(
      Captions(c),
      QStringList({"Frame frm-scene", "  Frame frm-box", "    Mesh box", "      MeshMaterialList",
                   "        Material 1", "      MeshNormals", "    Frame frm-lid", "      Mesh lid",
                   "        MeshMaterialList", "          Material 2", "          Material 3",
                   "        MeshNormals", "  Frame frm-empty", "Materials", "  Material 1",
                   "  Material 2", "  Material 3"}));
  // The rebuild refreshes every frame's stored address.
  const Frame& lid = c->Data.root.children[0].children[0];
  QCOMPARE(lid.pathDepth, 2);
  QCOMPARE(lid.path, (std::vector<int>{1, 1, 0}));
  QCOMPARE(lid.treeNode, static_cast<const void*>(c->treeModel()->node(Node(c, "Frame frm-lid"))));
}

void StructureTreeTest::buttonsByKind_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("occurrence");
  QTest::addColumn<bool>("rename");
  QTest::addColumn<bool>("del");
  QTest::addColumn<bool>("edit");
  QTest::addColumn<bool>("add");
  QTest::addColumn<QString>("addCaption");
  QTest::newRow("root") << "Frame frm-scene" << 0 << true << false << true << true << "Add Frame";
  QTest::newRow("frame") << "Frame frm-box" << 0 << true << true << true << true << "Add Frame";
  QTest::newRow("mesh") << "Mesh box" << 0 << true << false << false << false << "Add";
  QTest::newRow("normals") << "MeshNormals" << 0 << true << false << false << false << "Add";
  QTest::newRow("mesh material list")
      << "MeshMaterialList" << 0 << true << false << true << true << "Add Material";
  QTest::newRow("single mesh material")
      << "Material 1" << 0 << true << false << true << true << "Add Material";
  QTest::newRow("one of two mesh materials")
      << "Material 2" << 0 << true << true << true << true << "Add Material";
  QTest::newRow("materials") << "Materials" << 0 << false << false << true << true
                             << "Add Material";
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
  const QModelIndex node = Node(c, caption, occurrence);
  QVERIFY(node.isValid());
  c->tree()->setCurrentIndex(node);
  QCOMPARE(ButtonsOf(c), (Buttons{rename, del, edit, add, addCaption}));
  QCOMPARE(c->Data.selected.kind, c->SelectedNode.kind);
  // Whatever the Add button says, no caption is cut short at the page's narrowest.
  c->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
  QApplication::processEvents();
  for (QPushButton* b : {c->renameButton(), c->deleteButton(), c->editButton(), c->addButton()}) {
    QVERIFY2(b->width() >= b->sizeHint().width(),
             qPrintable(
                 QString("%1: %2 < %3").arg(b->text()).arg(b->width()).arg(b->sizeHint().width())));
  }
}

void StructureTreeTest::clickAndArrowKeySelect_data() {
  QTest::addColumn<bool>("byKey");
  QTest::newRow("click") << false;
  QTest::newRow("arrow key") << true;
}

void StructureTreeTest::clickAndArrowKeySelect() {
  QFETCH(bool, byKey);
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  const QModelIndex box = Node(c, "Frame frm-box");
  if (byKey) {
    SelectRoot(c);
    QTest::keyClick(c->tree(), Qt::Key_Down);
  } else {
    QTest::mouseClick(c->tree()->viewport(), Qt::LeftButton, {},
                      c->tree()->visualRect(box).center());
  }
  QCOMPARE(c->tree()->currentIndex(), box);
  QCOMPARE(ButtonsOf(c), (Buttons{true, true, true, true, "Add Frame"}));
  QCOMPARE(c->Data.selected.frame, &c->Data.root.children[0]);
  QCOMPARE(c->Data.root.children[0].selectState, 1);
}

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
  Select(c, "Frame frm-box");
  QCOMPARE(root.selectState, 0);
  QCOMPARE(box.selectState, 1);
  QCOMPARE(lid.selectState, 2);
  QCOMPARE(empty.selectState, 0);
  // Another node of the same frame, or a material node, changes no mark.
  Select(c, "Mesh box");
  Select(c, "Materials");
  QCOMPARE(box.selectState, 1);
  Select(c, "Frame frm-empty");
  QCOMPARE(box.selectState, 0);
  QCOMPARE(lid.selectState, 0);
  QCOMPARE(empty.selectState, 1);
}

void StructureTreeTest::renameWithOkAndCancel() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Mesh box");
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) {
    QCOMPARE(d.Edit1()->text(), QString("box"));
    QCOMPARE(d.windowTitle(), QString("Rename Frame"));
    d.Edit1()->clear();
    QTest::keyClicks(d.Edit1(), "Crate");
    d.accept();
  });
  c->RenameButtonClick();
  QCOMPARE(c->Data.root.children[0].name, std::string("crate"));
  QVERIFY(Node(c, "Frame frm-crate").isValid());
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

  // Names a file cannot carry are refused in the dialog, which stays open until fixed.
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) {
    d.Edit1()->setText("top lid{x};\t\"a\",'b'\n");
    d.accept();
    QVERIFY(d.isVisible());
    d.Edit1()->setText("top-lid");
    d.accept();
  });
  c->RenameButtonClick();
  QCOMPARE(e.messages.shown.size(), std::size_t{1});
  QCOMPARE(
      e.messages.shown[0].text,
      std::string("A frame name cannot contain: space, {, }, ;, tab, \", comma, ', line break"));
  QCOMPARE(e.messages.shown[0].caption, std::string("Rename Frame"));
  QCOMPARE(c->Data.root.children[0].name, std::string("top-lid"));
  QCOMPARE(c->Data.undoList.size(), std::size_t{3});
}

void StructureTreeTest::addAndDeleteFrames() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-empty");
  c->Addbuttonclick();
  QCOMPARE(c->Data.root.children[1].children.size(), std::size_t{1});
  const QModelIndex added = Node(c, "Frame frm-");
  QVERIFY(added.isValid());
  QCOMPARE(added.parent().data().toString(), QString("Frame frm-empty"));

  Select(c, "Frame frm-box");
  c->Deletebuttonclick();
  QCOMPARE(c->Data.root.children.size(), std::size_t{1});
  QVERIFY(!Node(c, "Frame frm-box").isValid());
  QVERIFY(!Node(c, "Frame frm-lid").isValid());
  e.form->EditUndo1Execute();
  QVERIFY(Node(c, "Frame frm-lid").isValid());
  QCOMPARE(c->Data.root.children.size(), std::size_t{2});
}

void StructureTreeTest::addAndDeleteMaterials() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  // Add on a mesh's material list: a new model material and a new entry of the mesh.
  Select(c, "MeshMaterialList");
  c->Addbuttonclick();
  QCOMPARE(c->Data.materials.size(), std::size_t{4});
  QCOMPARE(c->Data.root.children[0].materialList.materials, (std::vector<int>{0, 3}));
  QVERIFY(Node(c, "Material 4", 0).isValid());
  // Delete a mesh material entry.
  Select(c, "Material 4", 0);
  c->Deletebuttonclick();
  QCOMPARE(c->Data.root.children[0].materialList.materials, (std::vector<int>{0}));
  // Add on "Materials" appends a material; Delete removes a model material.
  Select(c, "Materials");
  c->Addbuttonclick();
  QCOMPARE(c->Data.materials.size(), std::size_t{5});
  Select(c, "Material 5");
  c->Deletebuttonclick();
  QCOMPARE(c->Data.materials.size(), std::size_t{4});
}

void StructureTreeTest::frameOptionsOkCancelAndNoChange() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Frame* box = &c->Data.root.children[0];
  Select(c, "Frame frm-box");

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
  box = &c->Data.root.children[0];
  QVERIFY(!box->hasNormals);
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});
  QVERIFY(c->Data.Modified);
  QCOMPARE(c->treeModel()->rowCount(Node(c, "Mesh box")), 1);  // MeshNormals gone
}

void StructureTreeTest::frameOptionsEnableRules() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Frame frm-box");
  WhenModal<TframeF>([](TframeF& d) {
    QVERIFY(d.MeshBox->isChecked());
    QVERIFY(d.TexCoordsBox->isEnabled());  // Mesh and Materials
    d.MeshBox->click();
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
  QVERIFY(c->Data.root.children[0].hasMaterialList);
}

void StructureTreeTest::selectionIsDroppedWhenItsNodeGoes() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  // Deleting the selected frame leaves nothing selected and every button off.
  Select(c, "Frame frm-lid");
  c->Deletebuttonclick();
  QCOMPARE(c->SelectedNode.kind, NodeKind::None);
  QCOMPARE(c->Data.selected.kind, NodeKind::None);
  QCOMPARE(ButtonsOf(c).del || ButtonsOf(c).add || ButtonsOf(c).edit || ButtonsOf(c).rename, false);
  c->Deletebuttonclick();
  c->Addbuttonclick();
  QCOMPARE(c->Data.root.children[0].children.size(), std::size_t{0});

  // A frame that undo moves to another place is followed there.
  Select(c, "Frame frm-box");
  c->Deletebuttonclick();
  Select(c, "Frame frm-empty");
  QCOMPARE(c->SelectedNode.frame, &c->Data.root.children[0]);
  e.trigger("EditUndo1");  // the box comes back in front of it
  QCOMPARE(c->Data.root.children.size(), std::size_t{2});
  QVERIFY(c->SelectedNode.frame);
  QCOMPARE(c->SelectedNode.frame->name, std::string("empty"));
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) {
    d.Edit1()->setText("moved");
    d.accept();
  });
  c->RenameButtonClick();
  QCOMPARE(c->Data.root.children[1].name, std::string("moved"));
  QCOMPARE(c->Data.root.children[0].name, std::string("box"));

  // A material that undo takes away is no longer selected.
  Select(c, "Materials");
  c->Addbuttonclick();
  Select(c, "Material 4");
  e.trigger("EditUndo1");
  QCOMPARE(c->Data.materials.size(), std::size_t{3});
  QCOMPARE(c->SelectedNode.kind, NodeKind::None);
  c->Deletebuttonclick();
  QCOMPARE(c->Data.materials.size(), std::size_t{3});
}

void StructureTreeTest::treeKeepsItsPlaceAfterEdits() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  c->pages()->setCurrentIndex(0);
  QTreeView* tree = c->tree();
  auto current = [tree, c] {
    const TreeNodeSpec* node = c->treeModel()->node(tree->currentIndex());
    return node ? QString::fromStdString(node->caption) : QString();
  };
  auto shown = [tree] {
    return tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex()));
  };
  // The user folds the materials and works on the lid.
  tree->collapse(Node(c, "Materials"));
  Select(c, "Frame frm-lid");
  c->Addbuttonclick();
  QCOMPARE(current(), QString("Frame frm-lid"));
  QVERIFY(shown());
  QVERIFY(!tree->isExpanded(Node(c, "Materials")));
  QVERIFY(tree->isExpanded(Node(c, "Frame frm-lid")));  // it has a child now, shown
  QVERIFY(c->addButton()->isEnabled() && c->deleteButton()->isEnabled());
  WhenModal<TOKBottomDlg1>([](TOKBottomDlg1& d) {
    d.Edit1()->setText("top");
    d.accept();
  });
  c->RenameButtonClick();
  QCOMPARE(current(), QString("Frame frm-top"));
  e.trigger("EditUndo1");
  QCOMPARE(current(), QString("Frame frm-lid"));
  e.trigger("EditRedo1");
  QCOMPARE(current(), QString("Frame frm-top"));
  QVERIFY(!tree->isExpanded(Node(c, "Materials")));

  // A frame that an undo moves is selected at its new place.
  Select(c, "Frame frm-box");
  c->Deletebuttonclick();
  QCOMPARE(current(), QString());  // gone, nothing in its place
  Select(c, "Frame frm-empty");
  e.trigger("EditUndo1");
  QCOMPARE(current(), QString("Frame frm-empty"));
  QCOMPARE(c->SelectedNode.frame, &c->Data.root.children[1]);

  // A mesh material node stays selected and takes its new buttons: with a second entry in its
  // list it can be deleted.
  Select(c, "Material 1");  // the box's only entry
  QVERIFY(!c->deleteButton()->isEnabled());
  c->Addbuttonclick();
  QCOMPARE(current(), QString("Material 1"));
  QCOMPARE(c->SelectedNode.kind, NodeKind::MeshMaterial);
  QVERIFY(c->deleteButton()->isEnabled());
  QVERIFY(shown());
}

namespace {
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
  Select(c, "Material 3", 0);  // lid's second slot
  c->EditButtonClick();
  Select(c, "Materials");
  c->EditButtonClick();
  Select(c, "Material 2", 1);
  c->EditButtonClick();
  QCOMPARE(editor.lists.size(), std::size_t{3});
  QCOMPARE(editor.lists[0], (std::vector<int>{1, 2}));
  QCOMPARE(editor.current[0], 1);
  QCOMPARE(editor.lists[1], (std::vector<int>{0, 1, 2}));
  QCOMPARE(editor.current[1], 0);
  QCOMPARE(editor.current[2], 1);
  QCOMPARE(c->SelectedNode.kind, NodeKind::Material);
}

void StructureTreeTest::materialEditorDialogOpensOnTheSlot() {
  Editor e;
  TMDIChild* c = e.open(Fixture("scene.x"));
  Select(c, "Material 3", 0);  // the lid's second slot, model material 3 (blue)
  bool shown = false;
  WhenModal<TMaterial>([&shown](TMaterial& d) {
    shown = true;
    QVERIFY(d.controller().currentMaterialData);
    QCOMPARE(d.controller().currentMaterialData->diffuse, (Vector{0, 0, 1}));
    QCOMPARE(d.controller().comboIndex, 1);
    d.okButton()->click();
  });
  c->EditButtonClick();
  QVERIFY(shown);
  QVERIFY(!e.form->materialEditor().isVisible());
  QCOMPARE(c->SelectedNode.kind, NodeKind::MeshMaterial);
}

QTEST_MAIN(StructureTreeTest)
#include "structure_tree_test.moc"
