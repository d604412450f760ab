// File names in the core are UTF-8 strings on every system. This is the one place where such a
// name becomes the system's own: on Windows a wide-character name for the wide file API (the
// narrow one would read the bytes in the ANSI code page), elsewhere the same bytes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace cme {

std::filesystem::path PathFromUtf8(std::string_view name);
std::string Utf8FromPath(const std::filesystem::path& path);

// The extension of the name's file part, from its last dot, with the dot and upper-cased (ASCII
// letters only); "" when the file part has no dot. The file part follows the last folder
// separator of the system that opens the name: '/' here, and on Windows also '\' and the
// drive's ':'. Elsewhere a backslash is a letter of the file name like any other.
std::string UpperExtension(std::string_view fileName);

// std::fopen for any name the path holds.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);
// A file that did not exist before, opened for writing bytes; nullptr when the name is taken
// or cannot be created. Two callers can never both get the same name. It can be removed while
// it is open (on Windows too).
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Removes the file of that UTF-8 name without allocating memory: safe in a signal handler.
void RemoveFileNow(const char* utf8Name) noexcept;

}  // namespace cme
