// UTF-8 texts as the wide API takes them, and the errno value of a Windows error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::wstring WideOf(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);

// The errno value that the C library gives for `error`; EIO for the codes it does not map.
int ErrnoOfWindowsError(DWORD error);
