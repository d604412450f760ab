/*
 * Edits the flags of one frame through check boxes, each click going straight into the frame. The
 * caller sets frame and reload before showing the dialog; showing or activating the window then
 * runs FrameEditActivate, which copies the flags into the boxes and clears reload.
 * applyEnableRules greys out the boxes that depend on another one but leaves their flags alone.
 * Nothing here restores the frame on Cancel.
 */
#include "qt/widgets/frame_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/animation/frame_pose.h"

namespace cme {

namespace {
// Adds a box on a row of its own, indented 16 pixels per level: level 2 starts 32 pixels in, which
// sets it under the level 1 box above it. The parent owns the box; the returned pointer is only
// for access.
QCheckBox* AddBox(QVBoxLayout* layout, const char* caption, const char* name, int level,
                  QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  auto* row = new QHBoxLayout;
  row->addSpacing(level * 16);
  row->addWidget(box);
  row->addStretch();
  layout->addLayout(row);
  return box;
}
}  // namespace

TframeF::TframeF(QWidget* parent) : QDialog(parent) {
  setObjectName("FrameOptionsDialog");
  setWindowTitle("Frame Options");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  group->setFlat(true);
  group->setStyleSheet("QGroupBox { border: none; }");
  auto* boxes = new QVBoxLayout(group);
  MeshBox = AddBox(boxes, "Mesh", "MeshBox", 0, group);
  BackwardsBox = AddBox(boxes, "Render Backwards", "BackwardsBox", 1, group);
  EmissiveBox = AddBox(boxes, "Emissive", "EmissiveBox", 1, group);
  FlameBox = AddBox(boxes, "Corvanta Animated", "FlameBox", 1, group);
  MaterialBox = AddBox(boxes, "Materials", "MaterialBox", 1, group);
  TexCoordsBox = AddBox(boxes, "Texture Coordinates", "TexCoordsBox", 2, group);
  NormalsBox = AddBox(boxes, "Normals", "NormalsBox", 1, group);
  AnimationBox = AddBox(boxes, "Animation", "AnimationBox", 1, group);
  outer->addWidget(group);
  // The frame's keys, for a frame that has any.
  ChannelLabel = new QLabel(this);
  ChannelLabel->setObjectName("ChannelLabel");
  ChannelLabel->hide();
  outer->addWidget(ChannelLabel);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  // The dialog is held at its size hint, so it follows when the key label is shown or hidden.
  outer->setSizeConstraint(QLayout::SetFixedSize);

  // clicked comes from the user's clicks and not from setChecked(), so loading the boxes in
  // FrameEditActivate writes nothing back into the frame.
  connect(MeshBox, &QCheckBox::clicked, this, &TframeF::MeshBoxClick);
  connect(BackwardsBox, &QCheckBox::clicked, this, &TframeF::BackwardsClicked);
  connect(EmissiveBox, &QCheckBox::clicked, this, &TframeF::EmissiveClicked);
  connect(FlameBox, &QCheckBox::clicked, this, &TframeF::FlameChecked);
  connect(MaterialBox, &QCheckBox::clicked, this, &TframeF::MaterialChecked);
  connect(TexCoordsBox, &QCheckBox::clicked, this, &TframeF::TexCoordsChecked);
  connect(NormalsBox, &QCheckBox::clicked, this, &TframeF::NormalsChecked);
  connect(AnimationBox, &QCheckBox::clicked, this, &TframeF::AnimationActionExecute);
}

void TframeF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown without becoming active, so the boxes are loaded here as well as in
  // event(). Whichever comes first clears reload, and the other does nothing.
  FrameEditActivate();
}

bool TframeF::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FrameEditActivate();
  return QDialog::event(event);
}

void TframeF::FrameEditActivate() {
  // With no frame set, reload is left as it is, so the load still happens at the first activation
  // after a frame is assigned.
  if (!reload || !frame) return;
  reload = false;
  MeshBox->setChecked(frame->hasMesh);
  BackwardsBox->setChecked(frame->renderBackwards);
  EmissiveBox->setChecked(frame->emissive);
  FlameBox->setChecked(frame->animated);
  MaterialBox->setChecked(frame->hasMaterialList);
  TexCoordsBox->setChecked(frame->hasTextureCoords);
  NormalsBox->setChecked(frame->hasNormals);
  AnimationBox->setChecked(frame->hasAnimation);
  // The label describes the frame as it was loaded; a later click on the Animation box does not
  // touch it.
  ChannelLabel->setVisible(frame->hasAnimation);
  if (frame->hasAnimation)
    ChannelLabel->setText(QString::fromStdString("Keys: " + ChannelText(DescribeChannel(*frame))));
  applyEnableRules();
}

// Goes by the ticks and not by the frame, so it works without one. Disabling a box keeps its tick
// and its flag: with Normals ticked, clearing Mesh leaves hasNormals true, and ticking Mesh again
// offers the same choice as before.
void TframeF::applyEnableRules() {
  const bool mesh = MeshBox->isChecked();
  for (QCheckBox* box :
       {BackwardsBox, EmissiveBox, FlameBox, MaterialBox, NormalsBox, AnimationBox}) {
    box->setEnabled(mesh);
  }
  TexCoordsBox->setEnabled(mesh && MaterialBox->isChecked());
}

void TframeF::MeshBoxClick() {
  if (frame) frame->hasMesh = MeshBox->isChecked();
  applyEnableRules();
}
void TframeF::BackwardsClicked() {
  if (frame) frame->renderBackwards = BackwardsBox->isChecked();
}
void TframeF::EmissiveClicked() {
  if (frame) frame->emissive = EmissiveBox->isChecked();
}
void TframeF::FlameChecked() {
  if (frame) frame->animated = FlameBox->isChecked();
}
void TframeF::MaterialChecked() {
  if (frame) frame->hasMaterialList = MaterialBox->isChecked();
  // The same condition as in applyEnableRules, for the one box that depends on Materials; the two
  // must stay in step.
  TexCoordsBox->setEnabled(MeshBox->isChecked() && MaterialBox->isChecked());
}
void TframeF::NormalsChecked() {
  if (frame) frame->hasNormals = NormalsBox->isChecked();
}
void TframeF::TexCoordsChecked() {
  if (frame) frame->hasTextureCoords = TexCoordsBox->isChecked();
}
void TframeF::AnimationActionExecute() {
  if (frame) frame->hasAnimation = AnimationBox->isChecked();
}

}  // namespace cme
