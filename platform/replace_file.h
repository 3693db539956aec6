// Files written whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// `write` fills a new file beside `path`; it is flushed to the disk and renamed over `path`
// only when all of it is written, so a full disk or a crash leaves the previous file whole.
// The new file keeps the old one's permissions. Any failure (a FileError from `write`
// included) removes the new file and raises FileError; the old file stays as it was.
void ReplaceFileWith(const std::string& path, const std::function<void(std::FILE*)>& write);

// The same with bytes at hand.
void ReplaceFile(const std::string& path, std::string_view bytes);
