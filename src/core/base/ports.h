// The few services the core asks of the outside world. The Qt shell implements them in
// platform/qt; tests use small fakes. The core never shows anything on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cme {

// The answers of the Yes/No/Cancel question.
enum class Answer { Yes, No, Cancel };

class MessagePort {
 public:
  virtual ~MessagePort() = default;
  // A message box with an OK button: `text` in the body, `caption` as its title.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // A message box with Yes, No and Cancel.
  virtual Answer AskYesNoCancel(const std::string& text, const std::string& caption) = 0;
};

// The system clipboard under one private format, named once per process. Every running
// instance that registers the same name gets a format that reaches the same blocks.
class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;
  // Registers (or looks up) the format of that name; the same name gives the same id.
  virtual unsigned RegisterFormat(const std::string& name) = 0;
  virtual bool HasFormat(unsigned format) = 0;
  // The block under the format; empty when there is none. Between processes this is a whole
  // transfer, so callers fetch a block only to use all of it.
  virtual std::vector<std::uint8_t> GetBytes(unsigned format) = 0;
  // One fetch of the block, handed to `use` (empty when there is none); the bytes live only
  // during the call, so a port may lend its own buffer instead of copying the block.
  virtual void ReadBytes(unsigned format,
                         const std::function<void(std::span<const std::uint8_t>)>& use) {
    const std::vector<std::uint8_t> bytes = GetBytes(format);
    use(bytes);
  }
  // The first `count` bytes of the block under the format (all of it when it is shorter, empty
  // when there is none). Read once per clipboard change and kept, so asking again is free.
  virtual std::vector<std::uint8_t> PeekBytes(unsigned format, std::size_t count) = 0;
  // Puts the block on the clipboard under the format; the clipboard owns it from then on.
  virtual void SetBytes(unsigned format, const std::vector<std::uint8_t>& bytes) = 0;
};

// The platform colour dialog: the chosen 0x00BBGGRR colour, or nothing when cancelled.
class ColorPort {
 public:
  virtual ~ColorPort() = default;
  virtual std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) = 0;
};

// File dialogs: `filter` lists "Description|*.ext" pairs joined by '|'; the chosen path, or
// nothing when cancelled.
class FileDialogPort {
 public:
  virtual ~FileDialogPort() = default;
  virtual std::optional<std::string> OpenFileName(const std::string& filter,
                                                  const std::string& defaultExt) = 0;
  virtual std::optional<std::string> SaveFileName(const std::string& filter,
                                                  const std::string& defaultExt,
                                                  const std::string& initialName) = 0;
  // The folder the next dialogs start in when their initial name names none (the last folder
  // the user chose a file in).
  virtual void SetStartFolder(const std::string& /*folder*/) {}
  // The title of the next dialog only ("Import"); the others keep the system's own.
  virtual void SetNextTitle(const std::string& /*title*/) {}
};

}  // namespace cme
