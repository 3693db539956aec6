/*
 * Fixed answers for Windows, where a pipe or size limit is never made and only the environment is
 * changed.
 */
#include <stdlib.h>

#include "platform/wide_text_windows.h"
#include "tests/support/test_system.h"

bool FilesHavePermissionBits() { return false; }

bool PermissionBitsAreEnforced() { return false; }

bool FileNamesAreCaseSensitive() { return false; }

bool LinksCanLoop() { return false; }

std::string FileAsFolderReason() { return "No such file or directory"; }

// _wputenv_s removes a variable given an empty value, so null and "" have the same effect.
void SetEnvironment(const std::string& name, const char* value) {
  ::_wputenv_s(WideOf(name).c_str(), value == nullptr ? L"" : WideOf(value).c_str());
}

bool MakeFifo(const std::string&) { return false; }

bool FileSizeCanBeLimited() { return false; }

FileSizeLimit::FileSizeLimit(uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;
