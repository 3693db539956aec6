/*
 * Turns a run's outcome, and each failure in it, into text in the language of the messages.
 * OutcomeText chooses by the way the run ended: a refusal, a cancellation, a clean completion or a
 * list of failures. Steps and kinds are first mapped to English templates, which are translated
 * and then filled with file names, counts and causes. Failures are put into sentences before they
 * are grouped, so the sentence itself decides which of them share a line. The functions keep no
 * state between calls.
 */
#include "app/batch/outcome_text.h"

#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/file_name_text.h"
#include "platform/file_system.h"
#include "platform/visible_text.h"

namespace {

// The English text is also the key that FailureSentence hands to Translate, so a changed wording
// needs its catalogue entry changed too. Each template has one place, %1, for the cause.
const char* StepText(RunStep step) {
  switch (step) {
    case RunStep::TakePath:
      return TranslateLater("not taken: %1");
    case RunStep::LoadRegister:
      return TranslateLater("cannot read the register: %1");
    case RunStep::ReadPed:
      return TranslateLater("cannot read the PED file: %1");
    case RunStep::RefusePed:
      return TranslateLater("not a PED file: %1");
    case RunStep::PlanMating:
      return TranslateLater("no foal can be planned from the PED file: %1");
    case RunStep::WriteReport:
      return TranslateLater("cannot write the report: %1");
    case RunStep::KeepRegister:
      return TranslateLater(
          "cannot keep the damaged register, so the register was not written: %1");
    case RunStep::StoreRegister:
      return TranslateLater("cannot write the register: %1");
    case RunStep::WriteIndex:
      return TranslateLater("cannot write the batch index: %1");
  }
  // Reached only by a value outside the cases above; the line then shows the cause alone.
  return "%1";
}

// The program's own words for a kind of failure; null where only the system's text says it.
const char* KindText(FailureKind kind) {
  switch (kind) {
    case FailureKind::Other:
      // Null sends FailureCause to the system's text.
      return nullptr;
    case FailureKind::FileNotFound:
      return TranslateLater("No such file or directory");
    case FailureKind::BadPath:
      return TranslateLater("the path names no file");
    case FailureKind::AccessDenied:
      return TranslateLater("Permission denied");
    case FailureKind::DiskFull:
      return TranslateLater("the disk is full or the file too large");
    case FailureKind::EndOfFile:
      return TranslateLater("the file ends too early");
    case FailureKind::Damaged:
      return TranslateLater("the file is damaged");
    case FailureKind::EmptyFile:
      return TranslateLater("the file is empty");
    case FailureKind::NoHorse:
      return TranslateLater("it names no horse and no ancestor");
    case FailureKind::NulBytes:
      return TranslateLater("it holds NUL bytes, so it is no text");
    case FailureKind::NotText:
      return TranslateLater("most of its bytes are not Shift-JIS text");
    case FailureKind::NotPedName:
      return TranslateLater("only *.PED files and folders are taken");
    case FailureKind::NoPedInFolder:
      return TranslateLater("the folder holds no *.PED file");
    case FailureKind::UnnamedHorse:
      return TranslateLater("its first entry names no horse (it is empty or 未登録)");
    case FailureKind::NotRegularFile:
      return TranslateLater("it is no regular file, but a FIFO, a device or a socket");
    case FailureKind::TooLarge:
      return TranslateLater("it is larger than 4 MiB, more than any PED file");
    case FailureKind::NoEntryLine:
      return TranslateLater(
          "its second line names no horse, as the first entry of a pedigree does");
    case FailureKind::BadLines:
      return TranslateLater(
          "more than a tenth of its lines hold control characters or bytes that are not "
          "Shift-JIS text");
    case FailureKind::NotShiftJisText:
      return TranslateLater("it is UTF-8 text with a character that Shift-JIS cannot hold");
  }
  // An unlisted kind is treated like Other.
  return nullptr;
}

}  // namespace

// English shows the system's own words where there are any; Japanese the program's words
// for the kind, so that no line mixes two languages, and the system's text only for a kind
// the program has no words for.
std::string FailureCause(FailureKind kind, const std::string& systemText,
                         const Messages& messages) {
  // For example, EndOfFile with the text "the file ends inside a pair at offset 10" gives that
  // text in English, offset included, but the translation of "the file ends too early" in
  // Japanese.
  const char* own = KindText(kind);
  bool systemFirst = messages.Lang() == Language::English && !systemText.empty();
  if (systemFirst) return systemText;
  // The system's reason is the C library's English: the common ones are in the catalogue.
  if (own == nullptr) return std::string(messages.Translate(systemText));
  // English gets here only when systemText is empty, as it is for a refused PED file, whose
  // failure carries a kind and no text.
  return std::string(messages.Translate(own));
}

FailureKind KindOfFileError(const FileError& error) {
  switch (error.Cause()) {
    case FileCause::Generic:
      return FailureKind::Other;
    case FileCause::FileNotFound:
      return FailureKind::FileNotFound;
    case FileCause::BadPath:
      return FailureKind::BadPath;
    case FileCause::AccessDenied:
      return FailureKind::AccessDenied;
    case FileCause::DiskFull:
      return FailureKind::DiskFull;
    case FileCause::EndOfFile:
      return FailureKind::EndOfFile;
    case FileCause::Damaged:
      return FailureKind::Damaged;
    case FileCause::NotRegularFile:
      return FailureKind::NotRegularFile;
    case FileCause::TooLarge:
      return FailureKind::TooLarge;
  }
  // A cause outside the list counts as Other, for which the program has no words of its own.
  return FailureKind::Other;
}

namespace {

// The separator stays on the folder: "in/a.PED" gives "in/", and "e.PED" gives an empty string.
// GroupLine relies on this when it cuts the folder off a member's path by its length.
std::string FolderOf(const std::string& file) {
  size_t slash = file.find_last_of(kFolderSeparators);
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Failures of one step with one cause in one folder, shown as one line.
struct FailureGroup {
  // These point into the vector given to GroupFailures, so that vector must outlive the groups and
  // stay unchanged. A group is created with its first member, so the list is not empty.
  std::vector<const FileFailure*> Members;
  // With its trailing separator, or empty for a file given without a folder.
  std::string Folder;
  // The step and the cause, already translated and filled in.
  std::string Sentence;
};

// Groups come out in the order of their first failures; the map serves only to find a group again.
// Because the key holds the finished sentence and not the kind, two failures of one kind with
// different system texts stay apart in English, where that text is shown, but can share a line in
// Japanese.
std::vector<FailureGroup> GroupFailures(const std::vector<FileFailure>& failures,
                                        const Messages& messages) {
  std::vector<FailureGroup> groups;
  // The map holds indexes, not pointers, because push_back may move the groups to new memory.
  std::map<std::tuple<RunStep, std::string, std::string>, size_t> byKey;
  for (const FileFailure& failure : failures) {
    std::string folder = FolderOf(failure.File);
    std::string sentence = FailureSentence(failure, messages);
    // groups.size() is the index the new group is about to get. If the key is already there,
    // try_emplace leaves its value alone, and that value leads to the existing group. The key
    // takes copies of folder and sentence, so both can still be moved into the group below.
    auto [it, added] = byKey.try_emplace({failure.Step, folder, sentence}, groups.size());
    if (added) {
      groups.push_back({{&failure}, std::move(folder), std::move(sentence)});
    } else {
      groups[it->second].Members.push_back(&failure);
    }
  }
  return groups;
}

// The files of a group are named after the folder, so that each can be found.
std::string GroupLine(const FailureGroup& group, const Messages& messages) {
  // A single failure keeps its full path and needs no count.
  if (group.Members.size() == 1) return FailureLine(*group.Members.front(), messages);
  // Only the shown folder becomes "." with a separator. The cut below still uses group.Folder,
  // whose length is 0 here, so names without a folder stay whole.
  std::string folder = group.Folder.empty() ? std::string(".") + kFolderSeparator : group.Folder;
  std::string names;
  for (const FileFailure* member : group.Members) {
    if (!names.empty()) names += messages.Translate(", ");
    // With the folder "in/", three bytes are cut and "in/a.PED" becomes "a.PED". Every member has
    // exactly this folder, since it is part of the group's key.
    names += FileNameText(member->File.substr(group.Folder.size()));
  }
  return FillIn(
      messages.Translate("%1 (%2 files: %3): %4"),
      {FileNameText(folder), std::to_string(group.Members.size()), names, group.Sentence});
}

// Declared here because OutcomeText calls it, while its definition follows at the end.
std::string FailedRunText(const RunOutcome& outcome, const Messages& messages);

// Gives the English key only; NotesRefusalText translates it and adds the notebook and the line.
const char* NotebookFailureEnglish(NotebookFailure failure) {
  switch (failure) {
    case NotebookFailure::Unreadable:
      return TranslateLater("the notebook cannot be read");
    case NotebookFailure::NoName:
      return TranslateLater("no name");
    case NotebookFailure::NameTwice:
      return TranslateLater("a name given before with other contents");
    case NotebookFailure::NotText:
      return TranslateLater("a field that is not text");
    case NotebookFailure::LongMark:
      return TranslateLater("a mark of more than two characters");
  }
  return "";
}

// The notebook and its line, or the file's own failure with the system's reason.
std::string NotesRefusalText(const RunRefusal& refusal, const Messages& messages) {
  if (refusal.NotesLine == 0) {
    return FillIn(messages.Translate("The notebook %1 cannot be read (%2): the run was refused "
                                     "before any work."),
                  {FileNameText(refusal.NotesFile), refusal.NotesDetail});
  }
  std::string problem(messages.Translate(NotebookFailureEnglish(refusal.NotesFailure)));
  if (refusal.NotesFailure == NotebookFailure::NameTwice && !refusal.NotesDetail.empty()) {
    problem = FillIn(messages.Translate("%1 (line %2)"), {problem, refusal.NotesDetail});
  }
  return FillIn(messages.Translate("The notebook %1, line %2: %3: the run was refused before any "
                                   "work."),
                {FileNameText(refusal.NotesFile), std::to_string(refusal.NotesLine), problem});
}

// Why a run did nothing: the notebook cannot be used, the register is in use, or its lock
// file cannot be created.
std::string RefusalText(const RunRefusal& refusal, const Messages& messages) {
  // The order of these tests matters, as the first field that is set decides the sentence. A
  // refusal with a notebook is told as the notebook's, whatever the fields tested later hold.
  if (!refusal.NotesFile.empty()) return NotesRefusalText(refusal, messages);
  // The process is named only when its id is positive; otherwise the next test gives the same
  // reason without it.
  if (refusal.InUse && refusal.HolderPid > 0) {
    return FillIn(messages.Translate("The register %1 is in use by another run (process %2): the "
                                     "run was refused before any work."),
                  {FileNameText(refusal.RegisterFile), std::to_string(refusal.HolderPid)});
  }
  if (refusal.InUse) {
    return FillIn(messages.Translate("The register %1 is in use by another run: the run was "
                                     "refused before any work."),
                  {FileNameText(refusal.RegisterFile)});
  }
  if (!refusal.OutputFolder.empty()) {
    return FillIn(
        messages.Translate("The output folder %1 cannot be created (%2): the run was "
                           "refused before any work."),
        {FileNameText(refusal.OutputFolder), FailureCause(refusal.Kind, refusal.Cause, messages)});
  }
  // With no lock file named, the sentence blames the register's folder. The tests below can
  // therefore count on a LockFile to show.
  if (refusal.LockFile.empty()) {
    return FillIn(
        messages.Translate("The register %1 cannot be written in its folder (%2): the "
                           "run was refused before any work."),
        {FileNameText(refusal.RegisterFile), FailureCause(refusal.Kind, refusal.Cause, messages)});
  }
  // This kind has its own sentence because the general words for it speak of a FIFO, a device or a
  // socket and would not mention a symbolic link.
  if (refusal.Kind == FailureKind::NotRegularFile) {
    return FillIn(messages.Translate("The lock file %1 of the register %2 is a symbolic link or no "
                                     "regular file, which the run does not open: the run was "
                                     "refused before any work."),
                  {FileNameText(refusal.LockFile), FileNameText(refusal.RegisterFile)});
  }
  // The two templates differ only in "opened" and "created". They take the same three values in
  // the same order, so one FillIn serves both.
  const char* english = refusal.LockExisted
                            ? TranslateLater(
                                  "The lock file %1 of the register %2 cannot be "
                                  "opened (%3): the run was refused before any work.")
                            : TranslateLater(
                                  "The lock file %1 of the register %2 cannot be "
                                  "created (%3): the run was refused before any work.");
  return FillIn(messages.Translate(english),
                {FileNameText(refusal.LockFile), FileNameText(refusal.RegisterFile),
                 FailureCause(refusal.Kind, refusal.Cause, messages)});
}

}  // namespace

std::string WorkersNote(const RunOutcome& outcome, const Messages& messages) {
  if (outcome.WorkersStarted >= outcome.Workers) return "";
  return FillIn(messages.Translate("%1 workers were asked for, but the system started only %2: "
                                   "the run went on with them."),
                {std::to_string(outcome.Workers), std::to_string(outcome.WorkersStarted)});
}

// Filled from the inside out: the cause is translated first, then set into the step's template.
// RefusePed with EmptyFile gives "not a PED file: the file is empty". GroupFailures uses the
// result as part of its key, so anything added here that differs from file to file would split the
// groups.
std::string FailureSentence(const FileFailure& failure, const Messages& messages) {
  return FillIn(messages.Translate(StepText(failure.Step)),
                {FailureCause(failure.Kind, failure.Cause, messages)});
}

std::string FailureLine(const FileFailure& failure, const Messages& messages) {
  return FillIn(messages.Translate("%1: %2"),
                {FileNameText(failure.File), FailureSentence(failure, messages)});
}

std::string OutcomeText(const RunOutcome& outcome, const Messages& messages) {
  if (outcome.Value == RunOutcome::Refused) return RefusalText(outcome.Refusal, messages);
  // A cancelled run returns here, so neither its failures nor an index are mentioned.
  if (outcome.Value == RunOutcome::Cancelled) {
    return std::string(messages.Translate("Cancelled by the user."));
  }
  std::string text;
  // Both conditions are needed: a run marked Completed that still lists failures gets the longer
  // text, so they are not hidden.
  if (outcome.Value == RunOutcome::Completed && outcome.Failures.empty()) {
    text = messages.Translate("Completed.");
  } else {
    text = FailedRunText(outcome, messages);
  }
  // Added after either text, so a run with failures names its index too.
  if (!outcome.IndexFile.empty()) {
    text.append("\n").append(
        FillIn(messages.Translate("The index: %1"), {FileNameText(outcome.IndexFile)}));
  }
  return text;
}

std::string ClosingText(const RunOutcome& outcome, const std::string& folder,
                        const Messages& messages) {
  std::string text = OutcomeText(outcome, messages);
  std::string note = WorkersNote(outcome, messages);
  if (!note.empty()) text.append("\n").append(note);
  // Refused and cancelled runs stop here, without a count of reports. The others end with the
  // folder, even when the count is 0.
  if (outcome.Value != RunOutcome::Completed && outcome.Value != RunOutcome::Failed) return text;
  return text.append("\n").append(FillIn(messages.Translate("%1 reports are in %2"),
                                         {std::to_string(outcome.Reports), FileNameText(folder)}));
}

namespace {

std::string FailedRunText(const RunOutcome& outcome, const Messages& messages) {
  // Both numbers come from the outcome and are not worked out from the failures. A failure need
  // not cost a horse its report: a damaged register can be listed under "2 of 2 horses got their
  // report."
  std::string text = FillIn(messages.Translate("%1 of %2 horses got their report."),
                            {std::to_string(outcome.Reports), std::to_string(outcome.Horses)});
  // The list can be empty for a run marked Failed; the heading is then left out with it.
  if (!outcome.Failures.empty()) {
    text.append("\n").append(messages.Translate("These files failed:"));
    for (const FailureGroup& group : GroupFailures(outcome.Failures, messages)) {
      text.append("\n").append(GroupLine(group, messages));
    }
  }
  // Independent of the list above, and last, so that the user learns under which name the damaged
  // file remains.
  if (!outcome.DamagedRegisterKeptAs.empty()) {
    text.append("\n").append(FillIn(messages.Translate("The damaged register was kept as %1."),
                                    {FileNameText(outcome.DamagedRegisterKeptAs)}));
  }
  return text;
}

}  // namespace
