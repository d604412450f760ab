// Construction, layout, redraws, loading, saving and closing of a model window. The tree, its
// buttons and the mouse tools are in mdi_child_edit.cpp.
#include "qt/widgets/mdi_child.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/base/file_names.h"
#include "core/base/parallel.h"
#include "core/edit/model_saving.h"
#include "core/formats/directx/model_open.h"
#include "core/formats/xsi/model_reader.h"
#include "core/scene/derived.h"
#include "core/textures/texture_file.h"
#include "qt/widgets/model_loading.h"
#include "qt/widgets/structure_tree_model.h"
#include "qt/widgets/three_d_win_frame.h"
#include "qt/widgets/timeline_panel.h"
#include "qt/widgets/two_d_image.h"

namespace cme {

TMDIChild::TMDIChild(AppServices& app, QWidget* parent)
    : QWidget(parent), Data(app.ports.clipboard), app_(app) {
  setObjectName("MDIChild");
  buildLayout();
  setTool(2);  // the tool whose button starts checked

  view.TwoDScale = 20.0f;
  view.cameraDistance = 30.0f;
  view.cameraCenter = {};

  ThreeDWin = new TThreeDWinFrame(Data, view, panels_[3]);
  ThreeDWin->onGLFailure = [this](const char* message) {
    app_.ports.messages.ShowMessage(message, "Corvanta Model Editor");
  };
  // The 2D views that wait for a paint are painted beside the 3D picture.
  ThreeDWin->aroundPaint = [this](const std::function<void()>& paint) {
    paintPendingPlanes(paint);
  };
  // The orbit centre's marker in the 2D views follows a middle drag in the 3D view.
  ThreeDWin->onCentreMoved = [this] {
    view.TwoDDirty = true;
    RefreshViews();
  };
  ThreeDWin->mouseHook = [this](QMouseEvent& event) { return ThreeDMouse(event); };
  panels_[3]->layout()->addWidget(ThreeDWin);
  for (int plane = 0; plane < 3; ++plane) {
    TwoDWins[plane] = std::make_unique<TwoDWinControl>(Data, view, 1, 1, plane);
    images[plane]->setBitmap(&TwoDWins[plane]->bitmap);
  }
  view.TwoDDirty = false;
  view.ThreeDDirty = false;

  const ColorSettings& c = app_.colours;
  panels_[3]->setStyleSheet(QString("QFrame#ThreeDPanel { background-color: rgb(%1,%2,%3); }")
                                .arg(c.ThreeDWinColor & 0xFF)
                                .arg((c.ThreeDWinColor >> 8) & 0xFF)
                                .arg((c.ThreeDWinColor >> 16) & 0xFF));
  ThreeDWin->setColours(c.ThreeDWinColor, c.WireRenderSelected, c.WireRenderSelectedChild,
                        c.WireRenderUnselected);

  Data.Untitled = true;
  Data.Modified = true;
  applyButtons(NodeData{});
  view.TwoDCenter = {};
  RebuildTree();
  ThreeDWin->InitInterface(1);
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::buildLayout() {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setHandleWidth(4);
  splitter_->setChildrenCollapsible(false);
  outer->addWidget(splitter_);

  pages_ = new QTabWidget(splitter_);
  pages_->setObjectName("PageControl1");
  pages_->addTab(buildStructurePage(), "Structure");
  // In a short window the tools scroll instead of lying on top of each other.
  auto* toolsScroller = new QScrollArea;
  toolsScroller->setObjectName("ToolsScroller");
  toolsScroller->setWidget(buildToolsPage());
  toolsScroller->setWidgetResizable(true);
  toolsScroller->setFrameShape(QFrame::NoFrame);
  toolsScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pages_->addTab(toolsScroller, "Tools");
  pages_->setCurrentIndex(0);  // the tree first: it is what a model is made of
  // Wide enough for the buttons' longest captions side by side ("Rename Frame" next to
  // "Add Material"), which the Add button takes later.
  addButton_->setText("Add Material");
  pages_->setMinimumWidth(std::max(178, pages_->minimumSizeHint().width()));
  addButton_->setText("Add");
  // The animation panel sits under the pages, so that the views keep their size whether it
  // shows or not.
  auto* left = new QWidget(splitter_);
  left->setObjectName("LeftColumn");
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(pages_, 1);
  timelinePanel_ = buildTimeline();
  column->addWidget(timelinePanel_);
  timelinePanel_->hide();
  splitter_->addWidget(left);

  viewArea_ = new QWidget(splitter_);
  viewArea_->setObjectName("ViewArea");
  viewArea_->setMinimumSize(10, 10);
  viewArea_->installEventFilter(this);
  splitter_->addWidget(viewArea_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  // A little more than the least, so that the tree's usual captions show whole.
  splitter_->setSizes({pages_->minimumWidth() + 40, 800});

  const char* names[4] = {"XYPanel", "XZPanel", "ZYPanel", "ThreeDPanel"};
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QFrame(viewArea_);
    panel->setObjectName(names[i]);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    panels_[i] = panel;
    if (i < 3) {
      images[i] = new TwoDImage(*this, i, panel);
      images[i]->setObjectName(i == 0 ? "Image2" : i == 1 ? "Image3" : "Image4");
      layout->addWidget(images[i]);
    }
  }
  // The 3D view paints first in a pass of the window, so that the 2D views it needs paint
  // beside its picture (see paintPendingPlanes).
  panels_[3]->lower();
}

QWidget* TMDIChild::buildStructurePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeView(page);
  tree_->setObjectName("StructureTree");
  treeModel_ = new StructureTreeModel(tree_);
  tree_->setModel(treeModel_);
  tree_->setHeaderHidden(true);
  tree_->setIndentation(19);
  tree_->setUniformRowHeights(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Long captions scroll sideways instead of being cut short.
  tree_->setTextElideMode(Qt::ElideNone);
  tree_->header()->setStretchLastSection(false);
  // A node counts as chosen when it is selected, not when it is merely current: the tree makes
  // its first node current, unselected, when it takes the focus without a click.
  connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected) {
            if (!selected.isEmpty()) ChildSelectedChange(selected.indexes().front());
          });
  layout->addWidget(tree_);

  auto* panel = new QWidget(page);
  panel->setFixedHeight(62);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  renameButton_ = new QPushButton("Rename Frame", panel);
  deleteButton_ = new QPushButton("Delete", panel);
  editButton_ = new QPushButton("Edit", panel);
  addButton_ = new QPushButton("Add", panel);
  renameButton_->setObjectName("RenameButton");
  deleteButton_->setObjectName("DeleteButton");
  editButton_->setObjectName("EditButton");
  addButton_->setObjectName("AddButton");
  grid->addWidget(renameButton_, 0, 0);
  grid->addWidget(deleteButton_, 0, 1);
  grid->addWidget(editButton_, 1, 0);
  grid->addWidget(addButton_, 1, 1);
  // Narrow padding, so the captions fit the page at its narrowest.
  panel->setStyleSheet("QPushButton { padding: 3px 2px; }");
  // Wide enough for the longest pair of captions, "Rename Frame" beside "Add Material", so that
  // neither is cut short when a material is selected.
  addButton_->setText("Add Material");
  for (QPushButton* b : {renameButton_, deleteButton_, editButton_, addButton_})
    b->ensurePolished();
  const QMargins m = grid->contentsMargins();
  panel->setMinimumWidth(renameButton_->sizeHint().width() + addButton_->sizeHint().width() +
                         grid->horizontalSpacing() + m.left() + m.right());
  addButton_->setText("Add");
  connect(renameButton_, &QPushButton::clicked, this, &TMDIChild::RenameButtonClick);
  connect(deleteButton_, &QPushButton::clicked, this, &TMDIChild::Deletebuttonclick);
  connect(editButton_, &QPushButton::clicked, this, &TMDIChild::EditButtonClick);
  connect(addButton_, &QPushButton::clicked, this, &TMDIChild::Addbuttonclick);
  layout->addWidget(panel);
  return page;
}

QWidget* TMDIChild::buildToolsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* group = new QGroupBox("Tools", page);
  auto* tools = new QVBoxLayout(group);
  tools->setContentsMargins(4, 4, 4, 4);
  // Radio buttons top to bottom with the tool mode each one sets.
  const std::pair<const char*, int> entries[7] = {{"Zoom", 2},
                                                  {"Move Frame", 1},
                                                  {"Pan View", 3},
                                                  {"Rotate Frame", 4},
                                                  {"Move Camera Center", 5},
                                                  {"Select", kSelectTool},
                                                  {"Paint Material", kPaintTool}};
  for (const auto& [caption, mode] : entries) {
    auto* radio = new QRadioButton(caption, group);
    radio->setObjectName(QString("Tool%1").arg(mode));
    toolButtons_[mode] = radio;
    connect(radio, &QRadioButton::clicked, this, [this, mode = mode] { setTool(mode); });
    tools->addWidget(radio);
  }
  toolButtons_[2]->setChecked(true);
  // The material Paint Material gives, indented under its button.
  paintMaterialBox_ = new QComboBox(group);
  paintMaterialBox_->setObjectName("PaintMaterialBox");
  paintMaterialBox_->setToolTip("The material Paint Material gives the faces");
  auto* paintRow = new QHBoxLayout;
  paintRow->addSpacing(16);
  paintRow->addWidget(paintMaterialBox_, 1);
  tools->addLayout(paintRow);
  layout->addWidget(group);

  frameVisibleBox_ = new QCheckBox("Frame Visible", page);
  frameVisibleBox_->setObjectName("FrameVisible");
  frameVisibleBox_->setChecked(true);
  meshVisibleBox_ = new QCheckBox("Mesh Visible", page);
  meshVisibleBox_->setObjectName("MeshVisible");
  meshVisibleBox_->setChecked(true);
  connect(frameVisibleBox_, &QCheckBox::clicked, this, [this](bool on) {
    meshVisibleBox_->setEnabled(on);
    if (!on) meshVisibleBox_->setChecked(false);
  });
  layout->addWidget(frameVisibleBox_);
  auto* meshRow = new QHBoxLayout;
  meshRow->addSpacing(16);
  meshRow->addWidget(meshVisibleBox_);
  layout->addLayout(meshRow);

  twoDVisibleBox_ = new QCheckBox("2D Windows Visible", page);
  twoDVisibleBox_->setObjectName("TwoDWinsVisible");
  twoDVisibleBox_->setChecked(true);
  connect(twoDVisibleBox_, &QCheckBox::clicked, this, [this] {
    // The box has already toggled itself.
    for (int plane = 0; plane < 3; ++plane) panels_[plane]->setVisible(twoDVisible());
    if (!closing_) layoutViews();
  });
  layout->addWidget(twoDVisibleBox_);
  layout->addStretch();
  return page;
}

QRadioButton* TMDIChild::toolButton(int toolMode) const {
  return toolMode >= 1 && toolMode <= kPaintTool ? toolButtons_[toolMode] : nullptr;
}

void TMDIChild::setTool(int mode) { view.ToolMode = mode; }

bool TMDIChild::twoDVisible() const { return twoDVisibleBox_->isChecked(); }

void TMDIChild::TwoDWinsVisibleExecute() { twoDVisibleBox_->click(); }

bool TMDIChild::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewArea_ && event->type() == QEvent::Resize && !closing_) layoutViews();
  return QWidget::eventFilter(watched, event);
}

void TMDIChild::layoutViews() {
  if (closing_) return;
  const int W = viewArea_->width();
  const int H = viewArea_->height();
  if (twoDVisible()) {
    const int w = W / 2;
    const int h = H / 2;
    panels_[1]->setGeometry(0, 0, w, h);
    panels_[0]->setGeometry(0, h, w, h);
    panels_[2]->setGeometry(w, h, w, h);
    for (int plane = 0; plane < 3; ++plane) {
      panels_[plane]->show();
      // The image fills its panel inside the bevel.
      const QRect inner = panels_[plane]->contentsRect().marginsRemoved(QMargins(1, 1, 1, 1));
      // Painted with the next paint of the views: a window being laid out changes its sizes
      // several times in one go, and a large model's plane takes a while to draw.
      TwoDWins[plane]->SetPlaneSize(inner.width(), inner.height());
      planesPending_ = true;
      images[plane]->update();
    }
    if (fitViewsWhenSized()) render3d();
    // Last: the 3D view paints at once when resized, and the 2D views with it at their new
    // sizes.
    panels_[3]->setGeometry(w, 0, w, h);
  } else {
    panels_[3]->setGeometry(0, 0, W, H);
  }
  // The 3D view asks for no picture here: a resized OpenGL surface has already painted inside
  // its resize, the software one asks for its picture when resized, and one whose size stays
  // shows the same picture. Asking again would paint it a second time.
}

TwoDViewSizes TMDIChild::planeSizes() const {
  TwoDViewSizes sizes;
  for (int plane = 0; plane < 3; ++plane) {
    sizes.width[plane] = TwoDWins[plane]->width;
    sizes.height[plane] = TwoDWins[plane]->height;
  }
  return sizes;
}

void TMDIChild::render3d() {
  if (closing_) return;
  applyPose();
  ThreeDWin->Render();
  if (twoDVisible()) {
    planesPending_ = true;
    for (TwoDImage* image : images) image->update();
  }
}

void TMDIChild::paintPendingPlanes(const std::function<void()>& meanwhile) {
  if (!planesPending_ || closing_) {
    if (meanwhile) meanwhile();
    return;
  }
  planesPending_ = false;
  // Each view paints its own bitmap and only reads the model, which cannot change before they
  // are joined: this is one event of the window's thread, which does `meanwhile` as they paint.
  OnThreads(1 + TwoDWins.size(), [&](std::size_t part) {
    if (part > 0) {
      TwoDWins[part - 1]->PaintPlane();
    } else if (meanwhile) {
      meanwhile();
    }
  });
}

void TMDIChild::RefreshViews() {
  if (closing_) return;
  if (view.TwoDDirty || view.ThreeDDirty) applyPose();
  if (view.TwoDDirty && twoDVisible()) {
    planesPending_ = true;
    for (TwoDImage* image : images) image->update();
    view.TwoDDirty = false;
  }
  if (view.ThreeDDirty) {
    ThreeDWin->Render();
    view.ThreeDDirty = false;
  }
}

void TMDIChild::ApplyColours(const ColorSettings& c) {
  ThreeDWin->setColours(c.ThreeDWinColor, c.WireRenderSelected, c.WireRenderSelectedChild,
                        c.WireRenderUnselected);
  ThreeDWin->ApplyGLState();
  for (auto& plane : TwoDWins) {
    plane->TwoDWinColor = c.TwoDWinColor;
    plane->WireRenderSelected = c.WireRenderSelected;
    plane->WireRenderSelectedChild = c.WireRenderSelectedChild;
    plane->WireRenderUnselected = c.WireRenderUnselected;
    plane->WorldAxes = c.WorldAxes;
    plane->ObjAxes = c.ObjAxes;
  }
}

void TMDIChild::ShowOpenedFile(const std::string& name, Model&& loaded, const LoadResult& result,
                               const ImportReport& report, std::optional<FileIdentity> identity) {
  Data.root = std::move(loaded.root);
  Data.materials = std::move(loaded.materials);
  Data.animTicksPerSecond = loaded.animTicksPerSecond;
  showOpenedFile(name, result, report, std::move(identity));
}

void TMDIChild::showOpenedFile(const std::string& name, const LoadResult& result,
                               const ImportReport& report, std::optional<FileIdentity> identity) {
  // Undo and redo of a texture change reload the image by its stored name, which the model's
  // own folder resolves, as it did for the load.
  Data.textureFolder = Utf8FromPath(PathFromUtf8(name).parent_path());
  if (!result.caption.empty() || !result.text.empty()) {
    app_.ports.messages.ShowMessage(result.text, result.caption);
  }
  if (!markNothingRead(result.status)) {
    // EndedEarly: only part of the file is in the model, and Save must ask for a name rather
    // than overwrite the whole file with the part.
    const bool whole = result.status == LoadStatus::Loaded;
    Data.Untitled = !whole;
    Data.Modified = !whole;
    if (whole) Data.fileIdentity = std::move(identity);
  }
  // The file stopped inside a block: what it held is read, but the user must know the model may
  // lack its end, and that it differs from what a complete file would give.
  if (result.ok() && result.endedInsideBlock) Data.Modified = true;
  ShowLoadedModel();
  watchFile();
  showReport(name, report);
  if (result.ok() && result.endedInsideBlock) {
    if (auto* main = qobject_cast<QMainWindow*>(window()))
      main->statusBar()->showMessage(
          QString::fromStdString(name + " ended inside a block and may be incomplete"));
  }
}

bool TMDIChild::markNothingRead(LoadStatus status) {
  switch (status) {
    case LoadStatus::Missing:
      return true;
    case LoadStatus::CannotOpen:
      Data.Untitled = true;
      setWindowTitle("Untitled");
      return true;
    case LoadStatus::NotValid:
      Data.Untitled = true;
      return true;
    case LoadStatus::Loaded:
    case LoadStatus::EndedEarly:
      break;
  }
  return false;
}

void TMDIChild::ShowLoadedModel() {
  Data.MarkChanged();  // a model read in place of the one before
  findMissingTextures();
  showTimeline();
  RebuildTree();
  FitAll();
}

void TMDIChild::FitAll() {
  view.ViewsFitted = false;  // a fit asked for again, not only the first after loading
  fitPending_ = true;
  fitViewsWhenSized();
  render3d();
}

void TMDIChild::findMissingTextures() {
  missingTextures_.clear();
  for (const MaterialData& m : Data.materials) {
    if (!m.hasTexture || m.textureFile.empty()) continue;
    const QString name = QString::fromStdString(m.textureFile);
    // The load already looked for the file: its texture says whether it found one.
    if (m.texture && m.texture->fileMissing && !missingTextures_.contains(name))
      missingTextures_ << name;
  }
}

bool TMDIChild::fitViewsWhenSized() {
  // A window that is not laid out yet has 1-pixel views; a fit to those would be useless, so
  // it waits for the first layout with real sizes.
  if (!fitPending_) return false;
  const TwoDViewSizes sizes = planeSizes();
  for (int plane = 0; plane < 3; ++plane) {
    if (sizes.width[plane] <= 1 || sizes.height[plane] <= 1) return false;
  }
  fitPending_ = false;
  FitViewsToModel(Data.root, sizes, view);
  return true;
}

SavePorts TMDIChild::savePorts() {
  return SavePorts{app_.ports.files, app_.ports.messages,
                   [this](const std::string& text) {
                     if (auto* main = qobject_cast<QMainWindow*>(window()))
                       main->statusBar()->showMessage(QString::fromStdString(text));
                   },
                   [this](const std::string& target, const std::function<bool()>& write) {
                     saving_ = true;  // the window stays while its model is written
                     const bool written = RunShowingProgress(qobject_cast<QMainWindow*>(window()),
                                                             QString::fromStdString(target), write);
                     saving_ = false;
                     return written;
                   },
                   &lossesAccepted_};
}

bool TMDIChild::FileSaveExecute() { return saveEnded(SaveModel(Data, FileName, savePorts())); }

bool TMDIChild::FileSaveAsExecute() {
  return saveEnded(SaveModelAs(Data, FileName, ProposedSaveName(FileName), savePorts()));
}

bool TMDIChild::saveEnded(SaveOutcome outcome) {
  if (outcome != SaveOutcome::Saved) return false;
  setWindowTitle(QString::fromStdString(FileName));
  watchFile();
  emit saved();
  return true;
}

bool TMDIChild::FormCanClose() {
  if (!Data.Modified) return true;
  switch (app_.ports.messages.AskYesNoCancel(FileName, "File is not saved.  Save?")) {
    case Answer::Cancel:
      return false;
    case Answer::Yes:
      // Closing without a completed save would drop the changes the user asked to keep.
      return FileSaveExecute();
    case Answer::No:
      return true;
  }
  return false;
}

void TMDIChild::closeEvent(QCloseEvent* event) {
  if (saving_) {
    event->ignore();
    return;
  }
  if (!closeApproved_ && !FormCanClose()) {
    event->ignore();
    return;
  }
  closeApproved_ = true;
  ThreeDWin->CloseInterface();
  closing_ = true;
  event->accept();
}

}  // namespace cme
