// The editor's recovery copies: while it runs, every modified model is written now and then into
// a folder of this run's own, with a small manifest that says what the copy stands for. A run
// holds a lock on its folder, so the next start finds the copies of runs that died (the kernel
// drops the lock with the process, however it ends) and never those of a run still going.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/xsi/model_reader.h"
#include "core/scene/model.h"

namespace cme {

// <state home>/corvanta-model-editor/recovery, where the state home is $XDG_STATE_HOME, or
// when it is unset or not absolute ~/.local/state (on Windows %LOCALAPPDATA%).
std::string DefaultRecoveryRoot();

// What a copy stands for.
struct RecoveryManifest {
  std::string originalPath;  // the model window's file name (the generated name when untitled)
  std::string title;         // the window's title
  bool untitled = false;     // no file to save to: Save asks for a name
  std::int64_t savedAt = 0;  // when the copy was written, seconds since 1970
  bool operator==(const RecoveryManifest&) const = default;
};

// One "key=value" line per field under a first line naming the format; backslash, line feed and
// carriage return in values are escaped. Parsing refuses text with another first line or without
// an original path.
std::string ManifestText(const RecoveryManifest& manifest);
std::optional<RecoveryManifest> ParseManifest(std::string_view text);

// The copies of this run. Not copyable: it owns the lock.
class RecoverySession {
 public:
  // Creates a fresh locked folder under `root`; ok() says whether that worked.
  explicit RecoverySession(const std::string& root);
  ~RecoverySession();
  RecoverySession(const RecoverySession&) = delete;
  RecoverySession& operator=(const RecoverySession&) = delete;

  bool ok() const { return lockFd_ >= 0; }
  const std::string& folder() const { return folder_; }

  // Writes the copy of one model window (`slot` numbers the windows of this run): the model
  // first, then the manifest, each through a temporary file, so a copy counts only once both are
  // complete. False when either could not be written.
  bool Write(int slot, const Model& model, const RecoveryManifest& manifest);
  // Removes that window's copy, if any.
  void Remove(int slot);

 private:
  std::string folder_;
  int lockFd_ = -1;
};

// What a copy whose manifest is damaged is offered as, and the window it restores into is called.
inline constexpr const char* kUnknownOriginTitle = "a recovered model of unknown origin";

// One copy left by a run that is no longer going.
struct LeftCopy {
  std::string modelPath;
  std::string manifestPath;
  RecoveryManifest manifest;
  // The manifest could not be read but the model could: the manifest then says only that (an
  // untitled copy of kUnknownOriginTitle, at the model file's time).
  bool unknownOrigin = false;
};

// The copies left under `root`, oldest first. Only the run folders of ours are looked into
// ("<pid>-<ms>" folders that hold a lock file, never through a symbolic link). It locks each dead
// run's folder it takes them from, so a second editor starting at the same time does not offer
// them too; at destruction it releases the folders and removes those that are empty. Runs still
// going and runs still setting up are left alone. In a claimed folder only the kinds of file a
// run writes are removed, each on its own (half-written copies and temporary files); anything
// else there stays, and keeps the folder.
class LeftCopies {
 public:
  explicit LeftCopies(const std::string& root);
  ~LeftCopies();
  LeftCopies(const LeftCopies&) = delete;
  LeftCopies& operator=(const LeftCopies&) = delete;

  const std::vector<LeftCopy>& copies() const { return copies_; }
  bool empty() const { return copies_.empty(); }

  // Deletes a copy and its manifest.
  static void Discard(const LeftCopy& copy);

 private:
  struct Claim {
    std::string folder;
    int lockFd;
  };
  void takeCopiesFrom(const std::filesystem::path& folder);

  std::vector<Claim> claims_;
  std::vector<LeftCopy> copies_;
};

// Reads a copy into the fresh `model`, with its textures looked up beside the original file, as
// they were when the model was opened. Messages name the original.
LoadResult ReadLeftCopy(const LeftCopy& copy, Model& model);

}  // namespace cme
