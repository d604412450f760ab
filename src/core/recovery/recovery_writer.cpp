/*
 * Queues closures under one mutex for a worker thread that runs them one at a time with the lock
 * released; one condition variable both wakes the worker and signals Flush.
 */
#include "core/recovery/recovery_writer.h"

#include <utility>

namespace cme {

// The thread starts here and uses the other members at once, so worker_ must stay declared last.
RecoveryWriter::RecoveryWriter(RecoverySession& session)
    : session_(session), worker_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void RecoveryWriter::post(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void RecoveryWriter::Write(int slot, Model snapshot, RecoveryManifest manifest,
                           std::function<void(bool)> done) {
  post([this, slot, model = std::move(snapshot), manifest = std::move(manifest),
        done = std::move(done)] {
    const bool written = session_.Write(slot, model, manifest);
    if (done) done(written);
  });
}

void RecoveryWriter::Remove(int slot) {
  post([this, slot] { session_.Remove(slot); });
}

void RecoveryWriter::Discard(LeftCopy copy) {
  post([copy = std::move(copy)] { LeftCopies::Discard(copy); });
}

// Called from a `done` callback this would wait forever, as busy_ stays true until that callback
// returns.
void RecoveryWriter::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void RecoveryWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, with nothing left to do
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Set under the same lock as the pop, so Flush never sees an empty queue while a task still
    // runs.
    busy_ = true;
    lock.unlock();
    task();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace cme
