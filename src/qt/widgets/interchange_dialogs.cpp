/*
 * Builds the two dialogs around importing a model and words what a reader reports. The import
 * dialog keeps its choices in its widgets: setOptions writes them and options reads them back, the
 * axes travelling as the integer stored with each combo box entry. The report dialog is filled by
 * showReport, which replaces the notes of the report before. Its table then serves as the source
 * of the copied text, so copying needs no ImportReport to stay alive. ReaderStatusText sums up the
 * same report in one line and tests the same reader names as showReport.
 */
#include "qt/widgets/interchange_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cme {

namespace {

struct AxesItem {
  AxesChoice choice;
  const char* text;
};

// The order here is the order in the combo box, and the first entry is the one selected at the
// start. Any choice passed to setOptions needs an entry: findData returns -1 for a missing one,
// which leaves the box with nothing selected.
const AxesItem kAxesItems[] = {
    {AxesChoice::Auto, "As the file says (glTF, OBJ: Y up; STL, PLY: Z up)"},
    {AxesChoice::YUp, "Right-handed, Y up"},
    {AxesChoice::ZUp, "Right-handed, Z up"},
    {AxesChoice::None, "Left-handed, Y up (no change)"},
};

QString where(const ImportNote& note) {
  switch (note.at) {
    case NoteAt::Line:
      return QString("line %1").arg(note.position);
    case NoteAt::Offset:
      // Offsets are written in base 16 without padding, so position 26 reads "offset 0x1a".
      return QString("offset 0x%1").arg(note.position, 0, 16);
    case NoteAt::File:
      break;
  }
  return "file";
}

}  // namespace

ImportDialog::ImportDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportDialog");
  setWindowTitle("Import");
  axes_ = new QComboBox(this);
  axes_->setObjectName("ImportAxes");
  for (const AxesItem& item : kAxesItems) {
    axes_->addItem(item.text, static_cast<int>(item.choice));
  }
  tga_ = new QCheckBox("Convert textures the game cannot read (PNG, JPEG, embedded) to TGA", this);
  tga_->setObjectName("ImportTga");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow("Axes of the file:", axes_);
  form->addRow(tga_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

ImportOptions ImportDialog::options() const {
  ImportOptions o;
  o.axes = static_cast<AxesChoice>(axes_->currentData().toInt());
  o.texturesToTga = tga_->isChecked();
  return o;
}

void ImportDialog::setOptions(const ImportOptions& options) {
  axes_->setCurrentIndex(axes_->findData(static_cast<int>(options.axes)));
  tga_->setChecked(options.texturesToTga);
}

ImportReportDialog::ImportReportDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportReport");
  setWindowTitle("Import report");
  summary_ = new QLabel(this);
  summary_->setWordWrap(true);
  notes_ = new QTreeWidget(this);
  notes_->setObjectName("ImportNotes");
  notes_->setColumnCount(3);
  notes_->setHeaderLabels({"Where", "What", "Note"});
  notes_->setRootIsDecorated(false);
  // Long notes wrap onto more lines instead of being cut short, and can be selected and copied.
  notes_->setWordWrap(true);
  notes_->setTextElideMode(Qt::ElideNone);
  notes_->setUniformRowHeights(false);
  notes_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  notes_->header()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  QPushButton* copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
  copy->setObjectName("CopyNotes");
  copy->setToolTip("Copy the selected notes (all of them when none is selected)");
  connect(copy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(text()); });
  // A QShortcut works for its whole window by default, so the copy keys act wherever the focus is
  // in this dialog.
  auto* copyKeys = new QShortcut(QKeySequence::Copy, notes_);
  connect(copyKeys, &QShortcut::activated, this,
          [this] { QApplication::clipboard()->setText(text()); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(notes_);
  layout->addWidget(buttons);
  resize(720, 360);
}

void ImportReportDialog::showReport(const std::string& fileName, const ImportReport& report) {
  const QString reader = report.reader == "assimp"     ? "the importer of other tools' formats"
                         : report.reader == "complete" ? "the complete DirectX reader"
                                                       : "the model reader";
  summary_->setText(QString("%1 was read by %2: %3 note(s).")
                        .arg(QString::fromStdString(fileName), reader)
                        .arg(report.notes.size()));
  notes_->clear();
  for (const ImportNote& note : report.notes) {
    auto* row = new QTreeWidgetItem(
        {where(note), NoteKindName(note.kind), QString::fromStdString(NoteText(note))});
    row->setToolTip(2, row->text(2));
    notes_->addTopLevelItem(row);
  }
  // Only the two short columns are fitted to their contents; the note column stretches over the
  // width that is left.
  notes_->resizeColumnToContents(0);
  notes_->resizeColumnToContents(1);
  show();
  // The dialog does not block and may still be open from an earlier import, so it is brought to
  // the front.
  raise();
}

// Reads the rows back from the table, in table order whatever the order of selection. The summary
// is always the first line: with two of five notes selected the text has three lines, with none
// selected six.
QString ImportReportDialog::text() const {
  QStringList lines{summary_->text()};
  const QList<QTreeWidgetItem*> chosen = notes_->selectedItems();
  for (int i = 0; i < notes_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = notes_->topLevelItem(i);
    if (!chosen.isEmpty() && !row->isSelected()) continue;
    lines << row->text(0) + '\t' + row->text(1) + '\t' + row->text(2);
  }
  return lines.join('\n') + '\n';
}

// The two names tested here must stay the same as those in showReport. Any other reader gives an
// empty string, even when its report has notes.
std::string ReaderStatusText(const ImportReport& report) {
  const std::string count = std::to_string(report.notes.size()) + " note(s) in the import report";
  if (report.reader == "complete") return "Read by the complete DirectX reader: " + count;
  if (report.reader == "assimp") return "Imported from another tool's format: " + count;
  return "";
}

}  // namespace cme
