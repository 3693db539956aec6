// The report pages of a horse: composed into a buffer, then written to the page's file. With
// page_rules.h this is the interface of report/.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/ancestor_notebook.h"
#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_figures.h"
#include "platform/replace_file.h"
#include "report/run_options.h"

struct PageCaches;

// What one worker keeps from page to page (page_composing.h). The texts it keeps are of the
// names of one pool, so a workspace lives no longer than the run whose names it shows.
class ReportWorkspace {
 public:
  ReportWorkspace();
  ~ReportWorkspace();
  ReportWorkspace(const ReportWorkspace&) = delete;
  ReportWorkspace& operator=(const ReportWorkspace&) = delete;

  PageCaches& Caches() { return *caches_; }

 private:
  std::unique_ptr<PageCaches> caches_;
};

// The pages are appended to `page` as their files hold them, with CR LF line ends: the static
// page, plain or with a style sheet, and the page whose pedigree table and cross list a
// script draws.
// Without the Classic option a page ends with the figures of the horse (血統の指標), and with
// the run's notebook the marked horses show their marks and the analysis table the notebook's
// aids. `figures` are those of `a` (ComputePedigreeFigures), or null for the workspace to work
// them out; `notebook` is the run's, or null.
void ComposeHtmlReport(std::string& page, const CorvaneAnalyze& a, const RunOptions& options,
                       ReportWorkspace& workspace, const PedigreeFigures* figures = nullptr,
                       const AncestorNotebook* notebook = nullptr);
void ComposeScriptReport(std::string& page, const CorvaneAnalyze& a, const RunOptions& options,
                         ReportWorkspace& workspace, const PedigreeFigures* figures = nullptr,
                         const AncestorNotebook* notebook = nullptr);

// Writes a composed page to `path` as it stands: beside it under a temporary name, then
// renamed over it (platform/replace_file.h), without a flush to the disk. Raises FileError
// when the file cannot be created or written; an earlier report then stays as it was.
void WriteReportFile(const std::string& path, std::string_view page);
// The same in two steps: written beside now, renamed over `path` by PutInPlace later.
PendingReplacement WriteReportBeside(const std::string& path, std::string_view page);

// The HTML of the pedigree table's cell for position (g, k), g from 1 to 9, as the static
// page shows it.
std::string FormatPedigreeCell(const CorvaneAnalyze& a, const RunOptions& options,
                               ReportWorkspace& workspace, int g, int k);
