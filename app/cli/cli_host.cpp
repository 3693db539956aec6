#include "app/cli/cli_host.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"
#include "platform/file_name_text.h"
#include "platform/file_system.h"
#include "platform/visible_text.h"

namespace {

constexpr int kBarWidth = 20;

// The status on one line: its line feed and the spaces that begin the next line become one
// space (" から" begins the second line of the extraction's status), and nothing trails.
std::string OneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      line += text[i];
      continue;
    }
    line += ' ';
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The files of a stage at which a line says how far it has come: the first, and each that
// ends a tenth of the stage.
bool EndsATenth(int file, int files) {
  long long n = file + 1;
  return n == 1 || (n * 10) / files != ((n - 1) * 10) / files;
}

// Cuts UTF-8 text to `columns` terminal columns, counting the characters from U+1100 on as
// two columns: near enough for the Japanese of the status texts.
std::string FitColumns(const std::string& utf8, int columns) {
  size_t i = 0;
  while (i < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    int width = lead < 0xE1 ? 1 : 2;
    if (width > columns) break;
    columns -= width;
    i += length;
  }
  return utf8.substr(0, std::min(i, utf8.size()));
}

}  // namespace

CliRunHost::CliRunHost(std::vector<std::string> files, ProgressStyle style, std::FILE* out,
                       const Messages& messages)
    : files_(std::move(files)), style_(style), out_(out), messages_(messages) {}

void CliRunHost::SetProgressRange(int maximum) {
  maximum_ = maximum;
  position_ = 0;
  Redraw();
}

void CliRunHost::StepProgress() {
  ++position_;
  Redraw();
}

void CliRunHost::SetStatusText(const std::string& utf8) {
  if (style_ == ProgressStyle::None) return;  // four texts a horse, none of them shown
  status_ = utf8;
  statusCount_ = fileCount_;
  statusShown_ = false;
  Redraw();
}

int CliRunHost::NextSelected(int afterIndex) const {
  int next = afterIndex + 1;
  return next < SelectedCount() ? next : -1;
}

void CliRunHost::UnitBegins(const RunUnit& unit) {
  stageFile_ = unit.File;
  stageFiles_ = unit.FileCount;
  // A quiet run shows no count, and the text would be made for each stage of every horse.
  if (unit.File < 0 || style_ == ProgressStyle::None) return;
  fileCount_ = std::to_string(unit.File + 1) + "/" + std::to_string(unit.FileCount);
}

// A line for the set-up and the finish, and for a file stage one at its first file and at
// every tenth of it: a log of a large run stays a few dozen lines.
void CliRunHost::UnitEnds(const RunUnit& unit) {
  if (unit.File < 0) {
    ShowPendingStatus();
  } else if (style_ == ProgressStyle::Lines && EndsATenth(unit.File, unit.FileCount)) {
    std::fprintf(out_, "%s %s\n", fileCount_.c_str(), StageName(unit.Stage).c_str());
  }
  statusShown_ = true;
  fileCount_.clear();
  stageFile_ = -1;
}

std::string CliRunHost::StageName(RunStage stage) const {
  switch (stage) {
    case RunStage::Read:
      return std::string(messages_.Translate("Reading the PED files"));
    case RunStage::Extract:
      return std::string(messages_.Translate("Extracting the equal-blood horses of every horse"));
    case RunStage::Analyze:
      return std::string(messages_.Translate("Analysing the crosses and writing the reports"));
    case RunStage::SetUp:
    case RunStage::Finish:
      break;
  }
  return "";
}

void CliRunHost::EndRun(const RunOutcome& /*outcome*/) {
  ShowPendingStatus();
  if (lineOpen_) std::fputc('\n', out_);
  lineOpen_ = false;
  std::fflush(out_);
}

// The run gives back the start folder, which the command line never leaves.
void CliRunHost::SetCurrentFolder(const std::string& folder) {
  if (!folder.empty() && ChangeFolder(folder) != 0) {
    std::fprintf(
        out_, "corvane: %s\n",
        FillIn(messages_.Translate("cannot return to the folder %1"), {FileNameText(folder)})
            .c_str());
  }
}

void CliRunHost::ShowPendingStatus() {
  if (style_ != ProgressStyle::Lines || statusShown_) return;
  std::string prefix = statusCount_.empty() ? "" : statusCount_ + " ";
  std::fprintf(out_, "%s%s\n", prefix.c_str(), OneLine(status_).c_str());
  statusShown_ = true;
}

void CliRunHost::Redraw() {
  if (style_ != ProgressStyle::Terminal) return;
  int filled = BarFilled();
  const std::string& count = fileCount_;
  std::string line = "[";
  line.append(filled, '#');
  line.append(kBarWidth - filled, '.');
  line += "] ";
  if (!count.empty()) line += count + " ";
  int room = TerminalColumns(out_) - static_cast<int>(line.size()) - 1;
  line += FitColumns(OneLine(status_), std::max(room, 0));
  std::fprintf(out_, "\r%s\x1b[K", line.c_str());
  std::fflush(out_);
  lineOpen_ = true;
}

// The bar of the current stage: the files done of a file stage, else the whole run's steps.
int CliRunHost::BarFilled() const {
  if (stageFile_ >= 0 && stageFiles_ > 0) {
    return static_cast<int>(static_cast<long long>(kBarWidth) * stageFile_ / stageFiles_);
  }
  if (maximum_ <= 0) return 0;
  return static_cast<int>(static_cast<long long>(kBarWidth) * std::min(position_, maximum_) /
                          maximum_);
}
