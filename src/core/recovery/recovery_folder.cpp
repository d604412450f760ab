#include "core/recovery/recovery_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/file_names.h"
#include "core/formats/file_replace.h"
#include "core/formats/xsi/xsi_writer.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cme {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kManifestHeader = "corvanta-recovery 1";
constexpr const char* kLockName = "lock";
constexpr const char* kNewSuffix = ".new";  // a run's folder while it is being set up

// An exclusive lock on `path` without waiting: the descriptor that holds it, or -1 when another
// run holds it or the file cannot be opened. With `create` a missing file is made; a symbolic
// link is never followed.
int TryLock(const fs::path& path, bool create) {
#ifdef _WIN32
  // Opened without sharing: while this run has it open, no other run can open it.
  std::error_code ec;
  if (fs::is_symlink(path, ec)) return -1;
  int fd = -1;
  const int flags = (create ? _O_CREAT : 0) | _O_RDWR | _O_BINARY | _O_NOINHERIT;
  if (_wsopen_s(&fd, path.c_str(), flags, _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0) return -1;
  return fd;
#else
  const int flags = (create ? O_CREAT : 0) | O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
#endif
}

void Unlock(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  ::close(fd);  // closing drops the lock
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

std::string Escape(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes through a temporary file renamed over `path`, so a reader sees the old text or the new.
bool WriteWhole(const fs::path& path, const std::string& text) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

fs::path ModelPath(const std::string& folder, int slot) {
  return PathFromUtf8(folder) / (std::to_string(slot) + ".xsi");
}
fs::path ManifestPath(const std::string& folder, int slot) {
  return PathFromUtf8(folder) / (std::to_string(slot) + ".manifest");
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A run's folder is named "<process id>-<milliseconds>"; nothing else under the root is ours.
bool IsRunFolderName(std::string_view name) {
  const std::size_t dash = name.find('-');
  return dash != std::string_view::npos && AllDigits(name.substr(0, dash)) &&
         AllDigits(name.substr(dash + 1));
}

// "<slot>.xsi", "<slot>.manifest": the slot, or nullopt for any other name.
std::optional<std::string_view> SlotOf(std::string_view name, std::string_view suffix) {
  if (!name.ends_with(suffix)) return std::nullopt;
  const std::string_view slot = name.substr(0, name.size() - suffix.size());
  if (!AllDigits(slot)) return std::nullopt;
  return slot;
}

// The files a run of ours writes into its folder: the copies, their manifests and the temporary
// files of both while they are written.
bool IsOurFileName(const std::string& name) {
  if (name == kLockName || SlotOf(name, ".xsi") || SlotOf(name, ".manifest") ||
      SlotOf(name, ".manifest.tmp"))
    return true;
  // The replace's temporary file of a model: "." + "<slot>.xsi" + "." + 8 hex digits + ".tmp".
  constexpr std::size_t kTail = 1 + 8 + 4;
  return IsOurTemporaryFileName(name) &&
         SlotOf(std::string_view(name).substr(1, name.size() - 1 - kTail), ".xsi").has_value();
}

// Removes a run's folder when nothing but its lock file is left in it.
void RemoveIfEmpty(const std::string& folder) {
  std::error_code ec;
  const fs::path path = PathFromUtf8(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
    if (entry.path().filename() != kLockName) return;
  }
  fs::remove(path / kLockName, ec);
  fs::remove(path, ec);  // only when empty: never recursive
}

}  // namespace

std::string DefaultRecoveryRoot() {
  fs::path state;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && fs::path(xdg).is_absolute()) {
    state = xdg;
  } else {
#ifdef _WIN32
    // The wide variable: a user name beyond the ANSI code page stays intact.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    state = local ? fs::path(local) : fs::path(".");
#else
    const char* home = std::getenv("HOME");
    state = fs::path(home ? home : ".") / ".local" / "state";
#endif
  }
  return Utf8FromPath(state / "corvanta-model-editor" / "recovery");
}

std::string ManifestText(const RecoveryManifest& m) {
  std::string text(kManifestHeader);
  text += "\noriginal=" + Escape(m.originalPath);
  text += "\ntitle=" + Escape(m.title);
  text += "\nuntitled=" + std::string(m.untitled ? "1" : "0");
  text += "\ntime=" + std::to_string(m.savedAt) + "\n";
  return text;
}

std::optional<RecoveryManifest> ParseManifest(std::string_view text) {
  RecoveryManifest m;
  bool first = true, haveOriginal = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (first) {
      if (line != kManifestHeader) return std::nullopt;
      first = false;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    const std::optional<std::string> value = Unescape(line.substr(eq + 1));
    if (!value) return std::nullopt;
    if (key == "original") {
      m.originalPath = *value;
      haveOriginal = true;
    } else if (key == "title") {
      m.title = *value;
    } else if (key == "untitled") {
      m.untitled = *value == "1";
    } else if (key == "time") {
      char* stop = nullptr;
      m.savedAt = std::strtoll(value->c_str(), &stop, 10);
    }
  }
  if (first || !haveOriginal) return std::nullopt;
  return m;
}

RecoverySession::RecoverySession(const std::string& root) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::string name = std::to_string(ProcessId()) + "-" + std::to_string(now);
  const fs::path setup = PathFromUtf8(root) / (name + kNewSuffix);
  std::error_code ec;
  fs::create_directories(setup, ec);
  if (ec) return;
  lockFd_ = TryLock(setup / kLockName, true);
  if (lockFd_ < 0) {
    fs::remove(setup / kLockName, ec);
    fs::remove(setup, ec);
    return;
  }
  // Only a locked folder gets a name that others look at.
  const fs::path ready = PathFromUtf8(root) / name;
  fs::rename(setup, ready, ec);
  if (ec) {
    Unlock(lockFd_);
    lockFd_ = -1;
    fs::remove(setup / kLockName, ec);
    fs::remove(setup, ec);
    return;
  }
  folder_ = Utf8FromPath(ready);
}

RecoverySession::~RecoverySession() {
  if (!ok()) return;
  Unlock(lockFd_);
  RemoveIfEmpty(folder_);
}

bool RecoverySession::Write(int slot, const Model& model, const RecoveryManifest& manifest) {
  if (!ok()) return false;
  return SaveFileXSI(model, Utf8FromPath(ModelPath(folder_, slot))) &&
         WriteWhole(ManifestPath(folder_, slot), ManifestText(manifest));
}

void RecoverySession::Remove(int slot) {
  if (!ok()) return;
  std::error_code ec;
  // The manifest first: a model without one is never offered.
  fs::remove(ManifestPath(folder_, slot), ec);
  fs::remove(ModelPath(folder_, slot), ec);
}

LeftCopies::LeftCopies(const std::string& root) {
  std::error_code ec;
  for (const fs::directory_entry& run : fs::directory_iterator(PathFromUtf8(root), ec)) {
    // Only a folder of ours, seen as itself: a link leads somewhere that is not ours to clear,
    // and a name ending ".new" is a run still setting up.
    const std::string name = Utf8FromPath(run.path().filename());
    std::error_code statusError;
    if (!IsRunFolderName(name) || !fs::is_directory(run.symlink_status(statusError))) continue;
    // Every run makes its lock before the folder gets its name; a folder without one is left
    // alone rather than made into a run.
    const int fd = TryLock(run.path() / kLockName, false);
    if (fd < 0) continue;  // still going, or not a run's folder
    claims_.push_back({Utf8FromPath(run.path()), fd});
    takeCopiesFrom(run.path());
  }
  std::sort(copies_.begin(), copies_.end(), [](const LeftCopy& a, const LeftCopy& b) {
    if (a.manifest.savedAt != b.manifest.savedAt) return a.manifest.savedAt < b.manifest.savedAt;
    return a.modelPath < b.modelPath;
  });
}

void LeftCopies::takeCopiesFrom(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> kept;
  std::vector<fs::path> ours;
  for (const fs::directory_entry& file : fs::directory_iterator(folder, ec)) {
    const std::string name = Utf8FromPath(file.path().filename());
    std::error_code statusError;
    // Never a link or a folder, whatever its name: only the plain files a run writes.
    if (!IsOurFileName(name) || !fs::is_regular_file(file.symlink_status(statusError))) continue;
    ours.push_back(file.path());
    if (!SlotOf(name, ".manifest")) continue;
    fs::path model = file.path();
    model.replace_extension(".xsi");
    if (!fs::is_regular_file(fs::symlink_status(model, statusError))) continue;
    LeftCopy copy{Utf8FromPath(model), Utf8FromPath(file.path()), {}, false};
    if (std::optional<RecoveryManifest> manifest = ParseManifest(ReadWhole(file.path()))) {
      copy.manifest = std::move(*manifest);
    } else {
      // The manifest is damaged but the model may be whole: what it holds is still the user's
      // work, offered without the name it had.
      Model probe;
      if (!ReadModelText(ReadWhole(model), copy.modelPath, probe, "", false).ok()) continue;
      copy.unknownOrigin = true;
      copy.manifest.title = kUnknownOriginTitle;
      copy.manifest.originalPath = kUnknownOriginTitle;
      copy.manifest.untitled = true;
      const auto written = fs::last_write_time(model, statusError);
      if (!statusError)
        copy.manifest.savedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::file_clock::to_sys(written).time_since_epoch())
                                    .count();
    }
    kept.push_back(model);
    kept.push_back(file.path());
    copies_.push_back(std::move(copy));
  }
  // What the dead run left half written (a model without its manifest, temporary files) can
  // never be offered. Anything else in the folder is not ours and stays.
  for (const fs::path& file : ours) {
    if (file.filename() != kLockName && std::find(kept.begin(), kept.end(), file) == kept.end())
      fs::remove(file, ec);
  }
}

LeftCopies::~LeftCopies() {
  for (const Claim& claim : claims_) {
    Unlock(claim.lockFd);
    RemoveIfEmpty(claim.folder);
  }
}

void LeftCopies::Discard(const LeftCopy& copy) {
  std::error_code ec;
  fs::remove(PathFromUtf8(copy.manifestPath), ec);
  fs::remove(PathFromUtf8(copy.modelPath), ec);
}

LoadResult ReadLeftCopy(const LeftCopy& copy, Model& model) {
  const std::string text = ReadWhole(PathFromUtf8(copy.modelPath));
  const std::string folder =
      copy.unknownOrigin ? std::string()
                         : Utf8FromPath(PathFromUtf8(copy.manifest.originalPath).parent_path());
  return ReadModelText(text, copy.manifest.originalPath, model, folder);
}

}  // namespace cme
