// TMDIChild: one open model in the main window. It owns the document, the view state its views
// share, the 3D view, the three 2D views and the structure tree with its buttons, and decides when
// the model may be closed. Redraw requests only mark what is stale and schedule a paint, so a
// burst of changes costs one picture.
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/animation/timeline.h"
#include "core/edit/data_handler.h"
#include "core/edit/model_saving.h"
#include "core/formats/directx/model_open.h"
#include "core/render/pick/pick_index.h"
#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/tools/two_d_tools.h"
#include "core/scene/view_state.h"
#include "qt/widgets/app_services.h"

class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QFrame;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QModelIndex;
class QTreeView;

namespace cme {

class TThreeDWinFrame;
class TwoDImage;
class ImportReportDialog;
struct ImportOptions;
struct ImportReport;
class StructureTreeModel;
class TimelinePanel;

// The tools of the Tools page beside the five of the 2D views.
inline constexpr int kSelectTool = 6;  // "Select": a left click picks the frame under it
inline constexpr int kPaintTool = 7;   // "Paint Material": faces clicked or dragged over

class TMDIChild : public QWidget {
  Q_OBJECT
 public:
  explicit TMDIChild(AppServices& app, QWidget* parent = nullptr);
  ~TMDIChild() override;

  std::string FileName;
  DataHandler Data;
  ViewState view;
  NodeData SelectedNode;

  TThreeDWinFrame* ThreeDWin = nullptr;
  // 0 XY (Image2), 1 XZ (Image3), 2 ZY (Image4).
  std::array<std::unique_ptr<TwoDWinControl>, 3> TwoDWins;
  std::array<TwoDImage*, 3> images{};

  // Redraw all views (coalesced into the next paint).
  void render3d();
  // The redraws TwoDDirty and ThreeDDirty ask for.
  void RefreshViews();
  // The four-quarter layout of the view area (the window's resize()).
  void layoutViews();

  // Takes over a model read from `name` (by OpenModelFile, on any thread) and shows it with the
  // reader's messages and report. `identity` is the file's as it was read (IdentifyFile).
  void ShowOpenedFile(const std::string& name, Model&& loaded, const LoadResult& result,
                      const ImportReport& report, std::optional<FileIdentity> identity);
  // Takes over a model of another tool that ImportModelFile read from `name` (on any thread) and
  // shows it with the importer's messages and report. The model opens as a new one: Save asks
  // for an .xsi name, and the file read is never written.
  void ShowImportedModel(const std::string& name, const ImportOptions& options, Model&& imported,
                         const LoadResult& result, const ImportReport& report);
  // The report of the last load that had notes, or nullptr.
  ImportReportDialog* importReport() const { return report_; }
  // After the document was filled from a file: the tree, the fit to the model and the request
  // for the first picture.
  void ShowLoadedModel();
  // True when the model was written.
  bool FileSaveExecute();
  bool FileSaveAsExecute();
  void ApplyColours(const ColorSettings& colours);
  void RebuildTree();
  // Takes the document's copy of the selection after an edit that may have moved or removed
  // the node, and sets the buttons to match.
  void SyncSelection();

  // The close question; true when the window may close.
  bool FormCanClose();
  // Set by the main window once every model window agreed to close.
  void approveClose() { closeApproved_ = true; }
  // The window agreed to close and is being torn down.
  bool isClosing() const { return closing_; }

  // Tree and buttons.
  void ChildSelectedChange(const QModelIndex& node);
  void RenameButtonClick();
  void Deletebuttonclick();
  void Addbuttonclick();
  void EditButtonClick();
  void OpenMaterialEditor();

  // The 2D views' mouse events, in image pixels. A left press picks with the Select tool, or
  // with Ctrl under any tool; with Paint Material it paints.
  void TwoDMouseDown(int plane, Qt::MouseButton button, int x, int y,
                     Qt::KeyboardModifiers modifiers = {});
  // A double click that picks a frame opens its Frame Options; false when it was no pick.
  bool TwoDDoubleClick(int plane, Qt::MouseButton button, int x, int y,
                       Qt::KeyboardModifiers modifiers);
  // The 3D view's mouse events before its camera sees them; true when taken.
  bool ThreeDMouse(QMouseEvent& event);
  void TwoDMouseMove(int plane, int x, int y);
  void TwoDMouseUp(int plane, Qt::MouseButton button, int x, int y);
  // Ends a frame move or rotation in progress, recording it, before an edit that may move or
  // remove its frame (undo, redo, delete, paste).
  void EndDrags();
  // The wheel over a 2D view: `notches` away from the user zoom in towards the pointer.
  void TwoDWheel(int plane, int x, int y, double notches);
  // The pointer left the 2D view it was over.
  void TwoDLeave();

  // Fits the views to the model as a load does (at once when the views have their sizes, else
  // at the first layout that gives them), and asks for a picture.
  void FitAll();
  // View > Fit All and Fit Selected: the model, or the selected frame with all below it,
  // inside every view with a margin.
  void FitModel();
  void FitSelected();
  // The frame under the pointer of a view, or nullptr; the pick index is rebuilt first when the
  // model changed since it was built.
  PickHit PickAt2D(int plane, int x, int y);
  PickHit PickAt3D(int x, int y);
  // Selects the frame's node in the tree and scrolls to it.
  void SelectPickedFrame(Frame& frame);
  // The material Paint Material gives (an index of the model's list; -1 when it has none).
  int paintMaterial() const;
  QComboBox* paintMaterialBox() const { return paintMaterialBox_; }
  // The name of the frame under the pointer ("Frame frm-NAME"), empty over none.
  QString hoverText() const { return hoverText_; }
  // The model's frames, vertices and faces, and the selected frame's with all below it.
  QString countsText() const;
  // The world coordinates under the pointer in the 2D view it is over; empty when over none.
  QString cursorText() const { return cursorText_; }
  // The texture files the model names but that were not found when it was loaded.
  QStringList missingTextures() const { return missingTextures_; }
  // The texture names of the model in formats the game cannot read (PNG, JPEG, ...).
  QStringList unreadableTextures() const;
  // Textures > Convert for the Game: writes each of those as a new TGA file beside the model and
  // renames the materials' textures to them, in one undo step.
  void ConvertTexturesForGame();

  // Paints the 2D planes when a redraw asked for them, the three at once, while this thread
  // runs `meanwhile` (if any); called by the images and by the 3D view when they paint.
  void paintPendingPlanes(const std::function<void()>& meanwhile = {});

  void TwoDWinsVisibleExecute();
  bool twoDVisible() const;

  // The animation: the play state, and the panel that shows it (hidden until the model has
  // keys). While the timeline poses the model, every view draws the pose; the model itself,
  // which every tool and edit works on, stays as it is.
  Timeline& timeline() { return timeline_; }
  TimelinePanel* timelinePanel() const { return timelinePanel_; }
  void PlayAnimation();
  void PauseAnimation();
  void StopAnimation();
  void ScrubAnimation(int tick);
  // One step of playing, `seconds` after the last one (the play timer's; tests call it).
  void AdvanceAnimation(double seconds);
  void SetKeyClick();
  void DeleteAnimationClick();
  // Asks for a factor and a shift, for the whole model or the selected frame.
  void RetimeClick();
  // After an edit, undo or redo: the timeline's range and the panel again.
  void AnimationChanged();

  // Widgets, for the main window and tests.
  QTreeView* tree() const { return tree_; }
  StructureTreeModel* treeModel() const { return treeModel_; }
  QPushButton* renameButton() const { return renameButton_; }
  QPushButton* deleteButton() const { return deleteButton_; }
  QPushButton* editButton() const { return editButton_; }
  QPushButton* addButton() const { return addButton_; }
  QTabWidget* pages() const { return pages_; }
  QWidget* viewArea() const { return viewArea_; }
  QFrame* threeDPanel() const { return panels_[3]; }
  // Panels of the 2D views in plane order (XY, XZ, ZY).
  QFrame* twoDPanel(int plane) const { return panels_[plane]; }
  QCheckBox* twoDVisibleBox() const { return twoDVisibleBox_; }
  QRadioButton* toolButton(int toolMode) const;

  // Looks whether the model's file was changed by another program: an unmodified model is read
  // again in place (one undo step; the views stay, the selection where the tree matches), and
  // with unsaved edits the user is asked first. The watcher of the file and its folder calls it
  // once the file has been quiet for a moment.
  void CheckFileOnDisk();

 signals:
  // A Save or Save As was completed.
  void saved();
  // The model was read again from its file after another program changed it.
  void reloaded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  QWidget* buildStructurePage();
  QWidget* buildToolsPage();
  void applyButtons(const NodeData& node);
  void afterStructureEdit();
  TwoDViewSizes planeSizes() const;
  void setTool(int mode);
  // Fits the views when a fit waits and they have their sizes; true when it fitted.
  bool fitViewsWhenSized();
  // What a load that read no model (Missing, CannotOpen, NotValid) leaves the window as: true
  // for those, false (and nothing changed) when the load read a model, whole or in part.
  bool markNothingRead(LoadStatus status);
  FrameMatrixRecorder matrixRecorder();
  SavePorts savePorts();
  // After Save or Save As: a saved file gives the window its name and is watched again; true
  // when it was saved.
  bool saveEnded(SaveOutcome outcome);
  // The status-bar line and the report dialog of a load that was not the strict reader's or
  // had notes.
  void showReport(const std::string& name, const ImportReport& report);
  // The messages, flags and views of a model just read into Data.
  void showOpenedFile(const std::string& name, const LoadResult& result, const ImportReport& report,
                      std::optional<FileIdentity> identity);
  void showCursor(int plane, int x, int y);
  const PickIndex& pickIndex();
  void showHover(const PickHit& hit);
  // Gives the face under the pointer the paint material (a stroke runs until EndPaint).
  void paintAt(const PickHit& hit);
  void endPaint();
  void fillPaintMaterials();
  void pickAndSelect(const PickHit& hit);
  void findMissingTextures();
  // Watches the file the document knows (and its folder, where a replace by rename shows), or
  // nothing when it knows none.
  void watchFile();
  void reloadFromDisk(const FileIdentity& now);
  void showStatus(const QString& text);
  TimelinePanel* buildTimeline();
  // Hands the views the timeline's pose, or none for the rest pose.
  void applyPose();
  void showTimeline();

  AppServices& app_;
  bool closeApproved_ = false;
  bool saving_ = false;         // a worker thread is writing the model
  std::string lossesAccepted_;  // what the user agreed a save of this model may leave out
  bool closing_ = false;        // the scene is gone: redraws and layout do nothing
  bool planesPending_ = false;
  bool fitPending_ = false;  // a load asked for the views to be fitted to the model
  QString cursorText_;
  QString hoverText_;
  PickIndex pickIndex_;
  unsigned long long pickRevision_ = ~0ull;  // the document's revision the index was built at
  bool pickPress_ = false;                   // the left button went down for a pick
  bool painting_ = false;                    // a Paint Material stroke runs
  bool clickPending_ = false;                // a left press in the 3D view with the Select tool
  QPoint clickStart_;
  QComboBox* paintMaterialBox_ = nullptr;
  QStringList missingTextures_;

  QTabWidget* pages_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QTreeView* tree_ = nullptr;
  StructureTreeModel* treeModel_ = nullptr;
  QPushButton* renameButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QWidget* viewArea_ = nullptr;
  std::array<QFrame*, 4> panels_{};  // XY, XZ, ZY, 3D
  QCheckBox* twoDVisibleBox_ = nullptr;
  QCheckBox* frameVisibleBox_ = nullptr;
  QCheckBox* meshVisibleBox_ = nullptr;
  std::array<QRadioButton*, 8> toolButtons_{};
  ImportReportDialog* report_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer diskQuiet_;  // restarted by each change the watcher hears of
  bool checkingDisk_ = false;
  // The changed file the user chose to keep the edits over: not asked about again.
  std::optional<FileIdentity> declined_;
  Timeline timeline_;
  TimelinePanel* timelinePanel_ = nullptr;
  QTimer* playTimer_ = nullptr;
  QElapsedTimer playClock_;
};

}  // namespace cme
