/*
 * Turns command-line words into mesh tool steps and later applies them to a loaded model.
 * TakeMeshOption checks one argument at a time and appends a step only once its value is accepted;
 * RunMeshSteps then works through the finished list. Because the list keeps the order of the
 * command line, each step works on what the steps before it left.
 */
#include "bin/cli/mesh_steps.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "bin/cli/command.h"

namespace cme::cli {

namespace {

// The whole text must be a number: "1.5x", "+2" and empty text are refused. from_chars accepts
// "inf" and "nan", hence the finite check.
bool parseNumber(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// A minus sign is refused because the type is unsigned; 0 is accepted.
bool parseCount(const std::string& text, std::size_t& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int TakeMeshOption(const std::string& arg, std::vector<MeshTool>& steps, std::ostream& err) {
  const std::size_t eq = arg.find('=');
  // Without '=' the position is npos, and substr then gives the whole argument.
  const std::string name = arg.substr(0, eq);
  const bool hasValue = eq != std::string::npos;
  const std::string value = hasValue ? arg.substr(eq + 1) : "";
  // For "--scale=0" this says "--scale takes a factor other than 0, not 0". Returning -1 lets a
  // caller refuse in one statement.
  const auto refuse = [&](const char* wants) {
    err << "corvanta-model: " << name << " takes " << wants
        << (hasValue ? ", not " + value : std::string(", and no value was given")) << '\n';
    return -1;
  };
  MeshTool step;
  using K = MeshTool::Kind;
  const std::pair<const char*, K> flags[] = {{"--flip", K::Flip},
                                             {"--fix-winding", K::FixWinding},
                                             {"--apply-transforms", K::ApplyTransforms},
                                             {"--optimise", K::Optimise}};
  for (const auto& [flag, kind] : flags) {
    if (name != flag) continue;
    if (hasValue) {
      err << "corvanta-model: " << name << " takes no value\n";
      return -1;
    }
    step.kind = kind;
    steps.push_back(step);
    return 1;
  }
  if (name == "--weld") {
    step.kind = K::Weld;
    // A plain --weld keeps the default distance of the step, but "--weld=" has an empty value and
    // is refused.
    if (hasValue && (!parseNumber(value, step.value) || step.value < 0))
      return refuse("a distance of 0 or more");
  } else if (name == "--normals") {
    step.kind = K::Normals;
    const std::size_t colon = value.find(':');
    const std::string mode = value.substr(0, colon);
    // Set before the mode is read, so "smooth" keeps this angle and "smooth:60" replaces it with
    // 60.
    step.value = kDefaultSmoothAngle;
    // "flat:30" fails this test and ends in the last refusal, since flat takes no angle.
    if (mode == "flat" && colon == std::string::npos) {
      step.normals = NormalMode::Flat;
    } else if (mode == "smooth") {
      if (colon != std::string::npos &&
          (!parseNumber(value.substr(colon + 1), step.value) || step.value < 0 || step.value > 180))
        return refuse("smooth, smooth:ANGLE (0 to 180 degrees) or flat");
    } else {
      return refuse("smooth, smooth:ANGLE (0 to 180 degrees) or flat");
    }
  } else if (name == "--scale") {
    step.kind = K::Scale;
    if (!parseNumber(value, step.value) || step.value == 0) return refuse("a factor other than 0");
  } else if (name == "--mirror") {
    step.kind = K::Mirror;
    const auto axis = ChoiceOf<Axis>(value, {{"x", Axis::X}, {"y", Axis::Y}, {"z", Axis::Z}});
    if (!axis) return refuse("x, y or z");
    step.axis = *axis;
  } else if (name == "--simplify") {
    step.kind = K::Simplify;
    if (!parseNumber(value, step.value) || !(step.value > 0) || step.value > 1)
      return refuse("a ratio above 0 and at most 1");
  } else if (name == "--max-faces") {
    step.kind = K::MaxFaces;
    if (!parseCount(value, step.maxFaces)) return refuse("a number of faces");
  } else {
    // Not a mesh option: nothing was added or printed, and the caller can try the word as
    // something else.
    return 0;
  }
  steps.push_back(step);
  return 1;
}

std::vector<std::string> RunMeshSteps(Model& model, const std::vector<MeshTool>& steps) {
  std::vector<std::string> notes;
  notes.reserve(steps.size());
  for (const MeshTool& step : steps) notes.push_back(RunMeshTool(step, model, nullptr));
  return notes;
}

}  // namespace cme::cli
