/*
 * Loads an X file into a Model. ReadXFile checks the path, takes the whole file into memory and
 * hands the bytes to ReadXData, which tests the header, inflates a compressed body, tokenizes and
 * parses it and builds the model from the result. A fault in the data does not discard the load:
 * the model is built from what came before it, and the status, caption and report tell where
 * reading stopped. Note positions start as offsets into the body and are turned into lines or file
 * offsets once parsing is done.
 */
#include "formats/x_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define CME_PREAD 1
#endif

#include "formats/format_constants.h"
#include "formats/x_inflate.h"
#include "formats/x_parser.h"
#include "formats/x_tokenizer.h"
#include "platform/file_names.h"
#include "scene/frame_cursor.h"

namespace cme {

namespace {

constexpr std::string_view kEndedEarlyCaption = "Unable to read the whole file";

std::string hexOffset(std::uint64_t offset) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(offset));
  return buf;
}

// The whole of an open file in memory, read with plain reads: a file cut short while it is read
// gives fewer bytes, never a fault. Large files are read in slices on several threads, which
// share the cost of copying the pages.
struct FreeBytes {
  // The buffers come from malloc or aligned_alloc, so they must go back through free, not
  // delete[].
  void operator()(char* p) const { std::free(p); }
};
struct FileBytes {
  std::unique_ptr<char[], FreeBytes> data;
  std::size_t size = 0;
};
// Room for `size` bytes; large ones in huge pages where the system has them, which saves most
// of the page faults of filling them.
std::unique_ptr<char[], FreeBytes> room(std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (size >= 8 * kHuge) {
    // aligned_alloc is given a multiple of the alignment, so the size is rounded up: 17 MiB
    // becomes 18 MiB. Callers keep the real size themselves.
    const std::size_t rounded = (size + kHuge - 1) / kHuge * kHuge;
    char* p = static_cast<char*>(std::aligned_alloc(kHuge, rounded));
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
    return std::unique_ptr<char[], FreeBytes>(p);
  }
#endif
  // Elsewhere (Windows' C runtime has no aligned_alloc that free releases) plain memory.
  return std::unique_ptr<char[], FreeBytes>(
      static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1))));
}
FileBytes readWhole(std::FILE* file) {
  FileBytes out;
#ifdef CME_PREAD
  struct stat info {};
  const int fd = fileno(file);
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    out.data = room(size);
    if (!out.data) return out;
    // One slice per full 16 MiB, at least one and at most one per hardware thread: 100 MiB gives 6
    // slices on 8 threads. hardware_concurrency may return 0, hence the max.
    const std::size_t slices =
        std::clamp<std::size_t>(size >> 24, 1, std::max(1u, std::thread::hardware_concurrency()));
    // Rounded up so that the slices cover the file: 10 bytes in 3 slices gives 4, 4 and 2.
    const std::size_t slice = (size + slices - 1) / slices;
    std::vector<std::size_t> got(slices, 0);
    const auto readSlice = [&](std::size_t k) {
      const std::size_t begin = std::min(size, k * slice), end = std::min(size, begin + slice);
      std::size_t at = begin;
      while (at < end) {
        // pread takes its own offset, so the threads can share the descriptor without moving a
        // common file position. An error or an early end leaves the slice short.
        const ssize_t n = pread(fd, out.data.get() + at, end - at, static_cast<off_t>(at));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      got[k] = at - begin;
    };
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < slices; ++k) {
      try {
        threads.emplace_back(readSlice, k);
      } catch (...) {
        // Without a new thread the slice is read here, so no gap is left in the buffer.
        readSlice(k);
      }
    }
    readSlice(0);
    for (std::thread& t : threads) t.join();
    // The bytes up to the first slice that came short.
    for (std::size_t k = 0; k < slices; ++k) {
      out.size += got[k];
      // Bytes after a short slice would follow a gap of unfilled memory, so they are not counted
      // even if they were read.
      if (got[k] < std::min(size, (k + 1) * slice) - std::min(size, k * slice)) break;
    }
    return out;
  }
#endif
  // Pipes, files that report no size and systems without pread are read in blocks until one comes
  // back short.
  std::string data;
  char buf[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, file);
    data.append(buf, n);
    if (n < sizeof buf) break;
  }
  out.data = room(data.size());
  if (!out.data) return out;
  std::copy(data.begin(), data.end(), out.data.get());
  out.size = data.size();
  return out;
}

// Used on the returns that come before BuildModel, so that the root is refreshed and marked there
// as well.
void markLoaded(Model& model) {
  RefreshFrameAddresses(model.root);
  model.root.selectState = 1;
  SetSubtreeSelection(model.root, 2);
}

}  // namespace

bool IsXHeader(std::string_view first16) { return x::ParseHeader(first16).valid; }

LoadResult ReadXData(std::string_view data, const std::string& name, Model& model,
                     ImportReport& report, const std::string& folder, bool loadTextures) {
  report = {};
  report.reader = "complete";
  LoadResult result;
  const x::Header header = x::ParseHeader(data);
  if (!header.valid) {
    result.status = LoadStatus::NotValid;
    result.text = name;
    result.caption = NotValidCaption(name);
    markLoaded(model);
    return result;
  }
  if (header.version != "0302" && header.version != "0303") {
    report.add(NoteKind::Converted, NoteAt::File, 0,
               "version " + header.version + " of the format is read like version 0303");
  }
  std::string_view body = data.substr(x::kHeaderSize);
  std::string inflated;
  x::InflateFault inflateFault;
  bool inflatedWhole = true;
  if (header.compressed) {
    inflatedWhole = x::InflateBlocks(body, inflated, inflateFault);
    // The tokens are views into this buffer, so it has to live until the model is built and the
    // notes are placed.
    body = inflated;
  }
  x::Tokenizer tokens(body, header.encoding, header.floatBits);
  x::XFile file;
  x::ParseObjects(tokens, file);
  x::BuildModel(file, model, folder, loadTextures);

  const bool text = header.encoding == x::Encoding::Text;
  // The tokenizer sees the body without its header. Text positions become line numbers, counted
  // from 1 because the body begins on the header's line; binary ones are moved up by the header
  // size.
  for (ImportNote& note : file.notes.notes) {
    if (note.at != NoteAt::Offset) continue;
    if (text) {
      note.at = NoteAt::Line;
      note.position = tokens.lineOf(static_cast<std::size_t>(note.position));
    } else {
      note.position += x::kHeaderSize;
    }
  }
  // File-wide notes come first, then the others by position. The sort is stable, so notes at the
  // same place keep the order in which they were made.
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
      // The result holds the line as an int, so a larger number is capped there; the message below
      // prints it in full.
      result.line = static_cast<int>(std::min<std::uint64_t>(position, 0x7fffffff));
      result.text = name + ", line " + std::to_string(position) + ": " + reason;
    } else {
      result.text = name + ", offset " + hexOffset(position) + ": " + reason;
    }
  }
  return result;
}

LoadResult ReadXFile(const std::string& fileName, Model& model, ImportReport& report) {
  namespace fs = std::filesystem;
  // Set here as well as in ReadXData, because the early returns below do not get that far.
  report = {};
  report.reader = "complete";
  LoadResult result;
  std::error_code ec;
  const fs::path path = PathFromUtf8(fileName);
  // With an error code the call does not throw. A status that cannot be determined fails the
  // exists test and is reported as missing.
  const auto status = fs::status(path, ec);
  if (!fs::exists(status)) {
    result.status = LoadStatus::Missing;
    markLoaded(model);
    return result;
  }
  std::FILE* file = fs::is_directory(status) ? nullptr : OpenFile(path, "rb");
  if (!file) {
    result.status = LoadStatus::CannotOpen;
    result.text = fileName;
    result.caption = kUnableToOpen;
    markLoaded(model);
    return result;
  }
  // The bytes must outlive the ReadXData call, which gets a view of them. If no memory could be
  // had the size is 0, and the load ends as not valid at the header test.
  const FileBytes bytes = readWhole(file);
  std::fclose(file);
  return ReadXData(std::string_view(bytes.data.get(), bytes.size), fileName, model, report,
                   Utf8FromPath(path.parent_path()), true);
}

}  // namespace cme
