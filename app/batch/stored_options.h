// The five run options as both windows keep them in the profile's [Options] section.
#pragma once

#include "platform/profile.h"
#include "report/run_options.h"

// The options stored in `profile`, 0 for each one that is missing.
RunOptions ReadStoredOptions(const Profile& profile);

// Raises FileError when the profile cannot be written.
void StoreOptions(Profile& profile, const RunOptions& options);
