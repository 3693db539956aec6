#include "app/cli/cli_host.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"
#include "platform/file_name_text.h"
#include "platform/file_system.h"
#include "platform/visible_text.h"

namespace {

constexpr int kBarWidth = 20;

// The status on one line: its line feed becomes a space, and nothing trails.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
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
  if (unit.File < 0) return;
  fileCount_ = std::to_string(unit.File + 1) + "/" + std::to_string(unit.FileCount);
}

void CliRunHost::UnitEnds(const RunUnit& /*unit*/) {
  ShowPendingStatus();
  fileCount_.clear();
  stageFile_ = -1;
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
