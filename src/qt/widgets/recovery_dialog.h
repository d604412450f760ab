// The question at start-up after a run that died: which of the models it left to restore. Each
// one can be restored or discarded, or all at once; "Later" keeps the rest for the next start.
#pragma once

#include <QDialog>

#include "core/recovery/recovery_folder.h"

class QListWidget;
class QPushButton;

namespace cme {

class Autosave;

class TRecoveryDialog : public QDialog {
  Q_OBJECT
 public:
  TRecoveryDialog(const LeftCopies& left, Autosave& autosave, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  void RestoreSelected();
  void DiscardSelected();
  void RestoreAll();
  void DiscardAll();

 private:
  // Restores or discards the chosen rows (all of them with `all`) and takes them off the list;
  // the dialog closes when none are left.
  void handle(bool all, bool restore);

  Autosave& autosave_;
  std::vector<LeftCopy> copies_;
  QListWidget* list_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* discard_ = nullptr;
};

// Shows the dialog when runs that died left copies under `recoveryRoot`.
void OfferRecovery(Autosave& autosave, const std::string& recoveryRoot, QWidget* parent);

}  // namespace cme
