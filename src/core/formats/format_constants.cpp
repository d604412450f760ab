#include "core/formats/format_constants.h"

#include <cctype>

namespace cme {

std::string UpperExtension(const std::string& fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  const std::size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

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

std::string FlagSuffix(const Frame& frame) {
  std::string letters = FlagLetters(frame);
  return letters.empty() ? letters : "__" + letters;
}

std::string UnsavableNameCharacters(std::string_view name) {
  constexpr std::string_view kUnsavable = " \t\n\v\f\r{};,\"'";
  std::string found;
  for (char c : name)
    if (kUnsavable.find(c) != std::string_view::npos && found.find(c) == std::string::npos)
      found += c;
  return found;
}

}  // namespace cme
