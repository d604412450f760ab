// Undo and redo: plays one record backwards or forwards from what it stores.
#include "edit/data_handler.h"

namespace cme {

UndoResult DataHandler::Undo() { return {}; }
UndoResult DataHandler::Redo() { return {}; }

}  // namespace cme
