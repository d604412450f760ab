// TMaterial: the "Material Editor" dialog. Every event goes to the MaterialEditor controller's
// handler of the same name; afterwards the dialog shows the controller's state.
//
// Entry point for a model window: ShowMaterialEditor(document, frame) shows the dialog modally
// on `frame`'s material list, starting at frame.materialList.currentSlot. A frame that is not in
// the document's tree is taken as the temporary frame of the all-materials mode (Edit on
// "Materials" or a material node). It returns true when the mesh's material list changed, so the
// caller rebuilds the structure tree; the caller redraws its views in every case. One dialog
// serves the whole run (zoom, scroll position and swatch colours carry over).
#pragma once

#include <functional>

#include <QDialog>

#include "core/materials/material_editor.h"
#include "qt/widgets/image_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

namespace cme {

class TOKBottomDlg;

class TMaterial : public QDialog {
  Q_OBJECT
 public:
  // `textures` is the Load Texture dialog; by default the editor makes its own.
  TMaterial(MessagePort& messages, ColorPort& colors, QWidget* parent = nullptr,
            TextureChooser* textures = nullptr);
  ~TMaterial() override;

  bool ShowMaterialEditor(DataHandler& document, Frame& frame);

  // The same in two halves, for showing it without blocking (tests).
  void open(DataHandler& document, Frame& frame);
  bool finish();

  MaterialEditor& controller() { return editor_; }
  TOKBottomDlg* loadTextureDialog() const { return ownLoadDialog_; }

  // The widgets, for tests.
  QTreeWidget* faceTree() const { return faceTree_; }
  QComboBox* materialBox() const { return comboBox_; }
  QListWidget* checkList() const { return checkList_; }
  QGroupBox* textureGroup() const { return textureGroup_; }
  ImageView* texView() const { return view_; }
  QScrollBar* horizontalBar() const { return horizontal_; }
  QScrollBar* verticalBar() const { return vertical_; }
  QCheckBox* textureBox() const { return textureBox_; }
  QLabel* sizeLabel() const { return sizeLabel_; }
  QLabel* zoomLabel() const { return zoomLabel_; }
  QPushButton* zoomOutButton() const { return zoomOut_; }
  QPushButton* zoomInButton() const { return zoomIn_; }
  ClickPanel* ambientPanel() const { return ambient_; }
  ClickPanel* diffusePanel() const { return diffuse_; }
  QLineEdit* shininessBox() const { return shininess_; }
  QLabel* opacityValue() const { return opacityValue_; }
  QSlider* opacityBar() const { return opacity_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The last ShowMaterialEditor ended with Cancel.
  bool cancelled() const { return cancelled_; }
  // Told after every event the dialog handled, while it is open.
  std::function<void()> onChanged;
  QLabel* statusPanel(int i) const { return status_[i]; }
  QAction* fromFileAction() const { return fromFile_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildLayout();
  void connectEvents();
  // Shows the controller's state; `lists` (after ShowMaterial) also refills the face tree and the
  // check list.
  void sync(bool lists = false);
  void fillFaceTree();

  TOKBottomDlg* ownLoadDialog_ = nullptr;
  MaterialEditor editor_;

  QTreeWidget* faceTree_ = nullptr;
  QComboBox* comboBox_ = nullptr;
  QListWidget* checkList_ = nullptr;
  ClickPanel* selectedSwatch_ = nullptr;
  ClickPanel* inactiveSwatch_ = nullptr;
  QGroupBox* textureGroup_ = nullptr;
  QWidget* viewArea_ = nullptr;
  ImageView* view_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  QWidget* corner_ = nullptr;
  QCheckBox* textureBox_ = nullptr;
  QLabel* sizeLabel_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QPushButton* zoomOut_ = nullptr;
  QPushButton* zoomIn_ = nullptr;
  QPushButton* redraw_ = nullptr;
  ClickPanel* ambient_ = nullptr;
  ClickPanel* diffuse_ = nullptr;
  ClickPanel* specular_ = nullptr;
  QLineEdit* shininess_ = nullptr;
  QLabel* opacityValue_ = nullptr;
  QSlider* opacity_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool cancelled_ = false;
  QLabel* status_[3] = {};
  QAction* fromFile_ = nullptr;
};

}  // namespace cme
