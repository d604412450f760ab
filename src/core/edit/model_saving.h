// Save and Save As of a model window, without the window: which name is written, what the user is
// told, and when the Untitled and Modified flags change. Only .xsi files are ever written, and a
// save that did not complete changes no flag, so no change is dropped silently.
//
// A saved model names each texture by its bare file name, which the reader looks up beside the
// model; the images it needs are therefore copied beside the saved file (never over a different
// file of that name: a copy then takes a free name, which the model names instead).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/base/ports.h"
#include "core/edit/data_handler.h"

namespace cme {

// The filter and default extension of the model window's save dialog.
inline constexpr const char* kSaveFilter = "XSI file|*.xsi|MSH file|*.msh|X file|*.x";
inline constexpr const char* kSaveDefaultExt = ".xsi";
// Caption of the message shown when a name other than .xsi is chosen; the text is the name.
inline constexpr const char* kOnlyXsiWritten = "Only .xsi files are written";
// The question before a save that leaves something of the model out: the text is what it
// leaves out (LossSummary, write_losses.h) followed by kSaveAnyway; Yes saves.
inline constexpr const char* kSaveCaption = "Save";
inline constexpr const char* kSaveAnyway = "\n\nSave anyway?";

// The question before a save replaces a file that changed since it was read or saved: the
// caption, and what follows the file's name in the text. Yes overwrites the file, No saves under
// another name (Save As), Cancel saves nothing.
inline constexpr const char* kChangedOnDisk = "The file was changed by another program";
inline constexpr const char* kChangedOnDiskText =
    "\n\nhas changed on disk since it was opened or saved here. Saving replaces those changes "
    "with this model.\n\nYes: overwrite the file.\nNo: save under another name.\nCancel: do "
    "not save.";

enum class SaveOutcome {
  Saved,      // written; fileName is the written name, Untitled and Modified are clear
  Cancelled,  // the dialog or the question about what the file leaves out was cancelled;
              // nothing changed
  Refused,    // a name that is not .xsi was chosen; the user was told, nothing changed
  Failed,     // the file could not be written; the user was told, nothing changed
};

// `name` with the extension of its file part replaced by ".xsi" (appended when there is none).
std::string WithXsiExtension(const std::string& name);

// The name Save and Save As propose: the model's own name, with ".xsi" for a model read from
// another format (only .xsi is written), also when it was read only in part.
std::string ProposedSaveName(const std::string& fileName);

struct SavePorts {
  FileDialogPort& files;
  MessagePort& messages;
  // The status bar: told which textures were copied beside the saved model.
  std::function<void(const std::string&)> status = {};
  // Runs the writing of `target` and returns its result; the editor writes on a worker thread
  // and shows that it is busy meanwhile. Without it the file is written at once.
  std::function<bool(const std::string& target, const std::function<bool()>& write)> writing = {};
  // What the user last agreed a save may leave out: the same losses are not asked about again.
  // Without it every save that leaves something out asks.
  std::string* lossesAccepted = nullptr;
};

// Makes every texture the model names reachable from `folder` by a bare name: copies each image
// found (beside the model's textureFolder, or by its own path) into `folder` unless the same file
// or an equal one is there, then names it by its bare name. Images not found keep their names.
// Returns the copies made ("a.tga", or "a.tga as a-2.tga"); the materials' old names go to
// `previous` so that a failed save can put them back.
std::vector<std::string> GatherTextures(DataHandler& data, const std::string& folder,
                                        std::vector<std::string>* previous = nullptr);

// Save: an untitled model goes to Save As; a name other than .xsi goes to Save As preset to the
// same name with ".xsi"; otherwise the model is written to `fileName`. Before either replaces the
// file the model was read from or last saved to, a file changed since then is asked about
// (kChangedOnDisk); a completed save records the written file's identity. When the file cannot
// hold all of the model (animation keys of frames without a mesh, ...), the user is told what
// it leaves out and asked first.
SaveOutcome SaveModel(DataHandler& data, std::string& fileName, const SavePorts& ports);

// Save As: asks for a name preset to `initialName` and writes the model there.
SaveOutcome SaveModelAs(DataHandler& data, std::string& fileName, const std::string& initialName,
                        const SavePorts& ports);

}  // namespace cme
