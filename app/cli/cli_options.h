// The command line of corvane: options, and the PED files that its paths name.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "report/run_options.h"

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CliOptions {
  std::vector<std::string> Paths;
  std::string Output;        // empty: the current folder
  std::string RegisterFile;  // empty: EqualData.dat in the current folder
  RunOptions Run;
  bool WriteIndex = true;  // index.html and index.csv beside the reports
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
};

CliOptions ParseCommandLine(int argc, char** argv);

// The PED files of the paths, each once, in the order of the file list. A folder gives all
// its *.PED files; any other file is refused. Refuses two files that would write one report.
std::vector<std::string> CollectPedFiles(const std::vector<std::string>& paths);

// Creates the output folder when it is missing; returns its folder text ("" or ending in "/").
std::string PrepareOutputFolder(const std::string& output);

// Refuses a register path that names a folder.
void CheckRegisterFile(const std::string& path);

extern const char kUsage[];
