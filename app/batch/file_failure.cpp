/*
 * Sorts errors and PED refusals into what a run records, telling a FileError from other exceptions
 * by its dynamic type.
 */
#include "app/batch/file_failure.h"

#include "app/batch/outcome_text.h"
#include "platform/file_error.h"

std::string CauseText(const std::exception& error, const std::string& file) {
  const auto* fileError = dynamic_cast<const FileError*>(&error);
  // The paths are compared as spelt: the same file written another way gets the full what() text.
  if (fileError != nullptr && fileError->Path() == file) return fileError->Reason();
  return error.what();
}

FailureKind KindOf(const std::exception& error) {
  const auto* fileError = dynamic_cast<const FileError*>(&error);
  return fileError != nullptr ? KindOfFileError(*fileError) : FailureKind::Other;
}

FailureKind KindOf(PedRefusal refusal) {
  switch (refusal) {
    case PedRefusal::EmptyFile:
      return FailureKind::EmptyFile;
    case PedRefusal::NulBytes:
      return FailureKind::NulBytes;
    case PedRefusal::NotText:
      return FailureKind::NotText;
    case PedRefusal::NoEntryLine:
      return FailureKind::NoEntryLine;
    case PedRefusal::BadLines:
      return FailureKind::BadLines;
    case PedRefusal::NotShiftJisText:
      return FailureKind::NotShiftJisText;
    // A refusal without a case above, such as one newly added to PedRefusal, is recorded as
    // NoHorse.
    default:
      return FailureKind::NoHorse;
  }
}
