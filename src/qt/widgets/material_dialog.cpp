// The material editor's window: layout, event forwarding and showing the controller's state.
#include "qt/widgets/material_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qt/widgets/load_texture_dialog.h"

namespace cme {

namespace {

// Lays out a dialog of fixed-position widgets and connects them to editor_, which holds the
// editing state. User events call a handler on editor_, and sync() then copies the controller's
// state back into the widgets while their signals are blocked, so a refresh never returns as an
// edit. A session runs from Open through showing, where showEvent loads the material and fills the
// lists, to hiding and Close. Selections in the face tree travel as index pairs stored on its
// rows.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Each tree row carries its face index and corner index under these roles. A corner of -1 marks a
// row that stands for the whole face.
constexpr int kFaceRole = Qt::UserRole;
constexpr int kCornerRole = Qt::UserRole + 1;

}  // namespace

// ownLoadDialog_ is declared before editor_ in the class, so it already exists when editor_'s
// initialiser dereferences it; swapping the two members would break that. With a chooser passed
// in, ownLoadDialog_ stays null and loadTextureDialog() returns null. The dialog made here is a
// child of this window, which deletes it.
TMaterial::TMaterial(MessagePort& messages, ColorPort& colors, QWidget* parent,
                     TextureChooser* textures)
    : QDialog(parent),
      ownLoadDialog_(textures ? nullptr : new TOKBottomDlg(this)),
      editor_(messages, colors, textures ? *textures : *ownLoadDialog_) {
  setWindowTitle("Material Editor");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  const QColor window = palette().color(QPalette::Window);
  editor_.texView().backgroundColor = ColorFromPixel(window.rgb());
  editor_.texView().ClearView();
  // The order matters: connectEvents() needs the widgets buildLayout() creates, and sync() writes
  // to all of them.
  buildLayout();
  connectEvents();
  sync(true);
}

TMaterial::~TMaterial() = default;

void TMaterial::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* menu = new QMenuBar(this);
  QMenu* texture = menu->addMenu("Texture");
  fromFile_ = texture->addAction("From File");
  QMenu* color = menu->addMenu("Color");
  QAction* ambient = color->addAction("Change Ambient");
  QAction* diffuse = color->addAction("Change Diffuse");
  QAction* specular = color->addAction("Change Specular");
  // The comma runs the handler first and sync() second. These menu entries call the same handlers
  // as clicks on the colour panels in connectEvents().
  connect(ambient, &QAction::triggered, this, [this] { editor_.AmbientChange(), sync(); });
  connect(diffuse, &QAction::triggered, this, [this] { editor_.DiffuseChange(), sync(); });
  connect(specular, &QAction::triggered, this, [this] { editor_.SpecularChange(), sync(); });
  layout->setMenuBar(menu);

  auto* client = new QWidget(this);
  // Children are placed in pixels inside this area: the columns span x 4 to 150, 154 to 422 and
  // 426 to 532 of the 536. Widening one means moving its neighbours.
  client->setFixedSize(536, 333);
  layout->addWidget(client);

  // Left column: faces, the mesh's materials, every model material, the two swatches.
  faceTree_ = new QTreeWidget(client);
  faceTree_->setGeometry(4, 4, 146, 146);
  faceTree_->setHeaderHidden(true);
  faceTree_->setIndentation(14);
  faceTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  comboBox_ = new QComboBox(client);
  comboBox_->setGeometry(4, 154, 146, 22);
  checkList_ = new QListWidget(client);
  checkList_->setGeometry(4, 180, 146, 104);
  auto* selectedLabel = new QLabel("Selected", client);
  selectedLabel->setGeometry(4, 288, 70, 16);
  auto* inactiveLabel = new QLabel("Inactive", client);
  inactiveLabel->setGeometry(80, 288, 70, 16);
  selectedSwatch_ = new ClickPanel(client);
  selectedSwatch_->setGeometry(4, 306, 50, 20);
  inactiveSwatch_ = new ClickPanel(client);
  inactiveSwatch_->setGeometry(80, 306, 50, 20);

  // Middle: the texture-coordinate view with its scroll bars inside its area.
  textureGroup_ = new QGroupBox("Texture - [  ]", client);
  textureGroup_->setGeometry(154, 2, 268, 329);
  viewArea_ = new QWidget(textureGroup_);
  viewArea_->setGeometry(6, 18, TexCoordEditor::kViewSize, TexCoordEditor::kViewSize);
  view_ = new ImageView(viewArea_);
  view_->setGeometry(0, 0, TexCoordEditor::kViewSize, TexCoordEditor::kViewSize);
  // The view is given the address of the controller's own image once. sync() only asks for a
  // repaint, so that image object must stay where it is.
  view_->setImage(&editor_.texView().view());
  constexpr int bar = TexCoordEditor::kBarWidth, length = TexCoordEditor::kBarLength;
  // Created after view_, the bars stack above it and cover its right and bottom edges. Their
  // maximums and visibility come from sync().
  vertical_ = new QScrollBar(Qt::Vertical, viewArea_);
  vertical_->setGeometry(length, 0, bar, length);
  horizontal_ = new QScrollBar(Qt::Horizontal, viewArea_);
  horizontal_->setGeometry(0, length, length, bar);
  for (QScrollBar* b : {vertical_, horizontal_}) {
    b->setMinimum(0);
    b->setPageStep(TexCoordEditor::kLargeStep);
    b->hide();
  }
  corner_ = new QWidget(viewArea_);
  corner_->setGeometry(length, length, bar, bar);
  // A plain child widget paints no background of its own, so without this the picture would show
  // through the square where the bars meet.
  corner_->setAutoFillBackground(true);
  corner_->hide();
  textureBox_ = new QCheckBox("Texture", textureGroup_);
  textureBox_->setGeometry(6, 280, 70, 20);
  textureBox_->setChecked(true);
  sizeLabel_ = new QLabel("( 0 x 0 )", textureGroup_);
  sizeLabel_->setGeometry(80, 280, 110, 20);
  zoomLabel_ = new QLabel("x1", textureGroup_);
  zoomLabel_->setGeometry(196, 280, 30, 20);
  zoomOut_ = new QPushButton("-", textureGroup_);
  zoomOut_->setGeometry(6, 302, 30, 22);
  zoomIn_ = new QPushButton("+", textureGroup_);
  zoomIn_->setGeometry(40, 302, 30, 22);
  redraw_ = new QPushButton("Redraw", textureGroup_);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press one of
  // them.
  for (QPushButton* b : {zoomOut_, zoomIn_, redraw_}) b->setAutoDefault(false);
  redraw_->setGeometry(190, 302, 72, 22);

  // Right: colours, shininess, opacity, OK.
  auto* colorGroup = new QGroupBox("Color", client);
  colorGroup->setGeometry(426, 2, 106, 132);
  const char* names[] = {"Ambient", "Diffuse", "Spectral", "Shininess"};
  // Rows are 27 pixels apart, giving y = 20, 47, 74 and 101; the panels and the shininess box
  // below repeat these numbers by hand.
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(names[i], colorGroup);
    label->setGeometry(4, 20 + i * 27, 62, 20);
  }
  ambient_ = new ClickPanel(colorGroup);
  ambient_->setGeometry(66, 20, 36, 20);
  diffuse_ = new ClickPanel(colorGroup);
  diffuse_->setGeometry(66, 47, 36, 20);
  specular_ = new ClickPanel(colorGroup);
  specular_->setGeometry(66, 74, 36, 20);
  shininess_ = new QLineEdit(colorGroup);
  shininess_->setGeometry(66, 101, 36, 20);
  auto* opacityLabel = new QLabel("Opacity", client);
  opacityLabel->setGeometry(430, 140, 50, 18);
  opacityValue_ = new QLabel("0", client);
  opacityValue_->setGeometry(486, 140, 40, 18);
  opacity_ = new QSlider(Qt::Horizontal, client);
  opacity_->setGeometry(426, 160, 106, 30);
  // Qt's default maximum is 99, which would keep the slider from reaching 100 percent.
  opacity_->setRange(0, 100);
  opacity_->setTickPosition(QSlider::TicksBelow);
  opacity_->setTickInterval(5);
  opacity_->setPageStep(5);
  cancel_ = new QPushButton("Cancel", client);
  cancel_->setGeometry(426, 272, 106, 25);
  cancel_->setAutoDefault(false);
  cancel_->setToolTip("Take back every change made since the editor opened");
  ok_ = new QPushButton("OK", client);
  ok_->setGeometry(426, 302, 106, 25);
  // Enter in the shininess box must not close the dialog.
  ok_->setAutoDefault(false);

  auto* statusBar = new QStatusBar(this);
  statusBar->setSizeGripEnabled(false);
  // The three widths add up to 536, the width of the client area.
  const int widths[] = {286, 125, 125};
  for (int i = 0; i < 3; ++i) {
    status_[i] = new QLabel(this);
    status_[i]->setFixedWidth(widths[i]);
    statusBar->addWidget(status_[i]);
  }
  layout->addWidget(statusBar);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// clicked, activated and textEdited come from the user's actions, not from setters such as
// setChecked or setText. valueChanged, itemChanged and itemSelectionChanged also fire when code
// changes the widget, so sync() has to block them or it would call itself through these handlers.
void TMaterial::connectEvents() {
  // Lambdas that capture e by reference refer to editor_ itself, not to this local name, so they
  // stay valid after the function returns.
  auto& e = editor_;
  connect(fromFile_, &QAction::triggered, this, [this] { editor_.mopen1execute(), sync(); });
  connect(ambient_, &ClickPanel::clicked, this, [this] { editor_.AmbientChange(), sync(); });
  connect(diffuse_, &ClickPanel::clicked, this, [this] { editor_.DiffuseChange(), sync(); });
  connect(specular_, &ClickPanel::clicked, this, [this] { editor_.SpecularChange(), sync(); });
  connect(selectedSwatch_, &ClickPanel::clicked, this,
          [this] { editor_.SelectedTriChange(), sync(); });
  connect(inactiveSwatch_, &ClickPanel::clicked, this,
          [this] { editor_.TriInactiveChange(), sync(); });
  connect(opacity_, &QSlider::valueChanged, this,
          [this](int v) { editor_.OpacityChange(v), sync(); });
  connect(shininess_, &QLineEdit::textEdited, this, [this](const QString& text) {
    editor_.ShininessChange(text.toStdString());
    sync();
  });
  // textEdited reports each change as it is typed; this signal comes on Enter or when the box
  // loses the focus. No sync() follows it.
  connect(shininess_, &QLineEdit::editingFinished, this, [this] { editor_.ShininessDone(); });
  connect(textureBox_, &QCheckBox::clicked, this,
          [this](bool on) { editor_.TextureStatusChange(on), sync(); });
  connect(comboBox_, &QComboBox::activated, this,
          [this](int i) { editor_.ComboBoxChange(i), sync(); });
  connect(checkList_, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
    // The controller gets the whole list in row order, not just the changed row: three rows with
    // the middle one unticked give {true, false, true}.
    std::vector<bool> checked;
    checked.reserve(static_cast<std::size_t>(checkList_->count()));
    for (int i = 0; i < checkList_->count(); ++i)
      checked.push_back(checkList_->item(i)->checkState() == Qt::Checked);
    editor_.CheckListBoxClicked(checked);
    sync();
  });
  // The selection, not the current item: the tree makes its first item current when it gets the
  // focus, and that is no choice of the user's.
  connect(faceTree_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> items = faceTree_->selectedItems();
    if (items.isEmpty()) {
      editor_.VertChange(-1, -1);
    } else {
      // A face row sends its index with -1, a corner row sends both: the third corner of the
      // second face gives (1, 2).
      editor_.VertChange(items[0]->data(0, kFaceRole).toInt(),
                         items[0]->data(0, kCornerRole).toInt());
    }
    sync();
  });
  // Selection changes on the press and this signal follows the release, so a click on a new row
  // runs VertChange first. A click on the row already selected runs only VertChange1.
  connect(faceTree_, &QTreeWidget::itemClicked, this, [this] { editor_.VertChange1(), sync(); });
  connect(zoomIn_, &QPushButton::clicked, this, [this] { editor_.FormZoomIn(), sync(); });
  connect(zoomOut_, &QPushButton::clicked, this, [this] { editor_.FormZoomOut(), sync(); });
  connect(redraw_, &QPushButton::clicked, this, [this] { editor_.BMPRefresh(), sync(); });
  connect(horizontal_, &QScrollBar::valueChanged, this,
          [this](int v) { editor_.HorizontalChange(v), sync(); });
  connect(vertical_, &QScrollBar::valueChanged, this,
          [this](int v) { editor_.VerticalChange(v), sync(); });
  view_->onPress = [this, &e](bool left, int x, int y) { e.FormMouseDown(left, x, y), sync(); };
  view_->onMove = [this, &e](int x, int y) {
    // Without this check, mouse moves outside a drag would each cost a full sync().
    if (!e.texView().dragging) return;
    e.FormMouseMove(x, y);
    sync();
  };
  view_->onRelease = [this, &e](bool left, int x, int y) { e.FormMouseUp(left, x, y), sync(); };
  connect(ok_, &QPushButton::clicked, this, [this] {
    editor_.Ok_ButtonClick();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // A shininess being typed becomes a step first, so that it is taken back with the rest.
    editor_.Ok_ButtonClick();
    // Set only by this button. Escape reaches reject() directly and leaves the flag false.
    cancelled_ = true;
    reject();
  });
}

bool TMaterial::ShowMaterialEditor(DataHandler& document, Frame& frame) {
  cancelled_ = false;
  // Open must come before exec(), because showing the dialog triggers showEvent, which reads
  // editor_.reload.
  editor_.Open(document, frame);
  exec();
  return finish();
}

void TMaterial::open(DataHandler& document, Frame& frame) {
  editor_.Open(document, frame);
  show();
}

bool TMaterial::finish() {
  // After exec() the dialog is already hidden; this serves the open() route. Hiding first makes
  // hideEvent call OnHide before Close.
  if (isVisible()) hide();
  return editor_.Close();
}

void TMaterial::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events also arrive when a minimised window is restored; the lists are refilled only if
  // the controller asks for it.
  if (editor_.reload) {
    editor_.ShowMaterial();
    sync(true);
  }
}

void TMaterial::hideEvent(QHideEvent* event) {
  editor_.OnHide();
  QDialog::hideEvent(event);
}

void TMaterial::fillFaceTree() {
  faceTree_->clear();
  const auto& faces = editor_.faceTree;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    auto* face = new QTreeWidgetItem(faceTree_, QStringList(qs(faces[f].caption)));
    face->setData(0, kFaceRole, static_cast<int>(f));
    face->setData(0, kCornerRole, -1);
    for (std::size_t c = 0; c < faces[f].corners.size(); ++c) {
      auto* corner = new QTreeWidgetItem(face, QStringList(qs(faces[f].corners[c])));
      corner->setData(0, kFaceRole, static_cast<int>(f));
      corner->setData(0, kCornerRole, static_cast<int>(c));
    }
  }
}

void TMaterial::sync(bool lists) {
  const MaterialEditor& e = editor_;
  const TexCoordEditor& t = e.texView();
  // Only the widgets' own signals are blocked; their item models still update the display. The
  // blockers last until sync() returns, so they are still in force while onChanged runs.
  const QSignalBlocker b1(faceTree_), b2(comboBox_), b3(checkList_), b4(opacity_), b5(shininess_),
      b6(textureBox_), b7(horizontal_), b8(vertical_);

  if (lists) fillFaceTree();
  QStringList items;
  for (const auto& s : e.comboItems) items << qs(s);
  QStringList shown;
  for (int i = 0; i < comboBox_->count(); ++i) shown << comboBox_->itemText(i);
  // The entries are rebuilt only when they differ. The index is set afterwards in either case,
  // since Qt selects the first entry itself when an empty box is filled.
  if (items != shown) {
    comboBox_->clear();
    comboBox_->addItems(items);
  }
  comboBox_->setCurrentIndex(e.comboIndex);
  // After this the row count equals checkItems.size(), which the indexing below relies on. A
  // caption that changes while the count stays equal appears only with sync(true).
  if (lists || checkList_->count() != static_cast<int>(e.checkItems.size())) {
    // Only the captions are rebuilt here; states follow below on every sync.
    checkList_->clear();
    for (const auto& c : e.checkItems) new QListWidgetItem(qs(c.caption), checkList_);
  }
  for (int i = 0; i < checkList_->count(); ++i) {
    const auto& c = e.checkItems[static_cast<std::size_t>(i)];
    QListWidgetItem* item = checkList_->item(i);
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    // A row can be ticked only if both its own flag and the mesh controls allow it.
    if (c.enabled && e.meshControlsEnabled()) flags |= Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
  }
  faceTree_->setEnabled(e.meshControlsEnabled());
  checkList_->setEnabled(e.meshControlsEnabled());
  // Done only after a refill, so branches the user has folded stay folded on ordinary syncs.
  if (lists) faceTree_->expandAll();

  const bool material = e.materialControlsEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{ambient_, diffuse_, specular_, shininess_,
                                                    opacity_, textureBox_})
    w->setEnabled(material);
  fromFile_->setEnabled(material);
  textureBox_->setChecked(e.textureChecked);
  ambient_->setColor(e.ambientColor);
  diffuse_->setColor(e.diffuseColor);
  specular_->setColor(e.specularColor);
  if (opacity_->value() != e.opacityPercent) opacity_->setValue(e.opacityPercent);
  opacityValue_->setText(qs(e.opacityLabel));
  // setText moves the cursor to the end, so text that already matches is left alone while the user
  // types.
  if (shininess_->text().toStdString() != e.shininessText) shininess_->setText(qs(e.shininessText));
  textureGroup_->setTitle(qs(e.groupCaption));
  sizeLabel_->setText(qs(e.sizeLabel));
  zoomLabel_->setText(qs(t.zoomLabel()));
  selectedSwatch_->setColor(t.selectedColor);
  inactiveSwatch_->setColor(t.inactiveColor);

  viewArea_->setVisible(e.textureViewVisible);
  const auto& bars = t.scrollBars();
  horizontal_->setVisible(bars.horizontalVisible);
  // The maximum goes before the value because setValue clamps to the range: with an old maximum of
  // 0, a scrollX of 40 would become 0.
  horizontal_->setMaximum(bars.horizontalMax);
  horizontal_->setValue(t.scrollX);
  vertical_->setVisible(bars.verticalVisible);
  vertical_->setMaximum(bars.verticalMax);
  vertical_->setValue(t.scrollY);
  corner_->setVisible(bars.cornerVisible);
  view_->update();

  status_[1]->setText(qs(e.statusX()));
  status_[2]->setText(qs(e.statusY()));
  // Runs last, so the listener finds the widgets up to date. Calling an empty std::function would
  // throw, and none is set yet during the constructor's sync().
  if (onChanged) onChanged();
}

}  // namespace cme
