// `render`: a picture of a model as the editor shows it right after loading it (the load's
// selection marks, the default camera and colours, the views fitted to the model), drawn by the
// software renderer, or one of the 2D views, and written as PNG; posed at a time of its
// animation, or as a sequence of pictures of the animation playing.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "bin/cli/command.h"
#include "bin/cli/model_loading.h"
#include "core/animation/frame_pose.h"
#include "core/formats/file_replace.h"
#include "core/image/png_io.h"
#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/software/software_renderer.h"
#include "core/scene/derived.h"

namespace cme::cli {

namespace {

constexpr const char* kUsage =
    "MODEL OUT.png [--size N|WxH] [--mode wire|flat|smooth] [--angles AX,AY,AZ] [--distance D] "
    "[--no-transparency] [--plane xy|xz|zy] [--time T|--tick N] [--frames N [--fps F]]";

// Pictures larger than this many pixels a side are refused rather than allocated.
constexpr int kMaxSide = 16384;

int usage(std::ostream& err, const std::string& why) {
  return UsageError(err, "render", why, kUsage);
}

bool parseFloat(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

bool parseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end;
}

// "A,B,C" into three floats.
bool parseAngles(const std::string& text, float (&angles)[3]) {
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = text.find(',', start);
    if ((comma == std::string::npos) != (i == 2)) return false;
    const std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (!parseFloat(part, angles[i])) return false;
    start = comma + 1;
  }
  return true;
}

struct Options {
  std::string model, out;
  int width = 640, height = 480;
  RenderMode renderMode = RenderMode::Smooth;
  bool haveAngles = false;
  float angles[3] = {0, 0, 0};
  bool haveDistance = false;
  float distance = 0;
  bool allowTransparent = true;
  int plane = -1;  // -1: the 3D view
  // The pose: at a time in seconds or in ticks of the model's animation; none for the rest pose.
  bool haveTime = false, haveTick = false;
  double time = 0;
  int tick = 0;
  int frames = 0;  // a sequence of this many pictures, OUT naming each by its number
  double fps = 30;
  bool haveFps = false;
};

bool parseDouble(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// Where OUT takes a picture's number: one %d, optionally with a width of leading zeros (%03d).
// Returns the text before and after it and the width, or false when there is not exactly one.
struct NumberedName {
  std::string before, after;
  int width = 0;
};
bool numberedName(const std::string& out, NumberedName& n) {
  const std::size_t percent = out.find('%');
  if (percent == std::string::npos) return false;
  std::size_t i = percent + 1;
  int width = 0;
  while (i < out.size() && out[i] >= '0' && out[i] <= '9' && width < 100)
    width = width * 10 + (out[i++] - '0');
  if (i >= out.size() || out[i] != 'd' || out.find('%', i) != std::string::npos) return false;
  n.before = out.substr(0, percent);
  n.after = out.substr(i + 1);
  n.width = width;
  return true;
}

std::string numbered(const NumberedName& n, int k) {
  std::string digits = std::to_string(k);
  if (static_cast<int>(digits.size()) < n.width)
    digits.insert(0, static_cast<std::size_t>(n.width) - digits.size(), '0');
  return n.before + digits + n.after;
}

// Fills `o` from the arguments; an empty answer means they are fine, anything else says why not.
std::string parseOptions(const std::vector<std::string>& args, Options& o) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--size" || a == "--mode" || a == "--angles" ||
                            a == "--distance" || a == "--plane" || a == "--time" || a == "--tick" ||
                            a == "--frames" || a == "--fps";
    if (takesValue && i + 1 >= args.size()) return a + " needs a value";
    if (a == "--size") {
      const std::string& v = args[++i];
      // One number is a square, as thumbnailers ask for their pictures.
      const std::size_t x = v.find_first_of("xX");
      const bool square = x == std::string::npos;
      if (!parseInt(v.substr(0, x), o.width) || !parseInt(square ? v : v.substr(x + 1), o.height) ||
          o.width < 1 || o.height < 1 || o.width > kMaxSide || o.height > kMaxSide) {
        return "--size takes N or WxH, each from 1 to " + std::to_string(kMaxSide);
      }
    } else if (a == "--mode") {
      const auto mode = ChoiceOf<RenderMode>(args[++i], {{"wire", RenderMode::Wireframe},
                                                         {"flat", RenderMode::Flat},
                                                         {"smooth", RenderMode::Smooth}});
      if (!mode) return "--mode takes wire, flat or smooth";
      o.renderMode = *mode;
    } else if (a == "--angles") {
      if (!parseAngles(args[++i], o.angles)) return "--angles takes three numbers AX,AY,AZ";
      o.haveAngles = true;
    } else if (a == "--distance") {
      if (!parseFloat(args[++i], o.distance) || o.distance < 0) {
        return "--distance takes a number of at least 0";
      }
      o.haveDistance = true;
    } else if (a == "--no-transparency") {
      o.allowTransparent = false;
    } else if (a == "--plane") {
      const auto plane =
          ChoiceOf<int>(args[++i], {{"xy", kPlaneXY}, {"xz", kPlaneXZ}, {"zy", kPlaneZY}});
      if (!plane) return "--plane takes xy, xz or zy";
      o.plane = *plane;
    } else if (a == "--time") {
      if (!parseDouble(args[++i], o.time)) return "--time takes a number of seconds";
      o.haveTime = true;
    } else if (a == "--tick") {
      if (!parseInt(args[++i], o.tick)) return "--tick takes a whole number of ticks";
      o.haveTick = true;
    } else if (a == "--frames") {
      if (!parseInt(args[++i], o.frames) || o.frames < 1 || o.frames > 100000) {
        return "--frames takes a number from 1 to 100000";
      }
    } else if (a == "--fps") {
      if (!parseDouble(args[++i], o.fps) || o.fps <= 0) return "--fps takes a number above 0";
      o.haveFps = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return "give one model and one output file";
  o.model = files[0];
  o.out = files[1];
  if (o.haveTime && o.haveTick) return "give --time or --tick, not both";
  if (o.haveFps && o.frames == 0) return "--fps needs --frames";
  NumberedName n;
  if (o.frames > 0 && !numberedName(o.out, n)) {
    return "with --frames, OUT names each picture by its number, as in out%03d.png";
  }
  return {};
}

// One picture of the model, at the pose given (none: the rest pose).
Image draw(Model& model, ViewState view, const Options& o, const FramePose* pose) {
  if (o.plane >= 0) {
    TwoDWinControl plane(model, view, o.height, o.width, o.plane);
    plane.pose = pose;
    plane.drawBones = pose != nullptr;
    return plane.ResizePlane(o.width, o.height);
  }
  ThreeDView threeD;
  threeD.Attach(model, view);
  threeD.graphicsInterface = kSoftwareInterface;
  threeD.settings.renderMode = o.renderMode;
  threeD.settings.allowTransparent = o.allowTransparent;
  if (o.haveAngles) {
    threeD.angleX = o.angles[0];
    threeD.angleY = o.angles[1];
    threeD.angleZ = o.angles[2];
  }
  threeD.pose = pose;
  threeD.drawBones = pose != nullptr;
  SoftwareRenderer renderer;
  threeD.SetRenderer(&renderer);
  threeD.FrameResize(o.width, o.height);
  threeD.Render();
  return renderer.picture();
}

// Written like a model save: a full disk leaves the old picture as it was.
bool writePicture(const Image& picture, const std::string& name, std::ostream& err) {
  const std::vector<std::uint8_t> png = EncodePng(picture);
  const bool written = !png.empty() && ReplaceFile(name, [&](std::FILE* file) {
    return std::fwrite(png.data(), 1, png.size(), file) == png.size();
  });
  if (!written) err << "Unable to write: " << name << '\n';
  return written;
}

int runRender(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  Options o;
  if (const std::string why = parseOptions(args, o); !why.empty()) return usage(err, why);

  Model model;
  if (LoadForCommand(o.model, model, err).status != LoadStatus::Loaded) return kExitFailed;

  // The editor fits all views once they have their size; here every 2D view is the picture.
  ViewState view;
  TwoDViewSizes sizes;
  for (int i = 0; i < 3; ++i) {
    sizes.width[i] = o.width;
    sizes.height[i] = o.height;
  }
  FitViewsToModel(model.root, sizes, view);
  if (o.haveDistance) view.cameraDistance = o.distance;

  if (!o.haveTime && !o.haveTick && o.frames == 0) {
    return writePicture(draw(model, view, o, nullptr), o.out, err) ? kExitOk : kExitFailed;
  }
  // The views stay fitted to the rest pose, so that a sequence keeps one camera.
  const double ticksPerSecond = TicksPerSecond(model);
  double start = o.haveTick ? o.tick : o.time * ticksPerSecond;
  if (!o.haveTime && !o.haveTick) start = SummarizeAnimation(model.root).firstTime;
  FramePose pose;
  if (o.frames == 0) {
    PoseFrames(model.root, start, pose);
    return writePicture(draw(model, view, o, &pose), o.out, err) ? kExitOk : kExitFailed;
  }
  NumberedName name;
  numberedName(o.out, name);
  for (int k = 0; k < o.frames; ++k) {
    PoseFrames(model.root, start + k * ticksPerSecond / o.fps, pose);
    if (!writePicture(draw(model, view, o, &pose), numbered(name, k), err)) return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

Command RenderCommand() {
  return {"render", kUsage,
          "draw a model as the editor shows it after loading (3D software render or one 2D "
          "view) into a PNG file; --time (seconds) or --tick poses it at that time of its "
          "animation, --frames writes N pictures of it playing at --fps F (30) from there (or "
          "from its first key), OUT numbering them as in out%03d.png from 0",
          runRender};
}

}  // namespace cme::cli
