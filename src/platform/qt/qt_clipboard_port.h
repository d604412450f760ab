// The system clipboard through Qt under private formats. A format name maps to one MIME type:
// on Windows Qt's form for a registered clipboard format of that name, so blocks reach every
// program that registers the same name; elsewhere one fixed MIME type per name.
#pragma once

#include <string>
#include <vector>

#include "platform/ports.h"

namespace cme {

// The MIME type under which blocks of the named format travel on this platform.
std::string ClipboardMimeType(const std::string& formatName);

class QtClipboardPort : public ClipboardPort {
 public:
  unsigned RegisterFormat(const std::string& name) override;
  bool HasFormat(unsigned format) override;
  std::vector<std::uint8_t> GetBytes(unsigned format) override;
  void SetBytes(unsigned format, const std::vector<std::uint8_t>& bytes) override;

 private:
  // Index + 1 is the format id; 0 stays "no format".
  std::vector<std::string> mimeTypes_;
  const std::string* mimeOf(unsigned format) const;
};

}  // namespace cme
