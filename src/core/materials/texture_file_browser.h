// TextureFileBrowser: what the Load Texture dialog shows and does, without a window. It browses
// drives (mount points and the home folder where there are no drive letters), folders and the
// files matching a mask, and decodes the file the user selects into the preview texture that the
// material editor takes over on "Load", so every chosen file is decoded once.
//
// The dialog keeps one browser for the whole run: the folder carries over from one opening to
// the next, the preview does not (BeginOpening drops it).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "core/scene/texture.h"

namespace cme {

// A texture file the user chose, decoded once: the image and the file's full name.
struct ChosenTexture {
  std::shared_ptr<Texture> texture;
  std::string fileName;
};

class TextureFileBrowser {
 public:
  static constexpr const char* kInitialMask = "*.bmp;*.tga;*.pic";
  static constexpr const char* kFilter =
      "Compatible Files|*.bmp;*.tga;*.pic|BMP Files|*.bmp|TGA Files|*.tga|PIC Files|*.pic";
  static constexpr int kPreviewSize = 256;

  struct FilterEntry {
    std::string description;
    std::string mask;
  };
  // One line of the folder list: the ancestors of the current folder from the top down, the
  // current folder itself, then its subfolders.
  struct FolderEntry {
    std::string label;
    std::filesystem::path path;
    int level = 0;           // indentation
    bool isCurrent = false;  // the open folder
  };
  struct Drive {
    std::string label;
    std::filesystem::path path;
  };

  // Starts in `folder` (the process's current directory when empty).
  explicit TextureFileBrowser(std::filesystem::path folder = {});

  // Called each time the dialog is shown: no preview, no selection, the lists read again.
  void BeginOpening();

  // --- browsing
  const std::filesystem::path& folder() const { return folder_; }
  const std::vector<Drive>& drives() const { return drives_; }
  // The drive that holds the current folder (the longest matching path), -1 when none does.
  int currentDrive() const;
  const std::vector<FolderEntry>& folders() const { return folders_; }
  const std::vector<std::string>& files() const { return files_; }
  const std::string& mask() const { return mask_; }
  static std::vector<FilterEntry> filterEntries();

  // Opens a folder; false (and nothing changes) when it is not a readable folder.
  bool ChangeFolder(const std::filesystem::path& folder);
  bool ChooseDrive(int index);
  bool ChooseFolder(int index);
  // The file-type selector: sets the mask of filter entry `index`.
  void ChooseFilter(int index);
  // Sets the file list's mask ("*.tga", "*.bmp;*.tga"); patterns with * and ?, any letter case.
  void SetMask(const std::string& mask);

  // The edit box confirmed with Enter. A text with wildcards becomes the mask, a folder is
  // opened, an existing file is selected (and previewed). Returns true when the text names the
  // file that is already previewed, i.e. Enter means "Load".
  bool EditAccepted(const std::string& text);
  // The edit box's text: the mask until a file is selected, then that file's name.
  const std::string& editText() const { return editText_; }

  // --- selection and preview
  // LoadPreview: the file list's selection moved to `index` (-1: no selection).
  void LoadPreview(int index);
  int selectedFile() const { return selected_; }
  // The selected file's full name; empty without a selection.
  std::string fileName() const;
  const std::string& caption() const { return caption_; }
  const std::shared_ptr<Texture>& preview() const { return preview_; }
  // The 256 by 256 preview area: the preview centred at its natural size (a larger image cut to
  // its centre part), `background` (0xFFRRGGBB) where it does not reach.
  Image PreviewArea(std::uint32_t background) const;

  // "Load": hands the preview over and keeps no reference to it; nothing when no file was
  // selected in this opening.
  std::optional<ChosenTexture> TakePreview();

  // True when `name` matches one of the ';'-separated patterns of `mask` (case ignored).
  static bool MatchesMask(const std::string& name, const std::string& mask);

 private:
  void readFolder();
  void previewFile(const std::filesystem::path& file);

  std::filesystem::path folder_;
  std::vector<Drive> drives_;
  std::vector<FolderEntry> folders_;
  std::vector<std::string> files_;
  std::string mask_ = kInitialMask;
  std::string editText_ = kInitialMask;
  int selected_ = -1;
  std::filesystem::path selectedPath_;
  std::string caption_ = "Load Texture";
  std::shared_ptr<Texture> preview_;
  Image previewImage_;
};

}  // namespace cme
