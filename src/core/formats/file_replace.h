// Writing a file as a whole, the way every save and export of ours does it: the new bytes go to
// a fresh temporary file of ours beside the target and are flushed to disk, then the temporary
// file is put in place, so the old file stays intact when anything fails on the way.
//
// Replacing keeps what Save should not change: a target nobody may write is refused; a
// symbolic link is followed and the file it leads to is replaced; the new file takes the old
// one's permission bits. Creating a new file (textures placed beside a model) never replaces
// anything: a name already taken, also by a link, is refused without following it. No
// temporary file is left behind on a failure, stale ones of ours (older than a day) are removed
// from the folder, and a command-line tool can remove the one in progress when it is
// interrupted.
//
// Writers stream into the temporary file (see TextOut in text_out.h), so no writer holds the
// whole file in memory.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace cme {

// Writes the new content through `write` (false when it could not write everything) and puts
// it in place of `fileName`. False when nothing was replaced; the target is then as it was.
bool ReplaceFile(const std::string& fileName, const std::function<bool(std::FILE*)>& write);

enum class NewFile {
  Created,  // written under the name
  Taken,    // something of that name exists (a file, a folder or a link): nothing written
  Failed,   // could not be written: nothing left behind
};

// Writes `fileName`, which must not exist yet, the same way: through a temporary file flushed
// to disk, put under its name only while the name is free.
NewFile CreateFileSafely(const std::string& fileName, const std::function<bool(std::FILE*)>& write);

// One file being written, for writers that produce several files together (a model and its
// material library) or that decide its name at the end: the content goes to `file()`, and
// nothing appears under any name until Replace or PlaceNew. A PendingFile that is dropped
// before that removes its temporary file.
class PendingFile {
 public:
  enum class Mode {
    Replace,  // the content will replace `fileName` (or the file its link leads to)
    New,      // the content goes under a name that is free; links are never followed
  };
  PendingFile(const std::string& fileName, Mode mode);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write; nullptr when the target is refused (a folder, a protected file) or no
  // temporary file could be made.
  std::FILE* file() const { return file_; }
  // The temporary file, for comparing what was written with a file that is already there.
  const std::filesystem::path& temporaryPath() const { return temp_; }

  // Flushes the content to disk and closes it; false when any write failed. Called by Replace
  // and PlaceNew when not called before.
  bool Finish();
  // Mode::Replace: puts the content in place of the target. False when nothing was replaced.
  bool Replace();
  // Mode::New: puts the content under `fileName`, which must be in the folder of the name the
  // file was made for, while no file of that name exists. After Taken the content stays
  // pending, so that another name can be tried.
  NewFile PlaceNew(const std::string& fileName);

 private:
  void discard();

  Mode mode_;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;
  bool finished_ = false;
  bool finishedOk_ = false;
  bool written_ = false;
};

// Removes the temporary files of replacements still in progress. Safe in a signal handler.
void RemovePendingTemporaryFiles() noexcept;

// Whether `name` (a file name without folder) is one of our temporary files: "." + the target's
// name + "." + eight hexadecimal digits + ".tmp".
bool IsOurTemporaryFileName(const std::string& name);

}  // namespace cme
