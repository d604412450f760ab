// The fixed texts of the model file family: the accepted headers, which file names go to the
// reader and the writer, the captions of their messages and the frame flag letters.
#pragma once

#include <string>
#include <string_view>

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

// The file name's extension with its dot, upper-cased ("" when there is none).
std::string UpperExtension(const std::string& fileName);
// "Not a valid .X file" for a name ending in .x.
std::string NotValidCaption(const std::string& fileName);

// The option letters of a frame in file order: e (emissive), 2 (renderBackwards),
// h (animated), g (gFlag). FlagSuffix is "__" + the letters, or "" when none is set.
std::string FlagLetters(const Frame& frame);
std::string FlagSuffix(const Frame& frame);

// The characters of a frame name that a model file cannot carry (white space, braces,
// semicolons, commas, quotes: the file's own separators), each once, in the order they first
// appear; "" when the name can be saved.
std::string UnsavableNameCharacters(std::string_view name);

}  // namespace cme
