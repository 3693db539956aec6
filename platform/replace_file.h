// Files written whole or not at all: the new bytes go to a temporary file beside the old one,
// which is renamed over it only when all of it is written. A reader finds the old file or the
// complete new one, and a failure leaves the old file as it was.
//
// The temporary file is named ".NAME.corvane-tmp-PID-XXXXXX" (NAME the file's own name, PID
// the writing process, XXXXXX six letters or digits): hidden, and in a pattern of the
// program's own, so that cleaning up after a killed run never meets a user's file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// `write` fills the new file; it is flushed to the disk, renamed over `path`, and the folder
// is flushed after the rename, so that the new file survives a power cut. The new file keeps
// the old one's permissions. Any failure (a FileError from `write` included) removes the new
// file and raises FileError.
void ReplaceFileWith(const std::string& path, const std::function<void(std::FILE*)>& write);

// The same with bytes at hand.
void ReplaceFile(const std::string& path, std::string_view bytes);

// The same without flushing anything to the disk, for files that are made again as easily
// as they were made (the reports): a rename costs about as much as the write, a flush many
// times more. A crash may leave the old file, the new one, or an empty one.
void ReplaceFileWithoutSync(const std::string& path, std::string_view bytes);

// Removes the temporary files of the program's pattern that a process no longer running left
// in `folder` (a folder text: empty for the current folder, else ending with "/"). Files of
// other names, and those of a process that still runs, stay. Nothing is raised: a file that
// cannot be removed stays.
void RemoveStaleTemporaries(const std::string& folder);

// The same for the temporary files of the one file `path` only.
void RemoveStaleTemporariesOf(const std::string& path);
