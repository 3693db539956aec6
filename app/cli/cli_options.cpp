#include "app/cli/cli_options.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "app/batch/ped_file_name.h"

namespace fs = std::filesystem;

const char kUsage[] =
    "Usage: corvane [OPTIONS] PATH...\n"
    "Finds the crosses of the pedigrees in PED files and writes one HTML report per horse.\n"
    "PATH is a PED file or a folder whose *.PED files are all taken.\n"
    "\n"
    "  -o, --output DIR      write the reports into DIR, created if missing (default: the\n"
    "                        current folder)\n"
    "      --layout 1|2|3    the layout of the pedigree table (default: 1)\n"
    "      --format plain|css|script\n"
    "                        plain HTML, HTML with a style sheet, or a page drawn by a\n"
    "                        script (default: plain)\n"
    "      --nowrap          do not break horse names in the pedigree table\n"
    "      --no-extract      use the register of equal-blood horses, but do not extend or\n"
    "                        write it\n"
    "      --register FILE   the register of equal-blood horses (default: EqualData.dat in\n"
    "                        the current folder)\n"
    "      --no-index        do not write index.html and index.csv, the pages that\n"
    "                        compare every horse of the run, beside the reports\n"
    "  -q, --quiet           show no progress\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Exit status: 0 completed, 1 completed with failures, 2 usage error, 130 cancelled.\n";

namespace {

class ArgumentList {
 public:
  ArgumentList(int argc, char** argv) : args_(argv + 1, argv + argc) {}

  bool Done() const { return next_ >= args_.size(); }
  std::string Take() { return args_[next_++]; }

  // The value of `option`: the text after "=", else the next argument.
  std::string ValueOf(const std::string& option, const std::string* inlineValue) {
    if (inlineValue != nullptr) return *inlineValue;
    if (Done()) throw UsageError("option " + option + " needs a value");
    return Take();
  }

 private:
  std::vector<std::string> args_;
  size_t next_ = 0;
};

int ParseLayout(const std::string& value) {
  if (value == "1" || value == "2" || value == "3") return value[0] - '1';
  throw UsageError("--layout must be 1, 2 or 3, not '" + value + "'");
}

void ParseFormat(const std::string& value, RunOptions& run) {
  if (value != "plain" && value != "css" && value != "script") {
    throw UsageError("--format must be plain, css or script, not '" + value + "'");
  }
  run.UseCSS = value == "css" ? 1 : 0;
  run.UseDHTML = value == "script" ? 1 : 0;
}

// One option, with its value taken from `inlineValue` ("--output=DIR") or the next argument.
void ParseOption(const std::string& option, const std::string* inlineValue, ArgumentList& args,
                 CliOptions& options) {
  bool takesValue = option == "-o" || option == "--output" || option == "--layout" ||
                    option == "--format" || option == "--register";
  if (!takesValue && inlineValue != nullptr) {
    throw UsageError("option " + option + " takes no value");
  }
  if (option == "-o" || option == "--output") {
    options.Output = args.ValueOf(option, inlineValue);
    if (options.Output.empty()) throw UsageError("option " + option + " needs a folder");
  } else if (option == "--layout") {
    options.Run.OutPattern = ParseLayout(args.ValueOf(option, inlineValue));
  } else if (option == "--format") {
    ParseFormat(args.ValueOf(option, inlineValue), options.Run);
  } else if (option == "--register") {
    options.RegisterFile = args.ValueOf(option, inlineValue);
    if (options.RegisterFile.empty()) throw UsageError("option --register needs a file");
  } else if (option == "--nowrap") {
    options.Run.NOWRAP = 1;
  } else if (option == "--no-extract") {
    options.Run.NotEBCheck = 1;
  } else if (option == "--no-index") {
    options.WriteIndex = false;
  } else if (option == "-q" || option == "--quiet") {
    options.Quiet = true;
  } else if (option == "-h" || option == "--help") {
    options.Help = true;
  } else if (option == "--version") {
    options.Version = true;
  } else {
    throw UsageError("unknown option " + option);
  }
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A PED file of the command line, and the text that tells whether two of them are one file:
// the path with every link resolved. Empty until it is worked out.
struct ListedFile {
  std::string Path;
  std::string Identity;
};

std::string ResolvedPath(const std::string& path) {
  std::error_code error;
  std::string resolved = fs::weakly_canonical(path, error).string();
  return error ? std::string() : resolved;
}

// Every *.PED name of the folder that is not itself a folder, a dangling link included, so
// that a file the run cannot read is named rather than silently left out. A name that is no
// link is the folder's resolved path and the name: the folder is resolved once, not once per
// file with a stat and a readlink for every folder of the path.
void AddFolder(const std::string& folder, std::vector<ListedFile>& files) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) throw UsageError("cannot list the folder " + folder + ": " + error.message());
  std::string resolvedFolder = ResolvedPath(folder);
  for (; it != fs::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    std::error_code ignored;
    if (HasPedExtension(name) && !it->is_directory(ignored)) {
      bool plainFile = !resolvedFolder.empty() && !it->is_symlink(ignored) && !ignored;
      files.push_back({JoinFolder(folder, name),
                       plainFile ? (fs::path(resolvedFolder) / name).string() : std::string()});
    }
  }
  if (error) throw UsageError("cannot list the folder " + folder + ": " + error.message());
}

void AddPath(const std::string& path, std::vector<ListedFile>& files) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    std::string reason = error ? error.message() : "No such file or directory";
    throw UsageError("cannot find " + path + ": " + reason);
  }
  if (fs::is_directory(status)) return AddFolder(path, files);
  if (!HasPedExtension(path)) {
    throw UsageError(path + " is not a PED file: only *.PED files and folders are taken");
  }
  files.push_back({path, {}});
}

// A file named twice (as itself and through its folder) is taken once.
std::vector<std::string> DropRepeatedFiles(std::vector<ListedFile>& listed) {
  std::vector<std::string> files;
  std::unordered_set<std::string> seen;
  for (ListedFile& file : listed) {
    if (file.Identity.empty()) file.Identity = ResolvedPath(file.Path);
    if (file.Identity.empty()) file.Identity = file.Path;
    if (seen.insert(std::move(file.Identity)).second) files.push_back(std::move(file.Path));
  }
  return files;
}

void RefuseSharedReports(const std::vector<std::string>& files) {
  std::map<std::string, std::string> byReport;
  for (const std::string& file : files) {
    auto [it, added] = byReport.emplace(ReportFileName(file), file);
    if (!added) {
      throw UsageError(it->second + " and " + file + " would both write the report " + it->first);
    }
  }
}

}  // namespace

CliOptions ParseCommandLine(int argc, char** argv) {
  CliOptions options;
  ArgumentList args(argc, argv);
  bool optionsEnded = false;
  while (!args.Done()) {
    std::string arg = args.Take();
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.Paths.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      std::string value = arg.substr(eq + 1);
      ParseOption(arg.substr(0, eq), &value, args, options);
    } else {
      ParseOption(arg, nullptr, args, options);
    }
  }
  if (!options.Help && !options.Version && options.Paths.empty()) {
    throw UsageError("no PATH given");
  }
  return options;
}

std::vector<std::string> CollectPedFiles(const std::vector<std::string>& paths) {
  std::vector<ListedFile> listed;
  for (const std::string& path : paths) AddPath(path, listed);
  std::vector<std::string> files = DropRepeatedFiles(listed);
  if (files.empty()) {
    throw UsageError("出力するデータを１件以上指定してください。 (no *.PED file in " +
                     paths.front() + (paths.size() > 1 ? " and the other paths)" : ")"));
  }
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return PedFileNameLess(a, b); });
  RefuseSharedReports(files);
  return files;
}

std::string PrepareOutputFolder(const std::string& output) {
  if (output.empty()) return "";
  std::error_code error;
  fs::create_directories(output, error);
  if (error) throw UsageError("cannot create the output folder " + output + ": " + error.message());
  if (!fs::is_directory(output, error)) {
    throw UsageError("the output folder " + output + " is not a folder");
  }
  return output.back() == '/' ? output : output + "/";
}

void CheckRegisterFile(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw UsageError("the register " + path + " is a folder, not a file");
  }
}
