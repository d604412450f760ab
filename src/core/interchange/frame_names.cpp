/*
 * Replaces each byte outside a small ASCII set, so different names can come out the same.
 */
#include "core/interchange/frame_names.h"

namespace cme {

namespace {

bool kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

}  // namespace

std::string GameFrameName(const std::string& name) {
  std::string out;
  for (char c : name) {
    c = kept(c) ? c : '_';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Only repeats are skipped, so one leading '_' stays: "__Arm  01_" gives "_arm_01" once the
    // end is trimmed.
    if (c == '_' && !out.empty() && out.back() == '_') continue;
    out += c;
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "frame" : out;
}

std::string SafeFileName(const std::string& name) {
  std::string out;
  // Case and runs stay here: "A  b" gives "A__b".
  for (char c : name) out += kept(c) ? c : '_';
  return out.empty() ? "texture" : out;
}

}  // namespace cme
