/*
 * Turns notes into text: FormatNote puts the place and kind before what NoteText returns, which in
 * turn groups its count through FormatCount.
 */
#include "core/formats/import_report.h"

#include <cstdio>
#include <string>

namespace cme {

const char* NoteKindName(NoteKind kind) {
  switch (kind) {
    case NoteKind::Converted:
      return "converted";
    case NoteKind::PassedOver:
      return "passed over";
    case NoteKind::Repaired:
      return "repaired";
    case NoteKind::Damaged:
      return "damaged";
  }
  return "";
}

std::string FormatNote(const ImportNote& note) {
  std::string where;
  if (note.at == NoteAt::Line) {
    where = "line " + std::to_string(note.position) + ": ";
  } else if (note.at == NoteAt::Offset) {
    char buf[32];
    // The longest result is 27 characters (9 before the digits, 16 digits, 2 after), which fits
    // with its terminator.
    std::snprintf(buf, sizeof buf,
                  "offset 0x%llx: ", static_cast<unsigned long long>(note.position));
    where = buf;
  }
  return where + NoteKindName(note.kind) + ": " + NoteText(note);
}

std::string NoteText(const ImportNote& note) {
  if (!note.count) return note.text;
  std::string text = FormatCount(note.count);
  text += ' ';
  text += note.text;
  return text;
}

std::string FormatCount(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes where a multiple of three digits remains: in "1050" at i = 1. Testing i keeps
    // "100" from starting with one.
    if (i && (digits.size() - i) % 3 == 0) text += ' ';
    text += digits[i];
  }
  return text;
}

}  // namespace cme
