#pragma once
// The text report: the four inputs and the result as five lines, each a fixed label,
// a field's text as it stands and a unit, ended by CR LF, in the ANSI code page:
//
//   Ref信号測定中心周波数：150.0 MHz
//   中心から何ppmに出たか：37.8 ppm
//   Ref信号の化学シフト値：0.0 ppm
//   測定時の中心周波数   ：150.2 MHz
//   測定中心の化学シフト ：1295.5 ppm
//
// In code page 932 every label is 23 bytes, so the values begin at byte 24; the report
// above is 168 bytes. Nothing else is written: no byte-order mark, no blank line.

#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace lorvanta {

// The texts of the main window's fields, as the user sees them; nothing is parsed.
struct ReportFieldTexts {
  std::u16string RefOmega0;
  std::u16string RefValue;
  std::u16string RefShift;
  std::u16string ObsOmega0;
  std::u16string CenterPPM;
};

// Writes the report to Path (see TextFile in platform/files/text_file.h for where it goes and
// how a file is replaced). Raises EInOutError at the first failed check: after binding,
// after opening, after each line and after closing; the lines after a failure are not
// written, and an earlier report at Path keeps its content.
void WriteReport(std::u16string_view Path, const ReportFieldTexts& Fields, FileSystem& Files = FileSystem::System());

}  // namespace lorvanta
