#include "qt/widgets/model_loading.h"

#include <QEventLoop>
#include <QLayout>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <atomic>
#include <thread>

#include "core/formats/directx/model_open.h"
#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

namespace {

// A progress bar for the status bar of `window`. The status bar is as high as its tallest item
// and at least a line of its text; a bar no taller than that line leaves its height alone, so
// that the windows above it are not laid out and painted again as the bar comes and goes.
QProgressBar* NewStatusProgressBar(QMainWindow& window, const char* name) {
  auto* bar = new QProgressBar(&window);
  bar->setObjectName(name);
  bar->setMaximumWidth(240);
  bar->setMaximumHeight(window.statusBar()->fontMetrics().height());
  bar->hide();
  return bar;
}

}  // namespace

bool RunShowingProgress(QMainWindow* window, const QString& what, const std::function<bool()>& job,
                        const char* doing) {
  if (window == nullptr) return job();
  QStatusBar* status = window->statusBar();
  QProgressBar* bar = NewStatusProgressBar(*window, "SaveProgress");
  bar->setRange(0, 0);  // busy: the writer does not say how far it has got
  status->addPermanentWidget(bar);
  bar->show();
  status->showMessage(QObject::tr(doing).arg(what));
  QEventLoop loop;
  std::atomic<bool> done{false};
  bool result = false;
  std::thread worker([&] {
    result = job();
    done.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // A quit queued before exec starts would be lost to an earlier event loop: check first.
  while (!done.load(std::memory_order_acquire)) loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  status->removeWidget(bar);
  delete bar;
  status->clearMessage();
  return result;
}

struct ModelLoading::Job {
  QString name;
  Model model;
  ImportReport report;
  LoadResult result;
  std::optional<FileIdentity> identity;  // the file as it was read
  LoadProgress progress;
  std::atomic<bool> done{false};
  bool cancelled = false;
  std::thread thread;
};

ModelLoading::ModelLoading(TMainForm& form) : QObject(&form), form_(form) {
  // The bar joins the status bar only while a file is read, so that it leaves the status bar's
  // layout alone otherwise.
  bar_ = NewStatusProgressBar(form_, "LoadProgress");
  bar_->setRange(0, 1000);
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), &form_);
  escape_->setContext(Qt::ApplicationShortcut);  // also from a tool window of the editor
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, &ModelLoading::cancel);
  timer_.setInterval(50);
  connect(&timer_, &QTimer::timeout, this, &ModelLoading::poll);
}

ModelLoading::~ModelLoading() {
  if (job_ && job_->thread.joinable()) job_->thread.join();
}

void ModelLoading::open(const QString& name) {
  waiting_.push_back(name);
  if (!job_) startNext();
}

void ModelLoading::cancel() {
  waiting_.clear();
  if (job_) {
    job_->cancelled = true;
    job_->progress.cancel = true;  // the reader stops at its next report
  }
  poll();
}

void ModelLoading::startNext() {
  job_ = std::make_unique<Job>();
  job_->name = waiting_.front();
  waiting_.pop_front();
  Job* job = job_.get();
  job->thread = std::thread([job, this] {
    OpenOptions options;
    options.progress = &job->progress;
    // The file's identity beside the read, so that it costs the read no time.
    std::thread identify([job] { job->identity = IdentifyFile(job->name.toStdString()); });
    job->result = OpenModelFile(job->name.toStdString(), job->model, job->report, options);
    identify.join();
    job->done.store(true, std::memory_order_release);
    // The destructor joins this thread before the object goes, and a call queued to an object
    // that is gone is dropped.
    QMetaObject::invokeMethod(this, &ModelLoading::poll, Qt::QueuedConnection);
  });
  bar_->setValue(0);
  showBar(true);
  form_.statusBar()->showMessage(tr("Reading %1 (Esc cancels)").arg(job->name));
  timer_.start();
}

void ModelLoading::showBar(bool on) {
  escape_->setEnabled(on);
  if (on == bar_->isVisible()) return;
  if (on) {
    form_.statusBar()->addPermanentWidget(bar_);
    bar_->show();
  } else {
    form_.statusBar()->removeWidget(bar_);
    bar_->hide();
  }
}

void ModelLoading::poll() {
  if (!job_) return;
  bar_->setValue(static_cast<int>(job_->progress.fraction() * 1000));
  if (job_->cancelled) {
    // Nothing opens for it; the next read waits until the reader has stopped.
    showBar(false);
    form_.statusBar()->clearMessage();
  }
  if (!job_->done.load(std::memory_order_acquire)) return;
  finishJob();
}

void ModelLoading::finishJob() {
  job_->thread.join();
  const std::unique_ptr<Job> job = std::move(job_);
  // The bar leaves the status bar, and the main window takes its new layout at once, before
  // the model window is made: the model window is laid out once, at the size it keeps, before
  // it fits and paints the model; and what it says in the status bar stays there.
  if (waiting_.empty()) {
    timer_.stop();
    showBar(false);
    form_.layout()->activate();
  }
  form_.statusBar()->clearMessage();
  if (!job->cancelled) {
    TMDIChild* child = form_.AddModelWindow(job->name);
    child->ShowOpenedFile(job->name.toStdString(), std::move(job->model), job->result, job->report,
                          std::move(job->identity));
    if (!child->Data.Untitled) form_.RememberFile(job->name);
  }
  if (!waiting_.empty()) startNext();
  emit settled();
}

}  // namespace cme
