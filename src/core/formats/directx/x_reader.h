// The complete DirectX reader: `.x` files in every encoding the format has (text, binary and
// their MSZIP-compressed forms, 32- or 64-bit reals, versions 0302 and 0303), read token by
// token, with comments, templates, references between objects, meshes at the top level and
// frames with several meshes. It fills a Model in the state the strict reader leaves one in:
// identical materials merged, textures loaded, derived data computed, frame addresses
// refreshed, the root marked selected (1) and every other frame below it (2).
//
// What it converted, passed over or repaired is listed in the report (reader "complete"), each
// note with the line of a text file or the byte offset of a binary one (counted from the start
// of the file; in compressed files, of its inflated form, except for a fault of the compressed
// data itself, which is given at its offset in the file).
//
// A damaged file (a count past the end of the data, a malformed number, an unknown binary
// token, a damaged compressed block) ends the read there: the result is EndedEarly with a
// message naming the line or offset ("Unable to read the whole file"), the report ends with a
// Damaged note saying the same, and the model keeps everything read before the fault. A file
// that merely ends inside open objects is Loaded, with a Repaired note. Nothing is read outside
// the data, and no list is given more room than the rest of the data can fill.
//
// Like the strict reader, it tells the load's progress (load_progress.h) how much of the file
// it has read, and a stop asked for ends the read as a fault, "cancelled". Textures are loaded
// as the strict reader loads them (TextureSet); each one left white over the budget has a
// Repaired note for the whole file, with the strict reader's text.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/import_report.h"
#include "core/formats/xsi/model_reader.h"

namespace cme {

// Reads the file into the fresh `model`. Missing and CannotOpen as the strict reader reports
// them; NotValid for a header that is not a DirectX one.
LoadResult ReadXFile(const std::string& fileName, Model& model, ImportReport& report);

// The same over data in memory: `name` stands for the file in messages; textures are looked up
// in `folder` and then the current directory, or not loaded without `loadTextures`.
LoadResult ReadXData(std::string_view data, const std::string& name, Model& model,
                     ImportReport& report, const std::string& folder = "",
                     bool loadTextures = true);

}  // namespace cme
