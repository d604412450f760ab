/*
 * Sorts file names by upper-cased extension and converts a frame's four options to letters and
 * back. ParseFlagLetters undoes FlagLetters, and applyTo carries the result to a frame.
 */
#include "core/formats/format_constants.h"

#include "core/base/file_names.h"

namespace cme {

ReaderPath ReaderPathFor(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  return ext == ".X" || ext == ".XSI" ? ReaderPath::Model : ReaderPath::None;
}

bool WritesXsi(const std::string& fileName) { return UpperExtension(fileName) == ".XSI"; }

std::string NotValidCaption(const std::string& fileName) {
  return std::string(kNotValidPrefix) + UpperExtension(fileName) + " file";
}

std::string FlagLetters(const Frame& frame) {
  std::string letters;
  if (frame.emissive) letters += 'e';
  if (frame.renderBackwards) letters += '2';
  if (frame.animated) letters += 'h';
  if (frame.gFlag) letters += 'g';
  return letters;
}

LetterOptions ParseFlagLetters(std::string_view letters) {
  LetterOptions f;
  for (char c : letters) {
    // Or-ing keeps an option set once its letter was seen; plain assignment would let the next
    // character clear it, so "eh" would lose emissive.
    f.emissive |= c == 'e';
    f.renderBackwards |= c == '2';
    f.animated |= c == 'h';
    f.gFlag |= c == 'g';
  }
  return f;
}

// Writes all four, so an option whose letter was absent is switched off in the frame.
void LetterOptions::applyTo(Frame& frame) const {
  frame.emissive = emissive;
  frame.renderBackwards = renderBackwards;
  frame.animated = animated;
  frame.gFlag = gFlag;
}

std::string FlagSuffix(const Frame& frame) {
  std::string letters = FlagLetters(frame);
  return letters.empty() ? letters : "__" + letters;
}

std::string UnsavableNameCharacters(std::string_view name) {
  constexpr std::string_view kUnsavable = " \t\n\v\f\r{};,\"'";
  std::string found;
  // Searching what was found so far drops repeats: "a b;c d" gives " ;".
  for (char c : name)
    if (kUnsavable.find(c) != std::string_view::npos && found.find(c) == std::string::npos)
      found += c;
  return found;
}

}  // namespace cme
