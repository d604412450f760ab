// The Frame menu's mesh tools as a user goes through them: on the selected frame or the whole
// model, one undo step each with its caption, and Simplify... with its preview in the views.
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include "core/render/software/render_fixtures.h"
#include "core/scene/derived.h"
#include "gui_support.h"
#include "qt/widgets/mesh_tools.h"

using namespace cme;
using namespace cme::test;

// Runs each tool by triggering its menu action on a live Editor, then compares the model with
// whole copies of the root frame taken earlier. SameFrameData judges those copies against the
// model after undo, redo or a cancelled dialog, while the caption of EditUndo1 tells which step
// would be undone next. Handlers for modal dialogs are registered before the trigger() that opens
// the dialog, since that call does not return until the dialog is closed.
class MeshToolsTest : public QObject {
  Q_OBJECT
 private slots:
  void toolsFollowTheSelectionAndUndoRestoresExactly();
  void simplifyShowsItsPreviewAndCancelLeavesTheModel();
};

namespace {

QAction* tool(Editor& e, const char* name) {
  e.idle();
  return e.form->meshTools().action(name);
}

}  // namespace

void MeshToolsTest::toolsFollowTheSelectionAndUndoRestoresExactly() {
  Editor e;
  TMDIChild* c = e.open(kCrate);
  QVERIFY(c != nullptr);
  SelectRoot(c);  // the crate's root frame has no mesh of its own
  QVERIFY(!tool(e, "FrameWeld")->isEnabled());
  QVERIFY(tool(e, "FrameApplyTransforms")->isEnabled());
  Select(c, "Frame frm-lid");
  QVERIFY(tool(e, "FrameWeld")->isEnabled());

  const Frame before = c->Data.root;
  const Frame* lid = c->SelectedNode.frame;
  const std::size_t vertices = lid->vertices.size();
  tool(e, "FrameWeld")->trigger();
  QVERIFY(c->SelectedNode.frame->vertices.size() < vertices);
  // The first child is not the selected lid, so its unchanged vertex count shows that the weld
  // stayed within the selection.
  QCOMPARE(c->Data.root.children[0].vertices.size(), before.children[0].vertices.size());
  QVERIFY(e.form->statusBar()->currentMessage().startsWith("weld: "));
  WhenModal<QInputDialog>([](QInputDialog& d) { d.accept(); });
  tool(e, "FrameSmoothNormals")->trigger();
  e.idle();
  QCOMPARE(e.form->command("EditUndo1")->text(), QString("Undo Smooth Normals"));
  // The state after both tools: two redos must reach it again, and so must the undo of the later
  // flip.
  const Frame after = c->Data.root;

  e.trigger("EditUndo1");
  e.idle();
  QCOMPARE(e.form->command("EditUndo1")->text(), QString("Undo Weld"));
  e.trigger("EditUndo1");
  QVERIFY(SameFrameData(c->Data.root, before));
  e.trigger("EditRedo1");
  e.trigger("EditRedo1");
  QVERIFY(SameFrameData(c->Data.root, after));

  // With Whole Model every mesh takes part, whatever is selected.
  tool(e, "FrameWholeModel")->setChecked(true);
  SelectRoot(c);
  QVERIFY(tool(e, "FrameFlip")->isEnabled());
  tool(e, "FrameFlip")->trigger();
  // Flip reverses the corner order, so a face 0 1 2 3 now starts with 3, its former last corner.
  for (std::size_t i = 0; i < 4; ++i) {
    const IndexList& was = after.children[i].faces[0].indices;
    QCOMPARE(c->Data.root.children[i].faces[0].indices[0], was[was.size() - 1]);
  }
  e.trigger("EditUndo1");
  QVERIFY(SameFrameData(c->Data.root, after));
}

void MeshToolsTest::simplifyShowsItsPreviewAndCancelLeavesTheModel() {
  Editor e;
  TMDIChild* c = e.form->AddModelWindow("globe.xsi");
  c->Data.materials = {Material({0.8f, 0.6f, 0.3f})};
  c->Data.root.children.push_back(Globe("globe", 1, 64, 32));
  Nonfiledata(c->Data.root.children[0]);
  // The globe was put straight into Data, so the tree must be rebuilt before Select can find its
  // entry. It also records no undo step, on which the CanUndo check below relies.
  c->RebuildTree();
  Select(c, "Frame frm-globe");
  const Frame before = c->Data.root;
  const std::size_t all = FaceCount(before);

  std::size_t shown = 0;
  QString result;
  WhenModal<SimplifyDialog>([&](SimplifyDialog& d) {
    d.facesBox()->setValue(static_cast<int>(all / 10));
    QTRY_VERIFY(d.resultLabel()->text().endsWith(" faces"));
    shown = FaceCount(c->Data.root);  // what the views show while the dialog is open
    result = d.resultLabel()->text();
    d.reject();
  });
  tool(e, "FrameSimplify")->trigger();
  QVERIFY(shown <= all / 10);
  // The lower bound also fails if the dialog handler never ran, because shown would still be 0.
  QVERIFY(shown > all / 20);
  QCOMPARE(result, QString("%1 faces").arg(shown));
  QVERIFY(SameFrameData(c->Data.root, before));
  QVERIFY(!c->Data.CanUndo());

  WhenModal<SimplifyDialog>([&](SimplifyDialog& d) {
    d.facesBox()->setValue(static_cast<int>(all / 10));
    // Accepts without waiting for the preview; the result must still have exactly as many faces as
    // the preview had.
    d.accept();
  });
  tool(e, "FrameSimplify")->trigger();
  QCOMPARE(FaceCount(c->Data.root), shown);
  e.idle();
  QCOMPARE(e.form->command("EditUndo1")->text(), QString("Undo Simplify"));
  e.trigger("EditUndo1");
  QVERIFY(SameFrameData(c->Data.root, before));
}

QTEST_MAIN(MeshToolsTest)
#include "mesh_tools_test.moc"
