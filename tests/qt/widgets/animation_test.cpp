// A model window's animation as a user meets it: the timeline shows only for a model with keys;
// playing poses every view but never changes or marks the model, and stopping brings back the
// pictures of the rest pose; the commands on keys are one undo step each.
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/edit/undo_records.h"
#include "gui_support.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/timeline_panel.h"

using namespace cme;
using namespace cme::test;

namespace {

QString Mech() { return QString(CME_SOURCE_DIR) + "/tests/data/models/walking_mech.x"; }

// Every view's picture once the pending paints are done.
struct Pictures {
  QImage threeD;
  std::array<Image, 3> planes;
  bool operator==(const Pictures& o) const { return threeD == o.threeD && planes == o.planes; }
};

Pictures Take(TMDIChild* c) {
  QApplication::processEvents();
  c->paintPendingPlanes();
  Pictures p;
  p.threeD = c->ThreeDWin->picture();
  for (int plane = 0; plane < 3; ++plane) p.planes[plane] = c->TwoDWins[plane]->bitmap;
  return p;
}

const char* LastCaption(TMDIChild* c) {
  return UndoCaption(c->Data.undoList[static_cast<std::size_t>(c->Data.undoPos)]);
}

}  // namespace

class AnimationTest : public QObject {
  Q_OBJECT
 private slots:
  void timelineShowsOnlyForAModelWithKeys();
  void playingPosesTheViewsButNotTheModel();
  void keyCommandsAreOneUndoStepEach();
};

void AnimationTest::timelineShowsOnlyForAModelWithKeys() {
  Editor e;
  TMDIChild* still = e.open(Fixture("scene.x"));
  QVERIFY(!still->timelinePanel()->isVisibleTo(still));
  TMDIChild* mech = e.open(Mech());
  QVERIFY(mech->timelinePanel()->isVisibleTo(mech));
  QCOMPARE(mech->timelinePanel()->speedBox()->value(), 160);  // the file's AnimTicksPerSecond
  QCOMPARE(mech->timelinePanel()->timeLabel()->text(), QString("Rest pose"));
  QCOMPARE(mech->timelinePanel()->slider()->maximum(), 160);
  QVERIFY(!mech->timelinePanel()->stopButton()->isEnabled());
}

void AnimationTest::playingPosesTheViewsButNotTheModel() {
  Editor e;
  TMDIChild* c = e.open(Mech());
  QVERIFY(!c->Data.Modified);
  const Pictures rest = Take(c);
  const Frame before = c->Data.root;
  c->timelinePanel()->playButton()->click();
  QCOMPARE(c->timeline().state(), Timeline::State::Playing);
  c->AdvanceAnimation(0.125);  // tick 20 at 160 ticks a second
  // Paused at once, so that the play timer moves nothing while the pictures are taken.
  c->timelinePanel()->pauseButton()->click();
  QCOMPARE(c->timelinePanel()->timeLabel()->text(), QString("Tick 20 of 0-160, 0.125 s"));
  const Pictures posed = Take(c);
  QVERIFY(posed.threeD != rest.threeD);
  for (int plane = 0; plane < 3; ++plane) QVERIFY(posed.planes[plane] != rest.planes[plane]);
  QVERIFY(SameFrameData(c->Data.root, before));
  QVERIFY(!c->Data.Modified);
  QVERIFY(c->Data.undoList.empty());
  // Pause keeps the pose; scrubbing poses at the slider's tick.
  c->AdvanceAnimation(1);
  QCOMPARE(c->timeline().tick(), 20.0);
  c->timelinePanel()->slider()->setValue(80);
  QCOMPARE(c->timeline().tick(), 80.0);
  QVERIFY(Take(c) != posed);
  c->timelinePanel()->stopButton()->click();
  QVERIFY(Take(c) == rest);
  QVERIFY(!c->Data.Modified);
}

void AnimationTest::keyCommandsAreOneUndoStepEach() {
  Editor e;
  TMDIChild* c = e.open(Mech());
  Select(c, "Frame frm-body");
  TimelinePanel* panel = c->timelinePanel();
  QVERIFY(panel->setKeyButton()->isEnabled());
  QVERIFY(panel->deleteButton()->isEnabled());
  panel->slider()->setValue(20);
  panel->setKeyButton()->click();
  QCOMPARE(c->Data.undoList.size(), std::size_t{1});
  QCOMPARE(LastCaption(c), "Set Key");
  QCOMPARE(c->Data.root.children[0].animationKey.keys.size(), std::size_t{6});
  QVERIFY(c->Data.Modified);

  WhenModal<QDialog>([](QDialog& d) {
    d.findChild<QDoubleSpinBox*>("RetimeFactor")->setValue(2);
    d.findChild<QRadioButton*>("RetimeModel")->setChecked(true);
    d.accept();
  });
  panel->retimeButton()->click();
  QCOMPARE(LastCaption(c), "Retime Animation");
  QCOMPARE(c->timeline().lastTick(), 320);
  QCOMPARE(panel->slider()->maximum(), 320);

  Select(c, "Frame frm-body");
  panel->deleteButton()->click();
  QCOMPARE(LastCaption(c), "Delete Animation");
  QVERIFY(!c->Data.root.children[0].hasAnimation);
  QCOMPARE(c->Data.undoList.size(), std::size_t{3});

  e.trigger("EditUndo1");
  QVERIFY(c->Data.root.children[0].hasAnimation);
  e.trigger("EditUndo1");
  QCOMPARE(c->timeline().lastTick(), 160);
  QCOMPARE(panel->slider()->maximum(), 160);
}

QTEST_MAIN(AnimationTest)
#include "animation_test.moc"
