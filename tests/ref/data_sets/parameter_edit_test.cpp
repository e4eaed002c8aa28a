// Changing one number of a parameter file or an NMRPipe header: the whole new text
// against the one expected byte for byte, the change recorded, the value that is
// already there left alone, and why a value is not written. And the shortest number
// texts that read back, which the edits write.

#include "ref/data_sets/parameter_edit.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/nmrpipe.h"
#include "ref/data_sets/parameter_file.h"

namespace lorvanta::ref {
namespace {

using namespace std::string_literals;

// Which reader and writer a case goes through: SetJcampNumber checked with JcampNumber, or
// SetProcparNumber checked with ProcparNumber.
enum class Syntax { Jcamp, Procpar };

// One edit and its outcome. Expected and OldAndNew are compared whole, so each case also pins the
// bytes around the value, such as blanks, comments and line ends.
struct Edit {
  const char* Name;
  Syntax Kind;
  std::string Text;
  std::string Key;
  double Value;
  std::string Expected;                 // the whole new text
  std::vector<std::string> OldAndNew;  // the change's texts; empty when none is made
};

// Gives gtest the case's name in failure output in place of a dump of its texts.
void PrintTo(const Edit& E, std::ostream* Out) { *Out << E.Name; }

// The rewrite starts with its old and new text equal and no change recorded; the second field,
// "set/procs", is the name that begins every failure message below.
FileRewrite RewriteOf(const std::string& Text) { return FileRewrite{"set", "set/procs", Text, Text, {}}; }

class NumberEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(NumberEdit, ChangesTheValueAndNoOtherByte) {
  const Edit& Case = GetParam();
  FileRewrite File = RewriteOf(Case.Text);
  if (Case.Kind == Syntax::Jcamp) {
    SetJcampNumber(File, Case.Key, Case.Value);
  } else {
    SetProcparNumber(File, Case.Key, Case.Value);
  }
  // Old must stay the text as read, so only New carries the edit.
  EXPECT_EQ(File.New, Case.Expected);
  EXPECT_EQ(File.Old, Case.Text);
  // An empty OldAndNew marks a value already equal to the one asked for. New then stays the old
  // text, even where that text is written differently, as 600.1300 or 4.3125e3 are.
  if (Case.OldAndNew.empty()) {
    EXPECT_TRUE(File.Changes.empty());
    return;
  }
  ASSERT_EQ(File.Changes.size(), 1u);
  // A JCAMP-DX change is recorded under its label with the leading "##", and a procpar change
  // under the bare name.
  EXPECT_EQ(File.Changes[0].Key, Case.Kind == Syntax::Jcamp ? "##" + Case.Key : Case.Key);
  EXPECT_EQ(File.Changes[0].Old, Case.OldAndNew[0]);
  EXPECT_EQ(File.Changes[0].New, Case.OldAndNew[1]);
  // The new text reads back as the value through the reader of the syntax.
  EXPECT_EQ(Case.Kind == Syntax::Jcamp ? JcampNumber(File, Case.Key) : ProcparNumber(File, Case.Key), Case.Value);
}

// procs as TopSpin writes it: CR LF, "$$" lines with the date and the path, the
// records in TopSpin's order, a "(0..n)" array continued on the next line.
const std::string kProcsHead =
    "##TITLE= Parameter file, TopSpin 3.6.2\r\n##JCAMPDX= 5.0\r\n##DATATYPE= Parameter Values\r\n"
    "##NPOINTS= 6\r\n##ORIGIN= Bruker BioSpin GmbH\r\n##OWNER= nmr\r\n"
    "$$ 2024-01-15 10:22:31.123 +0100  nmr@av600\r\n$$ /opt/data/nmr/hsqc/2/pdata/1/procs\r\n"
    "##$ABSF1= 12.1\r\n##$AXNUC= <1H>\r\n##$LEV0= 0\r\n##$LEVELS= (0..3)\r\n0 0 0 0\r\n";
// Every procs case ends with these records and ##END=, so an edit in the middle must leave the
// records after it untouched.
const std::string kProcsTail = "##$SI= 32768\r\n##$SREGLST= <1H.H2O+D2O>\r\n##$SW_p= 9615.38461538462\r\n##END=\r\n";
// kRfl and kRfl1 differ only in the name, so a case that holds both shows that a name matches only
// whole. The third header field is 1 here and 2 in kTn, whose values are quoted strings.
const std::string kRfl = "rfl 1 1 1e+09 -1e+09 0 2 1 0 1 64\n";
const std::string kRfl1 = "rfl1 1 1 1e+09 -1e+09 0 2 1 0 1 64\n";
const std::string kTn = "tn 2 2 8 0 0 2 1 9 1 64\n";

// In first_record_counts only the first of two equal labels changes. In continuation_is_no_record
// the "$SF=" line inside the array is data, not a record. label_compared_as_jcamp finds "$SW_p"
// under "$SWP" and keeps the label's own text. In procpar_value_as_enumeration only the value line
// after the header changes, not the enumeration line after it. 0.1 + 0.2 needs all 17 digits to
// read back.
INSTANTIATE_TEST_SUITE_P(
    Ref, NumberEdit,
    ::testing::Values(
        Edit{"procs_sf", Syntax::Jcamp, kProcsHead + "##$OFFSET= 12.3456\r\n##$SF= 600.13\r\n" + kProcsTail, "$SF",
             600.1299941, kProcsHead + "##$OFFSET= 12.3456\r\n##$SF= 600.1299941\r\n" + kProcsTail,
             {"600.13", "600.1299941"}},
        Edit{"procs_offset", Syntax::Jcamp, kProcsHead + "##$OFFSET= 12.3456\r\n##$SF= 600.13\r\n" + kProcsTail,
             "$OFFSET", -0.5, kProcsHead + "##$OFFSET= -0.5\r\n##$SF= 600.13\r\n" + kProcsTail, {"12.3456", "-0.5"}},
        Edit{"line_feeds_and_last_line", Syntax::Jcamp, "##TITLE= a\n##$SF= 1", "$SF", 2, "##TITLE= a\n##$SF= 2",
             {"1", "2"}},
        Edit{"blanks_and_comment_kept", Syntax::Jcamp, "##TITLE= a\n##$SF=\t 600.13  $$ MHz\n", "$SF", 150.9,
             "##TITLE= a\n##$SF=\t 150.9  $$ MHz\n", {"600.13", "150.9"}},
        Edit{"first_record_counts", Syntax::Jcamp, "##TITLE= a\n##$SF= 1\n##$SF= 1\n", "$SF", 3,
             "##TITLE= a\n##$SF= 3\n##$SF= 1\n", {"1", "3"}},
        Edit{"continuation_is_no_record", Syntax::Jcamp, "##TITLE= a\n##$P= (0..1)\n$SF= 1 2\n##$SF= 5\n", "$SF", 4,
             "##TITLE= a\n##$P= (0..1)\n$SF= 1 2\n##$SF= 4\n", {"5", "4"}},
        Edit{"byte_order_mark", Syntax::Jcamp, "\xEF\xBB\xBF##TITLE= a\r\n##$SF= 1\r\n", "$SF", 0.25,
             "\xEF\xBB\xBF##TITLE= a\r\n##$SF= 0.25\r\n", {"1", "0.25"}},
        Edit{"label_compared_as_jcamp", Syntax::Jcamp, "##TITLE= a\n##$SW_p= 4000\n", "$SWP", 4000.5,
             "##TITLE= a\n##$SW_p= 4000.5\n", {"4000", "4000.5"}},
        Edit{"shortest_that_reads_back", Syntax::Jcamp, "##TITLE= a\n##$SF= 1\n", "$SF", 0.1 + 0.2,
             "##TITLE= a\n##$SF= 0.30000000000000004\n", {"1", "0.30000000000000004"}},
        Edit{"same_value_other_text", Syntax::Jcamp, "##TITLE= a\n##$SF= 600.1300\n", "$SF", 600.13,
             "##TITLE= a\n##$SF= 600.1300\n", {}},
        Edit{"procpar_value_line", Syntax::Procpar, kTn + "1 \"H1\"\n0\n" + kRfl + "1 4312.5\n0\n", "rfl", 4310.25,
             kTn + "1 \"H1\"\n0\n" + kRfl + "1 4310.25\n0\n", {"4312.5", "4310.25"}},
        Edit{"procpar_names_exact", Syntax::Procpar, kRfl1 + "1 4312.5\n0\n" + kRfl + "1 4312.5\n0\n", "rfl", 0,
             kRfl1 + "1 4312.5\n0\n" + kRfl + "1 0\n0\n", {"4312.5", "0"}},
        Edit{"procpar_blanks_and_crlf", Syntax::Procpar, "\r\n" + kRfl + "1\t 399.876 \r\n0\r\n", "rfl", -12.125,
             "\r\n" + kRfl + "1\t -12.125 \r\n0\r\n", {"399.876", "-12.125"}},
        Edit{"procpar_value_as_enumeration", Syntax::Procpar, kRfl1 + "1 7\n1 7\n" + kRfl + "1 7\n1 7\n", "rfl1", 8,
             kRfl1 + "1 8\n1 7\n" + kRfl + "1 7\n1 7\n", {"7", "8"}},
        Edit{"procpar_same_value", Syntax::Procpar, kRfl + "1 4.3125e3\n0\n", "rfl", 4312.5,
             kRfl + "1 4.3125e3\n0\n", {}}));

// A text that an edit refuses, with the whole message expected.
struct Refusal {
  const char* Name;
  Syntax Kind;
  std::string Text;
  std::string Key;
  std::string Message;
};

void PrintTo(const Refusal& R, std::ostream* Out) { *Out << R.Name; }

class NumberEditRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(NumberEditRefusal, SaysWhereAndWhyAndChangesNothing) {
  const Refusal& Case = GetParam();
  FileRewrite File = RewriteOf(Case.Text);
  try {
    if (Case.Kind == Syntax::Jcamp) {
      // The value 1 is never written: every case fails while reading the file or the old value.
      SetJcampNumber(File, Case.Key, 1);
    } else {
      SetProcparNumber(File, Case.Key, 1);
    }
    // FAIL returns from the test body, so when no refusal comes the checks after the try are
    // skipped.
    FAIL() << "no failure";
  } catch (const EDataSetError& Failure) {
    EXPECT_EQ(std::string(Failure.what()), Case.Message);
  }
  // A refusal must leave New as it was and record no change.
  EXPECT_EQ(File.New, Case.Text);
  EXPECT_TRUE(File.Changes.empty());
}

// The "string" case quotes the value without its angle brackets. The message of procpar_arrayed
// names the count, 2. procpar_broken lacks the enumeration line that follows each procpar
// parameter's values.
INSTANTIATE_TEST_SUITE_P(
    Ref, NumberEditRefusal,
    ::testing::Values(
        Refusal{"missing", Syntax::Jcamp, "##TITLE= a\n##$SFO1= 1\n", "$SF", "set/procs: ##$SF is missing"},
        Refusal{"no_number", Syntax::Jcamp, "##TITLE= a\n##$SF= 600,13\n", "$SF",
                "set/procs: line 2: ##$SF: '600,13' is not a number"},
        Refusal{"empty", Syntax::Jcamp, "##TITLE= a\n##$SF=\n", "$SF", "set/procs: line 2: ##$SF: '' is not a number"},
        Refusal{"string", Syntax::Jcamp, "##TITLE= a\n##$SF= <600.13>\n", "$SF",
                "set/procs: line 2: ##$SF: '600.13' is not written as a plain number"},
        Refusal{"beyond_double", Syntax::Jcamp, "##TITLE= a\n##$SF= 1e999\n", "$SF",
                "set/procs: line 2: ##$SF: '1e999' is beyond the range of a double"},
        Refusal{"not_jcamp", Syntax::Jcamp, "$SF= 1\n", "$SF",
                "set/procs: line 1: not a JCAMP-DX file: it does not begin with ##TITLE="},
        Refusal{"procpar_missing", Syntax::Procpar, kRfl1 + "1 4312.5\n0\n", "rfl", "set/procs: rfl is missing"},
        Refusal{"procpar_arrayed", Syntax::Procpar, kRfl + "2 4312.5 4313\n0\n", "rfl",
                "set/procs: line 2: rfl: holds 2 values; only a single one is written"},
        Refusal{"procpar_string", Syntax::Procpar, kTn + "1 \"1\"\n0\n", "tn",
                "set/procs: line 2: tn: '1' is not written as a plain number"},
        Refusal{"procpar_broken", Syntax::Procpar, kRfl + "1 4312.5\n", "rfl",
                "set/procs: line 2: not a procpar file: the file ends before the enumeration of 'rfl'"}));

// An NMRPipe file: a header of 512 floats in the byte order given, with FDFLTORDER,
// then 16 bytes of data.
std::string NmrPipeFile(bool BigEndian) {
  // 2048 bytes make a header of 512 four-byte floats, and float i starts at byte 4 * i.
  std::string Bytes(2048, '\0');
  const std::string Order = BigEndian ? "\x40\x16\x14\x7b"s : "\x7b\x14\x16\x40"s;  // 2.345f
  // Byte 8 is float 2, the one the refusals below call FDFLTORDER. Its bytes are laid down in the
  // order the file claims.
  Bytes.replace(8, 4, Order);
  const std::string Car = BigEndian ? "\x40\x96\x66\x66"s : "\x66\x66\x96\x40"s;  // 4.7f at FDF2CAR (66)
  // Float 66 starts at byte 264.
  Bytes.replace(66 * 4, 4, Car);
  // The 16 data bytes after the header must come through every edit unchanged, since Expected is
  // rebuilt with this same function.
  return Bytes + "\x01\x02\x03\x04\x40\x16\x14\x7b\xff\xfe\x00\x00\x7f\x80\x00\x00"s;
}

class NmrPipeEdit : public ::testing::TestWithParam<bool> {};

TEST_P(NmrPipeEdit, PatchesTheHeaderInItsByteOrder) {
  const bool BigEndian = GetParam();
  FileRewrite File = RewriteOf(NmrPipeFile(BigEndian));
  // The reader decodes float 66 in the file's own byte order.
  EXPECT_EQ(NmrPipeValue(File, 66), 4.7f);
  SetNmrPipeValue(File, 66, "FDF2CAR", 4.773);
  SetNmrPipeValue(File, 101, "FDF2ORIG", -1234.5);
  SetNmrPipeValue(File, 119, "FDF2OBS", 0);  // already 0: no change
  std::string Expected = NmrPipeFile(BigEndian);
  // Only the two floats written differ. Every other byte, the data included, must match the
  // unedited file.
  Expected.replace(66 * 4, 4, BigEndian ? "\x40\x98\xbc\x6a"s : "\x6a\xbc\x98\x40"s);   // 4.773f
  Expected.replace(101 * 4, 4, BigEndian ? "\xc4\x9a\x50\x00"s : "\x00\x50\x9a\xc4"s);  // -1234.5f
  EXPECT_EQ(File.New, Expected);
  // The two changes come in call order; writing 0 over 0 adds none.
  ASSERT_EQ(File.Changes.size(), 2u);
  EXPECT_EQ(File.Changes[0].Key, "FDF2CAR");
  // The change texts are short decimals of the stored float: "4.7", not a longer text of 4.7f
  // widened to a double.
  EXPECT_EQ(File.Changes[0].Old, "4.7");
  EXPECT_EQ(File.Changes[0].New, "4.773");
  EXPECT_EQ(File.Changes[1].Old, "0");
  EXPECT_EQ(File.Changes[1].New, "-1234.5");
  // The same value again, as a double that rounds to the float stored: nothing changes.
  const std::string Edited = File.New;
  SetNmrPipeValue(File, 66, "FDF2CAR", 4.7729997);
  EXPECT_EQ(File.New, Edited);
  EXPECT_EQ(File.Changes.size(), 2u);
}

// Names the two instances by byte order instead of by index.
INSTANTIATE_TEST_SUITE_P(Ref, NmrPipeEdit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                           return Info.param ? "big_endian" : "little_endian";
                         });

TEST(NmrPipeEditRefusal, SaysWhyAndChangesNothing) {
  struct Case {
    std::string Bytes;
    double Value;
    std::string Message;
  };
  // Zeroing one byte of float 2 is enough to break the marker.
  std::string Unmarked = NmrPipeFile(false);
  Unmarked[8] = 0;
  // A file one byte short of the header and a file with a broken marker get the same message. 1e39
  // lies above the largest float, about 3.4e38, and is refused in a file whose header is good.
  const std::vector<Case> Cases{
      {NmrPipeFile(false).substr(0, 2047), 1,
       "set/procs: not an NMRPipe file: it does not begin with a 2048-byte header whose FDFLTORDER is 2.345"},
      {Unmarked, 1, "set/procs: not an NMRPipe file: it does not begin with a 2048-byte header whose FDFLTORDER is 2.345"},
      {NmrPipeFile(true), 1e39, "set/procs: FDF2ORIG: 1e+39 is beyond the range of a 32-bit float"}};
  for (const Case& Each : Cases) {
    FileRewrite File = RewriteOf(Each.Bytes);
    try {
      SetNmrPipeValue(File, 101, "FDF2ORIG", Each.Value);
      ADD_FAILURE() << "no failure: " << Each.Message;
    } catch (const EDataSetError& Failure) {
      EXPECT_EQ(std::string(Failure.what()), Each.Message);
    }
    // After each refusal the bytes and the change list stay as they were.
    EXPECT_EQ(File.New, Each.Bytes);
    EXPECT_TRUE(File.Changes.empty());
  }
}

// The number texts read back through the readers' own reading, and are the shortest
// correctly rounded text wherever that reads back.
TEST(ShortestText, IsTheShortestTextThatReadsBack) {
  struct Case {
    double Value;
    const char* Text;
  };
  // -0.0 must keep its sign as "-0", which signbit checks below. The smallest subnormal and the
  // largest double have no expected text and are only read back.
  for (const Case& Each : {Case{600.1299941, "600.1299941"}, Case{-5.9, "-5.9"}, Case{4312.5, "4312.5"},
                           Case{1e-7, "0.0000001"}, Case{100.0, "100"}, Case{-0.0, "-0"},
                           // The shortest correctly rounded texts, 1060.83364214705 and
                           // -46288.55377189715, read as the neighbouring double.
                           Case{1060.83364214705, "1060.8336421470501"},
                           Case{-46288.55377189715, "-46288.553771897154"}, Case{0x1p-1074, nullptr},
                           Case{0x1.fffffffffffffp+1023, nullptr}}) {
    const std::string Text = ShortestText(Each.Value);
    if (Each.Text != nullptr) {
      EXPECT_EQ(Text, Each.Text);
    }
    // The reader yields a long double that is then rounded to a double. That second rounding is
    // why the two cases above need one digit more than the shortest correctly rounded text.
    const std::optional<long double> Read = TryParseDecimalUtf8(Text, TFormatSettings{});
    ASSERT_TRUE(Read) << Text;
    EXPECT_EQ(static_cast<double>(*Read), Each.Value) << Text;
    EXPECT_EQ(std::signbit(static_cast<double>(*Read)), std::signbit(Each.Value)) << Text;
  }
  // Frequencies in MHz, offsets in Hz and ppm, and bit patterns of any kind.
  std::mt19937_64 Random(20260101);
  // Round % 3 sends every third round each to frequencies, to offsets, and to raw bit patterns,
  // 10000 rounds apiece.
  std::uniform_real_distribution<double> Megahertz(1, 1200), Hertz(-1e5, 1e5);
  std::uniform_int_distribution<std::uint64_t> Bits;
  for (int Round = 0; Round < 30000; ++Round) {
    double Value = Round % 3 == 0 ? Megahertz(Random) : Round % 3 == 1 ? Hertz(Random) : std::bit_cast<double>(Bits(Random));
    // Raw bits can form an infinity or a NaN, which have no text, so those rounds are skipped.
    if (!std::isfinite(Value)) continue;
    const std::string Text = ShortestText(Value);
    const std::optional<long double> Read = TryParseDecimalUtf8(Text, TFormatSettings{});
    ASSERT_TRUE(Read && static_cast<double>(*Read) == Value) << Text;
    char Shortest[1400];
    // to_chars in fixed form with no precision writes the shortest text that reads back under
    // correct rounding. The buffer fits the longest such text: 309 digits for the largest doubles,
    // a few hundred characters for the smallest.
    const std::to_chars_result Written = std::to_chars(Shortest, Shortest + sizeof Shortest, Value, std::chars_format::fixed);
    const std::string Correct(Shortest, Written.ptr);
    // Where ShortestText writes anything else, the shortest correct text must be one this reader
    // misreads, so a longer text appears only where it is needed.
    if (Text != Correct) {
      const std::optional<long double> Misread = TryParseDecimalUtf8(Correct, TFormatSettings{});
      EXPECT_NE(static_cast<double>(*Misread), Value) << Text << " in place of " << Correct;
    }
  }
  // Infinity and NaN are refused with EDataSetError rather than written.
  EXPECT_THROW(ShortestText(INFINITY), EDataSetError);
  EXPECT_THROW(ShortestText(NAN), EDataSetError);
}

}  // namespace
}  // namespace lorvanta::ref
