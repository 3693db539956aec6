/*
 * Turns the command line into CliOptions and its paths into the sorted list of PED files that a
 * run takes. ParseCommandLine goes through the arguments from left to right and checks how they
 * combine once all are read; CollectRunFiles then expands the paths, using the mating that
 * MatingsOf derives from the same options. A path that gives no file is kept as a failure beside
 * the files found, and the run is refused if no file remains. Mistakes of usage are thrown as
 * UsageError, an unusable output folder or register as SetUpError. Nothing here creates or writes
 * a file.
 */
#include "app/cli/cli_options.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "app/batch/outcome_text.h"
#include "app/batch/ped_file_name.h"
#include "platform/file_system.h"

namespace fs = std::filesystem;

// The help, one piece per paragraph or option, so that an option added later is one entry
// more in the catalogue.
constexpr const char* kUsagePieces[] = {
    TranslateLater("Usage: corvane [OPTIONS] PATH...\n"),
    TranslateLater("       corvane --dam FILE [OPTIONS] SIRE...\n"
                   "       corvane --sire FILE [OPTIONS] DAM...\n"),
    TranslateLater("Finds the crosses of the pedigrees in PED files and writes one HTML report "
                   "per horse.\nPATH is a PED file or a folder whose *.PED files are all taken.\n"),
    "\n",
    TranslateLater("      --sire FILE       plan the foal of the stallion of this PED file with "
                   "each mare\n                        of the PATHs; each report is "
                   "SIRExDAM.html\n"),
    TranslateLater("      --dam FILE        plan the foal of the mare of this PED file with each "
                   "stallion\n                        of the PATHs; with --sire and no PATH, the "
                   "one foal of the two\n"),
    TranslateLater("  -o, --output DIR      write the reports into DIR, created if missing "
                   "(default: the\n                        current folder)\n"),
    TranslateLater("      --layout 1|2|3    the layout of the pedigree table (default: 1)\n"),
    TranslateLater("      --format plain|css|script\n                        plain HTML, HTML "
                   "with a style sheet, or a page drawn by a\n                        script "
                   "(default: plain)\n"),
    TranslateLater("      --nowrap          do not break horse names in the pedigree table\n"),
    TranslateLater("      --classic         write the reports as earlier versions did, without the "
                   "section\n                        of figures (inbreeding, completeness ...)\n"),
    TranslateLater("      --notes FILE      the breeder's notebook of key ancestors: their marks "
                   "in every\n                        pedigree and their tags in the analysis "
                   "table\n"),
    TranslateLater("      --no-extract      use the register of equal-blood horses, but do not "
                   "extend or\n                        write it\n"),
    TranslateLater("      --register FILE   the register of equal-blood horses (default: "
                   "EqualData.dat in\n                        the current folder)\n"),
    TranslateLater("      --no-index        do not write the index beside the reports, the pages "
                   "that\n                        compare every horse of the run (index.html "
                   "and .csv,\n                        or NAME-matings.html and .csv for "
                   "matings)\n"),
    TranslateLater("  -j, --jobs N          read and analyse on N workers (default: one per "
                   "core the\n                        program may use); the output is the same "
                   "for every N.\n                        At most one worker per PED file, and "
                   "one per 6 files\n                        the program may open (ulimit -n) "
                   "beyond 24\n"),
    TranslateLater("  -q, --quiet           show no progress\n"),
    TranslateLater("  -h, --help            show this help and exit\n"),
    TranslateLater("      --version         show the version and exit\n"),
    "\n",
    TranslateLater("Exit status: 0 completed, 1 completed with failures, 2 usage error, 3 "
                   "refused, 130 cancelled.\n"),
    TranslateLater("A run that would extend the register is refused before any work while "
                   "another run\nextends it, or when the register's folder cannot take it.\n"),
    TranslateLater("A run is also refused when its output folder cannot be created, when the "
                   "register is\na folder, and when memory runs out.\n"),
};

std::string UsageText(const Messages& messages) {
  // The pieces are joined with nothing between them, so a piece and its translation must both
  // bring their own line feeds.
  std::string text;
  for (const char* piece : kUsagePieces) text += messages.Translate(piece);
  return text;
}

namespace {

// Translates first and fills in the values afterwards, so `english` must be the catalogue's text
// with its %1, %2 still in place. It does not return: callers carry on below it as if the refused
// case were gone.
[[noreturn]] void Refuse(const Messages& messages, std::string_view english,
                         std::initializer_list<std::string_view> values = {}) {
  throw UsageError(FillIn(messages.Translate(english), values));
}

// A cursor over the arguments, passed by reference from ParseCommandLine to ParseOption, so that
// an argument taken as an option's value is not met again as a path. The arguments are copied, but
// the messages are referred to and must outlive the list.
class ArgumentList {
 public:
  ArgumentList(const std::vector<std::string>& args, const Messages& messages)
      : args_(args), messages_(messages) {}

  bool Done() const { return next_ >= args_.size(); }
  // Must be called only while Done() is false; the index is not checked here.
  std::string Take() { return args_[next_++]; }

  // The value of `option`: the text after "=", else the next argument.
  std::string ValueOf(const std::string& option, const std::string* inlineValue) {
    // A null pointer means that no value was attached, an empty string that it was attached and
    // empty: "--output=" yields "" here instead of swallowing the next argument, and ParseOption
    // then refuses it.
    if (inlineValue != nullptr) return *inlineValue;
    if (Done()) throw UsageError(FillIn(messages_.Translate("option %1 needs a value"), {option}));
    // The next argument is taken whatever it looks like: "-o -q" names the folder "-q" and does
    // not make the run quiet.
    return Take();
  }

  const Messages& Texts() const { return messages_; }

 private:
  std::vector<std::string> args_;
  size_t next_ = 0;
  const Messages& messages_;
};

// Accepts one to four digits, a length at which std::stoi cannot overflow. Whatever fails the test
// leaves `jobs` at 0 and is refused together with a typed 0: "12345", "-1" and "" end there, while
// "0008" gives 8.
int ParseJobs(const std::string& value, const Messages& messages) {
  int jobs = 0;
  bool digits =
      !value.empty() && value.size() <= 4 &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) jobs = std::stoi(value);
  if (jobs < 1) {
    throw UsageError(
        FillIn(messages.Translate("--jobs must be a number from 1 to 9999, not '%1'"), {value}));
  }
  return jobs;
}

int ParseLayout(const std::string& value, const Messages& messages) {
  // The command line counts layouts from 1 and OutPattern from 0, so "3" gives 2. The comparison
  // with whole strings keeps out "12" and "1 ".
  if (value == "1" || value == "2" || value == "3") return value[0] - '1';
  throw UsageError(FillIn(messages.Translate("--layout must be 1, 2 or 3, not '%1'"), {value}));
}

void ParseFormat(const std::string& value, RunOptions& run, const Messages& messages) {
  if (value != "plain" && value != "css" && value != "script") {
    throw UsageError(
        FillIn(messages.Translate("--format must be plain, css or script, not '%1'"), {value}));
  }
  // Both switches are written for every format, so the last --format wins: "--format css --format
  // plain" leaves both at 0, and the two are not set together.
  run.UseCSS = value == "css" ? 1 : 0;
  run.UseDHTML = value == "script" ? 1 : 0;
}

// One option, with its value taken from `inlineValue` ("--output=DIR") or the next argument.
void ParseOption(const std::string& option, const std::string* inlineValue, ArgumentList& args,
                 CliOptions& options) {
  const Messages& messages = args.Texts();
  // An option whose branch below calls ValueOf must be listed here too, or its attached form would
  // be refused: "--jobs=4" passes because "--jobs" is in the list, "--quiet=1" does not.
  bool takesValue = option == "-o" || option == "--output" || option == "--layout" ||
                    option == "--format" || option == "--register" || option == "--notes" ||
                    option == "--sire" || option == "--dam" || option == "-j" || option == "--jobs";
  if (!takesValue && inlineValue != nullptr) {
    Refuse(messages, "option %1 takes no value", {option});
  }
  if (option == "-o" || option == "--output") {
    options.Output = args.ValueOf(option, inlineValue);
    if (options.Output.empty()) Refuse(messages, "option %1 needs a folder", {option});
  } else if (option == "--layout") {
    options.Run.OutPattern = ParseLayout(args.ValueOf(option, inlineValue), messages);
  } else if (option == "--format") {
    ParseFormat(args.ValueOf(option, inlineValue), options.Run, messages);
  } else if (option == "--register") {
    options.RegisterFile = args.ValueOf(option, inlineValue);
    if (options.RegisterFile.empty()) Refuse(messages, "option --register needs a file");
  } else if (option == "--notes") {
    options.NotesFile = args.ValueOf(option, inlineValue);
    if (options.NotesFile.empty()) Refuse(messages, "option --notes needs a file");
  } else if (option == "--sire" || option == "--dam") {
    // The reference picks the field to fill, so both parents share one check for an empty name.
    std::string& file = option == "--sire" ? options.Sire : options.Dam;
    file = args.ValueOf(option, inlineValue);
    if (file.empty()) Refuse(messages, "option %1 needs a PED file", {option});
  } else if (option == "-j" || option == "--jobs") {
    options.Jobs = ParseJobs(args.ValueOf(option, inlineValue), messages);
  } else if (option == "--nowrap") {
    options.Run.NOWRAP = 1;
  } else if (option == "--classic") {
    options.Run.Classic = 1;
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
    Refuse(messages, "unknown option %1", {option});
  }
}

// `folder` must not be empty, since its last character is looked at. A folder typed with its
// separator at the end does not get a second one.
std::string JoinFolder(const std::string& folder, const std::string& name) {
  return IsFolderSeparator(folder.back()) ? folder + name : folder + kFolderSeparator + name;
}

// A PED file of the command line, and the text that tells whether two of them are one file:
// the path with every link resolved. Empty until it is worked out.
struct ListedFile {
  std::string Path;
  std::string Identity;
};

// An empty result means that the path could not be resolved, and callers fall back on something
// else. weakly_canonical also accepts a path whose last parts do not exist, where canonical would
// report an error.
std::string ResolvedPath(const std::string& path) {
  std::error_code error;
  std::string resolved = PathText(fs::weakly_canonical(PathOf(path), error));
  return error ? std::string() : resolved;
}

// Every *.PED name of the folder that is not itself a folder, a dangling link included, so
// that a file the run cannot read is named rather than silently left out. A name that is no
// link is the folder's resolved path and the name: the folder is resolved once, not once per
// file with a stat and a readlink for every folder of the path. False when the folder cannot
// be listed to its end.
bool AddFolder(const std::string& folder, std::vector<ListedFile>& files, std::error_code& error) {
  fs::directory_iterator it(PathOf(folder), error);
  if (error) return false;
  std::string resolvedFolder = ResolvedPath(folder);
  // increment(error) reports a failure through `error` where ++ would throw. A failed step makes
  // the iterator equal to the end, so the loop stops and the return below tells this from a
  // complete listing; the files found before it stay in `files`.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    std::string name = PathText(it->path().filename());
    std::error_code ignored;
    if (HasPedExtension(name) && !it->is_directory(ignored)) {
      // The order matters: is_symlink sets `ignored` anew, and only then is it tested. For a link,
      // or a name whose kind cannot be told, the identity stays empty and DropRepeatedFiles
      // resolves the full path.
      bool plainFile = !resolvedFolder.empty() && !it->is_symlink(ignored) && !ignored;
      files.push_back(
          {JoinFolder(folder, name), plainFile ? JoinFolder(resolvedFolder, name) : std::string()});
    }
  }
  return !error;
}

// Takes a portable errno number, which is why callers pass the value of default_error_condition()
// and not the raw system code. ENOTDIR counts as not found because a part of the path that should
// be a folder is something else.
FailureKind KindOfErrno(int osError) {
  switch (osError) {
    case ENOENT:
    case ENOTDIR:
      return FailureKind::FileNotFound;
    case EACCES:
    case EPERM:
      return FailureKind::AccessDenied;
    default:
      return FailureKind::Other;
  }
}

// `cause` is the system's own message, left empty where no system error lies behind the failure,
// as for a wrong extension.
FileFailure PathFailure(const std::string& path, FailureKind kind, std::string cause = {}) {
  return {RunStep::TakePath, path, std::move(cause), kind};
}

// The path's PED files, or the failure that says why it gives none.
void AddPath(const std::string& path, std::vector<ListedFile>& files,
             std::vector<FileFailure>& failures) {
  std::error_code error;
  fs::file_status status = fs::status(PathOf(path), error);
  if (!fs::exists(status)) {
    // A status of "not found" may come without an error code; one is supplied so that the failure
    // below has a kind and a message.
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    failures.push_back(PathFailure(path, KindOfErrno(error.default_error_condition().value()),
                                   error.default_error_condition().message()));
    return;
  }
  if (fs::is_directory(status)) {
    // `files` already holds what earlier paths gave, so the size before and after tells whether
    // this folder added anything. A folder that fails while being listed is reported with the
    // system's error, not as one without PED files.
    size_t before = files.size();
    if (!AddFolder(path, files, error)) {
      failures.push_back(PathFailure(path, KindOfErrno(error.default_error_condition().value()),
                                     error.default_error_condition().message()));
    } else if (files.size() == before) {
      failures.push_back(PathFailure(path, FailureKind::NoPedInFolder));
    }
    return;
  }
  // Tested after the folder case, so a folder needs no PED extension, and after the existence
  // test, so a missing "x.txt" is reported as not found and not as wrongly named.
  if (!HasPedExtension(path)) return failures.push_back(PathFailure(path, FailureKind::NotPedName));
  files.push_back({path, {}});
}

// A file named twice (as itself and through its folder) is taken once.
std::vector<std::string> DropRepeatedFiles(std::vector<ListedFile>& listed) {
  std::vector<std::string> files;
  std::unordered_set<std::string> seen;
  for (ListedFile& file : listed) {
    // Only paths that AddFolder could not settle are resolved here. A path that cannot be resolved
    // stands for itself: the same spelling twice is still dropped, but two spellings of it count
    // as two files.
    if (file.Identity.empty()) file.Identity = ResolvedPath(file.Path);
    if (file.Identity.empty()) file.Identity = file.Path;
    // insert gives true for the first file of an identity, so the spelling that came first is
    // kept. With the paths "a.PED" and ".", the folder's entry for the same file is dropped and
    // "a.PED" stays.
    if (seen.insert(std::move(file.Identity)).second) files.push_back(std::move(file.Path));
  }
  return files;
}

void RefuseSharedReports(const std::vector<std::string>& files, const Messages& messages,
                         const std::function<std::string(std::string_view)>& reportOf) {
  // The values are views into `files`, which must stay unchanged while the map is in use.
  std::unordered_map<std::string, std::string_view> byReport;
  byReport.reserve(files.size());
  for (const std::string& file : files) {
    // emplace leaves an existing entry alone, so on a clash `it->second` is still the earlier file
    // and the message can name both.
    auto [it, added] = byReport.emplace(reportOf(file), file);
    if (!added) {
      Refuse(messages, "%1 and %2 would both write the report %3", {it->second, file, it->first});
    }
  }
}

// Each path's failure on a line of its own, then why nothing runs.
[[noreturn]] void RefuseEmptyRun(const std::vector<FileFailure>& failures,
                                 const Messages& messages) {
  std::string text;
  for (const FileFailure& failure : failures) text += FailureLine(failure, messages) + "\n";
  text += messages.Translate("no PATH gives a PED file");
  throw UsageError(text);
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& arguments, const Messages& messages) {
  CliOptions options;
  ArgumentList args(arguments, messages);
  // Set by "--": every argument after it is a path, so a file whose name begins with a dash can be
  // given.
  bool optionsEnded = false;
  while (!args.Done()) {
    std::string arg = args.Take();
    // The size test makes a lone "-" and an empty argument paths, and keeps arg[0] from being read
    // in an empty string.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.Paths.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      // The split is at the first "=", so "--output=a=b" gives the value "a=b".
      std::string value = arg.substr(eq + 1);
      ParseOption(arg.substr(0, eq), &value, args, options);
    } else if (arg.size() > 2 && (arg.starts_with("-j") || arg.starts_with("-o"))) {
      // A short option's value may follow it at once, as in "-j4".
      std::string value = arg.substr(2);
      // "-j4" becomes the option "-j" with the value "4". Other short options cannot be run
      // together: "-qh" goes to the branch below and is refused as unknown.
      ParseOption(arg.substr(0, 2), &value, args, options);
    } else {
      ParseOption(arg, nullptr, args, options);
    }
  }
  // Leaves before the checks of combinations, so that --help needs no PATH. The whole line has
  // been parsed by then, so a malformed option is refused even beside --help.
  if (options.Help || options.Version) return options;
  bool oneMating = !options.Sire.empty() && !options.Dam.empty();
  if (oneMating && !options.Paths.empty()) {
    Refuse(messages, "--sire and --dam together make one mating and take no PATH");
  }
  // One parent alone still needs a PATH for the other side of the mating; only the two together do
  // without.
  if (!oneMating && options.Paths.empty()) Refuse(messages, "no PATH given");
  // The classic reports show nothing of a notebook: both together are a mistake.
  if (!options.NotesFile.empty() && options.Run.Classic != 0) {
    Refuse(messages, "--notes and --classic cannot be used together");
  }
  return options;
}

CollectedFiles CollectPedFiles(const std::vector<std::string>& paths, const Messages& messages) {
  return CollectPedFiles(paths, messages,
                         [](std::string_view file) { return ReportFileName(file); });
}

CollectedFiles CollectPedFiles(const std::vector<std::string>& paths, const Messages& messages,
                               const std::function<std::string(std::string_view)>& reportOf) {
  std::vector<ListedFile> listed;
  CollectedFiles collected;
  // The order of the steps matters. Repeated files go first, or a file named twice would clash
  // with itself over its report. Sorting makes the result independent of the order in which a
  // folder lists its names, which is unspecified, and comes before RefuseSharedReports, whose map
  // looks into the list.
  for (const std::string& path : paths) AddPath(path, listed, collected.Failures);
  collected.Files = DropRepeatedFiles(listed);
  // The run goes on with the files found even when some paths failed; those failures are returned
  // with them. Without any file, they become the text of the refusal.
  if (collected.Files.empty()) RefuseEmptyRun(collected.Failures, messages);
  SortPedFileNames(collected.Files);
  RefuseSharedReports(collected.Files, messages, reportOf);
  return collected;
}

// The flag is true when the fixed parent is the sire. With both parents given the sire is the
// fixed one, and CollectRunFiles relies on this when it returns the dam as the other.
std::optional<MatingSettings> MatingsOf(const CliOptions& options) {
  if (!options.Sire.empty()) return MatingSettings{options.Sire, true};
  if (!options.Dam.empty()) return MatingSettings{options.Dam, false};
  return std::nullopt;
}

CollectedFiles CollectRunFiles(const CliOptions& options,
                               const std::optional<MatingSettings>& matings,
                               const Messages& messages) {
  if (!matings) return CollectPedFiles(options.Paths, messages);
  // The dam is the run's single file here and is returned as typed, without going through AddPath,
  // so the list of failures is empty.
  if (!options.Sire.empty() && !options.Dam.empty()) return {{options.Dam}, {}};
  // Reports are named after the mating, so a clash is judged by MatingReportFileName and not by
  // the name an ordinary run would give.
  return CollectPedFiles(options.Paths, messages, [&matings](std::string_view file) {
    return MatingReportFileName(*matings, file);
  });
}

// Gives a prefix to put straight before a report's name: "" for the current folder, otherwise the
// folder ending in a separator. It does not create the folder; a missing one passes, and only an
// existing path that is no folder is refused.
std::string PrepareOutputFolder(const std::string& output, const Messages& messages) {
  if (output.empty()) return "";
  std::error_code error;
  if (fs::exists(PathOf(output), error) && !fs::is_directory(PathOf(output), error)) {
    throw SetUpError(FillIn(messages.Translate("the output folder %1 is not a folder"), {output}));
  }
  return IsFolderSeparator(output.back()) ? output : output + kFolderSeparator;
}

// A register that does not exist passes, as does a path that cannot be examined, since
// is_directory is then false.
void CheckRegisterFile(const std::string& path, const Messages& messages) {
  std::error_code error;
  if (fs::is_directory(PathOf(path), error)) {
    throw SetUpError(FillIn(messages.Translate("the register %1 is a folder, not a file"), {path}));
  }
}
