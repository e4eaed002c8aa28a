/*
 * Parses the tab-separated ratio table into XiRatio rows, checking each line in order and throwing
 * at the first fault with its line number. It then finds rows by nucleus and scale and measures
 * how far one nucleus's ratios differ across scales. BuiltInXiTable parses the embedded text on
 * first use and returns the same vector after that.
 */
#include "ref/xi_table.h"

#include <algorithm>

#include "calc/calc.h"
#include "platform/core/exception.h"
#include "platform/core/fp_environment.h"
#include "platform/core/utf8.h"
#include "ref/nucleus.h"

namespace lorvanta::ref {

// Generated from data/xi_ratios.tsv (embed_text.cmake).
extern const std::string_view kXiRatiosTsv;

namespace {

constexpr std::string_view kHeader = "nucleus\tscale\treference\tconditions\txi_percent\tsource";

// Empty parts are kept: "a\t\tb" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view Text, char Separator) {
  std::vector<std::string_view> Parts;
  for (std::size_t Start = 0;;) {
    const std::size_t End = Text.find(Separator, Start);
    Parts.push_back(Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start));
    if (End == std::string_view::npos) return Parts;
    Start = End + 1;
  }
}

bool IsDigits(std::string_view Text) {
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// Both sides of the first '.' must be digits, so a second point, "5." and ".5" fail; the last test
// rejects a text of only zeros and points.
bool IsPublishedRatio(std::string_view Text) {
  const std::size_t Point = Text.find('.');
  return Point != std::string_view::npos && IsDigits(Text.substr(0, Point)) && IsDigits(Text.substr(Point + 1)) &&
         Text.find_first_not_of("0.") != std::string_view::npos;
}

[[noreturn]] void Reject(std::size_t LineNumber, std::string_view What) {
  throw EConvertError(FromUtf8("ratio table, line " + std::to_string(LineNumber) + ": " + std::string(What)));
}

}  // namespace

std::vector<XiRatio> ParseXiTable(std::string_view Text) {
  // Only one final newline is dropped, so a blank last line still fails as a row without six
  // fields.
  if (!Text.empty() && Text.back() == '\n') Text.remove_suffix(1);
  const std::vector<std::string_view> Lines = Split(Text, '\n');
  // Split returns at least one part, so front() exists even for an empty text, which fails here.
  if (Lines.front() != kHeader) Reject(1, "the header is not the six column names");
  std::vector<XiRatio> Table;
  for (std::size_t Index = 1; Index < Lines.size(); ++Index) {
    const std::size_t LineNumber = Index + 1;
    const std::vector<std::string_view> Fields = Split(Lines[Index], '\t');
    // The conditions, the fourth field, may be empty.
    if (Fields.size() != 6 || Fields[0].empty() || Fields[1].empty() || Fields[2].empty() || Fields[4].empty() ||
        Fields[5].empty()) {
      Reject(LineNumber, "a row holds six fields separated by tabs, only the conditions empty");
    }
    XiRatio Row{std::string(Fields[0]), std::string(Fields[1]), std::string(Fields[2]), std::string(Fields[3]),
                std::string(Fields[4]), std::string(Fields[5])};
    if (CanonicalNucleus(Row.Nucleus) != Row.Nucleus) Reject(LineNumber, "the nucleus is not written as 27Al");
    if (Row.Scale != "tms" && Row.Scale != "dss") Reject(LineNumber, "the scale is tms or dss");
    if (!IsPublishedRatio(Row.Percent)) Reject(LineNumber, "the ratio is digits with one '.' inside, not zero");
    // A text of digits and one point always reads.
    Row.Xi = *TryParseDecimalUtf8(Row.Percent, TFormatSettings{});
    // Compared with the rows already kept, so the later of two equal rows is the line named.
    if (FindXiRatio(Table, Row.Nucleus, Row.Scale) != nullptr)
      Reject(LineNumber, "the nucleus is given twice on this scale");
    Table.push_back(std::move(Row));
  }
  // Checked once all rows are read, so a 1H row may stand anywhere; the fault names the last line.
  for (const XiRatio& Row : Table) {
    if (FindXiRatio(Table, "1H", Row.Scale) == nullptr)
      Reject(Lines.size(), "the " + Row.Scale + " scale has no 1H row");
  }
  return Table;
}

const std::vector<XiRatio>& BuiltInXiTable() {
  // Parsed on the first call; if parsing throws, the next call parses again.
  static const std::vector<XiRatio> Table = ParseXiTable(kXiRatiosTsv);
  return Table;
}

const XiRatio* FindXiRatio(const std::vector<XiRatio>& Table, std::string_view Nucleus, std::string_view Scale) {
  const auto Found = std::find_if(Table.begin(), Table.end(),
                                  [&](const XiRatio& Row) { return Row.Nucleus == Nucleus && Row.Scale == Scale; });
  return Found == Table.end() ? nullptr : &*Found;
}

long double RatioSpread(const std::vector<XiRatio>& Table, std::string_view Nucleus) {
  const ScopedCalculationFpEnvironment Environment;
  // Zero means no row seen yet; ParseXiTable turns away ratios written as zero, so the first row
  // replaces it, and no row or a single row gives 0.
  long double Smallest = 0, Largest = 0;
  for (const XiRatio& Row : Table) {
    if (Row.Nucleus != Nucleus) continue;
    Smallest = Smallest == 0 ? Row.Xi : std::min(Smallest, Row.Xi);
    Largest = std::max(Largest, Row.Xi);
  }
  return Smallest == 0 ? 0 : (Largest - Smallest) / Smallest;
}

}  // namespace lorvanta::ref
