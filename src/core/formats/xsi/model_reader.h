// Reading `.x` and `.xsi` model files into a Model.
//
// The reader is line based: each line is lower-cased and a block is recognised by keywords that
// occur anywhere in it, tested in a fixed order; values are read as a stream of numbers and
// single separator characters; unknown blocks are passed over by counting braces. Everything a
// window does after a load (tree, redraw, fitting the views, showing the message, the caption)
// is left to the caller; LoadResult says what to show.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene/model.h"

namespace cme {

enum class LoadStatus {
  Loaded,      // the whole file was read (a file that simply stops inside a block counts too)
  Missing,     // no file of that name: nothing to report, the model stays empty
  CannotOpen,  // caption "Unable to open file"
  NotValid,    // not one of the three headers: caption "Not a valid .X file" (its extension)
  EndedEarly,  // a read failed before the end of the file; what was read so far stays
};

struct LoadResult {
  LoadStatus status = LoadStatus::Loaded;
  // The message box to show: text in the body, caption as the title. Empty when there is
  // nothing to show (Loaded, Missing).
  std::string text;
  std::string caption;
  int line = 0;        // EndedEarly: the 1-based line where reading stopped
  std::string reason;  // EndedEarly: what went wrong there, e.g. "a number was expected"
  // Loaded, but the file stopped inside a frame or animation set: what was there is read, and
  // the model may be incomplete.
  bool endedInsideBlock = false;
  // The file's animation is not in the layout this reader places: an animation names its frame
  // other than as {frm-name} or holds several key lists, or the file gives AnimTicksPerSecond.
  // Its keys may have gone to no frame or the wrong one.
  bool animationNotPlaced = false;
  // What the user should know that did not stop the load, such as a texture left white
  // because the model's textures would take more than their budget.
  std::vector<std::string> notes;
  // What the reader read past without keeping it (the vertex colours of DirectX meshes).
  std::vector<std::string> passedOver;
  // NotValid because the program that read a foreign file for us ended without an answer:
  // "crashed", "timed out", "ran out of memory" or "failed" (the reason says more).
  std::string importerFailure;

  bool ok() const { return status == LoadStatus::Loaded; }
};

// Frames nested deeper than kMaxFrameDepth end the load (EndedEarly).
//
// Loads the file into `model`, which must be fresh (a default root, no materials). Merges
// identical materials, loads each material's texture (from the model file's folder first, then
// from the current directory), computes every frame's derived data, refreshes the stored frame
// addresses, and marks the root selected (1) and every other frame below it (2), on every path.
LoadResult ReadModelFile(const std::string& fileName, Model& model);

// How a model file that could not be mapped for reading failed, as every reader of model files
// reports it: Missing when the name leads nowhere; CannotOpen, with its message, for anything
// else that stops the lookup or the read (a FIFO, a folder, a loop of links, a folder on the way
// that may not be searched).
LoadResult UnreadableModelFile(const std::string& fileName);

// The caption of a read that kept only what came before a fault.
inline constexpr std::string_view kEndedEarlyCaption = "Unable to read the whole file";

// Turns `result` into the report of a file that another program shortened while it was read:
// EndedEarly, what came before stays; `line` is where the reading stopped, 0 where no line is
// known.
void MarkShortened(LoadResult& result, const std::string& fileName, int line);

// The same reader over text in memory, for tests and fuzzing; textures are looked up relative
// to `folder` and then the current directory, or not loaded at all without `loadTextures`.
// `name` stands for the file name in messages.
LoadResult ReadModelText(std::string_view text, const std::string& name, Model& model,
                         const std::string& folder = "", bool loadTextures = true);

// Every keyword by which the reader recognises a block, in lower case: a line that starts with
// one of them opens that block, whatever the name after it holds.
std::span<const std::string_view> BlockKeywords();

}  // namespace cme
