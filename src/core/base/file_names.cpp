/*
 * Converts names between UTF-8 and the system's path type, and opens, creates and removes files
 * through the calls that take that type. The Windows half goes through UTF-16 and the wide
 * functions, while the other half passes the bytes on unchanged. UpperExtension works on the text
 * alone and shares only the choice of folder separators with the platform.
 */
#include "core/base/file_names.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>
#else
#include <unistd.h>
#endif

namespace cme {

#ifdef _WIN32

namespace {

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures and the second fills the string. As the size is passed
  // explicitly, no terminating null is counted in n.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

}  // namespace

std::filesystem::path PathFromUtf8(std::string_view name) { return widen(name); }

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
  return _wfopen(path.c_str(), widen(mode).c_str());
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
  // The C runtime's fopen has no exclusive mode ("x"): it would open an existing file. Shared
  // for deleting, so that an interrupted save can remove it while it is being written.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // Ownership moves along here: once the descriptor exists it owns the handle, and once the stream
  // exists it owns the descriptor. Each failure therefore closes just the latest owner.
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

void RemoveFileNow(const char* utf8Name) noexcept {
  // A stack buffer keeps this free of allocation. A name that does not fit in 4096 wide characters
  // with its null makes the conversion return 0, and nothing is removed.
  wchar_t wide[4096];
  if (MultiByteToWideChar(CP_UTF8, 0, utf8Name, -1, wide, 4096) > 0) DeleteFileW(wide);
}

#else

std::filesystem::path PathFromUtf8(std::string_view name) { return std::string(name); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
  // The "x" makes fopen fail when the file exists, with check and creation in one step.
  return std::fopen(path.c_str(), "wbx");
}

void RemoveFileNow(const char* utf8Name) noexcept { ::unlink(utf8Name); }

#endif

std::string UpperExtension(std::string_view fileName) {
#ifdef _WIN32
  const std::size_t folderEnd = fileName.find_last_of("/\\:");
#else
  const std::size_t folderEnd = fileName.find_last_of('/');
#endif
  const std::size_t dot = fileName.find_last_of('.');
  // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the
  // separator at 3, so the result is empty.
  if (dot == std::string_view::npos || (folderEnd != std::string_view::npos && dot < folderEnd))
    return {};
  std::string ext(fileName.substr(dot));
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

}  // namespace cme
