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
#define CME_POSIX_FILES 1
#elif defined(_WIN32)
#include <io.h>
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
Pending pending[kPendingSlots];

int registerPending(const std::string& path) {
  if (path.size() >= pending[0].path.size()) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    bool expected = false;
    if (!pending[i].busy.compare_exchange_strong(expected, true)) continue;
    std::memcpy(pending[i].path.data(), path.c_str(), path.size() + 1);
    pending[i].live.store(true);
    return i;
  }
  return -1;  // more saves at once than slots: only an interruption would leave this one behind
}

void releasePending(int slot) {
  if (slot < 0) return;
  pending[slot].live.store(false);
  pending[slot].busy.store(false);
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
  for (Pending& p : pending) {
    if (p.live.load()) {
      RemoveFileNow(p.path.data());
    }
  }
}

bool ReplaceFile(const std::string& fileName, const std::function<bool(std::FILE*)>& write) {
  std::error_code ec;
  const fs::path target = followLinks(PathFromUtf8(fileName));
  const fs::path folder = target.parent_path();
  const auto status = fs::status(target, ec);
  const bool exists = fs::exists(status);
  // Only a regular file is replaced: never a folder, a device or a FIFO.
  if (exists && !fs::is_regular_file(status)) return false;
#ifdef CME_POSIX_FILES
  struct stat old {};
  if (exists) {
    // A file nobody may write is one the user protected, even from someone who could.
    if (::stat(target.c_str(), &old) != 0 || (old.st_mode & 0222) == 0 ||
        ::access(target.c_str(), W_OK) != 0) {
      return false;
    }
  }
#else
  // A read-only file is one the user protected.
  if (exists && (status.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
#endif
  removeStaleTemporaryFiles(folder);

  std::random_device seed;
  std::mt19937 random(seed());
  std::FILE* file = nullptr;
  fs::path temp;
  int slot = -1;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    fs::path name = ".";
    name += target.filename();
    name += std::string(".") + tag + ".tmp";
    temp = folder / name;
    slot = registerPending(Utf8FromPath(temp));
#ifdef CME_POSIX_FILES
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The new file has the old one's permissions; a new file those the umask gives.
      if (exists) ::fchmod(fd, old.st_mode & 07777);
      file = ::fdopen(fd, "wb");
      if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
      }
    }
#else
    file = CreateNewFile(temp);
#endif
    if (!file) releasePending(slot);
  }
  if (!file) return false;
  bool ok = write(file);
  ok = std::fflush(file) == 0 && ok;
#ifdef CME_POSIX_FILES
  // On disk before the rename, so that a crash leaves the old file or the whole new one.
  ok = ::fsync(::fileno(file)) == 0 && ok;
#elif defined(_WIN32)
  ok = _commit(_fileno(file)) == 0 && ok;
#endif
  ok = std::fclose(file) == 0 && ok;
  if (ok) {
    fs::rename(temp, target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  releasePending(slot);
  return ok;
}

}  // namespace cme
