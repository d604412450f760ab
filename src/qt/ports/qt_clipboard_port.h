// The system clipboard through Qt under private formats. A format name maps to one MIME type:
// on Windows the name itself, which Qt puts as the registered clipboard format of that name, so
// blocks reach every program that registers the same name; elsewhere one fixed MIME type per
// name.
#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/ports.h"

namespace cme {

// The MIME type under which blocks of the named format are put on this platform.
std::string ClipboardMimeType(const std::string& formatName);

// The editor asks whether Paste is possible every time it goes idle; the clipboard's formats and
// the heads of its blocks are therefore read once per clipboard change, not on every question.
// (Between processes each read is a transfer that wakes the event loop again.)
class QtClipboardPort : public ClipboardPort {
 public:
  QtClipboardPort();
  ~QtClipboardPort() override;
  QtClipboardPort(const QtClipboardPort&) = delete;
  QtClipboardPort& operator=(const QtClipboardPort&) = delete;

  unsigned RegisterFormat(const std::string& name) override;
  bool HasFormat(unsigned format) override;
  std::vector<std::uint8_t> GetBytes(unsigned format) override;
  // Lends Qt's own buffer: the block is not copied once more.
  void ReadBytes(unsigned format,
                 const std::function<void(std::span<const std::uint8_t>)>& use) override;
  std::vector<std::uint8_t> PeekBytes(unsigned format, std::size_t count) override;
  void SetBytes(unsigned format, const std::vector<std::uint8_t>& bytes) override;

 private:
  // Index + 1 is the format id; 0 stays "no format".
  std::vector<std::string> mimeTypes_;
  const std::string* mimeOf(unsigned format) const;
  // The clipboard's MIME types as last read; none until the next change is read.
  std::optional<QStringList> formats_;
  // Per format: how many bytes were asked for, and the head that was read.
  std::map<unsigned, std::pair<std::size_t, std::vector<std::uint8_t>>> heads_;
  void forget();
  // The name under which the clipboard lists the format, if it holds it.
  std::optional<QString> typeOnClipboard(unsigned format);
  QByteArray fetch(unsigned format);
  QMetaObject::Connection changed_;
};

}  // namespace cme
