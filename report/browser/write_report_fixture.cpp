// Writes the report of a fixture pedigree, for checks in a real browser:
//   write_report_fixture FOLDER NAME LAYOUT CSS NOWRAP SCRIPT OUT.html
// (LAYOUT 0 to 2; CSS, NOWRAP and SCRIPT 0 or 1; SCRIPT chooses the script page).
#include <iostream>
#include <string>

#include "report/report_fixture.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "usage: write_report_fixture FOLDER NAME LAYOUT CSS NOWRAP SCRIPT OUT.html\n";
    return 2;
  }
  try {
    ReportHorse a;
    LoadReportFixture(a, std::string(argv[1]) + "/", argv[2]);
    a.Options = {std::stoi(argv[3]), std::stoi(argv[4]), std::stoi(argv[5]), 0, std::stoi(argv[6])};
    WriteReportFile(argv[7], a.Options.UseDHTML ? ScriptPage(a) : StaticPage(a));
  } catch (const std::exception& e) {
    std::cerr << "write_report_fixture: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
