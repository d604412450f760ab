#include "core/formats/directx/model_open.h"

#include "core/formats/directx/x_reader.h"

namespace cme {

namespace {

bool holdsMesh(const Frame& f) {
  if (f.hasMesh) return true;
  for (const Frame& c : f.children) {
    if (holdsMesh(c)) return true;
  }
  return false;
}

std::size_t vertexCount(const Frame& f) {
  std::size_t n = f.vertices.size();
  for (const Frame& c : f.children) n += vertexCount(c);
  return n;
}

// The strict reader's own notes (textures left white) join its report, so that the editor's
// import report and the tool show them the same way.
LoadResult KeepStrict(LoadResult strict, ImportReport& report) {
  for (std::string& note : strict.notes)
    report.add(NoteKind::Repaired, NoteAt::File, 0, std::move(note));
  for (std::string& note : strict.passedOver)
    report.add(NoteKind::PassedOver, NoteAt::File, 0, std::move(note));
  strict.notes.clear();
  strict.passedOver.clear();
  return strict;
}

}  // namespace

LoadResult OpenModelFile(const std::string& fileName, Model& model, ImportReport& report,
                         const OpenOptions& options) {
  const ScopedLoadProgress progress(options.progress);
  report = {};
  report.reader = "strict";
  LoadResult strict = ReadModelFile(fileName, model);
  if (options.strictOnly || LoadCancelled()) return KeepStrict(std::move(strict), report);
  // A DirectX file from another tool names its animated frames in a form the strict reader does
  // not place: the complete reader gives the keys to their frames.
  const bool strictRead =
      strict.status == LoadStatus::Loaded && holdsMesh(model.root) && !strict.animationNotPlaced;
  if (strictRead || strict.status == LoadStatus::Missing ||
      strict.status == LoadStatus::CannotOpen) {
    return KeepStrict(std::move(strict), report);
  }
  Model complete;
  ImportReport completeReport;
  LoadResult result;
  {
    // The second read fills the rest of the bar, from where the first one left it.
    const ScopedLoadStage rest(options.progress ? options.progress->fraction() : 0.0, 1.0);
    result = ReadXFile(fileName, complete, completeReport);
  }
  // Not a DirectX file (a dotXSI one, or another kind): the strict reader's answer stands; so it
  // does for a file it read whole when the complete reader finds no mesh in it either, unless
  // the file's animation is one that only the complete reader places (a skeleton's keys).
  if (result.status == LoadStatus::NotValid || result.status == LoadStatus::Missing ||
      result.status == LoadStatus::CannotOpen) {
    return KeepStrict(std::move(strict), report);
  }
  // A stop asked for while the complete reader read: its answer ("cancelled") is the load's.
  if (LoadCancelled()) {
    model = std::move(complete);
    report = std::move(completeReport);
    return result;
  }
  if (strict.status == LoadStatus::Loaded && !holdsMesh(complete.root) &&
      !strict.animationNotPlaced)
    return KeepStrict(std::move(strict), report);
  // Both stopped at a fault: the one that read more is kept.
  if (strict.status == LoadStatus::EndedEarly && result.status == LoadStatus::EndedEarly &&
      vertexCount(model.root) > vertexCount(complete.root)) {
    return KeepStrict(std::move(strict), report);
  }
  model = std::move(complete);
  report = std::move(completeReport);
  return result;
}

}  // namespace cme
