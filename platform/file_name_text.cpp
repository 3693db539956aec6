/*
 * UTF-8 is tested first, because decoding it as Shift-JIS would garble it.
 */
#include "platform/file_name_text.h"

#include "platform/codepage.h"
#include "platform/visible_text.h"

std::string FileNameText(std::string_view name) {
  if (IsValidUtf8(name)) return VisibleText(name);
  return VisibleText(SjisToUtf8(name));
}
