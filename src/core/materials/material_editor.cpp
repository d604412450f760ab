// The material editor's handlers: loading the controls, the coalesced opacity and shininess
// undo, colours, the texture switch and file, face materials and the mesh's material list.
#include "core/materials/material_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/materials/captions.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

// value x scale truncated, as the controls show it. The small bias keeps a value that the
// control itself produced (0.7 from 70 %, 200/255 from a chosen colour) from showing one less
// after the round trip through a float.
int truncScaled(float value, int scale) {
  // 0.7f x 100 is about 69.999999 and would truncate to 69; with the bias it gives 70.
  const double scaled = double{value} * scale + 1e-4;
  // Written as a negated test so that NaN, for which each comparison is false, also ends up as 0
  // before the cast to int.
  if (!(scaled > 0)) return 0;
  return std::min(static_cast<int>(scaled), scale);
}

// Red goes in the low byte, green in the next and blue in the third: (1, 0.5, 0) gives 255, 127,
// 0, which is 0x007FFF. chooseColor unpacks with the same shifts.
ColorRef panelColor(const Vector& c) {
  return static_cast<ColorRef>(truncScaled(c.x, 255)) |
         static_cast<ColorRef>(truncScaled(c.y, 255)) << 8 |
         static_cast<ColorRef>(truncScaled(c.z, 255)) << 16;
}

std::string filePart(const std::string& name) {
  // Both separators: names from files made on Windows carry backslashes.
  const auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string sizeText(const Texture* t) {
  const int w = t ? t->width : 0, h = t ? t->height : 0;
  return Caption({"( ", std::to_string(w), " x ", std::to_string(h), " )"});
}

// The model window hands over its temporary frame in the all-materials mode; it is in no tree.
bool inTree(Frame& root, const Frame& frame) {
  // Frames are compared by address, so a copy of a tree frame counts as outside the tree. The
  // first frame is tested before the loop because IncRenderList moves on before the loop body
  // looks.
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  if (&cursor.GetFramePtr() == &frame) return true;
  while (cursor.IncRenderList())
    if (&cursor.GetFramePtr() == &frame) return true;
  return false;
}

const char* const kConversionText = "Please type a number >= 0";
const char* const kConversionCaption = "Conversion Error";

}  // namespace

MaterialEditor::MaterialEditor(MessagePort& messages, ColorPort& colors, TextureChooser& textures)
    : currentTexture(std::make_shared<Texture>()),
      messages_(&messages),
      colors_(&colors),
      textures_(&textures) {
  // The view gets a bare pointer while currentTexture holds the ownership. Wherever currentTexture
  // is replaced, the new pointer has to be handed to texView_ as well.
  texView_.SetTexture(currentTexture.get());
}

// Keeps pointers into the document and the frame, so both must stay alive until Close. The
// controls are not filled here; setting reload leaves that to ShowMaterial.
void MaterialEditor::Open(DataHandler& document, Frame& target) {
  allMaterials = !inTree(document.root, target);
  frame = &target;
  materialList = &target.materialList;
  textureCoords = &target.textureCoords;
  materials = &document.materials;
  dataHandler = &document;
  reload = true;
  treeChanged = false;
}

// Commits first, while the pointers the commits read are still set. Returns whether the mesh's
// material list was changed through the check list. Once materialList is null,
// currentMaterialIndex answers -1, which turns later handler calls that depend on it into no-ops.
bool MaterialEditor::Close() {
  if (dataHandler) commitBoth();
  const bool changed = treeChanged;
  // The frame may be a temporary one that goes away with the dialog.
  frame = nullptr;
  materialList = nullptr;
  textureCoords = nullptr;
  currentMaterialData = nullptr;
  texView_.SetCoords(nullptr);
  texView_.SetSelection(-1, -1);
  texView_.dragging = false;
  dataHandler = nullptr;
  treeChanged = false;
  return changed;
}

// Resolves two steps: currentSlot picks an entry of the mesh's own list, and that entry is an
// index into the document's materials. With the list {4, 2} and slot 1 the answer is 2, or -1 if
// the document has just two materials. Either index out of range gives -1.
int MaterialEditor::currentMaterialIndex() const {
  if (!materialList || !materials) return -1;
  const int slot = materialList->currentSlot;
  if (slot < 0 || slot >= static_cast<int>(materialList->materials.size())) return -1;
  const int m = materialList->materials[static_cast<std::size_t>(slot)];
  return m >= 0 && m < static_cast<int>(materials->size()) ? m : -1;
}

// Ends a running opacity or shininess change as an undo step of its own. Handlers call it before
// they do their own work, so the steps are recorded in the order the user made them.
void MaterialEditor::commitBoth() {
  CommitAlpha();
  CommitPower();
}

void MaterialEditor::fillComboBox() {
  comboItems.clear();
  if (!materialList) return;
  for (const int k : materialList->materials)
    comboItems.push_back(Caption({"Material ", std::to_string(k + 1)}));
}

// Lists all the document's materials, ticked where the mesh uses them, unlike fillComboBox, which
// lists just the mesh's own entries.
void MaterialEditor::syncCheckItems() {
  checkItems.clear();
  if (!materials || !materialList) return;
  const auto& used = materialList->materials;
  for (int i = 0; i < static_cast<int>(materials->size()); ++i) {
    CheckItem item{Caption({"Material ", std::to_string(i + 1)}), false, true};
    item.checked = std::find(used.begin(), used.end(), i) != used.end();
    checkItems.push_back(item);
  }
  // The last material of a mesh cannot be removed.
  if (used.size() == 1 && used[0] >= 0 && used[0] < static_cast<int>(checkItems.size()))
    checkItems[static_cast<std::size_t>(used[0])].enabled = false;
}

void MaterialEditor::redrawView() {
  texView_.scrollcheck();
  texView_.DrawTexTri();
}

void MaterialEditor::ShowMaterial() {
  // Open sets reload and MaterialRefresh clears it, so showing the editor again without a new Open
  // keeps the selection and the change flag as they were.
  if (!reload) return;
  texView_.highlight = false;
  fillComboBox();
  faceTree.clear();
  if (textureCoords) {
    const auto& faces = textureCoords->textureFaces;
    for (std::size_t f = 0; f < faces.size(); ++f) {
      FaceNode node{Caption({"face ", std::to_string(f + 1)}), {}};
      for (const int i : faces[f].indices)
        node.corners.push_back(Caption({"vertice ", std::to_string(i + 1)}));
      faceTree.push_back(std::move(node));
    }
  }
  texView_.SetCoords(textureCoords);
  texView_.SetSelection(-1, -1);
  syncCheckItems();
  treeChanged = false;
  MaterialRefresh();
}

// Loads the controls from the material of the current slot and takes its alpha and power as the
// new starting values for undo. A pending change must be committed before this runs, or its old
// value is overwritten and the step is lost.
void MaterialEditor::MaterialRefresh() {
  const int m = currentMaterialIndex();
  // Points into the document's material vector, so it holds only as long as that vector is not
  // reallocated.
  currentMaterialData = m >= 0 ? &(*materials)[static_cast<std::size_t>(m)] : nullptr;
  reload = false;
  comboIndex = currentMaterialData ? materialList->currentSlot : -1;
  texView_.ClearView();
  texView_.ResetStatus();
  if (!currentMaterialData) {
    // A mesh list without a usable entry: nothing to show or edit but the list itself.
    textureChecked = false;
    textureViewVisible = false;
    ambientColor = diffuseColor = specularColor = 0;
    opacityPercent = 0;
    opacityLabel = std::to_string(opacityPercent);
    shininessText.clear();
    savedPowerText.clear();
    groupCaption = "Texture - [  ]";
    currentTexture = std::make_shared<Texture>();
    sizeLabel = sizeText(currentTexture.get());
    texView_.SetTexture(currentTexture.get());
    alphaPending = powerPending = false;
    return;
  }
  const MaterialData& mat = *currentMaterialData;
  textureChecked = mat.hasTexture;
  textureViewVisible = mat.hasTexture;
  ambientColor = panelColor(mat.ambient);
  diffuseColor = panelColor(mat.diffuse);
  specularColor = panelColor(mat.specular);
  opacityPercent = truncScaled(mat.alpha, 100);
  opacityLabel = std::to_string(opacityPercent);
  currentTexture = mat.texture ? mat.texture : std::make_shared<Texture>();
  groupCaption = Caption({"Texture - [ ", filePart(mat.textureFile), " ]"});
  sizeLabel = sizeText(currentTexture.get());
  texView_.SetTexture(currentTexture.get());
  savedAlpha = mat.alpha;
  shininessText = PowerText(mat.power);
  savedPowerText = shininessText;
  savedPower = mat.power;
  redrawView();
}

void MaterialEditor::CommitAlpha() {
  if (!alphaPending) return;
  alphaPending = false;
  const int m = currentMaterialIndex();
  if (m < 0) return;
  const float now = (*materials)[static_cast<std::size_t>(m)].alpha;
  if (now != savedAlpha) {
    dataHandler->SetAlpha(m, savedAlpha, now);
    savedAlpha = now;
  }
}

// The new value is read from the material, not from the text. With a power of 5, typing "12" and
// then "12x" leaves 12 in effect, so the step goes from 5 to 12.
void MaterialEditor::CommitPower() {
  if (!powerPending) return;
  powerPending = false;
  const int m = currentMaterialIndex();
  if (m < 0 || shininessText == savedPowerText) return;
  if (!ParsePower(savedPowerText)) messages_->ShowMessage(kConversionText, kConversionCaption);
  // The step starts from the power that was in effect with the previous text, also when that
  // text was no number, so a live change is never left unrecorded.
  const float now = (*materials)[static_cast<std::size_t>(m)].power;
  if (savedPower != now) dataHandler->SetPower(m, savedPower, now);
  savedPowerText = shininessText;
  savedPower = now;
}

// Shared by the three colour handlers; `set` is the DataHandler method for the colour in question.
// Cancelling the chooser leaves both the panel and the material alone.
void MaterialEditor::chooseColor(ColorRef& panel,
                                 void (DataHandler::*set)(int, float, float, float)) {
  commitBoth();
  const int m = currentMaterialIndex();
  if (m < 0) return;
  const auto chosen = colors_->ChooseColor(panel);
  if (!chosen) return;
  panel = *chosen & 0xFFFFFFu;
  const auto channel = [&](int shift) {
    return static_cast<float>((panel >> shift) & 0xFFu) / 255.0f;
  };
  (dataHandler->*set)(m, channel(0), channel(8), channel(16));
}

void MaterialEditor::AmbientChange() { chooseColor(ambientColor, &DataHandler::SetAmbient); }
void MaterialEditor::DiffuseChange() { chooseColor(diffuseColor, &DataHandler::SetDiffuse); }
void MaterialEditor::SpecularChange() { chooseColor(specularColor, &DataHandler::SetSpecular); }

// Commits the power but not the alpha, so successive slider moves stay one undo step. The material
// changes at once, past the DataHandler, and alphaPending marks that the step still has to be
// recorded.
void MaterialEditor::OpacityChange(int position) {
  CommitPower();
  if (!currentMaterialData) return;
  opacityPercent = std::clamp(position, 0, 100);
  currentMaterialData->alpha = static_cast<float>(opacityPercent * 0.01);
  opacityLabel = std::to_string(opacityPercent);
  alphaPending = true;
}

void MaterialEditor::ShininessChange(const std::string& text) {
  CommitAlpha();
  if (!currentMaterialData) return;
  shininessText = text;
  // Set even if the text is no number, because CommitPower also has to take over the text as the
  // new savedPowerText.
  powerPending = true;
  const auto value = ParsePower(text);
  // Negative numbers parse but are not applied: "-5" keeps the previous power and is reported at
  // once. "1e50" does not fit a float, yet it has the form of a number, so it waits for
  // ShininessDone.
  if (value && *value >= 0) {
    currentMaterialData->power = *value;
  } else if (!BeginsPower(text)) {
    // The beginning of a number ("", "-", "1e") is no mistake yet; ShininessDone reports it if
    // the user stops there.
    messages_->ShowMessage(kConversionText, kConversionCaption);
  }
}

void MaterialEditor::ShininessDone() {
  if (!currentMaterialData) return;
  const auto value = ParsePower(shininessText);
  // Texts that could never become a number were reported while they were typed.
  if (!(value && *value >= 0) && BeginsPower(shininessText))
    messages_->ShowMessage(kConversionText, kConversionCaption);
}

void MaterialEditor::TextureStatusChange(bool checked) {
  commitBoth();
  const int m = currentMaterialIndex();
  if (m < 0) return;
  if (checked != currentMaterialData->hasTexture) dataHandler->SetHasTexture(m, checked);
  // Read back from the material rather than taken from `checked`, so the controls show what the
  // document holds.
  textureChecked = currentMaterialData->hasTexture;
  textureViewVisible = currentMaterialData->hasTexture;
}

void MaterialEditor::mopen1execute() {
  commitBoth();
  const int m = currentMaterialIndex();
  if (m < 0) return;
  auto chosen = textures_->ChooseTexture();
  if (!chosen || !chosen->texture) return;
  // Caption and size are taken before the SetTextureFile call below, which is given the texture by
  // move.
  groupCaption = Caption({"Texture - [", filePart(chosen->fileName), "]"});
  sizeLabel = sizeText(chosen->texture.get());
  texView_.ClearView();
  dataHandler->SetTextureFile(m, chosen->fileName, std::move(*chosen->texture));
  // The material now holds the image; show that one.
  const auto& texture = (*materials)[static_cast<std::size_t>(m)].texture;
  currentTexture = texture ? texture : std::make_shared<Texture>();
  texView_.SetTexture(currentTexture.get());
  redrawView();
}

// `position` is a slot of the mesh's list, not a material number. With a face selected, that face
// is assigned to the slot; without one, or in the all-materials mode, the choice just changes
// which material is shown.
void MaterialEditor::ComboBoxChange(int position) {
  commitBoth();
  if (!materialList || position < 0 || position >= static_cast<int>(materialList->materials.size()))
    return;
  const int face = texView_.selectedFace();
  if (!allMaterials && face >= 0 && face < static_cast<int>(materialList->faceIndexes.size()))
    dataHandler->SetFaceMaterial(*frame, face, position);
  materialList->currentSlot = position;
  MaterialRefresh();
}

// `checked` holds the wanted state of the whole list, and the loop applies the differences to the
// mesh through the DataHandler. `used` is a reference to the live list, so its size and entries
// are looked at anew after each removal.
void MaterialEditor::CheckListBoxClicked(const std::vector<bool>& checked) {
  commitBoth();
  if (allMaterials || !materialList || !materials) return;
  auto& used = materialList->materials;
  // A list shorter or longer than the document's materials is compared only as far as both reach.
  const int count = static_cast<int>(std::min(checked.size(), materials->size()));
  for (int i = 0; i < count; ++i) {
    const bool on = checked[static_cast<std::size_t>(i)];
    bool found = false;
    for (std::size_t p = 0; p < used.size();) {
      if (used[p] != i) {
        ++p;
        continue;
      }
      found = true;
      // Never the last entry: a mesh keeps at least one material.
      if (!on && used.size() > 1) {
        // `p` stays put, as the next entry moves into the freed place. Duplicates go too:
        // unticking 2 in {2, 5, 2} leaves {5}, while {2, 2} keeps one 2.
        dataHandler->RemoveMeshMaterial(*frame, static_cast<int>(p));
        treeChanged = true;
      } else {
        ++p;
      }
    }
    if (on && !found) {
      dataHandler->AddMeshMaterialRef(*frame, i);
      treeChanged = true;
    }
  }
  // Removals can leave the slot past the end of the list; it has to be brought back before
  // MaterialRefresh reads it.
  if (materialList->currentSlot >= static_cast<int>(used.size()))
    materialList->currentSlot = std::max(0, static_cast<int>(used.size()) - 1);
  // Rebuilding the items also restores the tick of a last material that was unticked but kept.
  syncCheckItems();
  fillComboBox();
  MaterialRefresh();
}

void MaterialEditor::VertChange(int face, int corner) {
  commitBoth();
  // Done before the checks below, so the view learns of the selection even if no face material can
  // be looked up.
  texView_.SetSelection(face, corner);
  if (faceTree.empty() || !materialList || materialList->faceIndexes.empty() || face < 0) return;
  if (face >= static_cast<int>(materialList->faceIndexes.size())) return;
  const int slot = materialList->faceIndexes[static_cast<std::size_t>(face)];
  texView_.highlight = true;
  // Selecting a face brings up the material it uses. MaterialRefresh redraws the view itself for a
  // usable material, so the plain redraw is needed just when the slot stays the same.
  if (slot != materialList->currentSlot && slot >= 0 &&
      slot < static_cast<int>(materialList->materials.size())) {
    materialList->currentSlot = slot;
    MaterialRefresh();
  } else {
    texView_.DrawTexTri();
  }
}

void MaterialEditor::VertChange1() {
  commitBoth();
  if (texView_.selectedFace() < 0) return;
  texView_.highlight = true;
  texView_.DrawTexTri();
}

void MaterialEditor::Ok_ButtonClick() { commitBoth(); }
void MaterialEditor::OnHide() { commitBoth(); }

void MaterialEditor::FormZoomIn() {
  commitBoth();
  texView_.FormZoomIn();
}

void MaterialEditor::FormZoomOut() {
  commitBoth();
  texView_.FormZoomOut();
}

void MaterialEditor::HorizontalChange(int position) { texView_.HorizontalChange(position); }
void MaterialEditor::VerticalChange(int position) { texView_.VerticalChange(position); }

void MaterialEditor::BMPRefresh() {
  commitBoth();
  texView_.BMPRefresh();
}

// The triangle colours belong to the view and not to the document, so choosing one records no undo
// step.
void MaterialEditor::SelectedTriChange() {
  commitBoth();
  if (const auto c = colors_->ChooseColor(texView_.selectedColor))
    texView_.selectedColor = *c & 0xFFFFFFu;
  texView_.DrawTexTri();
}

void MaterialEditor::TriInactiveChange() {
  commitBoth();
  if (const auto c = colors_->ChooseColor(texView_.inactiveColor))
    texView_.inactiveColor = *c & 0xFFFFFFu;
  texView_.DrawTexTri();
}

void MaterialEditor::FormMouseDown(bool leftButton, int x, int y) {
  // The all-materials mode shows a temporary frame, so there are no coordinates of the document to
  // drag. A click that starts no drag returns before the commit and leaves pending changes
  // pending.
  if (!leftButton || allMaterials || !frame || !texView_.CanDrag()) return;
  commitBoth();
  texView_.BeginDrag(x, y);
}

void MaterialEditor::FormMouseMove(int x, int y) {
  if (texView_.dragging) texView_.MaterialPTMove(x, y);
}

void MaterialEditor::FormMouseUp(bool leftButton, int x, int y) {
  if (!leftButton || !texView_.dragging) return;
  // The whole drag becomes one MoveTextureCoords call with the positions before and after, instead
  // of one for each mouse move. When EndDrag returns nothing, nothing is recorded.
  const auto moved = texView_.EndDrag(x, y);
  if (moved && frame && dataHandler)
    dataHandler->MoveTextureCoords(*frame, moved->before, moved->now, moved->indices);
}

std::string MaterialEditor::PowerText(float power) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, power);
  return std::string(buffer, result.ptr);
}

// Tells an unfinished number from a mistake. "", "-0." and "1e" are beginnings; "-5" fails at the
// 5, "1.2.3" at the second point and "e5" because no digit came first. Complete numbers pass as
// well, so callers ask ParsePower first.
bool MaterialEditor::BeginsPower(const std::string& text) {
  // What ParsePower reads, cut short: blanks, an optional '+', an optional '-', digits with at
  // most one point, then an exponent once a digit came. Behind a '-' only zeros keep the number
  // from being negative.
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return true;
  const auto at = [&](char c) { return i < text.size() && text[i] == c; };
  const auto isDigit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  if (at('+')) ++i;
  const bool minus = at('-');
  if (minus) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (isDigit()) {
      if (minus && text[i] != '0') return false;
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (i == text.size()) return true;
  if (!digits || (text[i] != 'e' && text[i] != 'E')) return false;
  ++i;
  if (at('+') || at('-')) ++i;
  while (isDigit()) ++i;
  return i == text.size();
}

// Reads the whole text as one finite number, or nothing; a negative result is left to the caller
// to judge. Blanks around it are cut off first.
std::optional<float> MaterialEditor::ParsePower(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::nullopt;
  const auto end = text.find_last_not_of(" \t") + 1;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  // from_chars accepts no leading '+', so one is skipped here; a second one, or nothing after it,
  // is refused.
  if (*first == '+') ++first;
  if (first == last || *first == '+') return std::nullopt;
  float value = 0;
  const auto result = std::from_chars(first, last, value);
  // The pointer test refuses trailing text such as the x in "12x". from_chars also reads "inf" and
  // "nan", which the isfinite test turns away.
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace cme
