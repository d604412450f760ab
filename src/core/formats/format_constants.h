// The fixed texts of the model file family: the accepted headers, which file names go to the
// reader and the writer, the captions of their messages and the frame flag letters.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/scene/frame.h"

namespace cme {

// The first 16 bytes of a model file, compared without regard to letter case.
inline constexpr std::size_t kHeaderLength = 16;
inline constexpr std::string_view kHeaderXsi = "xsi 0101txt 0032";  // the only one written
inline constexpr std::string_view kHeaderX32 = "xof 0302txt 0032";
inline constexpr std::string_view kHeaderX64 = "xof 0302txt 0064";  // decimal text, read alike

// Message captions; the text of each message is the file name.
inline constexpr std::string_view kUnableToOpen = "Unable to open file";
inline constexpr std::string_view kNotValidPrefix = "Not a valid ";  // + ".X" + " file"
inline constexpr std::string_view kUnableToSave = "Unable to save";

// What happens to a file name: `.x` and `.xsi` (any case) are read; only `.xsi` is written;
// everything else (`.msh` included) is neither read nor written.
enum class ReaderPath { Model, None };
ReaderPath ReaderPathFor(const std::string& fileName);
bool WritesXsi(const std::string& fileName);

// "Not a valid .X file" for a name ending in .x.
std::string NotValidCaption(const std::string& fileName);

// The option letters of a frame in file order: e (emissive), 2 (renderBackwards),
// h (animated), g (gFlag). FlagSuffix is "__" + the letters, or "" when none is set.
std::string FlagLetters(const Frame& frame);
std::string FlagSuffix(const Frame& frame);

// The options that flag letters give a frame, read back: each of e, 2, h, g sets its option
// wherever it stands; any other character is passed over.
struct LetterOptions {
  bool emissive = false, renderBackwards = false, animated = false, gFlag = false;
  void applyTo(Frame& frame) const;
};
LetterOptions ParseFlagLetters(std::string_view letters);

// Emissive frames hold colours without blue with red and green exchanged; the exchange is its
// own inverse, from the file and to it.
inline void ExchangeEmissiveColour(Vector& c) {
  if (c.z == 0.0f) std::swap(c.x, c.y);
}

// The characters of a frame name that a model file cannot carry (white space, braces,
// semicolons, commas, quotes: the file's own separators), each once, in the order they first
// appear; "" when the name can be saved.
std::string UnsavableNameCharacters(std::string_view name);

}  // namespace cme
