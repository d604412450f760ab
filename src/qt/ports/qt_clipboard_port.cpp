// Clipboard blocks as raw bytes under a private MIME type; the block is copied into the clipboard's
// own QMimeData, which the clipboard owns from then on.
#include "qt/ports/qt_clipboard_port.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cctype>

namespace cme {

std::string ClipboardMimeType(const std::string& formatName) {
#ifdef Q_OS_WIN
  // Qt registers a clipboard format of exactly the type's name for it.
  return formatName;
#else
  // The name the editor registers keeps a short, stable MIME type.
  if (formatName == "Corvanta Model Editor, String")
    return "application/x-corvanta-model-editor-string";
  std::string mime = "application/x-corvanta-";
  for (char c : formatName) {
    // std::isalnum is undefined for negative values, which a plain char above 127 may have.
    unsigned char u = static_cast<unsigned char>(c);
    // "Mesh 2" ends in "mesh-2". Names that differ only in case or punctuation therefore come out
    // as the same type.
    mime += std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '-';
  }
  return mime;
#endif
}

QtClipboardPort::QtClipboardPort() {
  changed_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                              [this] { forget(); });
}

// The slot is a lambda holding `this` with no receiver object to end the connection, so it must be
// cut before the port is gone.
QtClipboardPort::~QtClipboardPort() { QObject::disconnect(changed_); }

unsigned QtClipboardPort::RegisterFormat(const std::string& name) {
  std::string mime = ClipboardMimeType(name);
  // Registering a name again returns its first id. Entries are only ever appended, so ids stay
  // valid for the port's lifetime.
  auto it = std::find(mimeTypes_.begin(), mimeTypes_.end(), mime);
  if (it == mimeTypes_.end()) {
    mimeTypes_.push_back(mime);
    return static_cast<unsigned>(mimeTypes_.size());
  }
  return static_cast<unsigned>(it - mimeTypes_.begin()) + 1;
}

const std::string* QtClipboardPort::mimeOf(unsigned format) const {
  if (format == 0 || format > mimeTypes_.size()) return nullptr;
  // Points into mimeTypes_, so it holds only until the next RegisterFormat, which may move the
  // strings.
  return &mimeTypes_[format - 1];
}

std::optional<QString> QtClipboardPort::typeOnClipboard(unsigned format) {
  const std::string* mime = mimeOf(format);
  if (!mime) return std::nullopt;
  if (!formats_) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A clipboard without data is remembered as an empty list, so that answer too is kept until
    // the next change.
    formats_ = data ? data->formats() : QStringList();
  }
  QStringList names{QString::fromStdString(*mime)};
#ifdef Q_OS_WIN
  // Put by another process, a registered format that this one's Qt has not put itself is
  // listed in this form.
  names << "application/x-qt-windows-mime;value=\"" + names[0] + "\"";
#endif
  for (const QString& name : names)
    if (formats_->contains(name)) return name;
  return std::nullopt;
}

bool QtClipboardPort::HasFormat(unsigned format) { return typeOnClipboard(format).has_value(); }

// Both caches describe the same clipboard contents and must be dropped together.
void QtClipboardPort::forget() {
  formats_.reset();
  heads_.clear();
}

QByteArray QtClipboardPort::fetch(unsigned format) {
  const std::optional<QString> type = typeOnClipboard(format);
  if (!type) return {};
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return {};
  return data->data(*type);
}

std::vector<std::uint8_t> QtClipboardPort::PeekBytes(unsigned format, std::size_t count) {
  auto it = heads_.find(format);
  // A kept head serves any request up to the size it was read for: after 16 bytes, asking for 8
  // reads nothing, asking for 32 reads again.
  if (it == heads_.end() || it->second.first < count) {
    std::vector<std::uint8_t> head;
    if (HasFormat(format)) {
      const QByteArray bytes = fetch(format);
      const auto n = std::min(count, static_cast<std::size_t>(bytes.size()));
      head.assign(bytes.begin(), bytes.begin() + static_cast<qsizetype>(n));
    }
    // Stores the count asked for, not the length found, so a shorter or absent block is not
    // fetched again each time.
    it = heads_.insert_or_assign(format, std::pair{count, std::move(head)}).first;
  }
  const std::vector<std::uint8_t>& head = it->second.second;
  return {head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(count, head.size()))};
}

std::vector<std::uint8_t> QtClipboardPort::GetBytes(unsigned format) {
  const QByteArray bytes = fetch(format);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void QtClipboardPort::ReadBytes(unsigned format,
                                const std::function<void(std::span<const std::uint8_t>)>& use) {
  const QByteArray bytes = fetch(format);
  // The span lies in the local `bytes`, so `use` must not keep it after returning. A format not on
  // the clipboard gives an empty span.
  use(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size())));
}

void QtClipboardPort::SetBytes(unsigned format, const std::vector<std::uint8_t>& bytes) {
  const std::string* mime = mimeOf(format);
  if (!mime) return;
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromStdString(*mime),
                QByteArray(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size())));
  QGuiApplication::clipboard()->setMimeData(data.release());
  // Drops the old answers at once, without relying on the change signal having arrived.
  forget();
}

}  // namespace cme
