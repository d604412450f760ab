// Writing recovery copies off the user-interface thread: a large model takes a second or more
// to write, which would freeze the editor at every autosave. One worker thread does the writes
// and removals in the order they were asked for, so a copy removed after a save never comes back
// from a write that was still under way.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/recovery/recovery_folder.h"

namespace cme {

class RecoveryWriter {
 public:
  // Works on `session`, which must outlive it.
  explicit RecoveryWriter(RecoverySession& session);
  // Finishes what was asked for.
  ~RecoveryWriter();
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  // Writes `snapshot` as the copy of `slot`; `done` is told on the worker thread whether it was
  // written.
  void Write(int slot, Model snapshot, RecoveryManifest manifest,
             std::function<void(bool written)> done = {});
  void Remove(int slot);
  // Deletes a copy left by another run, after the writes asked for before.
  void Discard(LeftCopy copy);
  // Waits until everything asked for so far is done.
  void Flush();

 private:
  void post(std::function<void()> task);
  void run();

  RecoverySession& session_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace cme
