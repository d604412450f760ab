/*
 * Converts names between UTF-8 and filesystem paths and opens C streams on those paths, with one
 * set of definitions for Windows and another for other systems. On Windows names and modes go
 * through UTF-16 to the wide runtime calls; elsewhere the bytes pass unchanged. Both open
 * functions return null on failure, and the caller closes the stream.
 */
#include "platform/file_names.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace cme {

#ifdef _WIN32

namespace {

std::wstring widen(std::string_view text) {
  // MultiByteToWideChar rejects a length of 0, so empty text returns early.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // This call only measures: the two bytes of "é" give n = 1. With an explicit length, no
  // terminator is counted.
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
  // The C runtime's fopen has no exclusive mode ("x"): it would open an existing file.
  const int fd =
      _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  // Once _fdopen succeeds, fclose also closes fd; if it fails, fd would leak without this.
  if (!file) _close(fd);
  return file;
}

#else

std::filesystem::path PathFromUtf8(std::string_view name) { return std::string(name); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "wbx");
}

#endif

}  // namespace cme
