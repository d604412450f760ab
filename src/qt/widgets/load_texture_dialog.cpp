// The Load Texture dialog's widgets; what they do lives in TextureFileBrowser.
#include "qt/widgets/load_texture_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace cme {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Widgets sit at fixed pixel positions, which the fixed window size allows. The lists are filled
// only at the end, once browser_ and every widget that showLists and showPreview touch exist.
TOKBottomDlg::TOKBottomDlg(QWidget* parent, std::filesystem::path folder)
    : QDialog(parent), browser_(std::move(folder)) {
  setWindowTitle("Load Texture");
  setFixedSize(553, 273);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  folders_ = new QListWidget(this);
  folders_->setGeometry(4, 4, 145, 217);
  drives_ = new QComboBox(this);
  drives_->setGeometry(4, 225, 145, 21);
  load_ = new QPushButton("Load", this);
  load_->setGeometry(4, 249, 70, 22);
  load_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(79, 249, 70, 22);

  edit_ = new QLineEdit(qs(TextureFileBrowser::kInitialMask), this);
  edit_->setGeometry(153, 4, 137, 21);
  // Load is the default button and would take Enter from the edit box; the filter sees the key
  // first.
  edit_->installEventFilter(this);
  files_ = new QListWidget(this);
  files_->setGeometry(153, 29, 137, 193);
  filter_ = new QComboBox(this);
  filter_->setGeometry(153, 225, 137, 21);
  for (const auto& entry : TextureFileBrowser::filterEntries())
    filter_->addItem(qs(entry.description));

  auto* label = new QLabel("Preview", this);
  label->setGeometry(294, 0, 120, 15);
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  frame->setGeometry(294, 15, 258, 258);
  preview_ = new ImageView(frame);
  preview_->setGeometry(1, 1, TextureFileBrowser::kPreviewSize, TextureFileBrowser::kPreviewSize);

  connect(load_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(files_, &QListWidget::currentRowChanged, this, &TOKBottomDlg::LoadPreview);
  connect(folders_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // The row is used as the index into the browser's folders, so showLists must keep one item per
    // folder in the same order. The lists are refilled only when ChooseFolder returns true.
    if (browser_.ChooseFolder(folders_->row(item))) showLists();
  });
  connect(drives_, &QComboBox::activated, this, [this](int index) {
    browser_.ChooseDrive(index);
    showLists();
  });
  connect(filter_, &QComboBox::activated, this, [this](int index) {
    browser_.ChooseFilter(index);
    showLists();
  });
  showLists();
  showPreview();
}

std::optional<ChosenTexture> TOKBottomDlg::ChooseTexture() {
  // The same dialog object serves every call, so each opening is begun anew before it is shown.
  beginOpening();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return browser_.TakePreview();
}

void TOKBottomDlg::beginOpening() {
  browser_.BeginOpening();
  showLists();
  showPreview();
}

// Runs when the user moves to another file. Refilling the list does not lead here, because
// showLists blocks its signals.
void TOKBottomDlg::LoadPreview(int row) {
  browser_.LoadPreview(row);
  showPreview();
}

bool TOKBottomDlg::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the edit box opens what it names; only Enter on the file already shown loads it.
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The lists and preview are refreshed whatever the answer, since the text may have changed
      // what the browser shows; the dialog closes after that.
      const bool load = browser_.EditAccepted(edit_->text().toStdString());
      showLists();
      showPreview();
      if (load) accept();
      // The key counts as handled, so it does not go on to press the default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TOKBottomDlg::showLists() {
  // Clearing and refilling the file list changes its current row, which would call LoadPreview
  // with rows the user never chose. As the signals are blocked, a caller that wants a new preview
  // calls showPreview itself.
  const QSignalBlocker blockFolders(folders_), blockFiles(files_), blockDrives(drives_);
  folders_->clear();
  int current = -1;
  for (const auto& entry : browser_.folders()) {
    // Each level indents by two spaces, so level 3 starts with six. Giving the list as parent
    // appends the item at once, which is why its row can be asked for below.
    auto* item = new QListWidgetItem(QString(entry.level * 2, ' ') + qs(entry.label), folders_);
    if (entry.isCurrent) {
      current = folders_->row(item);
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
    }
  }
  folders_->setCurrentRow(current);
  drives_->clear();
  for (const auto& drive : browser_.drives()) drives_->addItem(qs(drive.label));
  drives_->setCurrentIndex(browser_.currentDrive());
  files_->clear();
  for (const auto& name : browser_.files()) files_->addItem(qs(name));
  files_->setCurrentRow(browser_.selectedFile());
  edit_->setText(qs(browser_.editText()));
}

void TOKBottomDlg::showPreview() {
  setWindowTitle(qs(browser_.caption()));
  edit_->setText(qs(browser_.editText()));
  // The view keeps only a pointer to the image, so it has to be a member and not a local. Calling
  // setImage again with the same address is still needed, as it asks for the repaint.
  previewArea_ = browser_.PreviewArea(palette().color(QPalette::Window).rgb());
  preview_->setImage(&previewArea_);
}

}  // namespace cme
