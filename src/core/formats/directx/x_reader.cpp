/*
 * Turns the bytes of a DirectX model, given in memory or as a mapped file, into a Model, an
 * ImportReport and a LoadResult. Both entry points go through readData: the header is checked, a
 * compressed body is inflated, the rest is tokenized, parsed into an XFile and built into the
 * model. The tokenizer outlives the parse, since its fault state and line lookup then turn raw
 * offsets into the positions the user sees. A fault does not discard the model: what came before
 * it is built and the result says where the read ended.
 */
#include "core/formats/directx/x_reader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "core/base/file_names.h"
#include "core/base/mapped_file.h"
#include "core/formats/directx/x_inflate.h"
#include "core/formats/directx/x_parser.h"
#include "core/formats/directx/x_tokenizer.h"
#include "core/formats/format_constants.h"
#include "core/formats/load_progress.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

// The part of the progress bar that inflating a compressed file fills, reading the inflated
// data the rest: inflating takes about three quarters of the time, in text and in binary.
constexpr double kInflateShare = 0.75;

std::string hexOffset(std::uint64_t offset) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(offset));
  return buf;
}

// ReadXData, with `drop` called with ranges of `data` that the rest of the read no longer needs.
using DropRange = std::function<void(std::size_t, std::size_t)>;
LoadResult readData(std::string_view data, const std::string& name, Model& model,
                    ImportReport& report, const std::string& folder, bool loadTextures,
                    const DropRange& drop);

}  // namespace

LoadResult ReadXData(std::string_view data, const std::string& name, Model& model,
                     ImportReport& report, const std::string& folder, bool loadTextures) {
  // An empty `drop` tests false in readData, so no range of the caller's data is ever given up.
  return readData(data, name, model, report, folder, loadTextures, {});
}

namespace {

LoadResult readData(std::string_view data, const std::string& name, Model& model,
                    ImportReport& report, const std::string& folder, bool loadTextures,
                    const DropRange& drop) {
  report = {};
  report.reader = "complete";
  LoadResult result;
  const x::Header header = x::ParseHeader(data);
  if (!header.valid) {
    result.status = LoadStatus::NotValid;
    result.text = name;
    result.caption = NotValidCaption(name);
    MarkLoaded(model.root);
    return result;
  }
  if (header.version != "0302" && header.version != "0303") {
    report.add(NoteKind::Converted, NoteAt::File, 0,
               "version " + header.version + " of the format is read like version 0303");
  }
  std::string_view body = data.substr(x::kHeaderSize);
  // Declared out here because `body`, and through it the tokenizer, views this string until the
  // end of the read.
  std::string inflated;
  x::InflateFault inflateFault;
  bool inflatedWhole = true;
  if (header.compressed) {
    const ScopedLoadStage inflating(0, kInflateShare);
    // A fault here does not stop the read: whatever was inflated before it is still parsed and
    // built.
    inflatedWhole = x::InflateBlocks(body, inflated, inflateFault);
    body = inflated;
    // `body` now views the inflated copy, so the whole compressed input can go at once.
    if (drop) drop(0, data.size());
  }
  const ScopedLoadStage reading(header.compressed ? kInflateShare : 0, 1);
  x::Tokenizer tokens(body, header.encoding, header.floatBits);
  if (drop && !header.compressed) {
    tokens.setDropBehind([&drop](std::size_t from, std::size_t to) {
      // The tokenizer counts from the end of the header, `drop` from the start of the data.
      drop(from + x::kHeaderSize, to + x::kHeaderSize);
    });
  }
  x::XFile file;
  x::ParseObjects(tokens, file);
  // Runs after a parse fault too, on the objects kept up to it.
  x::BuildModel(file, model, folder, loadTextures);
  ReportLoadProgress(body.size() + x::kHeaderSize, body.size() + x::kHeaderSize);

  const bool text = header.encoding == x::Encoding::Text;
  for (ImportNote& note : file.notes.notes) {
    if (note.at != NoteAt::Offset) continue;
    if (text) {
      note.at = NoteAt::Line;
      note.position = tokens.lineOf(static_cast<std::size_t>(note.position));
    } else {
      note.position += x::kHeaderSize;
    }
  }
  std::stable_sort(
      file.notes.notes.begin(), file.notes.notes.end(),
      [](const ImportNote& a, const ImportNote& b) {
        return (a.at != NoteAt::File) < (b.at != NoteAt::File) ||
               ((a.at != NoteAt::File) == (b.at != NoteAt::File) && a.position < b.position);
      });
  for (ImportNote& note : file.notes.notes) report.notes.push_back(std::move(note));

  // The first fault ends the read; one of the compressed data comes before any in its output.
  NoteAt at = NoteAt::Offset;
  std::uint64_t position = 0;
  std::string reason;
  if (!inflatedWhole) {
    // The place is in the compressed data, so it stays an offset even when the content is text.
    position = inflateFault.offset + x::kHeaderSize;
    reason = inflateFault.reason;
  } else if (tokens.failed()) {
    reason = tokens.failReason();
    if (text) {
      at = NoteAt::Line;
      position = tokens.lineOf(tokens.failPos());
    } else {
      position = tokens.failPos() + x::kHeaderSize;
    }
  }
  if (!reason.empty()) {
    report.add(NoteKind::Damaged, at, position, reason + "; what was read before is kept");
    result.status = LoadStatus::EndedEarly;
    result.caption = kEndedEarlyCaption;
    result.reason = reason;
    if (at == NoteAt::Line) {
      // `line` is an int, so a larger number is capped at its maximum; the message below prints it
      // in full.
      result.line = static_cast<int>(std::min<std::uint64_t>(position, 0x7fffffff));
      result.text = name + ", line " + std::to_string(position) + ": " + reason;
    } else {
      result.text = name + ", offset " + hexOffset(position) + ": " + reason;
    }
  }
  return result;
}

}  // namespace

LoadResult ReadXFile(const std::string& fileName, Model& model, ImportReport& report) {
  namespace fs = std::filesystem;
  // Reset here as well, since the return for an unreadable file never reaches readData.
  report = {};
  report.reader = "complete";
  MappedFile file(fileName);
  if (!file.ok()) {
    MarkLoaded(model.root);
    return UnreadableModelFile(fileName);
  }
  const fs::path path = PathFromUtf8(fileName);
  LoadResult result =
      readData(file.text(), fileName, model, report, Utf8FromPath(path.parent_path()), true,
               [&file](std::size_t from, std::size_t to) { file.dropRange(from, to); });
  // Asked only after the read, and noted only then, because readData starts by clearing the
  // report.
  if (file.truncated()) {
    MarkShortened(result, fileName, 0);
    report.add(NoteKind::Damaged, NoteAt::File, 0,
               result.reason + "; what was read before is kept");
  }
  return result;
}

}  // namespace cme
