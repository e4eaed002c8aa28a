/*
 * Reads parameter files from disk under a size limit and scans their text in one pass into a
 * ParameterFile that keeps only the first record of each key asked for. Lines splits the text into
 * lines, dropping a leading UTF-8 byte-order mark and a CR before each LF, and numbers them from 1
 * for messages and Parameter::Line. ParseJcampParameters takes each "##" line's label through
 * JcampKey and its value without a "$$" comment or <> brackets. ParseProcpar walks each
 * parameter's header, value and enumeration lines, using Fields to split words and quoted strings.
 * Both parsers hand each record to AddFirst, and any structural error raises EDataSetError naming
 * the file and line.
 */
#include "ref/data_sets/parameter_file.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/utf8.h"
#include "ref/data_sets/file_pieces.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

[[noreturn]] void Fail(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// The lines of a text, each without its LF or CR LF, the byte-order mark skipped.
class Lines {
 public:
  explicit Lines(std::string_view Text) : Rest_(Text.starts_with("\xEF\xBB\xBF") ? Text.substr(3) : Text) {}

  // The next line, or false at the end of the text.
  bool Next(std::string_view& Line) {
    if (Rest_.empty()) return false;
    // A last line without an LF is still returned: npos makes substr take the rest, and Rest_
    // becomes empty, so the next call returns false.
    const std::size_t End = Rest_.find('\n');
    Line = Rest_.substr(0, End);
    Rest_ = End == std::string_view::npos ? std::string_view() : Rest_.substr(End + 1);
    // Only one CR before the LF is removed, so CR LF and LF ends read the same.
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    ++Number_;
    return true;
  }
  std::size_t Number() const { return Number_; }

 private:
  std::string_view Rest_;
  std::size_t Number_ = 0;
};

// A JCAMP-DX value without its comment: "$$" outside <...> ends it.
std::string_view WithoutComment(std::string_view Value) {
  // A '<' opens a string and a '>' closes it, so "<a$$b> $$ c" gives "<a$$b> ", which the caller
  // then trims.
  bool InString = false;
  for (std::size_t I = 0; I < Value.size(); ++I) {
    if (Value[I] == '<') InString = true;
    if (Value[I] == '>') InString = false;
    if (!InString && Value.substr(I, 2) == "$$") return Value.substr(0, I);
  }
  return Value;
}

void AddFirst(ParameterFile& File, const std::vector<std::string_view>& Keys, Parameter Found) {
  // A key not asked for is dropped, and a later record of a key already kept is dropped too, so
  // the first occurrence wins.
  if (std::find(Keys.begin(), Keys.end(), Found.Key) != Keys.end() && File.Find(Found.Key) == nullptr)
    File.Parameters.push_back(std::move(Found));
}

// procpar: the fields of a line separated by blanks, and its quoted strings.
class Fields {
 public:
  explicit Fields(std::string_view Line) : Rest_(Line) {}

  // Trimming Rest_ here is a side effect that Word and String rely on to skip the blanks before a
  // field.
  bool AtEnd() {
    Rest_ = Trimmed(Rest_);
    return Rest_.empty();
  }
  // The next field up to a blank; empty at the end.
  std::string_view Word() {
    AtEnd();
    std::size_t End = 0;
    while (End < Rest_.size() && !IsBlank(Rest_[End])) ++End;
    const std::string_view Found = Rest_.substr(0, End);
    Rest_.remove_prefix(End);
    return Found;
  }
  // The next "..." string with its \-escapes undone, or false when the line holds none.
  bool String(std::string& Found) {
    if (AtEnd() || Rest_.front() != '"') return false;
    Found.clear();
    for (std::size_t I = 1; I < Rest_.size(); ++I) {
      if (Rest_[I] == '"') {
        Rest_.remove_prefix(I + 1);
        return true;
      }
      if (Rest_[I] == '\\' && I + 1 < Rest_.size()) ++I;
      Found += Rest_[I];
    }
    // Without a closing quote the result is false and Rest_ is left as it was.
    return false;
  }

 private:
  std::string_view Rest_;
};

// A count of values: digits, at most 9 of them, which no file reaches.
bool ReadCount(std::string_view Word, std::size_t& Count) {
  // At most 9 digits keeps Count below 10^9, so the sum below cannot overflow std::size_t.
  if (Word.empty() || Word.size() > 9 || !std::all_of(Word.begin(), Word.end(), [](char C) { return C >= '0' && C <= '9'; }))
    return false;
  Count = 0;
  for (const char C : Word) Count = Count * 10 + static_cast<std::size_t>(C - '0');
  return true;
}

}  // namespace

const Parameter* ParameterFile::Find(std::string_view Key) const {
  const auto Found =
      std::find_if(Parameters.begin(), Parameters.end(), [&](const Parameter& P) { return P.Key == Key; });
  return Found == Parameters.end() ? nullptr : &*Found;
}

std::string JcampKey(std::string_view Label) {
  std::string Key;
  for (const char C : Label) {
    // Only ASCII a to z are raised to upper case; any other byte, UTF-8 included, passes through
    // unchanged.
    if (C == ' ' || C == '\t' || C == '-' || C == '/' || C == '_') continue;
    Key += (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
  }
  return Key;
}

namespace {

}  // namespace

std::string ReadParameterFile(const std::string& Path) {
  const FilePieces File(Path);
  // This first check uses the size the file reports before reading; the loop below guards against
  // a file that grows meanwhile.
  if (File.Size() > kMaxParameterFileBytes) Fail(Path + ": is larger than 16 MB");
  // Read up to one byte beyond the limit, so that a file that grows meanwhile is refused too.
  std::size_t Wanted = static_cast<std::size_t>(File.Size()) + 1;
  std::string Bytes = File.Read(0, Wanted);
  // A read that fills Wanted means the file may hold more, so Wanted doubles. For example, a
  // reported size of 1000 asks for 1001 bytes; a file that has grown to 1500 fills that, and the
  // next read of up to 1001 more returns 499 and ends the loop.
  while (Bytes.size() == Wanted) {
    if (Bytes.size() > kMaxParameterFileBytes) Fail(Path + ": is larger than 16 MB");
    // Capping at one byte over the limit makes a file that is too large fill Wanted, so the check
    // above fails on the next pass.
    Wanted = std::min(Wanted * 2, kMaxParameterFileBytes + 1);
    Bytes += File.Read(Bytes.size(), Wanted - Bytes.size());
  }
  return Bytes;
}

std::string ReadFileHead(const std::string& Path, std::size_t Count) { return FilePieces(Path).Read(0, Count); }

FileAccess DiskFiles() {
  return {ReadParameterFile, [](const std::string& Path) {
            std::error_code Error;
            // With the error_code form nothing is thrown; any error other than a link loop leaves
            // Exists false, so the file counts as missing.
            const bool Exists = std::filesystem::exists(Path, Error);
            // A loop of links is neither there nor missing; saying which file it is beats
            // "a folder without acqus".
            if (Error == std::errc::too_many_symbolic_link_levels) Fail(Path + ": is a loop of symbolic links");
            return Exists;
          }};
}

ParameterFile ParseJcampParameters(std::string Name, std::string_view Text, const std::vector<std::string_view>& Keys) {
  ParameterFile File{std::move(Name), {}};
  Lines Reader(Text);
  std::string_view Line;
  bool Titled = false;
  while (Reader.Next(Line)) {
    // Blank lines before ##TITLE= are allowed, but any other text there fails; after the title
    // such lines are skipped.
    if (!Line.starts_with("##")) {
      if (!Titled && !Trimmed(Line).empty())
        Fail(File.Name + ": line " + std::to_string(Reader.Number()) + ": not a JCAMP-DX file: it does not begin with ##TITLE=");
      continue;  // a comment, or a continuation of the record before
    }
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos)
      Fail(File.Name + ": line " + std::to_string(Reader.Number()) + ": not a JCAMP-DX file: the label " +
           Quoted(Line) + " has no '='");
    // The label is taken up to the first '=', so "##$SW_p= 20" gives "$SWP" and a value may itself
    // contain '='.
    std::string Key = JcampKey(Line.substr(2, Equals - 2));
    if (!Titled && Key != "TITLE")
      Fail(File.Name + ": line " + std::to_string(Reader.Number()) + ": not a JCAMP-DX file: it does not begin with ##TITLE=");
    Titled = true;
    std::string_view Value = Trimmed(WithoutComment(Line.substr(Equals + 1)));
    // Brackets are removed only when they enclose the whole value: "<1H>" gives "1H", while "<a>
    // b" stays as it is.
    if (Value.size() >= 2 && Value.front() == '<' && Value.back() == '>') Value = Value.substr(1, Value.size() - 2);
    AddFirst(File, Keys, {std::move(Key), std::string(Value), Reader.Number()});
  }
  if (!Titled) Fail(File.Name + ": not a JCAMP-DX file: it holds no ##TITLE=");
  return File;
}

ParameterFile ParseProcpar(std::string Name, std::string_view Text, const std::vector<std::string_view>& Keys) {
  ParameterFile File{std::move(Name), {}};
  Lines Reader(Text);
  const auto Reject = [&](const std::string& Why) {
    Fail(File.Name + ": line " + std::to_string(Reader.Number()) + ": not a procpar file: " + Why);
  };
  std::string_view Line;
  bool Any = false;
  while (Reader.Next(Line)) {
    Fields Header(Line);
    // Blank lines between parameters are skipped.
    if (Header.AtEnd()) continue;
    std::string_view Words[11];
    for (std::string_view& Word : Words) Word = Header.Word();
    std::size_t Subtype = 0;
    // An empty eleventh word means the line has fewer than 11 fields, and text left after it means
    // more.
    if (Words[10].empty() || !Header.AtEnd()) Reject("a parameter's header line has 11 fields");
    if (!ReadCount(Words[1], Subtype) || (Words[2] != "1" && Words[2] != "2"))
      Reject("the header of " + Quoted(Words[0]) + " has no subtype and basic type 1 or 2");
    const bool IsString = Words[2] == "2";
    Parameter Found{std::string(Words[0]), std::string(), 0};

    if (!Reader.Next(Line)) Reject("the file ends before the values of " + Quoted(Found.Key));
    // Line records the value line rather than the header, so that a message about the value points
    // to where the value stands.
    Found.Line = Reader.Number();
    Fields Values(Line);
    std::size_t Count = 0;
    if (!ReadCount(Values.Word(), Count)) Reject("the values of " + Quoted(Found.Key) + " begin with no count");
    std::string String;
    for (std::size_t Index = 0; Index < Count; ++Index) {
      if (IsString) {
        // The first string shares the line with the count, and each further string has a line of
        // its own; Values is rebuilt for each, so the check after the loop looks at the last of
        // these lines.
        if (Index > 0 && !Reader.Next(Line)) Reject("the file ends inside the strings of " + Quoted(Found.Key));
        if (Index > 0) Values = Fields(Line);
        if (!Values.String(String) || !Values.AtEnd())
          Reject("a string of " + Quoted(Found.Key) + " is not one \"...\" text");
        // Only the first value is kept, whether it is a string or a number.
        if (Index == 0) Found.Value = String;
      } else {
        const std::string_view Word = Values.Word();
        if (Word.empty()) Reject(Quoted(Found.Key) + " has fewer values than its count");
        if (Index == 0) Found.Value = Word;
      }
    }
    // With a count of 0, any text after the count fails here.
    if (!Values.AtEnd()) Reject(Quoted(Found.Key) + " has more values than its count");

    if (!Reader.Next(Line)) Reject("the file ends before the enumeration of " + Quoted(Found.Key));
    Fields Enumeration(Line);
    if (!ReadCount(Enumeration.Word(), Count))
      Reject("the enumeration of " + Quoted(Found.Key) + " begins with no count");
    for (std::size_t Index = 0; Index < Count; ++Index) {
      // All entries of the enumeration stand on one line, read as strings or words according to
      // the basic type.
      if (IsString ? !Enumeration.String(String) : Enumeration.Word().empty())
        Reject("the enumeration of " + Quoted(Found.Key) + " has fewer values than its count");
    }
    if (!Enumeration.AtEnd())
      Reject("the enumeration of " + Quoted(Found.Key) + " has more values than its count");
    // Parsing does not stop once the wanted keys are found, so a malformed parameter further on
    // still fails the whole file.
    AddFirst(File, Keys, std::move(Found));
    Any = true;
  }
  // An empty file, or one holding only blank lines, fails here.
  if (!Any) Fail(File.Name + ": not a procpar file: it holds no parameter");
  return File;
}

}  // namespace lorvanta::ref
