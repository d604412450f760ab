// TOKBottomDlg: the "Load Texture" dialog. It browses drives, folders and texture files and
// previews the selected file; "Load" hands the preview to the material editor, which so receives
// the image decoded once. One dialog lives for the whole run, so its folder carries over.
#pragma once

#include <QDialog>

#include "core/materials/material_editor.h"
#include "core/materials/texture_file_browser.h"
#include "qt/widgets/image_view.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cme {

class TOKBottomDlg : public QDialog, public TextureChooser {
  Q_OBJECT
 public:
  explicit TOKBottomDlg(QWidget* parent = nullptr, std::filesystem::path folder = {});

  // Shows the dialog modally; the chosen texture, or nothing on Cancel or without a selection.
  std::optional<ChosenTexture> ChooseTexture() override;

  // For showing it without blocking (tests): starts an opening as ChooseTexture does.
  void beginOpening();
  TextureFileBrowser& browser() { return browser_; }

  QListWidget* folderList() const { return folders_; }
  QLineEdit* fileEdit() const { return edit_; }
  QListWidget* fileList() const { return files_; }
  QComboBox* filterBox() const { return filter_; }
  QPushButton* loadButton() const { return load_; }
  QPushButton* cancelButton() const { return cancel_; }
  const Image& previewArea() const { return previewArea_; }

  // The file list's selection-change event.
  void LoadPreview(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showLists();
  void showPreview();

  TextureFileBrowser browser_;
  QListWidget* folders_;
  QComboBox* drives_;
  QLineEdit* edit_;
  QListWidget* files_;
  QComboBox* filter_;
  QPushButton* load_;
  QPushButton* cancel_;
  ImageView* preview_;
  Image previewArea_;
};

}  // namespace cme
