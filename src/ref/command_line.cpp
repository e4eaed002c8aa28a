#include "ref/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

#include "platform/exception.h"
#include "platform/utf8.h"
#include "ref/data_sets/data_set_commands.h"
#include "ref/referencing.h"
#include "ref/usage_error.h"
#include "ref/xi_table.h"

namespace lorvanta::ref {
namespace {

constexpr std::string_view kProgram = "lorvanta-ref";

std::string NucleiOnScale(std::string_view Scale) {
  std::string Names;
  for (const XiRatio& Row : BuiltInXiTable()) {
    if (Row.Scale == Scale) Names += (Names.empty() ? "" : " ") + Row.Nucleus;
  }
  return Names;
}

std::string AllNuclei() {
  std::vector<std::string> Names;
  for (const XiRatio& Row : BuiltInXiTable()) {
    if (std::find(Names.begin(), Names.end(), Row.Nucleus) == Names.end()) Names.push_back(Row.Nucleus);
  }
  std::string Joined;
  for (const std::string& Name : Names) Joined += (Joined.empty() ? "" : " ") + Name;
  return Joined;
}

// What the command line asks for.
struct Request {
  bool DataSets = false;              // show or set, which read their own arguments
  bool Indirect = false;              // xi rather than shift
  bool Zero = false;                  // shift --zero
  const XiRatio* Nucleus = nullptr;   // xi
  const XiRatio* Hydrogen = nullptr;  // xi: the 1H row of the nucleus's scale
  bool Batch = false;
  std::vector<std::string> Numbers;  // when not Batch
};

Request ParseArguments(const std::vector<std::string>& Arguments) {
  if (Arguments.empty()) UsageFailure("no command; the commands are shift, xi, show and set");
  Request Result;
  const std::string& Command = Arguments[0];
  if (IsDataSetCommand(Command)) {
    Result.DataSets = true;
    return Result;
  }
  if (Command == "xi") {
    Result.Indirect = true;
  } else if (Command != "shift") {
    UsageFailure("unknown command " + Quoted(FromUtf8(Command)) + "; the commands are shift, xi, show and set");
  }
  std::string Scale = "tms";
  std::size_t Next = 1;
  for (; Next < Arguments.size() && Arguments[Next].starts_with("--"); ++Next) {
    const std::string& Option = Arguments[Next];
    if (!Result.Indirect && Option == "--zero") {
      Result.Zero = true;
    } else if (Result.Indirect && Option == "--scale") {
      if (++Next == Arguments.size()) UsageFailure("xi: --scale needs tms or dss");
      Scale = Arguments[Next];
      if (Scale != "tms" && Scale != "dss")
        UsageFailure("xi: unknown scale " + Quoted(FromUtf8(Scale)) + "; the scales are tms and dss");
    } else {
      UsageFailure(Command + ": unknown option " + Quoted(FromUtf8(Option)));
    }
  }
  if (Result.Indirect) {
    if (Next == Arguments.size()) UsageFailure("xi: needs a NUCLEUS and the numbers A B C [F], or -");
    const std::string& Nucleus = Arguments[Next++];
    const std::vector<XiRatio>& Table = BuiltInXiTable();
    Result.Nucleus = FindXiRatio(Table, Nucleus, Scale);
    if (Result.Nucleus == nullptr) {
      const bool Known =
          std::any_of(Table.begin(), Table.end(), [&](const XiRatio& Row) { return Row.Nucleus == Nucleus; });
      if (!Known) UsageFailure("xi: unknown nucleus " + Quoted(FromUtf8(Nucleus)) + "; the table holds " + AllNuclei());
      UsageFailure("xi: " + Nucleus + " has no ratio on the " + Scale + " scale, which holds " + NucleiOnScale(Scale));
    }
    Result.Hydrogen = FindXiRatio(Table, "1H", Scale);
  }
  // No number starts with "--", so such an argument is a misplaced option.
  const auto Misplaced = std::find_if(Arguments.begin() + static_cast<std::ptrdiff_t>(Next), Arguments.end(),
                                      [](const std::string& Argument) { return Argument.starts_with("--"); });
  if (Misplaced != Arguments.end()) {
    UsageFailure(Command + ": the option " + Quoted(FromUtf8(*Misplaced)) + " stands after the " +
                 (Result.Indirect ? "nucleus" : "numbers") + "; options come first");
  }
  const std::size_t Count = Arguments.size() - Next;
  if (Count == 1 && Arguments[Next] == "-") {
    Result.Batch = true;
    return Result;
  }
  const bool Fits = Result.Indirect ? (Count == 3 || Count == 4) : Count == 4;
  if (!Fits) {
    UsageFailure(Result.Indirect
                     ? "xi: needs the numbers A B C [F] after the nucleus, or -; got " + std::to_string(Count) +
                           " arguments"
                     : "shift: needs the numbers A B C F, or -; got " + std::to_string(Count) + " arguments");
  }
  Result.Numbers.assign(Arguments.begin() + static_cast<std::ptrdiff_t>(Next), Arguments.end());
  return Result;
}

// One calculation from as many numbers as the command takes: its output line without
// the line end, or an Exception.
std::string Calculate(const Request& Asked, const std::vector<std::u16string>& Numbers,
                      const TFormatSettings& Settings) {
  if (!Asked.Indirect) {
    const ShiftResult Result = ReferenceShift({Numbers[0], Numbers[1], Numbers[2], Numbers[3]}, Settings);
    std::string Line = ToUtf8(Result.Shift);
    if (Asked.Zero) {
      Line += '\t';
      Line += ToUtf8(FormatFrequency(Result.ZeroFrequency, Settings));
    }
    return Line;
  }
  const std::optional<std::u16string_view> Carrier =
      Numbers.size() == 4 ? std::optional<std::u16string_view>(Numbers[3]) : std::nullopt;
  const IndirectResult Result =
      IndirectReference(*Asked.Nucleus, *Asked.Hydrogen, {Numbers[0], Numbers[1], Numbers[2]}, Carrier, Settings);
  // The ratio's digits as published, with the separator that the other numbers carry.
  std::string Ratio = Asked.Nucleus->Percent;
  Ratio.replace(Ratio.find('.'), 1, ToUtf8(std::u16string(1, Settings.DecimalSeparator)));
  std::string Line = Asked.Nucleus->Nucleus + "\t" + Asked.Nucleus->Reference + "\t" + Ratio + "\t" +
                     ToUtf8(FormatFrequency(Result.ZeroFrequency, Settings));
  if (Result.Shift) {
    Line += '\t';
    Line += ToUtf8(*Result.Shift);
  }
  return Line;
}

// The texts of one batch line. The tabs are counted before any text is converted, so
// that a line of millions of tabs costs no more memory than its own bytes.
std::vector<std::u16string> SplitFields(const Request& Asked, std::string_view Line) {
  const auto Count = static_cast<std::size_t>(std::count(Line.begin(), Line.end(), '\t')) + 1;
  if (!Asked.Indirect && Count != 4)
    throw EConvertError(FromUtf8("expected 4 fields separated by tabs (A B C F), got " + std::to_string(Count)));
  if (Asked.Indirect && Count != 3 && Count != 4) {
    throw EConvertError(
        FromUtf8("expected 3 or 4 fields separated by tabs (A B C [F]), got " + std::to_string(Count)));
  }
  std::vector<std::u16string> Fields;
  for (std::size_t Start = 0;;) {
    const std::size_t End = Line.find('\t', Start);
    Fields.push_back(
        FromUtf8(Line.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start)));
    if (End == std::string_view::npos) return Fields;
    Start = End + 1;
  }
}

// Every line of In gives one line of Out, so that results and inputs can be pasted
// side by side.
int RunBatch(const Request& Asked, std::istream& In, std::ostream& Out, std::ostream& Err,
             const TFormatSettings& Settings) {
  int Status = kExitSuccess;
  std::string Line;
  for (unsigned long LineNumber = 1; std::getline(In, Line); ++LineNumber) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.empty()) {
      Out << '\n';
    } else {
      try {
        Out << Calculate(Asked, SplitFields(Asked, Line), Settings) << '\n';
      } catch (const Exception& Failure) {
        Out << "error: " << Failure.what() << '\n';
        Err << kProgram << ": line " << LineNumber << ": " << Failure.what() << '\n';
        Status = kExitFailure;
      }
    }
    // A script that feeds one line at a time waits for its answer; output that
    // cannot be written ends the run.
    if (!Out.flush()) return kExitFailure;
  }
  return Status;
}

}  // namespace

std::string UsageText() {
  return R"(Usage: lorvanta-ref shift [--zero] A B C F
       lorvanta-ref shift [--zero] -
       lorvanta-ref xi [--scale tms|dss] NUCLEUS A B C [F]
       lorvanta-ref xi [--scale tms|dss] NUCLEUS -
       lorvanta-ref show [--header] PATH...
       lorvanta-ref set REFERENCE-PATH [A B C | --water-at [T]]
                        [--scale tms|dss] PATH...
       lorvanta-ref --help

Chemical-shift referencing, computed as the Lorvanta window computes it. The
numbers are the texts of the window's fields, read with the decimal separator of
the locale (LC_ALL, LC_NUMERIC, LANG); options come before them:
  A  RefOmega0  carrier of the reference measurement, MHz
  B  RefValue   offset of the reference signal from that carrier, ppm
  C  RefShift   known chemical shift of the reference signal, ppm
  F  ObsOmega0  carrier of the measurement, MHz

shift  prints the shift of the carrier F, the text the window shows:
         e = (A * 10^6 + B * A) / (10^6 + C)   frequency of 0 ppm, MHz
         r = (F - e) * 10^6 / e                shift of F, ppm
       Each value is stored as a double, the arithmetic in between is done in
       80-bit extended precision, and r is written with 5 significant digits.
  --zero  also prints e after a tab, with 12 significant digits (correctly
          rounded, trailing zeros kept), to set a referenced axis from.

xi     indirect referencing on the IUPAC unified scale: A B C are a 1H
       reference, C the shift of its signal on the scale's 1H reference
       compound. Prints, separated by tabs, NUCLEUS, its reference compound,
       its ratio Xi in percent (the digits as published) and the frequency of
       0 ppm of NUCLEUS,
         v = e * Xi(NUCLEUS) / Xi(1H)          MHz, 12 significant digits
       (e as above, the product and quotient in extended precision), and,
       given a carrier F of NUCLEUS, its shift, as the window computes it
       from v:
         r = (F - v) * 10^6 / v                ppm, 5 significant digits
  --scale tms  ratios relative to 1H of TMS, IUPAC 2001 (the default):
                 )" +
         NucleiOnScale("tms") + R"(
  --scale dss  ratios relative to 1H of DSS, biomolecular (IUPAC 2008, Markley
               et al. 1998):
                 )" +
         NucleiOnScale("dss") + R"(

Batch: with - in place of the numbers, each line of standard input holds the
numbers of one calculation separated by tabs (4 for shift, 3 or 4 for xi), and
gives one line of output: the result, an empty line for an empty line, or
"error: " and the message, which also goes to standard error as
"lorvanta-ref: line N: message". A CR before the line end is dropped; bytes that
are not UTF-8 read as U+FFFD; a text ends at a NUL, as in the window.
)" + DataSetUsageText() + R"(
A failure names the field and what is wrong with it, or the input that makes a
divisor zero: "RefShift: '1,5' is not a number with the decimal separator '.'",
"division by zero: the reference shift is -1000000 ppm".

Exit status: 0 when every calculation succeeded, 1 when one failed (or the
output could not be written), 2 for a usage error. Nothing is written but
standard output and standard error.

Examples, each with its output:
  lorvanta-ref shift 150.0 37.8 0.0 150.2
    1295.5
  lorvanta-ref shift --zero 150.0 37.8 0.0 150.2
    1295.5 <tab> 150.005670000
  lorvanta-ref xi 13C 400.13 0 0
    13C <tab> TMS <tab> 25.145020 <tab> 100.612768526
)";
}

int RunLorvantaRef(const std::vector<std::string>& Arguments, std::istream& In, std::ostream& Out, std::ostream& Err,
                   const TFormatSettings& Settings) {
  int Status = kExitSuccess;
  if (std::find(Arguments.begin(), Arguments.end(), "--help") != Arguments.end()) {
    Out << UsageText();
  } else {
    try {
      const Request Asked = ParseArguments(Arguments);
      if (Asked.DataSets) {
        Status = RunDataSetCommand(Arguments, Out, Err, Settings);
      } else if (Asked.Batch) {
        Status = RunBatch(Asked, In, Out, Err, Settings);
      } else {
        std::vector<std::u16string> Numbers;
        for (const std::string& Number : Asked.Numbers) Numbers.push_back(FromUtf8(Number));
        Out << Calculate(Asked, Numbers, Settings) << '\n';
      }
    } catch (const EUsageError& Failure) {
      Err << kProgram << ": " << Failure.what() << "\nTry '" << kProgram << " --help'.\n";
      return kExitUsage;
    } catch (const Exception& Failure) {
      Err << kProgram << ": " << Failure.what() << '\n';
      Status = kExitFailure;
    }
  }
  if (!Out.flush()) {
    const int Error = errno;
    Err << kProgram << ": cannot write the output: " << std::strerror(Error) << '\n';
    Status = kExitFailure;
  }
  return Status;
}

}  // namespace lorvanta::ref
