// corvane: one batch run over the PED files of the command line.
#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/outcome_text.h"
#include "app/cli/cli_host.h"
#include "app/cli/cli_options.h"
#include "app/messages/messages.h"
#include "corvane_version.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/message_locale.h"
#include "platform/visible_text.h"

namespace {

// Scripts can tell the results apart by these values: 1 means the run itself reported a failure, 2
// a wrong command line, 3 that set-up stopped the work or the run was refused.
constexpr int kExitCompleted = 0;
constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;
// 128 plus 2, the number of SIGINT, which is what shells report for a program ended by Ctrl-C.
constexpr int kExitCancelled = 130;

// Ctrl-C is the cancel command, answered between two units; a second one ends the program.
std::atomic<bool> cancelRequested{false};

// Standard error is the stream tested because the progress goes there; redirecting standard output
// does not change the style.
ProgressStyle ChooseProgressStyle(bool quiet) {
  if (quiet) return ProgressStyle::None;
  return IsTerminal(stderr) ? ProgressStyle::Terminal : ProgressStyle::Lines;
}

// Each line of `text` after the program's name, on standard error; a line may quote what was
// given on the command line, so its control characters are shown as symbols.
void PrintError(const std::string& text) {
  size_t start = 0;
  // With "a\nb" the passes start at 0 and 2, and the next start, 4, is past the size of 3. Because
  // of the <=, an empty text still gives one line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = VisibleText(std::string_view(text).substr(start, end - start));
    std::fprintf(stderr, "corvane: %s\n", line.c_str());
    start = end + 1;
  }
}

// Turns the outcome into the exit status. `quiet` holds back only the text of a run without
// failures; the workers' note and the other texts still go to standard error.
int ReportOutcome(const RunOutcome& outcome, bool quiet, const Messages& messages) {
  std::string note = WorkersNote(outcome, messages);
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  std::string text = OutcomeText(outcome, messages);
  switch (outcome.Value) {
    case RunOutcome::Completed:
      if (outcome.Failures.empty()) {
        if (!quiet) std::printf("%s\n", text.c_str());
        return kExitCompleted;
      }
      // A completed run with failed files leaves the switch here and ends like a failed one, with
      // status 1.
      break;
    case RunOutcome::Cancelled:
      std::fprintf(stderr, "%s\n", text.c_str());
      return kExitCancelled;
    case RunOutcome::Refused:
      std::fprintf(stderr, "%s\n", text.c_str());
      return kExitRefused;
    default:
      break;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  return kExitFailures;
}

int Run(const CliOptions& options, const Messages& messages) {
  std::optional<MatingSettings> matings = MatingsOf(options);
  CollectedFiles collected = CollectRunFiles(options, matings, messages);
  BatchSettings settings;
  settings.Destination = PrepareOutputFolder(options.Output, messages);
  settings.StartFolder = CurrentFolder();
  // Relative to the current folder, which is the start folder; so messages name it as given.
  settings.RegisterFile = options.RegisterFile.empty() ? "EqualData.dat" : options.RegisterFile;
  CheckRegisterFile(settings.RegisterFile, messages);
  // Only a pointer is kept, so `options` must outlive RunBatch; it lives in main until Run has
  // returned.
  settings.Options = &options.Run;
  settings.NotesFile = options.NotesFile;
  settings.WriteIndex = options.WriteIndex;
  settings.Texts = messages;
  settings.PathFailures = std::move(collected.Failures);
  // Moved only now, because CollectRunFiles above still needed the matings.
  settings.Matings = std::move(matings);
  settings.Jobs = options.Jobs;
  settings.MakeDestination = true;

  CliRunHost host(std::move(collected.Files), ChooseProgressStyle(options.Quiet), stderr, messages);
  CancelOnInterrupt(cancelRequested);
  return ReportOutcome(RunBatch(settings, host, cancelRequested), options.Quiet, messages);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardStreams();
  IgnoreFileSizeSignal();
  // Built outside the try block, so that the handlers below can still translate their messages.
  const Messages messages(ChooseLanguage(SetMessageLocaleFromEnvironment(), PreferredLanguages()));
  try {
    CliOptions options = ParseCommandLine(CommandLineArguments(argc, argv), messages);
    // Help is tested first, so it wins when both are asked for; either one returns before Run
    // touches a folder.
    if (options.Help) {
      std::fputs(UsageText(messages).c_str(), stdout);
      return kExitCompleted;
    }
    if (options.Version) {
      std::puts(CORVANE_VERSION_TEXT);
      return kExitCompleted;
    }
    return Run(options, messages);
  } catch (const UsageError& error) {
    PrintError(error.what());
    std::fprintf(
        stderr, "%s\n",
        std::string(messages.Translate("Try 'corvane --help' for more information.")).c_str());
    return kExitUsage;
  } catch (const SetUpError& error) {
    PrintError(error.what());
    return kExitRefused;
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so this handler has to come before the general one;
    // after it, the status would be 1 instead of 3.
    PrintError(std::string(messages.Translate("out of memory")));
    return kExitRefused;
  } catch (const std::exception& error) {
    PrintError(error.what());
    return kExitFailures;
  }
}
