/*
 * Turns lorvanta-ref's arguments into a Request and then prints help, the version or a scale
 * table, hands show and set to the data-set commands, runs one calculation, or runs a batch from
 * the Input descriptor. ParseArguments checks the arguments and looks up the xi rows.
 * RunLorvantaRef then fills IndirectPrefix, because that needs the format settings. Calculate
 * serves both single and batch runs. In a batch, each line is split in place, and its result or
 * error is appended to a BatchOutput buffer that is flushed when a block is full or no input is
 * ready. Usage texts are built once, on first use.
 */
#include "ref/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "lorvanta_version.h"
#include "platform/core/exception.h"
#include "platform/core/fp_environment.h"
#include "platform/core/utf8.h"
#include "ref/data_sets/data_set_commands.h"
#include "ref/line_reader.h"
#include "ref/nucleus.h"
#include "ref/referencing.h"
#include "ref/usage_error.h"
#include "ref/xi_table.h"

namespace lorvanta::ref {
namespace {

constexpr std::string_view kProgram = "lorvanta-ref";

// The names come in the order of BuiltInXiTable. A scale with no rows gives an empty vector.
std::vector<std::string> NucleusNamesOnScale(std::string_view Scale) {
  std::vector<std::string> Names;
  for (const XiRatio& Row : BuiltInXiTable()) {
    if (Row.Scale == Scale) Names.push_back(Row.Nucleus);
  }
  return Names;
}

// Joins the names with single spaces, so "tms" might give "1H 13C ...". An empty scale gives an
// empty string.
std::string NucleiOnScale(std::string_view Scale) {
  std::string Names;
  for (const std::string& Name : NucleusNamesOnScale(Scale)) Names += (Names.empty() ? "" : " ") + Name;
  return Names;
}

// What the command line asks for.
struct Request {
  bool Help = false;                  // help [COMMAND]
  bool DataSets = false;              // show or set, which read their own arguments
  bool Indirect = false;              // xi rather than shift
  bool Zero = false;                  // shift --zero
  bool List = false;                  // xi --list
  std::string Scale = "tms";          // xi
  const XiRatio* Nucleus = nullptr;   // xi
  const XiRatio* Hydrogen = nullptr;  // xi: the 1H row of the nucleus's scale
  // ParseArguments leaves this empty. RunLorvantaRef fills it before any calculation, and
  // Calculate appends it unchanged.
  std::string IndirectPrefix;         // xi: IndirectPrefix of Nucleus
  bool Batch = false;
  std::vector<std::string> Numbers;  // when not Batch
};

// Checks run in a fixed order: the command, then the options, then the nucleus, then any misplaced
// options, then the count of numbers. Each problem is reported through UsageFailure with a message
// that names the command.
Request ParseArguments(const std::vector<std::string>& Arguments) {
  if (Arguments.empty()) UsageFailure("no command; the commands are shift, xi, show and set");
  // help takes at most one COMMAND, and FindUsage must know it. The returned Request carries only
  // Help, so RunLorvantaRef reads Arguments[1] again to pick the text.
  if (Arguments[0] == "help") {
    if (Arguments.size() > 2) UsageFailure("help: takes one COMMAND at most");
    if (Arguments.size() == 2 && !FindUsage(Arguments[1]))
      UsageFailure("help: unknown command " + Quoted(Arguments[1]) + "; the commands are shift, xi, show and set");
    Request Result;
    Result.Help = true;
    return Result;
  }
  Request Result;
  const std::string& Command = Arguments[0];
  // show and set parse their own arguments, so this returns before the option loop.
  // RunDataSetCommand later receives the whole Arguments vector.
  if (IsDataSetCommand(Command)) {
    Result.DataSets = true;
    return Result;
  }
  if (Command == "xi") {
    Result.Indirect = true;
  } else if (Command != "shift") {
    UsageFailure("unknown command " + Quoted(Command) + "; the commands are shift, xi, show and set");
  }
  std::string& Scale = Result.Scale;
  std::size_t Next = 1;
  // Options are read only while arguments start with "--". The first other argument (a nucleus, a
  // number or "-") ends the loop. Each option is accepted only for its command: --zero for shift,
  // --list and --scale for xi.
  for (; Next < Arguments.size() && Arguments[Next].starts_with("--"); ++Next) {
    const std::string& Option = Arguments[Next];
    if (!Result.Indirect && Option == "--zero") {
      Result.Zero = true;
    } else if (Result.Indirect && Option == "--list") {
      Result.List = true;
    } else if (Result.Indirect && Option == "--scale") {
      // The pre-increment consumes the value, so "xi --scale" with nothing after it fails here. A
      // repeated --scale keeps the last value.
      if (++Next == Arguments.size()) UsageFailure("xi: --scale needs tms or dss");
      Scale = Arguments[Next];
      if (Scale != "tms" && Scale != "dss")
        UsageFailure("xi: unknown scale " + Quoted(Scale) + "; the scales are tms and dss");
    } else {
      UsageFailure(Command + ": unknown option " + Quoted(Option));
    }
  }
  if (Result.List) {
    // With --list nothing may follow the options. The return comes before the nucleus lookup, so
    // Nucleus and Hydrogen stay null.
    if (Next != Arguments.size()) UsageFailure("xi: --list takes no nucleus and no numbers");
    return Result;
  }
  if (Result.Indirect) {
    if (Next == Arguments.size()) UsageFailure("xi: needs a NUCLEUS and the numbers A B C [F], or -");
    const std::string& Given = Arguments[Next++];
    const std::vector<XiRatio>& Table = BuiltInXiTable();
    // A spelling CanonicalNucleus recognises is normalised. Any other is looked up as given, so
    // the error message can quote the user's text.
    const std::string Nucleus = CanonicalNucleus(Given).value_or(Given);
    Result.Nucleus = FindXiRatio(Table, Nucleus, Scale);
    // The two messages differ: a nucleus absent from every scale, and a nucleus that exists only
    // on the other scale.
    if (Result.Nucleus == nullptr) {
      const bool Known =
          std::any_of(Table.begin(), Table.end(), [&](const XiRatio& Row) { return Row.Nucleus == Nucleus; });
      if (!Known)
        UsageFailure("xi: unknown nucleus " + Quoted(Given) + "; the " + Scale + " scale holds " + NucleiOnScale(Scale));
      UsageFailure("xi: " + Nucleus + " has no ratio on the " + Scale + " scale, which holds " + NucleiOnScale(Scale));
    }
    // The 1H row is taken from the same scale, so Xi(NUCLEUS)/Xi(1H) uses one reference compound.
    Result.Hydrogen = FindXiRatio(Table, "1H", Scale);
  }
  // No number starts with "--", so such an argument is a misplaced option.
  const auto Misplaced = std::find_if(Arguments.begin() + static_cast<std::ptrdiff_t>(Next), Arguments.end(),
                                      [](const std::string& Argument) { return Argument.starts_with("--"); });
  if (Misplaced != Arguments.end()) {
    UsageFailure(Command + ": the option " + Quoted(*Misplaced) + " stands after the " +
                 (Result.Indirect ? "nucleus" : "numbers") + "; options come first");
  }
  const std::size_t Count = Arguments.size() - Next;
  // Batch is chosen only when "-" is the sole argument after the options or nucleus. A "-" among
  // other arguments counts as a number.
  if (Count == 1 && Arguments[Next] == "-") {
    Result.Batch = true;
    return Result;
  }
  // shift needs A B C F, exactly 4. xi needs A B C with an optional F, so 3 or 4.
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

// Appends a text of the calculation, ASCII but for a decimal separator, as UTF-8.
void AppendText(std::string& Out, std::u16string_view Text) {
  // Start marks where this call began, so earlier content of Out is kept. ASCII units are copied
  // byte by byte. At the first unit at or above 0x80, everything this call appended is removed and
  // the whole text is converted by ToUtf8 instead.
  const std::size_t Start = Out.size();
  for (const char16_t C : Text) {
    if (C >= 0x80) {
      Out.resize(Start);
      Out += ToUtf8(Text);
      return;
    }
    Out.push_back(static_cast<char>(C));
  }
}

// The ratio's digits as published, with the separator that the other numbers carry.
std::string PublishedPercent(const XiRatio& Nucleus, const TFormatSettings& Settings) {
  // Replaces the first '.' of the published digits with the decimal separator. For example,
  // "25.145020" with ',' gives "25,145020".
  const std::size_t Point = Nucleus.Percent.find('.');
  return Nucleus.Percent.substr(0, Point) + ToUtf8(std::u16string(1, Settings.DecimalSeparator)) +
         Nucleus.Percent.substr(Point + 1);
}

// xi --list: the scale's rows, separated by tabs.
std::string ScaleTable(std::string_view Scale, const TFormatSettings& Settings) {
  std::string Table;
  for (const XiRatio& Row : BuiltInXiTable()) {
    // Rows of the other scale are skipped. Each remaining row gives five tab-separated columns
    // ending in LF.
    if (Row.Scale != Scale) continue;
    Table += Row.Nucleus + "\t" + PublishedPercent(Row, Settings) + "\t" + Row.Reference + "\t" + Row.Conditions +
             "\t" + Row.Source + "\n";
  }
  return Table;
}

// What xi writes before the frequency: the nucleus, its reference compound and the
// ratio's digits as published, with the separator that the other numbers carry.
std::string IndirectPrefix(const XiRatio& Nucleus, const TFormatSettings& Settings) {
  // Ends in a tab so the frequency can follow directly. It is built once per run, not once per
  // batch line.
  return Nucleus.Nucleus + "\t" + Nucleus.Reference + "\t" + PublishedPercent(Nucleus, Settings) + "\t";
}

// One calculation from as many numbers as the command takes: appends its output line,
// without the line end, to Out, or raises an Exception.
void Calculate(const Request& Asked, const TFormatSettings& Settings, std::span<const std::string_view> Numbers,
               std::string& Out) {
  // Numbers holds 4 entries for shift and 3 or 4 for xi. ParseArguments guarantees this for single
  // runs and SplitFields for batch lines.
  if (!Asked.Indirect) {
    const ShiftResult Result = ReferenceShift({Numbers[0], Numbers[1], Numbers[2], Numbers[3]}, Settings);
    AppendText(Out, Result.Shift);
    if (Asked.Zero) {
      Out += '\t';
      AppendText(Out, FormatFrequency(Result.ZeroFrequency, Settings));
    }
    return;
  }
  // A fourth number is the carrier F. Without it, no carrier is passed, and a shift is appended
  // below only when the result holds one.
  const std::optional<std::string_view> Carrier =
      Numbers.size() == 4 ? std::optional<std::string_view>(Numbers[3]) : std::nullopt;
  const IndirectResult Result =
      IndirectReference(*Asked.Nucleus, *Asked.Hydrogen, {Numbers[0], Numbers[1], Numbers[2]}, Carrier, Settings);
  const std::u16string Frequency = FormatFrequency(Result.ZeroFrequency, Settings);
  // This relies on RunLorvantaRef having filled IndirectPrefix first.
  Out += Asked.IndirectPrefix;
  AppendText(Out, Frequency);
  if (Result.Shift) {
    Out += '\t';
    AppendText(Out, *Result.Shift);
  }
}

// The fields of one batch line, in place: a line of millions of tabs costs no more
// memory than its own bytes.
struct Fields {
  std::array<std::string_view, 4> Texts;
  std::size_t Count = 0;
};

// Count is the number of tabs plus one. Every tab is counted, but only fields that fit are stored.
// For example, "1\t2\t3\t4\t5" stores the first three fields in the loop, stores nothing after it
// (Count is 5), and the count check then reports 5.
Fields SplitFields(const Request& Asked, std::string_view Line) {
  Fields Result;
  std::size_t Count = 1;
  const auto Text = [](const char* From, const char* To) {
    return std::string_view(From, static_cast<std::size_t>(To - From));
  };
  const char* Start = Line.data();
  const char* const End = Line.data() + Line.size();
  for (;; ++Count) {
    const auto* Tab = static_cast<const char*>(std::memchr(Start, '\t', static_cast<std::size_t>(End - Start)));
    if (Tab == nullptr) break;
    if (Count < Result.Texts.size()) Result.Texts[Count - 1] = Text(Start, Tab);
    Start = Tab + 1;
  }
  if (Count <= Result.Texts.size()) Result.Texts[Count - 1] = Text(Start, End);
  // The message gives the actual field count. RunBatch reports it as this line's error and goes on
  // with the next line.
  if (!Asked.Indirect && Count != 4)
    throw EConvertError(FromUtf8("expected 4 fields separated by tabs (A B C F), got " + std::to_string(Count)));
  if (Asked.Indirect && Count != 3 && Count != 4) {
    throw EConvertError(
        FromUtf8("expected 3 or 4 fields separated by tabs (A B C [F]), got " + std::to_string(Count)));
  }
  Result.Count = Count;
  return Result;
}

// Results gathered for Out, written in large blocks, and whenever the input stops for
// a while: a script that feeds one line at a time waits for its answer.
class BatchOutput {
 public:
  // Reserving one and a half blocks lets a full block plus one more line usually fit without
  // reallocating.
  explicit BatchOutput(std::ostream& Out) : out_(Out) { text_.reserve(kBlock + kBlock / 2); }
  std::string& Text() { return text_; }
  // Writes out a full block; false when the output cannot be written.
  bool Pass() { return text_.size() < kBlock || Flush(); }
  // The buffer is cleared even when the write fails. The result is the stream's state after flush.
  bool Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
    return static_cast<bool>(out_.flush());
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::ostream& out_;
  std::string text_;
};

// The error goes into the output text, keeping one output line per input line, and to Err with its
// line number. Status becomes a failure, but the batch goes on.
void ReportLine(unsigned long LineNumber, std::string_view Message, std::string& Out, std::ostream& Err, int& Status) {
  Out += "error: ";
  Out += Message;
  Out += '\n';
  Err << kProgram << ": line " << LineNumber << ": " << Message << '\n';
  Status = kExitFailure;
}

// Every line of Input gives one line of Out, so that results and inputs can be pasted
// side by side. The calculation's environment is entered once for the whole batch.
int RunBatch(const Request& Asked, int Input, std::ostream& Out, std::ostream& Err,
             const TFormatSettings& Settings) {
  const ScopedCalculationFpEnvironment Environment;
  int Status = kExitSuccess;
  LineReader Reader(Input);
  BatchOutput Results(Out);
  std::string& Text = Results.Text();
  unsigned long LineNumber = 0;
  for (;;) {
    // With no complete line buffered, the loop stops at end of input. Otherwise, when no input is
    // ready, it first writes the pending results so an interactive caller gets them, then Fill
    // waits for more.
    const std::optional<LineReader::Line> Line = Reader.Buffered();
    if (!Line) {
      if (Reader.Ended()) break;
      if (!Reader.Ready() && !Results.Flush()) return kExitFailure;
      Reader.Fill();
      continue;
    }
    ++LineNumber;
    // LineStart lets a failed calculation's partial output be dropped, so the error line replaces
    // it instead of following half a result.
    const std::size_t LineStart = Text.size();
    // A line the reader could not keep is reported by its size, and the loop moves to the next
    // line.
    if (!Line->Kept) {
      ReportLine(LineNumber, "not enough memory for a line of " + std::to_string(Line->Size) + " bytes", Text, Err,
                 Status);
    } else if (Line->Text.empty()) {
      Text += '\n';
    } else {
      try {
        const Fields Split = SplitFields(Asked, Line->Text);
        Calculate(Asked, Settings, std::span(Split.Texts.data(), Split.Count), Text);
        Text += '\n';
      } catch (const Exception& Failure) {
        Text.resize(LineStart);
        ReportLine(LineNumber, Failure.what(), Text, Err, Status);
      } catch (const std::bad_alloc&) {
        Text.resize(LineStart);
        ReportLine(LineNumber, "not enough memory for this line", Text, Err, Status);
      }
    }
    // Checking each line keeps the buffer near one block and stops at the first write failure.
    if (!Results.Pass()) return kExitFailure;
  }
  // The remaining results are written before a read failure is reported.
  if (!Results.Flush()) return kExitFailure;
  if (Reader.Failed()) {
    Err << kProgram << ": cannot read the input\n";
    return kExitFailure;
  }
  return Status;
}

}  // namespace

// Wraps greedily at 80 columns. The first name is assumed to start at column Indent, and each
// continuation line starts with Indent spaces. For example, with Indent 15 the names wrap once the
// next name would end past column 80.
std::string WrappedNames(const std::vector<std::string>& Names, std::size_t Indent) {
  std::string Text;
  std::size_t Column = Indent;
  for (const std::string& Name : Names) {
    if (!Text.empty() && Column + 1 + Name.size() > 80) {
      Text += '\n' + std::string(Indent, ' ');
      Column = Indent;
    } else if (!Text.empty()) {
      Text += ' ';
      ++Column;
    }
    Text += Name;
    Column += Name.size();
  }
  return Text;
}

namespace {

const std::vector<CommandUsage>& Usages() {
  // The local static is built once, on the first call. The data-set usages are moved in after
  // shift and xi, which fixes the order of the help texts.
  static const std::vector<CommandUsage> Pieces = [] {
    // This prelude is shared by shift and xi. UsageText prints a prelude only when it differs from
    // the previous piece's, so it appears once.
    const std::string Numbers = R"(The numbers are the texts of the window's fields, read with the decimal
separator of the locale (LC_ALL, LC_NUMERIC, LANG); options come before them:
  A  RefOmega0  carrier of the reference measurement, MHz
  B  RefValue   offset of the reference signal from that carrier, ppm
  C  RefShift   known chemical shift of the reference signal, ppm
  F  ObsOmega0  carrier of the measurement, MHz
)";
    std::vector<CommandUsage> Result{
        {"shift", {"shift [--zero] A B C F", "shift [--zero] -"}, Numbers, R"(shift:
  Prints the shift of the carrier F, the text the window shows:
    e = (A * 10^6 + B * A) / (10^6 + C)   frequency of 0 ppm, MHz
    r = (F - e) * 10^6 / e                shift of F, ppm
  Each value is stored as a double, the arithmetic in between is done in
  80-bit extended precision, and r is written with 5 significant digits.

  --zero  also prints e after a tab, with 12 significant digits (correctly
          rounded, trailing zeros kept), to set a referenced axis from.
)",
         R"(  $ lorvanta-ref shift --zero 150.0 37.8 0.0 150.2
    1295.5 <tab> 150.005670000
)"},
        {"xi",
         {"xi [--scale tms|dss] NUCLEUS A B C [F]", "xi [--scale tms|dss] NUCLEUS -", "xi --list [--scale tms|dss]"},
         Numbers, R"(xi:
  Indirect referencing on the IUPAC unified scale: A B C are a 1H reference,
  C the shift of its signal on the scale's 1H reference compound. Prints,
  separated by tabs, NUCLEUS, its reference compound, its ratio Xi in percent
  (the digits as published) and the frequency of 0 ppm of NUCLEUS,
    e = (A * 10^6 + B * A) / (10^6 + C)   1H frequency of 0 ppm, MHz
    v = e * Xi(NUCLEUS) / Xi(1H)          MHz, 12 significant digits
  (the product and quotient in extended precision), and, given a carrier F of
  NUCLEUS, its shift, as the window computes it from v:
    r = (F - v) * 10^6 / v                ppm, 5 significant digits
  NUCLEUS is written 27Al, Al27 or ^27Al.
  --scale tms  ratios relative to 1H of TMS, IUPAC 2001 (the default), Table 1:
               )" + WrappedNames(NucleusNamesOnScale("tms"), 15) + R"(
  --scale dss  ratios relative to 1H of DSS, biomolecular (IUPAC 2008, Markley
               et al. 1998):
               )" + WrappedNames(NucleusNamesOnScale("dss"), 15) + R"(
  --list       prints the scale's table instead, one nucleus a line: nucleus,
               Xi in percent, reference compound, its sample conditions and
               the source, separated by tabs.
)",
         R"(  $ lorvanta-ref xi 13C 400.13 0 0
    13C <tab> Me4Si <tab> 25.145020 <tab> 100.612768526
)"}};
    for (CommandUsage& Piece : DataSetUsages()) Result.push_back(std::move(Piece));
    return Result;
  }();
  return Pieces;
}

}  // namespace

// Linear search by name. The pointer refers into the static vector, so it stays valid after the
// call.
const CommandUsage* FindUsage(std::string_view Command) {
  for (const CommandUsage& Piece : Usages()) {
    if (Piece.Name == Command) return &Piece;
  }
  return nullptr;
}

namespace {

// "Usage: lorvanta-ref ..." and "  or:  lorvanta-ref ...", as GNU programs and
// help2man write a synopsis of several lines.
std::string Synopsis(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines)
    Text += (Text.empty() ? "Usage: " : "  or:  ") + std::string(kProgram) + ' ' + Line + '\n';
  return Text;
}

}  // namespace

// Builds the text for "help COMMAND" and "COMMAND --help": synopsis, prelude, description and
// example.
std::string CommandUsageText(const CommandUsage& Piece) {
  return Synopsis(Piece.Synopses) + '\n' + Piece.Prelude + '\n' + Piece.Text + "\nExample:\n" + Piece.Example +
         "\nAll commands, the batch input and the exit status: lorvanta-ref --help.\n";
}

std::string UsageText() {
  std::vector<std::string> Synopses;
  for (const CommandUsage& Piece : Usages()) Synopses.insert(Synopses.end(), Piece.Synopses.begin(), Piece.Synopses.end());
  // The help and version synopses follow those of every command.
  Synopses.insert(Synopses.end(), {"help [COMMAND]", "-h|--help", "-V|--version"});
  std::string Text = Synopsis(Synopses) + R"(
Chemical-shift referencing, computed as the Lorvanta window computes it.
"lorvanta-ref COMMAND --help", or "lorvanta-ref help COMMAND", prints the part
of one command.
)";
  std::string_view Prelude;
  std::string Examples;
  for (const CommandUsage& Piece : Usages()) {
    // Compares text, not identity, so consecutive pieces with the same prelude print it only once.
    if (Piece.Prelude != Prelude) {
      Prelude = Piece.Prelude;
      Text += '\n' + Piece.Prelude;
    }
    Text += '\n' + Piece.Text;
    // The batch description follows xi's text.
    if (Piece.Name == "xi") {
      Text += R"(
Batch:
  With - in place of the numbers, each line of standard input holds the
  numbers of one calculation separated by tabs (4 for shift, 3 or 4 for xi),
  and gives one line of output: the result, an empty line for an empty line,
  or "error: " and the message, which also goes to standard error as
  "lorvanta-ref: line N: message". A line ends at LF, CR LF or CR; a UTF-8
  byte-order mark at the start is skipped; bytes that are not UTF-8 read as
  U+FFFD; a text ends at a NUL, as in the window. Results are written in
  blocks, and whenever no more input is ready, so a script that sends one line
  and waits gets its answer at once.
)";
    }
    Examples += Piece.Example;
  }
  return Text + R"(
Failures:
  A failure names the field and what is wrong with it, or the input that makes
  a divisor zero: "RefShift: '1,5' is not a number with the decimal separator
  '.'", "division by zero: the reference shift is -1000000 ppm".

Exit status:
  0 when every calculation succeeded, 1 when one failed (or the output could
  not be written), 2 for a usage error. Nothing is written but standard output
  and standard error.

Examples:
)" + Examples;
}

int RunLorvantaRef(const std::vector<std::string>& Arguments, int Input, std::ostream& Out, std::ostream& Err,
                   const TFormatSettings& Settings) {
  int Status = kExitSuccess;
  // Given scans every argument, so "-h" anywhere, even where a value is expected, selects help.
  // Help is checked before version.
  const auto Given = [&](std::string_view Short, std::string_view Long) {
    return std::any_of(Arguments.begin(), Arguments.end(),
                       [&](const std::string& Argument) { return Argument == Short || Argument == Long; });
  };
  if (Given("-h", "--help")) {
    // When the first argument names a command, only that command's help is printed. Otherwise the
    // full text is.
    const CommandUsage* Piece = Arguments.empty() ? nullptr : FindUsage(Arguments[0]);
    Out << (Piece ? CommandUsageText(*Piece) : UsageText());
  } else if (Given("-V", "--version")) {
    Out << kProgram << ' ' << kVersion << '\n';
  } else {
    try {
      Request Asked = ParseArguments(Arguments);
      // Filled here because it needs Settings. It is skipped for --list, where Nucleus is null.
      if (Asked.Indirect && !Asked.List) Asked.IndirectPrefix = IndirectPrefix(*Asked.Nucleus, Settings);
      if (Asked.Help) {
        // Two arguments mean "help COMMAND", and ParseArguments has already checked that COMMAND
        // exists, so FindUsage finds it.
        Out << (Arguments.size() == 2 ? CommandUsageText(*FindUsage(Arguments[1])) : UsageText());
      } else if (Asked.List) {
        Out << ScaleTable(Asked.Scale, Settings);
      } else if (Asked.DataSets) {
        Status = RunDataSetCommand(Arguments, Out, Err, Settings);
      } else if (Asked.Batch) {
        Status = RunBatch(Asked, Input, Out, Err, Settings);
      } else {
        // The views point into Asked.Numbers, which outlives the call.
        const std::vector<std::string_view> Numbers(Asked.Numbers.begin(), Asked.Numbers.end());
        std::string Line;
        Calculate(Asked, Settings, Numbers, Line);
        Out << Line << '\n';
      }
    } catch (const EUsageError& Failure) {
      Err << kProgram << ": " << Failure.what() << "\nTry '" << kProgram << " --help'.\n";
      return kExitUsage;
    } catch (const Exception& Failure) {
      Err << kProgram << ": " << Failure.what() << '\n';
      Status = kExitFailure;
    }
  }
  // A failed flush is reported with errno's text and turns the status into a failure, even after
  // successful calculations.
  if (!Out.flush()) {
    const int Error = errno;
    Err << kProgram << ": cannot write the output: " << std::strerror(Error) << '\n';
    Status = kExitFailure;
  }
  return Status;
}

}  // namespace lorvanta::ref
