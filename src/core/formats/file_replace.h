// Replacing a file as a whole, the way every save of ours does it: the new bytes go to a fresh
// temporary file beside the target and are flushed to disk, then the temporary file is renamed
// over the target, so the old file stays intact when anything fails on the way.
//
// The user's file keeps what Save should not change: a target nobody may write is refused; a
// symbolic link is followed and the file it leads to is replaced; the new file takes the old
// one's permission bits. No temporary file is left behind on a failure, stale ones of ours
// (older than a day) are removed from the folder, and a command-line tool can remove the one in
// progress when it is interrupted.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace cme {

// Writes the new content through `write` (false when it could not write everything) and puts
// it in place of `fileName`. False when nothing was replaced; the target is then as it was.
bool ReplaceFile(const std::string& fileName, const std::function<bool(std::FILE*)>& write);

// Removes the temporary files of replacements still in progress. Safe in a signal handler.
void RemovePendingTemporaryFiles() noexcept;

// Whether `name` (a file name without folder) is one of our temporary files: "." + the target's
// name + "." + eight hexadecimal digits + ".tmp".
bool IsOurTemporaryFileName(const std::string& name);

}  // namespace cme
