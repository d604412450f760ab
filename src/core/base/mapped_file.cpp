// Mapped files that survive being shortened. Reading a page of a mapping past the end of its
// file raises SIGBUS. The handler below looks the address up in a table of our mappings; for one
// of them it maps zero pages from the faulting page to the end of the mapping (a shortened file
// lost its tail) and marks the mapping, so the faulting read resumes and sees zeros. Faults
// elsewhere go to the handler that was there before, or to the default action.
#include "core/base/mapped_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <mutex>

#include "core/base/file_names.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define CME_MAPPED_FILES 1
#endif

namespace cme {

namespace {

#ifdef CME_MAPPED_FILES
struct Region {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> lost{false};
};
constexpr int kRegions = 64;
Region regions[kRegions];
std::mutex regionsLock;  // taking and giving back slots; the handler only reads
struct sigaction previousBus;
std::uintptr_t pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Region& r : regions) {
    const std::uintptr_t begin = r.begin.load(), end = r.end.load();
    if (begin == 0 || address < begin || address >= end) continue;
    const std::uintptr_t page = address / pageSize * pageSize;
    if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      r.lost.store(true);
      return;
    }
  }
  if (previousBus.sa_flags & SA_SIGINFO) {
    previousBus.sa_sigaction(signal, info, context);
  } else if (previousBus.sa_handler != SIG_DFL && previousBus.sa_handler != SIG_IGN) {
    previousBus.sa_handler(signal);
  } else {
    // The fault repeats as soon as the handler returns, now with the default action.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
  }
}

void installHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBus);
  });
}

int takeRegion(const char* data, std::size_t size) {
  std::lock_guard<std::mutex> lock(regionsLock);
  for (int i = 0; i < kRegions; ++i) {
    if (regions[i].begin.load() != 0) continue;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    regions[i].lost.store(false);
    regions[i].end.store(begin + (size + pageSize - 1) / pageSize * pageSize);
    regions[i].begin.store(begin);
    return i;
  }
  return -1;
}

void giveBackRegion(int i) {
  std::lock_guard<std::mutex> lock(regionsLock);
  regions[i].begin.store(0);
  regions[i].end.store(0);
}
#endif

}  // namespace

MappedFile::MappedFile(const std::string& path) {
#ifdef CME_MAPPED_FILES
  // Opened without waiting, so that a FIFO without a writer cannot hang the caller; only a
  // regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max() / 2) {
    ::close(fd);
    return;
  }
  size_ = static_cast<std::size_t>(info.st_size);
  if (size_ == 0) {
    ok_ = true;
    ::close(fd);
    return;
  }
  installHandler();
  void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p != MAP_FAILED) {
    data_ = static_cast<const char*>(p);
    region_ = takeRegion(data_, size_);
    if (region_ >= 0) {
      mapped_ = ok_ = true;
      ::close(fd);
      return;
    }
    munmap(p, size_);
    data_ = nullptr;
  }
  // Not mappable here: read whole; a file shortened meanwhile reads as far as it goes.
  copy_.reset(new (std::nothrow) char[size_]);
  if (copy_) {
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd, copy_.get() + got, size_ - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (got == size_) break;
    }
    data_ = copy_.get();
    size_ = got;
    ok_ = true;
  }
  ::close(fd);
#else
  std::FILE* file = OpenFile(PathFromUtf8(path), "rb");
  if (!file) return;
  std::string bytes;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  copy_.reset(new char[bytes.size() + 1]);
  bytes.copy(copy_.get(), bytes.size());
  data_ = copy_.get();
  size_ = bytes.size();
  ok_ = true;
#endif
}

MappedFile::~MappedFile() {
#ifdef CME_MAPPED_FILES
  if (mapped_) {
    munmap(const_cast<char*>(data_), size_);
    giveBackRegion(region_);
  }
#endif
}

bool MappedFile::truncated() const {
#ifdef CME_MAPPED_FILES
  return mapped_ && regions[region_].lost.load();
#else
  return false;
#endif
}

void MappedFile::dropBefore(std::size_t offset) {
#ifdef CME_MAPPED_FILES
  if (!mapped_) return;
  const std::size_t end = std::min(offset, size_) / pageSize * pageSize;
  if (end <= dropped_) return;
  dropRange(dropped_, end);
  dropped_ = end;
#else
  (void)offset;
#endif
}

void MappedFile::dropRange(std::size_t from, std::size_t to) const {
#ifdef CME_MAPPED_FILES
  if (!mapped_) return;
  const std::size_t begin = (from + pageSize - 1) / pageSize * pageSize;
  const std::size_t end = std::min(to, size_) / pageSize * pageSize;
  if (end > begin) madvise(const_cast<char*>(data_) + begin, end - begin, MADV_DONTNEED);
#else
  (void)from;
  (void)to;
#endif
}

}  // namespace cme
