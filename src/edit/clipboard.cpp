// Copy and paste between the document and the clipboard.
#include "edit/data_handler.h"

namespace cme {

bool DataHandler::CanCopy() const { return false; }
void DataHandler::Copy() {}
bool DataHandler::CanCut() const { return false; }
void DataHandler::Cut() {}
bool DataHandler::CanPaste() { return false; }
PasteResult DataHandler::Paste() { return {}; }
void DataHandler::PasteFrame(Frame&, ClipboardBlock) {}
void DataHandler::PasteMeshMaterials(Frame&, ClipboardBlock) {}
void DataHandler::PasteMaterials(ClipboardBlock) {}

}  // namespace cme
