// Construction of the main window: commands, menus, tool bar, status bar and dialogs, and the
// idle-time recomputation of the command states.
#include "qt/widgets/main_form.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "core/render/view3d/view_framing.h"
#include "qt/widgets/about_box.h"
#include "qt/widgets/color_options_dialog.h"
#include "qt/widgets/frame_options_dialog.h"
#include "qt/widgets/gl_view_widget.h"
#include "qt/widgets/interchange_dialogs.h"
#include "qt/widgets/load_texture_dialog.h"
#include "qt/widgets/material_dialog.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/mesh_tools.h"
#include "qt/widgets/model_loading.h"
#include "qt/widgets/recent_files.h"
#include "qt/widgets/rename_frame_dialog.h"
#include "qt/widgets/three_d_win_frame.h"

namespace cme {

namespace {
// The Edit button's way into the material editor dialog.
class MaterialDialogHook : public MaterialEditorHook {
 public:
  // Holds references and owns neither dialog, so both must outlive the hook.
  MaterialDialogHook(TMaterial& dialog, TOKBottomDlg& textures)
      : dialog_(dialog), textures_(textures) {}
  // Returns what the dialog returns and leaves the second result, whether the user cancelled, in
  // cancelled. A model without a texture folder leaves the chooser in the folder it was in.
  bool OpenMaterialEditor(DataHandler& data, Frame& frame) override {
    // Load Texture starts where the model's own textures are.
    if (!data.textureFolder.empty()) textures_.browser().ChangeFolder(data.textureFolder);
    // The callback is lent to the dialog for this one call and taken back below, so the dialog,
    // which lives on, does not call into a finished edit.
    dialog_.onChanged = changed;
    const bool structure = dialog_.ShowMaterialEditor(data, frame);
    dialog_.onChanged = {};
    cancelled = dialog_.cancelled();
    return structure;
  }

 private:
  TMaterial& dialog_;
  TOKBottomDlg& textures_;
};
}  // namespace

// The order of the steps matters. Commands come first because the menus and the tool bar look them
// up by name; MeshTools must exist before buildMenus, which lets it fill the Frame menu; and the
// idle update is connected last, as it reaches for all of these.
TMainForm::TMainForm(AppPorts ports, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), ports_(ports), arguments_(std::move(arguments)) {
  setObjectName("MainForm");
  setWindowTitle("Corvanta Model Editor");
  resize(450, 315);
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("MDIArea");
  mdi_->setBackground(palette().brush(QPalette::Dark));
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  // The 3D views draw with OpenGL into this window. A window made without OpenGL is made anew
  // when the first of them arrives (on Windows its contents are then all painted again): an
  // OpenGL widget that is never shown gives it OpenGL from the start.
  if (GLViewWidget::Available()) (new QOpenGLWidget(this))->hide();

  buildCommands();
  meshTools_ = new MeshTools(*this);
  buildMenus();
  buildToolBar();
  statusBar()->setObjectName("StatusBar");
  loading_ = new ModelLoading(*this);
  buildStatusPanels();
  setAcceptDrops(true);

  // The Load Texture dialog first: the material editor is handed it at construction.
  loadTexture_ = new TOKBottomDlg(this);
  material_ = new TMaterial(ports_.messages, ports_.colors, this, loadTexture_);
  about_ = new TAboutBox(this);
  rename_ = new TOKBottomDlg1(ports_.messages, this);
  frameOptions_ = new TframeF(this);
  colorOptions_ = new TColorOptions(ports_.colors, this);
  services_ = std::make_unique<AppServices>(
      AppServices{ports_, *rename_, *frameOptions_, colorOptions_->colors(), nullptr});
  materialHook_ = std::make_unique<MaterialDialogHook>(*material_, *loadTexture_);
  // The services get a plain pointer while materialHook_ keeps the ownership, so the hook must
  // stay alive as long as a model window can ask for the material editor.
  services_->materialEditor = materialHook_.get();

  // aboutToBlock comes when the event loop has run out of work and is about to wait. Handlers
  // therefore need not refresh the commands themselves: whatever they changed is picked up before
  // the program rests. It fires very often, so updateCommands has to stay quick. Setting a state
  // an action already has emits nothing, so the updates do not keep the loop awake.
  idleConnection_ =
      connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
              &TMainForm::updateCommands);
  // Actions start out enabled, so the states are set once before the event loop first runs.
  updateCommands();
}

TMainForm::~TMainForm() {
  // Qt would cut this connection only in the base destructor, when the members updateCommands
  // reads are already gone.
  disconnect(idleConnection_);
  delete loading_;  // before the windows it would open
  // Model windows go first: they refer to the dialogs and the services.
  for (QMdiSubWindow* sub : mdi_->subWindowList()) delete sub;
}

// Makes an action owned by the window and files it under its name for command(). The hint splits
// at the first bar: "New|Create a new file" gives the tool tip "New" and the status tip "Create a
// new file", while "Save" without a bar serves as both. With a null hint neither is set.
QAction* TMainForm::makeCommand(const char* name, const char* caption, const char* hint) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (hint) {
    const QString text(hint);
    const qsizetype bar = text.indexOf('|');
    action->setToolTip(bar < 0 ? text : text.left(bar));
    action->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
  }
  commands_[name] = action;
  return action;
}

// Gives null for an unknown name. The callers in this file use the result unchecked, so a name
// they pass must stand in kCommands; renaming a command means changing its uses too.
QAction* TMainForm::command(const QString& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : it->second;
}

namespace {

// One command of the list: its caption, hint ("short|long"), shortcut, whether it carries a check
// mark, and its icon (a theme name, with a style icon where the theme has none).
struct CommandSpec {
  // Serves as the key in commands_ and as the action's object name, so it must be unique: a second
  // entry of the same name would replace the first in the map.
  const char* name;
  const char* caption;
  const char* hint = nullptr;
  const char* shortcut = nullptr;
  bool checkable = false;
  const char* themeIcon = nullptr;
  int styleIcon = -1;  // a QStyle::StandardPixmap, or -1
};

// Values follow the member order of CommandSpec and those left out at the end take their defaults.
// To reach a later member the ones before it must be filled, hence the nullptr entries ahead of
// the check flag.
const CommandSpec kCommands[] = {
    {"FileNew1", "&New", "New|Create a new file", "Ctrl+N", false, "document-new",
     QStyle::SP_FileIcon},
    {"FileOpen1", "&Open", "Open|Open a file", "Ctrl+O", false, "document-open",
     QStyle::SP_DialogOpenButton},
    {"FileSave", "Save", "Save", "Ctrl+S", false, "document-save", QStyle::SP_DialogSaveButton},
    {"FileSaveAs", "Save As", "Save As", "Ctrl+Shift+S"},
    {"FileImport", "&Import...", "Import|Open a model of another 3D tool (OBJ, glTF, FBX, ...)"},
    {"FileExport", "&Export...", "Export|Write the model for another 3D tool (glTF, OBJ, X)"},
    {"FileClose1", "&Close", "Close|Close current file", "Ctrl+W"},
    {"FileExit1", "E&xit", "Exit|Exit application", "Ctrl+Q"},
    {"EditCut", "Cut", "Cut|Cut", "Ctrl+X", false, "edit-cut"},
    {"EditCopy", "Copy", "Copy|Copy", "Ctrl+C", false, "edit-copy"},
    {"EditPaste", "Paste", "Paste|Paste", "Ctrl+V", false, "edit-paste"},
    {"EditUndo1", "Undo", "Undo", "Ctrl+Z", false, "edit-undo", QStyle::SP_ArrowBack},
    {"EditRedo1", "Redo", "Redo", "Ctrl+Y; Ctrl+Shift+Z", false, "edit-redo",
     QStyle::SP_ArrowForward},
    {"EditDelete", "&Delete", "Delete|Delete the selected node", "Del"},
    {"EditRename", "&Rename Frame...", "Rename Frame|Rename the selected frame", "F2"},
    {"ViewFitAll", "Fit &All", "Fit All|Fit the views to the model", "Home"},
    {"ViewImportReport", "&Import Report",
     "Import Report|Show again what the reader did to the active model's file"},
    {"ViewFitSelected", "Fit &Selected", "Fit Selected|Fit the views to the selected frame", "F"},
    {"ViewFront", "&Front", "Front|Turn the 3D view to look from the front (along +z)", "1"},
    {"ViewBack", "&Back", "Back|Turn the 3D view to look from the back (along -z)", "Ctrl+1"},
    {"ViewRight", "&Right", "Right|Turn the 3D view to look from the right (along -x)", "3"},
    {"ViewLeft", "&Left", "Left|Turn the 3D view to look from the left (along +x)", "Ctrl+3"},
    {"ViewTop", "&Top", "Top|Turn the 3D view to look down from the top", "7"},
    {"ViewBottom", "B&ottom", "Bottom|Turn the 3D view to look up from the bottom", "Ctrl+7"},
    {"ColorOptionsAction", "Colors..."},
    {"TexturesConvert", "&Convert for the Game",
     "Convert for the Game|Write the textures the game cannot read as TGA files beside the model"},
    {"Rwire", "Wireframe", nullptr, "4", true},
    {"Rflat", "Flat Shading", nullptr, "5", true},
    {"Rfull", "Smooth Shading", nullptr, "6", true},
    {"Rallowtrans", "Allow Transparent", nullptr, nullptr, true},
    {"Rbackwards", "Show Hidden Transparent", nullptr, nullptr, true},
    {"OpenGLAction", "OpenGL", nullptr, nullptr, true},
    {"SoftwareAction", "Software", nullptr, nullptr, true},
    {"WindowCascade1", "&Cascade", "Cascade"},
    {"WindowTileHorizontal1", "Tile &Horizontally", "Tile Horizontally"},
    {"WindowTileVertical1", "Tile &Vertically", "Tile Vertically"},
    {"WindowMinimizeAll1", "&Minimize All", "Minimize All"},
    {"WindowArrangeAll1", "&Arrange All", "Arrange All"},
    {"HelpUserGuide", "&User Guide", "User Guide|Open the user guide", "F1"},
    {"HelpAbout1", "&About...",
     "About|Displays program information, version number, and copyright"},
};

}  // namespace

void TMainForm::buildCommands() {
  for (const CommandSpec& c : kCommands) {
    QAction* action = makeCommand(c.name, c.caption, c.hint);
    // The string may hold several shortcuts parted by semicolons: "Ctrl+Y; Ctrl+Shift+Z" gives
    // Redo two.
    if (c.shortcut) action->setShortcuts(QKeySequence::listFromString(c.shortcut));
    action->setCheckable(c.checkable);
    if (c.themeIcon) {
      // The style icon is used when the theme lacks the name. A command such as EditCut, which has
      // no style icon, then gets an empty one and shows its caption.
      const QIcon fallback =
          c.styleIcon < 0 ? QIcon()
                          : style()->standardIcon(static_cast<QStyle::StandardPixmap>(c.styleIcon));
      action->setIcon(QIcon::fromTheme(c.themeIcon, fallback));
    }
  }
  // These marks hold until a model is opened, as updateCommands leaves them alone while there is
  // none.
  command("Rallowtrans")->setChecked(true);
  command("Rbackwards")->setChecked(true);

  // Connects to triggered and not to toggled: updateCommands sets check marks through setChecked,
  // which emits toggled only, so bringing the marks up to date does not run a command.
  auto on = [this](const char* name, auto handler) {
    connect(command(name), &QAction::triggered, this, handler);
  };
  on("FileNew1", &TMainForm::FileNew1Execute);
  on("FileOpen1", &TMainForm::FileOpen1Execute);
  on("FileSave", &TMainForm::ChildSave);
  on("FileSaveAs", &TMainForm::ChildSaveAs);
  on("FileImport", &TMainForm::FileImportExecute);
  on("FileExport", &TMainForm::FileExportExecute);
  on("FileClose1", &TMainForm::FileClose1Execute);
  on("FileExit1", &TMainForm::FileExit1Execute);
  on("EditCut", &TMainForm::EditCutExecute);
  on("EditCopy", &TMainForm::EditCopyExecute);
  on("EditPaste", &TMainForm::EditPasteExecute);
  on("EditUndo1", &TMainForm::EditUndo1Execute);
  on("EditRedo1", &TMainForm::EditRedo1Execute);
  on("EditDelete", &TMainForm::EditDeleteExecute);
  on("EditRename", &TMainForm::EditRenameExecute);
  on("ViewFitAll", &TMainForm::ViewFitAllExecute);
  on("ViewImportReport", [this] {
    // A model may have no report, and the command can be triggered before the next idle update
    // disables it, so both are tested here as well.
    if (TMDIChild* child = activeChild(); child && child->importReport()) {
      child->importReport()->show();
      child->importReport()->raise();
      child->importReport()->activateWindow();
    }
  });
  on("ViewFitSelected", [this] {
    if (TMDIChild* child = activeChild()) child->FitSelected();
  });
  const std::pair<const char*, ViewPreset> presets[] = {
      {"ViewFront", ViewPreset::Front}, {"ViewBack", ViewPreset::Back},
      {"ViewRight", ViewPreset::Right}, {"ViewLeft", ViewPreset::Left},
      {"ViewTop", ViewPreset::Top},     {"ViewBottom", ViewPreset::Bottom}};
  for (const auto& [name, preset] : presets) {
    // The preset is copied into the handler, since the table is a local that is gone by the time
    // the command runs.
    on(name, [this, preset = preset] {
      if (TMDIChild* child = activeChild()) {
        ApplyViewPreset(child->ThreeDWin->core(), preset);
        child->ThreeDWin->Render();
      }
    });
  }
  on("ColorOptionsAction", &TMainForm::ColorOptionsActionExecute);
  on("TexturesConvert", [this] {
    if (TMDIChild* child = activeChild()) child->ConvertTexturesForGame();
  });
  on("Rwire", [this] { ChildRenderMode(RenderMode::Wireframe); });
  on("Rflat", [this] { ChildRenderMode(RenderMode::Flat); });
  on("Rfull", [this] { ChildRenderMode(RenderMode::Smooth); });
  on("Rallowtrans", &TMainForm::ChildTrans);
  on("Rbackwards", &TMainForm::ChildBackwards);
  // 1 stands for OpenGL and 0 for software; updateCommands compares graphicsInterface() with the
  // same numbers.
  on("OpenGLAction", [this] { SetGraphicsInterface(1); });
  on("SoftwareAction", [this] { SetGraphicsInterface(0); });
  on("WindowCascade1", [this] {
    mdi_->cascadeSubWindows();
    // Qt cascades the windows at their smallest size.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
      if (!sub->isMinimized()) sub->resize(workingSize(*sub));
  });
  on("WindowTileHorizontal1", &TMainForm::TileHorizontally);
  on("WindowTileVertical1", &TMainForm::TileVertically);
  on("WindowMinimizeAll1", &TMainForm::MinimizeAll);
  on("WindowArrangeAll1", &TMainForm::ArrangeAll);
  on("HelpAbout1", &TMainForm::HelpAbout1Execute);
  on("HelpUserGuide", [this] {
    const QString guide = UserGuidePath();
    if (guide.isEmpty()) {
      ports_.messages.ShowMessage("The user guide is not installed.", "User Guide");
      return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
  });
}

// Looks in both places on each call and returns the first that is a regular file, or an empty
// string when neither is. The canonical path has the ".." of the installed location resolved.
QString UserGuidePath() {
  // Installed beside the program's share folder; from a build, the checkout's own.
  const QString installed =
      QCoreApplication::applicationDirPath() + "/../share/doc/corvanta-model-editor/user-guide.md";
  for (const QString& path : {installed, QString(CME_DOCS_DIR) + "/user-guide.md"})
    if (QFileInfo(path).isFile()) return QFileInfo(path).canonicalFilePath();
  return {};
}

// Two thirds of the visible area, but never below the window's minimum hint in either direction.
// With an area of 900 by 600 and a hint of 300 by 450, this gives 600 by 450.
QSize TMainForm::workingSize(const QMdiSubWindow& sub) const {
  return (mdi_->viewport()->size() * 2 / 3).expandedTo(sub.minimumSizeHint());
}

void TMainForm::buildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->menuAction()->setStatusTip("File related commands");
  file->addAction(command("FileNew1"));
  // An action has one caption, so the menu's longer wording needs an item of its own that passes
  // its clicks to the command.
  QAction* openItem = file->addAction("&Open File");
  openItem->setObjectName("FileOpenItem");
  openItem->setShortcut(command("FileOpen1")->shortcut());
  // Two actions claiming one key in the same window make it ambiguous, and Qt would then trigger
  // neither. The item still shows the shortcut as text.
  openItem->setShortcutContext(Qt::WidgetShortcut);  // the command itself owns Ctrl+O
  openItem->setStatusTip(command("FileOpen1")->statusTip());
  connect(openItem, &QAction::triggered, command("FileOpen1"), &QAction::trigger);
  // The item is a separate action and does not follow the command by itself, so its enabled state
  // is copied at each change.
  connect(command("FileOpen1"), &QAction::changed, openItem,
          [this, openItem] { openItem->setEnabled(command("FileOpen1")->isEnabled()); });
  buildRecentMenu(*file);
  file->addAction(command("FileSave"));
  file->addAction(command("FileSaveAs"));
  file->addAction(command("FileClose1"));
  file->addSeparator();
  file->addAction(command("FileImport"));
  file->addAction(command("FileExport"));
  file->addSeparator();
  file->addAction(command("FileExit1"));

  QMenu* edit = menuBar()->addMenu("&Edit");
  edit->menuAction()->setStatusTip("Edit commands");
  for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditUndo1", "EditRedo1"})
    edit->addAction(command(name));
  edit->addSeparator();
  edit->addAction(command("EditDelete"));
  edit->addAction(command("EditRename"));

  meshTools_->buildMenu(*menuBar()->addMenu("F&rame"));

  QMenu* viewMenu = menuBar()->addMenu("&View");
  viewMenu->addAction(command("ViewFitAll"));
  viewMenu->addAction(command("ViewFitSelected"));
  viewMenu->addSeparator();
  viewMenu->addAction(command("ViewImportReport"));
  viewMenu->addSeparator();
  for (const char* name :
       {"ViewFront", "ViewBack", "ViewRight", "ViewLeft", "ViewTop", "ViewBottom"})
    viewMenu->addAction(command(name));

  QMenu* textures = menuBar()->addMenu("&Textures");
  textures->addAction(command("TexturesConvert"));

  QMenu* options = menuBar()->addMenu("Options");
  options->addAction(command("ColorOptionsAction"));

  QMenu* render = menuBar()->addMenu("Render");
  // An action group is exclusive by default: choosing one mode clears the other two, and choosing
  // the current one again leaves it checked.
  auto* modes = new QActionGroup(render);
  for (const char* name : {"Rwire", "Rflat", "Rfull"})
    render->addAction(modes->addAction(command(name)));
  render->addSeparator();
  render->addAction(command("Rallowtrans"));
  render->addAction(command("Rbackwards"));

  QMenu* api = menuBar()->addMenu("API");
  // These two are in no group, so a click flips just the mark of the item clicked. The next
  // updateCommands sets both marks again from the active model.
  api->addAction(command("OpenGLAction"));
  api->addAction(command("SoftwareAction"));

  windowMenu_ = menuBar()->addMenu("&Window");
  windowMenu_->menuAction()->setStatusTip("Window related commands");
  // The list of windows is made afresh each time the menu opens, so opening, closing or renaming a
  // window needs no call here.
  connect(windowMenu_, &QMenu::aboutToShow, this, &TMainForm::fillWindowMenu);
  fillWindowMenu();

  QMenu* help = menuBar()->addMenu("&Help");
  help->menuAction()->setStatusTip("Help topics");
  help->addAction(command("HelpUserGuide"));
  help->addAction(command("HelpAbout1"));
}

void TMainForm::fillWindowMenu() {
  // clear() deletes only the actions the menu owns, which are the window items of the last
  // filling. The commands belong to the main form and are put back below.
  windowMenu_->clear();
  for (const char* name : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1",
                           "WindowMinimizeAll1", "WindowArrangeAll1"})
    windowMenu_->addAction(command(name));
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (!windows.isEmpty()) windowMenu_->addSeparator();
  int number = 1;
  for (QMdiSubWindow* sub : windows) {
    QAction* item = windowMenu_->addAction(QString("&%1 %2").arg(number++).arg(sub->windowTitle()));
    item->setCheckable(true);
    item->setChecked(sub == mdi_->currentSubWindow());
    // The item holds a bare pointer to its window, which is why items are not kept from one
    // opening of the menu to the next.
    connect(item, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
  }
}

void TMainForm::buildToolBar() {
  QToolBar* bar = addToolBar("Tools");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);
  bar->addAction(command("FileNew1"));
  // The command itself goes here, while the File menu has its double. Qt honours a shortcut only
  // for an action that has been added to a widget, so Ctrl+O depends on this.
  bar->addAction(command("FileOpen1"));
  bar->addAction(command("FileSave"));
  bar->addSeparator();
  bar->addAction(command("EditCut"));
  bar->addAction(command("EditCopy"));
  bar->addAction(command("EditPaste"));
  bar->addSeparator();
  // Undo and Redo get buttons with an arrow that drops a menu. Button and menu entry share one
  // action, so their caption and enabled state change together.
  for (const char* name : {"EditUndo1", "EditRedo1"}) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString(name) + "Button");
    button->setDefaultAction(command(name));
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(button);
    menu->addAction(command(name));
    button->setMenu(menu);
    bar->addWidget(button);
  }
  bar->addSeparator();
  bar->addAction(command("WindowCascade1"));
  bar->addAction(command("WindowTileHorizontal1"));
  bar->addAction(command("WindowTileVertical1"));
}

// Finds the model the commands act on; updateCommands and the handlers both ask here, so what is
// enabled and what is acted on agree. Null means that there is no window, or that the window holds
// something other than a TMDIChild.
TMDIChild* TMainForm::activeChild() const {
  QMdiSubWindow* sub = mdi_->currentSubWindow();
  if (!sub) {
    // With no current window the one activated last is taken, which this order puts at the end of
    // the list.
    const QList<QMdiSubWindow*> all = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (all.isEmpty()) return nullptr;
    sub = all.last();
  }
  return qobject_cast<TMDIChild*>(sub->widget());
}

// Gives the model widgets in the order of their sub-windows and passes over windows that hold
// anything else.
QList<TMDIChild*> TMainForm::children() const {
  QList<TMDIChild*> list;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (auto* child = qobject_cast<TMDIChild*>(sub->widget())) list << child;
  }
  return list;
}

// Derives every state from the active model instead of tracking changes. Most commands need an
// open model, and the && chains test for one before they touch child, which is null otherwise.
// Delete and Rename copy the state of the child's own buttons, so a rule about when they apply
// belongs there.
void TMainForm::updateCommands() {
  TMDIChild* child = activeChild();
  const bool open = child != nullptr;
  auto set = [this](const char* name, bool enabled) { command(name)->setEnabled(enabled); };
  auto check = [this](const char* name, bool checked) { command(name)->setChecked(checked); };

  set("FileNew1", true);
  set("FileOpen1", true);
  set("FileSave", open && (child->Data.Modified || child->Data.Untitled));
  set("FileSaveAs", open);
  set("FileClose1", open);
  set("FileImport", true);
  set("FileExport", open);
  set("FileExit1", true);
  set("EditCut", false);
  set("EditCopy", open && child->Data.CanCopy());
  set("EditPaste", open && child->Data.CanPaste());
  set("EditUndo1", open && child->Data.CanUndo());
  set("EditRedo1", open && child->Data.CanRedo());
  // Like the mesh tools and the status panels below, this is called with a null child when no
  // model is open.
  showUndoCaptions(child);
  set("EditDelete", open && child->deleteButton()->isEnabled());
  set("EditRename", open && child->renameButton()->isEnabled());
  for (const char* name : {"ViewFitAll", "ViewFitSelected", "ViewFront", "ViewBack", "ViewRight",
                           "ViewLeft", "ViewTop", "ViewBottom"})
    set(name, open);
  set("ViewImportReport", open && child->importReport() != nullptr);
  set("ColorOptionsAction", true);
  set("TexturesConvert", open && !child->unreadableTextures().isEmpty());

  set("Rwire", open);
  set("Rflat", open);
  set("Rfull", open);
  // Without a model the marks keep their last state, and the three modes are merely disabled.
  if (open) {
    const RenderMode mode = child->ThreeDWin->renderMode();
    check("Rwire", mode == RenderMode::Wireframe);
    check("Rflat", mode == RenderMode::Flat);
    check("Rfull", mode == RenderMode::Smooth);
  }
  set("Rallowtrans", open);
  set("Rbackwards", open);
  if (open) {
    check("Rallowtrans", child->ThreeDWin->allowTransparent());
    check("Rbackwards", child->ThreeDWin->showHiddenTransparent());
  }
  set("OpenGLAction", true);
  set("SoftwareAction", true);
  // These stay enabled without a model, but both lose their check mark then, because open is false
  // in each test.
  check("OpenGLAction", open && child->ThreeDWin->graphicsInterface() == 1);
  check("SoftwareAction", open && child->ThreeDWin->graphicsInterface() == 0);
  for (const char* name : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1",
                           "WindowMinimizeAll1", "WindowArrangeAll1"})
    set(name, open);
  set("HelpAbout1", true);
  meshTools_->updateCommands(child);
  set("HelpUserGuide", true);
  updateTitles();
  updateStatusPanels(child);
}

bool TMainForm::event(QEvent* event) {
  // The call is queued, so it runs after Qt has finished with the event. A first show followed by
  // an activation queues it twice, so MainFormActivate has to bear being run again.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
    // Also on the first show: a session without a window manager may never activate us.
    QMetaObject::invokeMethod(this, &TMainForm::MainFormActivate, Qt::QueuedConnection);
  }
  return QMainWindow::event(event);
}

// Closes in two passes so that it is all or nothing. With three models of which the second
// refuses, the third is not asked, and the first stays open without having been approved.
void TMainForm::closeEvent(QCloseEvent* event) {
  const QList<TMDIChild*> all = children();
  for (TMDIChild* child : all) {
    if (!child->FormCanClose()) {
      event->ignore();
      return;
    }
  }
  // Reached only when each model has agreed; the approval is given before closeAllSubWindows sends
  // the windows their own close events.
  for (TMDIChild* child : all) child->approveClose();
  mdi_->closeAllSubWindows();
  // Saved only on the way out, so a close that was refused leaves the stored geometry as it was.
  SaveMainGeometry(saveGeometry());
  event->accept();
}

}  // namespace cme
