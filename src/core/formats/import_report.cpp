#include "core/formats/import_report.h"

#include <cstdio>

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
    std::snprintf(buf, sizeof buf,
                  "offset 0x%llx: ", static_cast<unsigned long long>(note.position));
    where = buf;
  }
  return where + NoteKindName(note.kind) + ": " + note.text;
}

}  // namespace cme
