// The command line of corvane: options, and the PED files that its paths name.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/mating_plan.h"
#include "app/batch/run_host.h"
#include "app/messages/messages.h"
#include "report/run_options.h"

// A command line that cannot be run; the message says why, in the user's language, in one or
// more lines.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What keeps a run from starting that is not the command line's fault, such as an output
// folder that cannot be created.
class SetUpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CliOptions {
  std::vector<std::string> Paths;
  // The PED files of a run of matings: one of them with the Paths as the other parents, or
  // both without Paths for one mating. Empty for a plain run.
  std::string Sire;
  std::string Dam;
  std::string Output;        // empty: the current folder
  std::string RegisterFile;  // empty: EqualData.dat in the current folder
  std::string NotesFile;     // the breeder's notebook; empty: none
  RunOptions Run;
  bool WriteIndex = true;  // index.html and index.csv beside the reports
  int Jobs = 0;            // the run's workers; 0: one per core the process may use
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
};

// `arguments` without the program's name.
CliOptions ParseCommandLine(const std::vector<std::string>& arguments, const Messages& messages);

struct CollectedFiles {
  std::vector<std::string> Files;     // in the order of the file list
  std::vector<FileFailure> Failures;  // the paths that gave no PED file, in their order
};

// The PED files of the paths, each once. A folder gives all its *.PED files; a path that is
// missing, another file or a folder without PED files is a failure of its own. Refuses a
// command line whose paths give no PED file at all, and two files that would write one
// report.
CollectedFiles CollectPedFiles(const std::vector<std::string>& paths, const Messages& messages);
// The same, with the report of a file named by `reportOf`.
CollectedFiles CollectPedFiles(const std::vector<std::string>& paths, const Messages& messages,
                               const std::function<std::string(std::string_view)>& reportOf);

// The run of matings that the options ask for; nothing for a plain run. With --sire and
// --dam together, the sire is the fixed parent and the dam the one other.
std::optional<MatingSettings> MatingsOf(const CliOptions& options);

// The files of the run: the PED files of the paths, or the dam of one mating.
CollectedFiles CollectRunFiles(const CliOptions& options,
                               const std::optional<MatingSettings>& matings,
                               const Messages& messages);

// The output folder's text ("" or ending in a folder separator), which the run makes once it
// is allowed. Raises SetUpError when a file that is no folder has its name.
std::string PrepareOutputFolder(const std::string& output, const Messages& messages);

// Refuses a register path that names a folder.
void CheckRegisterFile(const std::string& path, const Messages& messages);

// The text of --help.
std::string UsageText(const Messages& messages);
