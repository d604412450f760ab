// TMainForm: the application's main window. It holds the command list, menus, tool bar and
// status bar, the long-lived dialogs and the model windows, and routes every command to the
// active model window. Command states are recomputed in one place, updateCommands(), each time
// the event loop is about to wait, so they always mirror the active window.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>

#include "core/render/view3d/render_settings.h"
#include "qt/widgets/app_services.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace cme {

class TMDIChild;
class TAboutBox;
class TOKBottomDlg1;
class TframeF;
class TColorOptions;
class TMaterial;
class TOKBottomDlg;
class ImportDialog;
class ModelLoading;
class MeshTools;

// The user guide Help > User Guide opens; empty when none is found.
QString UserGuidePath();

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // `arguments` are the command-line arguments without the program path.
  TMainForm(AppPorts ports, QStringList arguments = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Opens a model window for `name`: a model file is read on a worker thread first (the window
  // appears once it is read), any other name opens an empty model at once. Every model file the
  // editor opens (File > Open, the command line, recent files, drops, Import of .x and .xsi)
  // comes this way.
  void OpenModelWindowLater(const QString& name);
  // A model window with an empty model, captioned and named `name`, asking for its first
  // picture.
  TMDIChild* NewModelWindow(const QString& name);
  ModelLoading& loading() const { return *loading_; }
  // A new model window captioned and named `name`, with an empty document.
  TMDIChild* AddModelWindow(const QString& name);
  TMDIChild* activeChild() const;
  QList<TMDIChild*> children() const;
  QMdiArea* mdiArea() const { return mdi_; }
  // The size of a model window to work in when it is not maximized: two thirds of the area.
  QSize workingSize(const QMdiSubWindow& sub) const;

  // The command of that name (FileNew1, EditUndo1, Rwire, ...).
  QAction* command(const QString& name) const;
  void updateCommands();

  TAboutBox& aboutBox() const { return *about_; }
  TOKBottomDlg1& renameDialog() const { return *rename_; }
  TframeF& frameOptions() const { return *frameOptions_; }
  TColorOptions& colorOptions() const { return *colorOptions_; }
  ImportDialog& importDialog();
  MeshTools& meshTools() const { return *meshTools_; }
  TMaterial& materialEditor() const { return *material_; }
  // Replaces the material editor that the Edit button opens (tests).
  void setMaterialEditor(MaterialEditorHook* editor) { services_->materialEditor = editor; }
  bool paramsOpened() const { return paramsOpened_; }

  // Command handlers.
  void FileNew1Execute();
  void FileOpen1Execute();
  void ChildSave();
  void ChildSaveAs();
  void FileImportExecute();
  // Imports a model of another tool (asking for the import options); a .x or .xsi file opens.
  void ImportFile(const QString& path);
  void FileExportExecute();
  void FileClose1Execute();
  void FileExit1Execute();
  void EditCutExecute();
  void EditCopyExecute();
  void EditPasteExecute();
  void EditUndo1Execute();
  void EditRedo1Execute();
  void ColorOptionsActionExecute();
  void ChildRenderMode(RenderMode mode);
  void ChildTrans();
  void ChildBackwards();
  void SetGraphicsInterface(int graphicsInterface);
  void HelpAbout1Execute();
  void TileHorizontally();
  void TileVertically();
  void MinimizeAll();
  void ArrangeAll();
  void MainFormActivate();
  void EditDeleteExecute();
  void EditRenameExecute();
  void ViewFitAllExecute();
  // Opens a file of File > Recent Files; one that is gone leaves the list.
  void OpenRecentFile(const QString& path);
  // A file opened or saved goes to the front of the recent files; `chosen` in a dialog, its
  // folder is where the next dialog starts.
  void RememberFile(const QString& path, bool chosen = false);
  // The saved geometry, if any; false when there is none to restore.
  bool restoreSavedGeometry();

 signals:
  // A foreign file is about to be imported: the modified windows are to be copied for recovery.
  void beforeImport();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* makeCommand(const char* name, const char* caption, const char* hint = nullptr);
  void buildCommands();
  void buildMenus();
  void buildToolBar();
  void fillWindowMenu();
  void tile(bool stacked);
  void afterUndoRedo(TMDIChild& child, bool redo);
  void buildRecentMenu(QMenu& file);
  void fillRecentMenu();
  void buildStatusPanels();
  // Idle-time followers of the active window: captions, titles, status bar panels.
  void showUndoCaptions(TMDIChild* child);
  void updateTitles();
  void updateStatusPanels(TMDIChild* child);

  AppPorts ports_;
  QStringList arguments_;
  bool paramsOpened_ = false;
  QMdiArea* mdi_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QLabel* cursorPanel_ = nullptr;
  QLabel* texturePanel_ = nullptr;
  QLabel* hoverPanel_ = nullptr;   // the frame under the pointer
  QLabel* countsPanel_ = nullptr;  // the model's and the selection's frames, vertices, faces
  std::map<QString, QAction*> commands_;

  TMaterial* material_ = nullptr;
  TOKBottomDlg* loadTexture_ = nullptr;
  std::unique_ptr<MaterialEditorHook> materialHook_;
  TAboutBox* about_ = nullptr;
  TOKBottomDlg1* rename_ = nullptr;
  TframeF* frameOptions_ = nullptr;
  TColorOptions* colorOptions_ = nullptr;
  ImportDialog* import_ = nullptr;
  MeshTools* meshTools_ = nullptr;
  ModelLoading* loading_ = nullptr;
  std::unique_ptr<AppServices> services_;
  QMetaObject::Connection idleConnection_;
};

// The tool that imports foreign files for the editor: corvanta-model beside the editor's own
// program, where both the build and an installation put it.
std::string ImporterTool();

}  // namespace cme
