// corvane: one batch run over the PED files of the command line.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/outcome_text.h"
#include "app/cli/cli_host.h"
#include "app/cli/cli_options.h"

namespace {

constexpr int kExitCompleted = 0;
constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;

std::atomic<bool> cancelRequested{false};

// Ctrl-C is the cancel command, answered between two units. A second Ctrl-C ends the
// program at once: the handler is used only once.
void OnInterrupt(int) { cancelRequested.store(true); }

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

std::string StartFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  if (error || folder.empty()) return "";
  return folder.back() == '/' ? folder : folder + "/";
}

ProgressStyle ChooseProgressStyle(bool quiet) {
  if (quiet) return ProgressStyle::None;
  return ::isatty(STDERR_FILENO) ? ProgressStyle::Terminal : ProgressStyle::Lines;
}

int ReportOutcome(const RunOutcome& outcome, bool quiet) {
  for (const FileFailure& failure : outcome.Failures) {
    std::fprintf(stderr, "corvane: %s\n", FailureMessage(failure).c_str());
  }
  if (!outcome.DamagedRegisterKeptAs.empty()) {
    std::fprintf(stderr, "corvane: the damaged register was kept as %s\n",
                 outcome.DamagedRegisterKeptAs.c_str());
  }
  std::string message = OutcomeMessage(outcome.Value);
  switch (outcome.Value) {
    case RunOutcome::Completed:
      if (!quiet) std::printf("%s\n", message.c_str());
      return kExitCompleted;
    case RunOutcome::Cancelled:
      std::fprintf(stderr, "%s\n", message.c_str());
      return kExitCancelled;
    default:
      std::fprintf(stderr, "%s\n", message.c_str());
      return kExitFailures;
  }
}

int Run(const CliOptions& options) {
  std::vector<std::string> files = CollectPedFiles(options.Paths);
  BatchSettings settings;
  settings.Destination = PrepareOutputFolder(options.Output);
  settings.StartFolder = StartFolder();
  // Relative to the current folder, which is the start folder; so messages name it as given.
  settings.RegisterFile = options.RegisterFile.empty() ? "EqualData.dat" : options.RegisterFile;
  CheckRegisterFile(settings.RegisterFile);
  settings.Options = &options.Run;
  settings.WriteIndex = options.WriteIndex;

  CliRunHost host(std::move(files), ChooseProgressStyle(options.Quiet), stderr);
  InstallInterruptHandler();
  return ReportOutcome(RunBatch(settings, host, cancelRequested), options.Quiet);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CliOptions options = ParseCommandLine(argc, argv);
    if (options.Help) {
      std::fputs(kUsage, stdout);
      return kExitCompleted;
    }
    if (options.Version) {
      std::puts("Corvane Ver 0.4α");
      return kExitCompleted;
    }
    return Run(options);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "corvane: %s\nTry 'corvane --help' for more information.\n", error.what());
    return kExitUsage;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "corvane: %s\n", error.what());
    return kExitFailures;
  }
}
