// What a worker keeps from page to page (page_composing.h, report_writer.h).
#include "platform/text_file_writer.h"
#include "report/html_template.h"
#include "report/page_composing.h"
#include "report/report_writer.h"
#include "report/static_page.h"

// Defined here because the header only declares TablePlan, and a unique_ptr needs the complete
// type to delete it.
PageCaches::PageCaches() = default;
PageCaches::~PageCaches() = default;

const CellFrames& PageCaches::FramesFor(const RunOptions& options) {
  std::unique_ptr<CellFrames>& frames = frames_[TableStyleOf(options)];
  if (!frames) frames = std::make_unique<CellFrames>(options);
  return *frames;
}

// The plan is built from the frames of the same style, which are composed first if this is their
// first use.
const TablePlan& PageCaches::PlanFor(const RunOptions& options) {
  std::unique_ptr<TablePlan>& plan = plans_[TableStyleOf(options)];
  if (!plan) plan = std::make_unique<TablePlan>(PlanTable(options, FramesFor(options)));
  return *plan;
}

const HeadAroundTitle& PageCaches::StaticHead(bool styled) {
  std::optional<HeadAroundTitle>& head = heads_[styled ? 1 : 0];
  if (!head) {
    head = SplitHeadTemplate(
        LoadHtmlTemplate(styled ? kStyledHeadTemplate : kPlainHeadTemplate, "HtmlText"));
  }
  return *head;
}

const std::string& PageCaches::ScriptBody(bool marks) {
  std::optional<std::string>& kept = scriptBodies_[marks ? 1 : 0];
  if (kept) return *kept;
  // Written as stored: its "%" characters are the script's own operators.
  const std::string body = LoadHtmlTemplate(kScriptBodyTemplate, "HtmlText");
  std::string lf;
  if (!marks) {
    lf = body;
  } else {
    // The drawing of the marks follows the renderer's first block, whose WriteHorse it takes
    // the place of, and comes before the block that draws.
    size_t firstBlockEnd = body.find("</SCRIPT>");
    firstBlockEnd =
        firstBlockEnd == std::string::npos ? body.size() : body.find('\n', firstBlockEnd);
    firstBlockEnd = firstBlockEnd == std::string::npos ? body.size() : firstBlockEnd + 1;
    lf.append(body, 0, firstBlockEnd);
    lf += LoadHtmlTemplate(kScriptMarksTemplate, "HtmlText");
    lf.append(body, firstBlockEnd);
  }
  kept.emplace();
  AppendWithCrLf(*kept, lf);
  return *kept;
}

ReportWorkspace::ReportWorkspace() : caches_(std::make_unique<PageCaches>()) {}
ReportWorkspace::~ReportWorkspace() = default;

const PedigreeFigures& PageCaches::FiguresOf(const CorvaneAnalyze& a,
                                             const PedigreeFigures* given) {
  if (given != nullptr) return *given;
  ComputePedigreeFigures(a, Figures, FigureWork);
  return Figures;
}
