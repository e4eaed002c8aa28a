#pragma once
// The report's bytes, built from the code pages' published tables rather than from
// the conversion under test.

#include <string>

#include "files/report.h"
#include "test_support.h"

namespace lorvanta::testing {

// The five labels in code page 932, 23 bytes each.
inline const std::string Labels932[5] = {
    FromHex("52 65 66 90 4D 8D 86 91 AA 92 E8 92 86 90 53 8E FC 94 67 90 94 81 46"),
    FromHex("92 86 90 53 82 A9 82 E7 89 BD 70 70 6D 82 C9 8F 6F 82 BD 82 A9 81 46"),
    FromHex("52 65 66 90 4D 8D 86 82 CC 89 BB 8A 77 83 56 83 74 83 67 92 6C 81 46"),
    FromHex("91 AA 92 E8 8E 9E 82 CC 92 86 90 53 8E FC 94 67 90 94 20 20 20 81 46"),
    FromHex("91 AA 92 E8 92 86 90 53 82 CC 89 BB 8A 77 83 56 83 74 83 67 20 81 46"),
};

inline const std::string LabelsUtf8[5] = {
    "Ref\u4FE1\u53F7\u6E2C\u5B9A\u4E2D\u5FC3\u5468\u6CE2\u6570\uFF1A",
    "\u4E2D\u5FC3\u304B\u3089\u4F55ppm\u306B\u51FA\u305F\u304B\uFF1A",
    "Ref\u4FE1\u53F7\u306E\u5316\u5B66\u30B7\u30D5\u30C8\u5024\uFF1A",
    "\u6E2C\u5B9A\u6642\u306E\u4E2D\u5FC3\u5468\u6CE2\u6570   \uFF1A",
    "\u6E2C\u5B9A\u4E2D\u5FC3\u306E\u5316\u5B66\u30B7\u30D5\u30C8 \uFF1A",
};

// The report of five values already in the code page's bytes.
inline std::string ExpectedReport(const std::string (&Labels)[5], const std::string (&Values)[5]) {
  const char* Units[5] = {" MHz", " ppm", " ppm", " MHz", " ppm"};
  std::string Report;
  for (int Line = 0; Line < 5; ++Line) Report += Labels[Line] + Values[Line] + Units[Line] + "\r\n";
  return Report;
}

// The inputs of the typical road and the result they give.
inline const ReportFieldTexts TypicalFields{u"150.0", u"37.8", u"0.0", u"150.2", u"1295.5"};
inline const std::string TypicalValues[5] = {"150.0", "37.8", "0.0", "150.2", "1295.5"};

}  // namespace lorvanta::testing
