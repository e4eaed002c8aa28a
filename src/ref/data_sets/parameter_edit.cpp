#include "ref/data_sets/parameter_edit.h"

#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/parameter_file.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// A value as it stands in a file's text.
struct Located {
  std::size_t Offset;  // of its first byte
  std::string Text;
  std::string Key;    // as shown: "##$SF", "rfl1"
  std::string Where;  // "FILE: line N: KEY"
};

// The offset of line Number (from 1) of Text, the lines counted as the readers count
// them: after a UTF-8 byte-order mark, each ended by LF.
std::size_t LineStart(std::string_view Text, std::size_t Number) {
  std::size_t Offset = Text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (std::size_t Line = 1; Line < Number; ++Line) Offset = Text.find('\n', Offset) + 1;
  return Offset;
}

std::size_t SkipBlanks(std::string_view Text, std::size_t Offset) {
  while (Offset < Text.size() && IsBlank(Text[Offset])) ++Offset;
  return Offset;
}

// The value the reader took is the text at Offset, or it was no plain number (a
// <string>, a quoted one) and is not written.
Located Checked(const FileRewrite& File, const Parameter& Found, std::string Key, std::size_t Offset) {
  Located Value{Offset, Found.Value, std::move(Key), {}};
  Value.Where = File.Path + ": line " + std::to_string(Found.Line) + ": " + Value.Key;
  if (File.New.compare(Offset, Found.Value.size(), Found.Value) != 0)
    FailDataSet(Value.Where + ": " + Quoted(Found.Value) + " is not written as a plain number");
  return Value;
}

Located LocateJcamp(const FileRewrite& File, std::string_view Label) {
  const std::string Key = JcampKey(Label);
  const ParameterFile Parsed = ParseJcampParameters(File.Path, File.New, {Key});
  const Parameter* Found = Parsed.Find(Key);
  const std::string Shown = "##" + std::string(Label);
  if (Found == nullptr) FailDataSet(File.Path + ": " + Shown + " is missing");
  // The record's line is "##LABEL=" and the value after its blanks.
  const std::size_t Start = LineStart(File.New, Found->Line);
  return Checked(File, *Found, Shown, SkipBlanks(File.New, File.New.find('=', Start) + 1));
}

Located LocateProcpar(const FileRewrite& File, std::string_view Name) {
  const ParameterFile Parsed = ParseProcpar(File.Path, File.New, {Name});
  const Parameter* Found = Parsed.Find(Name);
  if (Found == nullptr) FailDataSet(File.Path + ": " + std::string(Name) + " is missing");
  // The value line is "COUNT VALUE...", blanks before and between.
  const std::size_t CountStart = SkipBlanks(File.New, LineStart(File.New, Found->Line));
  std::size_t CountEnd = CountStart;
  while (CountEnd < File.New.size() && !IsBlank(File.New[CountEnd])) ++CountEnd;
  const std::string_view Count = std::string_view(File.New).substr(CountStart, CountEnd - CountStart);
  if (Count != "1")
    FailDataSet(File.Path + ": line " + std::to_string(Found->Line) + ": " + std::string(Name) + ": holds " +
         std::string(Count) + " values; only a single one is written");
  return Checked(File, *Found, std::string(Name), SkipBlanks(File.New, CountEnd));
}

// The value read as the data-set readers read it.
double NumberOf(const Located& Value) { return ref::NumberOf(Value.Text, Value.Where, false).Value; }

void Set(FileRewrite& File, const Located& Old, double Value) {
  if (NumberOf(Old) == Value) return;
  std::string Text = ShortestText(Value);
  File.New.replace(Old.Offset, Old.Text.size(), Text);
  File.Changes.push_back({Old.Key, Old.Text, std::move(Text)});
}

}  // namespace

double JcampNumber(const FileRewrite& File, std::string_view Label) { return NumberOf(LocateJcamp(File, Label)); }

void SetJcampNumber(FileRewrite& File, std::string_view Label, double Value) {
  Set(File, LocateJcamp(File, Label), Value);
}

double ProcparNumber(const FileRewrite& File, std::string_view Name) { return NumberOf(LocateProcpar(File, Name)); }

void SetProcparNumber(FileRewrite& File, std::string_view Name, double Value) {
  Set(File, LocateProcpar(File, Name), Value);
}

}  // namespace lorvanta::ref
