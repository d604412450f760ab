// TframeF: the Frame Options dialog. Each box writes its flag into the frame at once; the caller
// compares the flags afterwards and puts the old ones back on Cancel. The boxes are loaded from
// the frame only while `reload` is set, so coming back to the dialog keeps the user's clicks.
#pragma once

#include <QDialog>

#include "core/scene/frame.h"

class QCheckBox;
class QLabel;

namespace cme {

class TframeF : public QDialog {
  Q_OBJECT
 public:
  explicit TframeF(QWidget* parent = nullptr);

  Frame* frame = nullptr;  // not owning
  bool reload = false;

  void FrameEditActivate();

  QCheckBox* MeshBox = nullptr;
  QCheckBox* BackwardsBox = nullptr;
  QCheckBox* EmissiveBox = nullptr;
  QCheckBox* FlameBox = nullptr;  // "Corvanta Animated"
  QCheckBox* MaterialBox = nullptr;
  QCheckBox* TexCoordsBox = nullptr;
  QCheckBox* NormalsBox = nullptr;
  QCheckBox* AnimationBox = nullptr;
  QLabel* ChannelLabel = nullptr;  // the frame's keys: type, count, first and last time

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyEnableRules();
  void MeshBoxClick();
  void BackwardsClicked();
  void EmissiveClicked();
  void FlameChecked();
  void MaterialChecked();
  void NormalsChecked();
  void TexCoordsChecked();
  void AnimationActionExecute();
};

}  // namespace cme
