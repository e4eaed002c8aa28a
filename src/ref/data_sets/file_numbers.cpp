/*
 * Helpers the format readers share for finding keys in a parameter file, reading their values as
 * numbers and writing numbers back as text. RequiredNumber and OptionalNumber find a key and name
 * its place with WhereIn. They hand the value to NumberOf, which parses it with ParseDecimal under
 * default settings and checks its range. Every failure goes through FailDataSet, so each message
 * carries the file, line and key and raises EDataSetError. FixedText, HzText and ShortestText turn
 * doubles into text with "." that reads back as intended.
 */
#include "ref/data_sets/file_numbers.h"

#include <charconv>
#include <cmath>

#include "calc/calc.h"
#include "platform/core/utf8.h"
#include "ref/nucleus.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
// Converts the UTF-8 message to the exception's wide text and throws; it never returns, so callers
// need no return after it.
void FailDataSet(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

std::vector<std::string_view> ComparedKeys(std::initializer_list<Key> Keys) {
  std::vector<std::string_view> Result;
  for (const Key& Name : Keys) Result.push_back(Name.Compared);
  return Result;
}

std::string WhereIn(const ParameterFile& File, const Parameter& Found, const Key& Name) {
  return File.Name + ": line " + std::to_string(Found.Line) + ": " + std::string(Name.Shown);
}

const Parameter& RequiredParameter(const ParameterFile& File, const Key& Name) {
  const Parameter* Found = File.Find(Name.Compared);
  // The returned reference points into File and lives only as long as File.
  if (Found == nullptr) FailDataSet(File.Name + ": " + std::string(Name.Shown) + " is missing");
  return *Found;
}

FileNumber NumberOf(std::string Text, std::string Where, bool IsFrequency) {
  FileNumber Number{0, std::move(Text), std::move(Where)};
  const std::u16string Wide = FromUtf8(Number.Text);
  // The window's reading ends a text at a NUL; in a file it is a stray byte.
  long double Read = 0;
  // A NUL anywhere makes the text unreadable before ParseDecimal is tried.
  bool Readable = Wide.find(u'\0') == std::u16string::npos;
  if (Readable) {
    try {
      Read = ParseDecimal(Wide, TFormatSettings{});
    } catch (const EConvertError&) {
      Readable = false;
    }
  }
  if (!Readable) FailDataSet(Number.Where + ": " + Quoted(Number.Text) + " is not a number");
  Number.Value = static_cast<double>(Read);
  // A text too large for a double turns to infinity when narrowed from long double, and is refused
  // here.
  if (std::isinf(Number.Value))
    FailDataSet(Number.Where + ": " + Quoted(Number.Text) + " is beyond the range of a double");
  // Written as a negation so that a NaN fails too; a zero or tiny value such as 4.9e-324 fails as
  // a frequency.
  if (IsFrequency && !(Number.Value >= kLowestFrequency))
    FailDataSet(Number.Where + ": " + Quoted(Number.Text) + " is not a frequency of 1 Hz or more");
  return Number;
}

FileNumber RequiredNumber(const ParameterFile& File, const Key& Name, bool IsFrequency) {
  const Parameter& Found = RequiredParameter(File, Name);
  return NumberOf(Found.Value, WhereIn(File, Found, Name), IsFrequency);
}

std::optional<FileNumber> OptionalNumber(const ParameterFile& File, const Key& Name, bool IsFrequency) {
  const Parameter* Found = File.Find(Name.Compared);
  if (Found == nullptr) return std::nullopt;
  return NumberOf(Found->Value, WhereIn(File, *Found, Name), IsFrequency);
}

void ReadNucleus(Dimension& Into, const ParameterFile& File, const Key& Name) {
  const Parameter& Found = RequiredParameter(File, Name);
  Into.NucleusWhere = WhereIn(File, Found, Name);
  const std::optional<std::string> Nucleus = CanonicalNucleus(Found.Value);
  if (!Nucleus) FailDataSet(Into.NucleusWhere + ": " + Quoted(Found.Value) + " is not a nucleus");
  Into.Nucleus = *Nucleus;
}

std::string UpperCase(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Result;
}

std::string JoinedPath(const std::string& Folder, const std::string& Name) {
  // An empty Folder gives "/" followed by Name.
  return Folder.ends_with('/') ? Folder + Name : Folder + "/" + Name;
}

std::string FixedText(double Value, int Decimals) {
  char Text[400];  // the largest double has 309 digits before the point
  const std::to_chars_result Written =
      std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed, Decimals);
  std::string Result(Text, Written.ptr);
  // A text made only of '-', '0' and '.' is a rounded zero, so its sign is dropped.
  if (Result.find_first_not_of("-0.") == std::string::npos && Result.front() == '-') Result.erase(0, 1);
  return Result;
}

std::string HzText(double Value) { return FixedText(Value, 3); }

std::string ValueText(double Value) {
  // NaN and infinities are caught first, since ShortestText refuses them.
  if (std::isnan(Value)) return "nan";
  if (std::isinf(Value)) return Value > 0 ? "inf" : "-inf";
  return ShortestText(Value);
}

std::string ShortestText(double Value) {
  if (!std::isfinite(Value)) FailDataSet("a value to write is not a finite number");
  // Enough for any double in fixed notation with every decimal of its exact value: a
  // sign, 309 digits or "0.", and 1074 decimals for the smallest subnormal.
  char Text[1400];
  constexpr int kMostDecimals = 1074;
  const auto ReadsBack = [&](std::string_view Written) {
    const std::optional<long double> Read = TryParseDecimalUtf8(Written, TFormatSettings{});
    // The sign check keeps -0 from passing as 0.
    return Read && static_cast<double>(*Read) == Value && std::signbit(static_cast<double>(*Read)) == std::signbit(Value);
  };
  std::to_chars_result Written = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed);
  const std::string Shortest(Text, Written.ptr);
  // The shortest round-trip text of to_chars is kept when the window's reader, which may round
  // twice, gives the same double back.
  if (ReadsBack(Shortest)) return Shortest;
  const std::size_t Point = Shortest.find('.');
  // Decimals counts the decimals of the shortest text: "1060.83364214705" has 11, so the search
  // goes on from 12, one decimal at a time.
  const int Decimals = Point == std::string::npos ? 0 : static_cast<int>(Shortest.size() - Point - 1);
  for (int More = Decimals + 1; More <= kMostDecimals; ++More) {
    Written = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed, More);
    const std::string Longer(Text, Written.ptr);
    if (ReadsBack(Longer)) return Longer;
  }
  FailDataSet("the value " + Shortest + " has no text that reads back as it");
}

double StoredDouble(long double Value, const std::string& Where, std::string_view Name) {
  // Narrowing may overflow to infinity, which is refused with Name in the message.
  const auto Stored = static_cast<double>(Value);
  if (std::isinf(Stored)) FailDataSet(Where + ": overflow: " + std::string(Name) + " is beyond the range of a double");
  return Stored;
}

std::string DimensionWhere(const DataSet& Set, std::size_t Index) {
  // A data set of one dimension is named by its path alone.
  return Set.Dimensions.size() > 1 ? Set.Path + ": dimension " + Set.Dimensions[Index].Name : Set.Path;
}

}  // namespace lorvanta::ref
