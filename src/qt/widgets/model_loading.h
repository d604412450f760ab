// ModelLoading: File > Open's reading of model files, on a worker thread so that the editor
// stays responsive while a large model is read. One file is read at a time, in the order asked
// for; the status bar shows a progress bar meanwhile, and Esc drops the reads (no window opens
// for them). Once a file is read, its model window is made and filled on this thread, with the
// reader's messages and report, as a window opened at once would show them.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class QMainWindow;
class QProgressBar;
class QShortcut;

namespace cme {

// Runs `job` on a worker thread while the window's status bar shows a busy bar and `what` is
// being written (or what `doing` says, with `what` for its %1); the windows keep repainting, but
// input waits until the job is done (the model must not change under it). Without a window the
// job runs at once. Returns the job's result.
bool RunShowingProgress(QMainWindow* window, const QString& what, const std::function<bool()>& job,
                        const char* doing = "Writing %1");

class TMainForm;

class ModelLoading : public QObject {
  Q_OBJECT
 public:
  explicit ModelLoading(TMainForm& form);
  ~ModelLoading() override;  // waits for a read in progress and drops it

  void open(const QString& name);
  // Drops the read in progress and those waiting.
  void cancel();
  bool busy() const { return job_ != nullptr; }

 signals:
  // A read ended: its window is open, or (cancelled) none is.
  void settled();

 private:
  struct Job;
  void startNext();
  void poll();
  void finishJob();
  void showBar(bool on);

  TMainForm& form_;
  std::deque<QString> waiting_;
  std::unique_ptr<Job> job_;
  QTimer timer_;
  QProgressBar* bar_ = nullptr;
  QShortcut* escape_ = nullptr;
};

}  // namespace cme
