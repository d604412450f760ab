// What a reader or importer tells the user about a file it read: one note per thing it
// converted, passed over or repaired, with where in the file it was. The same notes reach the
// editor's import report, `info` on standard error and `info --json`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cme {

enum class NoteKind {
  Converted,   // read into something of ours in another form (a top-level mesh became a frame)
  PassedOver,  // not kept: data the model has no place for (skin weights, unknown objects)
  Repaired,    // damaged or inconsistent data made valid (an index clamped, a count corrected)
  Damaged,     // where reading stopped: what was read before it is kept
};

// Where a note belongs: a line of a text file, a byte offset of a binary one, or the whole file.
enum class NoteAt { File, Line, Offset };

struct ImportNote {
  NoteKind kind = NoteKind::Converted;
  NoteAt at = NoteAt::File;
  std::uint64_t position = 0;  // 1-based line, or 0-based byte offset
  std::string text;
  // How many things the note is about, written before the text ("1 050 animation keys ..."); 0
  // for a note whose text says it all.
  std::uint64_t count = 0;
  friend bool operator==(const ImportNote&, const ImportNote&) = default;
};

// Which reader read the model, and its notes in file order.
struct ImportReport {
  std::string reader;  // "strict", "complete", or the foreign format's importer ("assimp")
  std::vector<ImportNote> notes;

  void add(NoteKind kind, NoteAt at, std::uint64_t position, std::string text) {
    notes.push_back({kind, at, position, std::move(text)});
  }
};

// "converted", "passed over", "repaired", "damaged".
const char* NoteKindName(NoteKind kind);

// One line for people: "line 12: passed over: SkinWeights", "offset 0x1a4: ...", or the text
// alone for a note about the whole file.
std::string FormatNote(const ImportNote& note);

// The count and the text of a note: "1 050 animation keys on 45 frames without a mesh", or the
// text alone for a note without a count.
std::string NoteText(const ImportNote& note);

// A count with its thousands apart: "1 050", "2 000 000".
std::string FormatCount(std::uint64_t count);

}  // namespace cme
