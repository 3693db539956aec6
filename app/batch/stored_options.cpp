/*
 * Copies the run options between RunOptions and the profile's [Options] section, with the same
 * keys and integers both ways.
 */
#include "app/batch/stored_options.h"

RunOptions ReadStoredOptions(const Profile& profile) {
  RunOptions options;
  options.NotEBCheck = profile.GetInt("Options", "NotEBCheck", 0);
  options.OutPattern = profile.GetInt("Options", "OutPattern", 0);
  options.UseCSS = profile.GetInt("Options", "UseCSS", 0);
  options.UseDHTML = profile.GetInt("Options", "UseDHTML", 0);
  options.NOWRAP = profile.GetInt("Options", "NOWRAP", 0);
  // A stored number other than 0 becomes 1, so 5 reads as 1; the five options above are taken over
  // as GetInt gives them.
  options.Classic = profile.GetInt("Options", "Classic", 0) != 0 ? 1 : 0;
  return options;
}

void StoreOptions(Profile& profile, const RunOptions& options) {
  profile.WriteInt("Options", "NotEBCheck", options.NotEBCheck);
  profile.WriteInt("Options", "OutPattern", options.OutPattern);
  profile.WriteInt("Options", "UseCSS", options.UseCSS);
  profile.WriteInt("Options", "UseDHTML", options.UseDHTML);
  profile.WriteInt("Options", "NOWRAP", options.NOWRAP);
  profile.WriteInt("Options", "Classic", options.Classic);
}
