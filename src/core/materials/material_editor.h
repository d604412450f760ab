// MaterialEditor: the logic of the "Material Editor" dialog (TMaterial) without a window. It
// edits one mesh material list at a time (which model materials the mesh uses, which of them each
// face uses) and the properties of the material shown, always through the document's edit
// operations so every change is one undo step. Opacity and shininess are applied to the material
// at once and recorded when the user moves on to another control (CommitAlpha, CommitPower).
//
// The dialog forwards each event to the handler of the same name and then shows the public
// display state below; it asks for colours, messages and texture files through the ports.
//
// Contract with the caller: Open() before each showing, then ShowMaterial() when the dialog
// appears, and Close() when it has gone (its result says whether the structure tree must be
// rebuilt). Frames and materials must stay where they are while the dialog is open (it is modal).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/ports.h"
#include "core/edit/data_handler.h"
#include "core/materials/tex_coord_editor.h"
#include "core/materials/texture_file_browser.h"

namespace cme {

// "Texture" > "From File": the Load Texture dialog, shown modally. Nothing when it was cancelled
// or closed before any file was selected.
class TextureChooser {
 public:
  virtual ~TextureChooser() = default;
  virtual std::optional<ChosenTexture> ChooseTexture() = 0;
};

class MaterialEditor {
 public:
  MaterialEditor(MessagePort& messages, ColorPort& colors, TextureChooser& textures);

  // Before each showing: the frame whose material list is edited, starting at its
  // materialList.currentSlot. A frame outside the document's tree is the temporary frame of the
  // all-materials mode (Edit on "Materials" or a material), which lists every model material.
  void Open(DataHandler& document, Frame& target);
  // After the dialog has closed: commits what is pending, lets go of the frame and says whether
  // the mesh's material list changed (the caller then rebuilds the structure tree).
  bool Close();

  // --- targets (set by Open)
  Frame* frame = nullptr;
  MeshMaterialList* materialList = nullptr;
  MeshTextureCoords* textureCoords = nullptr;
  std::vector<MaterialData>* materials = nullptr;
  DataHandler* dataHandler = nullptr;
  bool reload = false;
  bool treeChanged = false;
  // Edit on "Materials" or a material: no mesh behind the face tree, the check list and the
  // texture-coordinate dragging, so they are disabled.
  bool allMaterials = false;

  // --- the editor's own state
  MaterialData* currentMaterialData = nullptr;  // nullptr when the mesh list names no material
  std::shared_ptr<const Texture> currentTexture;
  int opacityPercent = 0;
  bool alphaPending = false;
  float savedAlpha = 1.0f;
  bool powerPending = false;
  std::string savedPowerText;
  float savedPower = 200.0f;  // the power that went with savedPowerText

  // --- what the dialog shows
  struct FaceNode {
    std::string caption;               // "face " + (f + 1)
    std::vector<std::string> corners;  // "vertice " + (coordinate index + 1)
  };
  struct CheckItem {
    std::string caption;
    bool checked = false;
    bool enabled = true;
  };
  std::vector<std::string> comboItems;
  int comboIndex = -1;
  std::vector<FaceNode> faceTree;
  std::vector<CheckItem> checkItems;
  bool textureChecked = true;
  ColorRef ambientColor = 0, diffuseColor = 0, specularColor = 0;
  std::string opacityLabel = "0";
  std::string shininessText;
  std::string groupCaption = "Texture - [  ]";
  std::string sizeLabel = "( 0 x 0 )";
  bool textureViewVisible = true;
  bool meshControlsEnabled() const { return !allMaterials; }
  bool materialControlsEnabled() const { return currentMaterialData != nullptr; }
  TexCoordEditor& texView() { return texView_; }
  const TexCoordEditor& texView() const { return texView_; }
  std::string statusX() const { return texView_.statusX(); }
  std::string statusY() const { return texView_.statusY(); }

  // --- handlers
  void ShowMaterial();
  void MaterialRefresh();
  void CommitAlpha();
  void CommitPower();
  void AmbientChange();
  void DiffuseChange();
  void SpecularChange();
  void OpacityChange(int position);
  // On every change of the shininess box's text; a text that is only the beginning of a number
  // is not reported here.
  void ShininessChange(const std::string& text);
  // Enter in the shininess box, or the box losing focus: reports a text that is no number >= 0.
  void ShininessDone();
  void TextureStatusChange(bool checked);
  void mopen1execute();
  void ComboBoxChange(int position);
  // The check list after a click: `checked` holds every item's check mark.
  void CheckListBoxClicked(const std::vector<bool>& checked);
  // The face tree's selection: face -1 for none, corner -1 for the face node itself.
  void VertChange(int face, int corner);
  void VertChange1();
  void Ok_ButtonClick();
  void OnHide();

  // Texture-coordinate view handlers (commit first where the view's rules say so).
  void FormZoomIn();
  void FormZoomOut();
  void HorizontalChange(int position);
  void VerticalChange(int position);
  void BMPRefresh();
  void SelectedTriChange();
  void TriInactiveChange();
  void FormMouseDown(bool leftButton, int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(bool leftButton, int x, int y);

  // The shininess box's text for a power: the shortest form that reads back as the same float.
  static std::string PowerText(float power);
  // The shininess box's text as a number; nothing when it is not a finite number.
  static std::optional<float> ParsePower(const std::string& text);
  // Whether typing on could still make the text a number >= 0 ("", "-", ".", "1e-").
  static bool BeginsPower(const std::string& text);

 private:
  int currentMaterialIndex() const;
  void commitBoth();
  void fillComboBox();
  void syncCheckItems();
  void redrawView();
  void chooseColor(ColorRef& panel, void (DataHandler::*set)(int, float, float, float));

  MessagePort* messages_;
  ColorPort* colors_;
  TextureChooser* textures_;
  TexCoordEditor texView_;
};

}  // namespace cme
