/*
 * Writes the report by walking a table of rows, each a label, a pointer to a ReportFieldTexts
 * member and a unit, so each line joins the three in row order; CheckInOutError follows binding,
 * opening, each line and closing.
 */
#include "files/report.h"

#include <array>

#include "platform/files/text_file.h"

namespace lorvanta {
namespace {

struct ReportLine {
  std::u16string_view Label;
  std::u16string ReportFieldTexts::*Value;
  std::u16string_view Unit;
};

constexpr std::array ReportLines{
    ReportLine{u"Ref信号測定中心周波数：", &ReportFieldTexts::RefOmega0, u" MHz"},
    ReportLine{u"中心から何ppmに出たか：", &ReportFieldTexts::RefValue, u" ppm"},
    ReportLine{u"Ref信号の化学シフト値：", &ReportFieldTexts::RefShift, u" ppm"},
    ReportLine{u"測定時の中心周波数   ：", &ReportFieldTexts::ObsOmega0, u" MHz"},
    ReportLine{u"測定中心の化学シフト ：", &ReportFieldTexts::CenterPPM, u" ppm"},
};

}  // namespace

void WriteReport(std::u16string_view Path, const ReportFieldTexts& Fields, FileSystem& Files) {
  TextFile Report(Files);
  Report.Assign(Path);
  CheckInOutError();
  Report.Rewrite();
  CheckInOutError();
  // Each row of ReportLines becomes one report line; nothing else in the loop counts lines.
  for (const ReportLine& Line : ReportLines) {
    Report.Write(Line.Label);
    Report.Write(Fields.*Line.Value);
    Report.Write(Line.Unit);
    Report.WriteLine();
    CheckInOutError();
  }
  Report.Close();
  CheckInOutError();
}

}  // namespace lorvanta
