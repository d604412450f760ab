/*
 * Decides under which name a model is saved, then writes it as XSI. SaveModel writes straight to
 * the present file if the model has a name of a kind that can be written; otherwise it goes
 * through SaveModelAs, which asks for one. Both end in WriteTo, which changes the file name and
 * the Untitled and Modified flags only after a successful write.
 */
#include "app/model_saving.h"

#include "formats/format_constants.h"
#include "formats/xsi_writer.h"

namespace cme {

std::string WithXsiExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot counts only within the file name: "ship.x" becomes "ship.xsi", while "dir.v2/ship"
  // becomes "dir.v2/ship.xsi".
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < fileStart) return name + ".xsi";
  return name.substr(0, dot) + ".xsi";
}

namespace {

SaveOutcome WriteTo(DataHandler& data, const std::string& target, std::string& fileName,
                    SavePorts ports) {
  if (!SaveFileXSI(data, target)) {
    ports.messages.ShowMessage(target, std::string(kUnableToSave));
    return SaveOutcome::Failed;
  }
  fileName = target;
  data.Untitled = false;
  data.Modified = false;
  return SaveOutcome::Saved;
}

}  // namespace

std::string ProposedSaveName(const DataHandler& data, const std::string& fileName) {
  return data.Untitled || WritesXsi(fileName) ? fileName : WithXsiExtension(fileName);
}

SaveOutcome SaveModel(DataHandler& data, std::string& fileName, SavePorts ports) {
  if (data.Untitled || !WritesXsi(fileName))
    return SaveModelAs(data, fileName, ProposedSaveName(data, fileName), ports);
  // Target and fileName are the same string here, so WriteTo's assignment leaves it unchanged.
  return WriteTo(data, fileName, fileName, ports);
}

SaveOutcome SaveModelAs(DataHandler& data, std::string& fileName, const std::string& initialName,
                        SavePorts ports) {
  std::optional<std::string> chosen =
      ports.files.SaveFileName(kSaveFilter, kSaveDefaultExt, initialName);
  if (!chosen) return SaveOutcome::Cancelled;
  // Another extension is refused with a message, not replaced, and nothing is written.
  if (!WritesXsi(*chosen)) {
    ports.messages.ShowMessage(*chosen, kOnlyXsiWritten);
    return SaveOutcome::Refused;
  }
  return WriteTo(data, *chosen, fileName, ports);
}

}  // namespace cme
