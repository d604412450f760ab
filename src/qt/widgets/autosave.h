// Autosave: every so often each modified model window is written to this run's recovery folder,
// and a window's copy goes as soon as it is saved or closed. A start after a run that died offers
// the copies it left (recovery_dialog.h); a restored copy becomes a copy of this run at once.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <map>
#include <string>

#include "core/base/ports.h"
#include "core/recovery/recovery_folder.h"
#include "core/recovery/recovery_writer.h"

namespace cme {

class TMainForm;
class TMDIChild;

// Two minutes unless the setting "autosave/interval" (seconds; 0 turns autosave off) says
// otherwise; `--autosave-interval SECONDS` in `arguments` overrides both for this run and is
// taken out of them.
inline constexpr int kDefaultAutosaveSeconds = 120;
int AutosaveInterval(QStringList& arguments);

class Autosave : public QObject {
  Q_OBJECT
 public:
  Autosave(TMainForm& form, MessagePort& messages, const std::string& recoveryRoot,
           int intervalSeconds);
  ~Autosave() override;

  // Writes the copy of every modified window, drops those of windows that are not modified any
  // more. The timer calls it. The files are written on a thread of their own (Flush waits).
  void SaveNow();
  void Flush() { writer_.Flush(); }

  // Opens a left copy in a new model window, modified and under its original name, writes it
  // as this run's copy and deletes the left one. A copy that cannot be read is kept and the user
  // told, as for any file.
  TMDIChild* Restore(const LeftCopy& copy);

  const RecoverySession& session() const { return session_; }

 private:
  int slotOf(TMDIChild* child);
  void write(TMDIChild* child, int slot);
  void drop(int slot);
  void dropClosed();

  TMainForm& form_;
  MessagePort& messages_;
  RecoverySession session_;
  RecoveryWriter writer_{session_};  // after the session: it goes first
  QTimer timer_;
  std::map<TMDIChild*, int> slots_;
  std::map<int, bool> written_;
  int nextSlot_ = 1;
};

}  // namespace cme
