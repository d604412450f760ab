#include "core/formats/file_replace.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/base/file_names.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#define CME_POSIX_FILES 1
#elif defined(_WIN32)
#include <io.h>

#include <cerrno>
#endif

namespace cme {

namespace {

namespace fs = std::filesystem;

// The temporary files being written, where a signal handler can find them: fixed buffers, so
// that the handler never reads memory that is being freed.
struct Pending {
  std::atomic<bool> busy{false};
  std::atomic<bool> live{false};
  std::array<char, 4096> path{};
};
constexpr int kPendingSlots = 32;
Pending pendingSlots[kPendingSlots];

int registerPending(const std::string& path) {
  if (path.size() >= pendingSlots[0].path.size()) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    bool expected = false;
    if (!pendingSlots[i].busy.compare_exchange_strong(expected, true)) continue;
    std::memcpy(pendingSlots[i].path.data(), path.c_str(), path.size() + 1);
    pendingSlots[i].live.store(true);
    return i;
  }
  return -1;  // more saves at once than slots: only an interruption would leave this one behind
}

void releasePending(int slot) {
  if (slot < 0) return;
  pendingSlots[slot].live.store(false);
  pendingSlots[slot].busy.store(false);
}

// The file a name finally leads to through any symbolic links (the name itself when it is none).
fs::path followLinks(fs::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) break;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return path;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Our temporary files in `folder` that were last written more than a day ago: what a save
// interrupted by a crash or a power cut left there.
void removeStaleTemporaryFiles(const fs::path& folder) {
  std::error_code ec;
  const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!IsOurTemporaryFileName(Utf8FromPath(it->path().filename()))) continue;
    std::error_code statError;
    if (!it->is_regular_file(statError) || it->is_symlink(statError)) continue;
    const auto written = it->last_write_time(statError);
    if (!statError && written < dayAgo) fs::remove(it->path(), statError);
  }
}

}  // namespace

bool IsOurTemporaryFileName(const std::string& name) {
  // "." + at least one character + "." + 8 hex digits + ".tmp"
  constexpr std::size_t kTail = 1 + 8 + 4;
  if (name.size() < 2 + kTail || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0)
    return false;
  const std::size_t dot = name.size() - kTail;
  if (name[dot] != '.') return false;
  for (std::size_t i = dot + 1; i < dot + 9; ++i)
    if (!isHex(name[i])) return false;
  return true;
}

void RemovePendingTemporaryFiles() noexcept {
  for (Pending& p : pendingSlots) {
    if (p.live.load()) {
      RemoveFileNow(p.path.data());
    }
  }
}

PendingFile::PendingFile(const std::string& fileName, Mode mode) : mode_(mode) {
  std::error_code ec;
  target_ = mode == Mode::Replace ? followLinks(PathFromUtf8(fileName)) : PathFromUtf8(fileName);
  const fs::path folder = target_.parent_path();
  bool exists = false;
#ifdef CME_POSIX_FILES
  struct stat old {};
#endif
  if (mode == Mode::Replace) {
    const auto status = fs::status(target_, ec);
    exists = fs::exists(status);
    // Only a regular file is replaced: never a folder, a device or a FIFO.
    if (exists && !fs::is_regular_file(status)) return;
#ifdef CME_POSIX_FILES
    // A file nobody may write is one the user protected, even from someone who could.
    if (exists && (::stat(target_.c_str(), &old) != 0 || (old.st_mode & 0222) == 0 ||
                   ::access(target_.c_str(), W_OK) != 0)) {
      return;
    }
#else
    // A read-only file is one the user protected.
    if (exists && (status.permissions() & fs::perms::owner_write) == fs::perms::none) return;
#endif
  }
  removeStaleTemporaryFiles(folder);

  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    fs::path name = ".";
    name += target_.filename();
    name += std::string(".") + tag + ".tmp";
    temp_ = folder / name;
    slot_ = registerPending(Utf8FromPath(temp_));
#ifdef CME_POSIX_FILES
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The new file has the old one's permissions; a new file those the umask gives.
      if (exists) ::fchmod(fd, old.st_mode & 07777);
      file_ = ::fdopen(fd, "wb");
      if (!file_) {
        ::close(fd);
        ::unlink(temp_.c_str());
      }
    }
#else
    file_ = CreateNewFile(temp_);
#endif
    if (!file_) {
      releasePending(slot_);
      slot_ = -1;
    }
  }
  if (!file_) temp_.clear();
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  if (!temp_.empty() && !written_) fs::remove(temp_, ec);
  releasePending(slot_);
  slot_ = -1;
}

bool PendingFile::Finish() {
  if (finished_) return finishedOk_;
  finished_ = true;
  if (!file_) return false;
  bool ok = std::ferror(file_) == 0;
  ok = std::fflush(file_) == 0 && ok;
#ifdef CME_POSIX_FILES
  // On disk before it is put in place, so that a crash leaves the old file or the whole new one.
  ok = ::fsync(::fileno(file_)) == 0 && ok;
#elif defined(_WIN32)
  ok = _commit(_fileno(file_)) == 0 && ok;
#endif
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) discard();
  finishedOk_ = ok;
  return ok;
}

bool PendingFile::Replace() {
  if (mode_ != Mode::Replace || temp_.empty() || !Finish()) {
    discard();
    return false;
  }
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  written_ = !ec;
  discard();
  return written_;
}

NewFile PendingFile::PlaceNew(const std::string& fileName) {
  const fs::path name = PathFromUtf8(fileName);
  if (mode_ != Mode::New || temp_.empty() || name.parent_path() != target_.parent_path() ||
      name.filename().empty() || !Finish()) {
    discard();
    return NewFile::Failed;
  }
  std::error_code ec;
  // A name that is there in any form (a link that leads nowhere too) is taken.
  if (fs::exists(fs::symlink_status(name, ec))) return NewFile::Taken;
  bool placed = false;
#ifdef CME_POSIX_FILES
  // A second name for the temporary file, made only where no entry of that name exists: the
  // check and the placing are one step, so nothing that appears meanwhile is replaced.
  if (::link(temp_.c_str(), name.c_str()) == 0) {
    ::unlink(temp_.c_str());
    placed = true;
  } else if (errno == EEXIST) {
    return NewFile::Taken;
  } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EXDEV) {
    // A file system without hard links: the name was free a moment ago.
    placed = ::rename(temp_.c_str(), name.c_str()) == 0;
  }
#else
  // The C runtime's rename never replaces an existing file.
  placed = _wrename(temp_.c_str(), name.c_str()) == 0;
  if (!placed && fs::exists(fs::symlink_status(name, ec))) return NewFile::Taken;
#endif
  if (placed) written_ = true;
  discard();
  return placed ? NewFile::Created : NewFile::Failed;
}

bool ReplaceFile(const std::string& fileName, const std::function<bool(std::FILE*)>& write) {
  PendingFile pending(fileName, PendingFile::Mode::Replace);
  if (!pending.file() || !write(pending.file())) return false;
  return pending.Replace();
}

NewFile CreateFileSafely(const std::string& fileName,
                         const std::function<bool(std::FILE*)>& write) {
  PendingFile pending(fileName, PendingFile::Mode::New);
  if (!pending.file() || !write(pending.file())) return NewFile::Failed;
  return pending.PlaceNew(fileName);
}

}  // namespace cme
