// The two parameter-file syntaxes on their own: which value and line a key gets, and
// why a text is not of its format.

#include "ref/data_sets/parameter_file.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvanta::ref {
namespace {

using namespace std::string_literals;

// One key's lookup in one text; Procpar chooses ParseProcpar over ParseJcampParameters.
struct Lookup {
  const char* Name;
  bool Procpar;
  std::string Text;
  std::string Key;    // as compared
  std::string Value;  // expected; empty with Line 0 for "not kept"
  std::size_t Line;
};

void PrintTo(const Lookup& L, std::ostream* Out) { *Out << L.Name; }

class ParameterLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(ParameterLookup, FindsTheValueAndItsLine) {
  const Lookup& Case = GetParam();
  // The parser is given only the key sought, so its result holds no other parameter.
  const std::vector<std::string_view> Keys{Case.Key};
  const ParameterFile File =
      Case.Procpar ? ParseProcpar("f", Case.Text, Keys) : ParseJcampParameters("f", Case.Text, Keys);
  const Parameter* Found = File.Find(Case.Key);
  // A Line of 0 expects the key not to be kept at all, as when a procpar name differs only in
  // case.
  if (Case.Line == 0) {
    EXPECT_EQ(Found, nullptr);
    return;
  }
  ASSERT_NE(Found, nullptr);
  EXPECT_EQ(Found->Value, Case.Value);
  // Lines count from 1 and include blank lines, as crlf_and_bom and blank_lines_first show.
  EXPECT_EQ(Found->Line, Case.Line);
}

// The third field of a procpar header is its basic type: 1 for sfrq's reals, 2 for tn's quoted
// strings. A header holds 11 fields.
const std::string kSfrqHeader = "sfrq 1 1 1000000000 0 0 2 1 11 1 64\n";
const std::string kTnHeader = "tn 2 2 8 0 0 2 1 9 1 64\n";

// "comment" drops the "$$ MHz" after the value, while comment_sign_in_string keeps "$$" inside
// <...>. label_compared_as_jcamp matches a lowercase ##title= and a label whose case and
// underscore differ. In the two array cases an array yields its first value. escaped_quote
// unescapes \" inside a procpar string.
INSTANTIATE_TEST_SUITE_P(
    Ref, ParameterLookup,
    ::testing::Values(
        Lookup{"string", false, "##TITLE= a\n##$NUC1= <13C>\n", "$NUC1", "13C", 2},
        Lookup{"comment", false, "##TITLE= a\n$$ a comment line\n##$SF= 100.5 $$ MHz\n", "$SF", "100.5", 3},
        Lookup{"comment_sign_in_string", false, "##TITLE= a\n##$SOLVENT= <H2O $$ D2O>\n", "$SOLVENT", "H2O $$ D2O", 2},
        Lookup{"first_counts", false, "##TITLE= a\n##$SF= 1\n##$SF= 2\n", "$SF", "1", 2},
        Lookup{"label_compared_as_jcamp", false, "##title= a\n##.Observe_Frequency= 100.6\n", ".OBSERVEFREQUENCY",
               "100.6", 2},
        Lookup{"underscore_dropped", false, "##TITLE= a\n##$SW_p= 4000\n", "$SWP", "4000", 2},
        Lookup{"crlf_and_bom", false, "\xEF\xBB\xBF##TITLE= a\r\n\r\n##$BF1= 400.13\r\n", "$BF1", "400.13", 3},
        Lookup{"continuation_is_no_label", false, "##TITLE= a\n##$P= (0..2)\n$SF= 1\n##$SF= 7\n", "$SF", "7", 4},
        Lookup{"blank_lines_first", false, "\n  \n##TITLE= a\n##$SF= 7\n", "$SF", "7", 4},
        Lookup{"real", true, kTnHeader + "1 \"H1\"\n0\n" + kSfrqHeader + "1 399.876\n0\n", "sfrq", "399.876", 5},
        Lookup{"string_array_first", true, kTnHeader + "2 \"C13\"\n\"H1\"\n2 \"a b\" \"c\"\n", "tn", "C13", 2},
        Lookup{"escaped_quote", true, kTnHeader + "1 \"a \\\"b\\\" c\"\n0\n", "tn", "a \"b\" c", 2},
        Lookup{"real_array_first", true, kSfrqHeader + "3 1 2 3\n2 1 2\n", "sfrq", "1", 2},
        Lookup{"names_exact", true, kSfrqHeader + "1 399.876\n0\n", "SFRQ", "", 0},
        Lookup{"blanks_and_crlf", true, "\r\n" + kSfrqHeader + "1\t 399.876 \r\n0\r\n", "sfrq", "399.876", 3}));

// A text that one parser refuses, with the whole message expected.
struct Rejection {
  const char* Name;
  bool Procpar;
  std::string Text;
  std::string Message;
};

void PrintTo(const Rejection& R, std::ostream* Out) { *Out << R.Name; }

class ParameterRejection : public ::testing::TestWithParam<Rejection> {};

TEST_P(ParameterRejection, SaysWhereAndWhy) {
  const Rejection& Case = GetParam();
  // The keys of both syntaxes sit in one list, so each case can go through either parser.
  const std::vector<std::string_view> Keys{"sfrq", "$SF"};
  try {
    if (Case.Procpar) {
      ParseProcpar("f", Case.Text, Keys);
    } else {
      ParseJcampParameters("f", Case.Text, Keys);
    }
    // Reached only when the parser accepted the text.
    ADD_FAILURE() << "no failure";
  } catch (const EDataSetError& Failure) {
    // what() gives a C string, and EXPECT_EQ against the std::string Message compares the
    // contents.
    EXPECT_EQ(Failure.what(), Case.Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ref, ParameterRejection,
    ::testing::Values(
        Rejection{"empty", false, "", "f: not a JCAMP-DX file: it holds no ##TITLE="},
        Rejection{"no_title", false, "##$SF= 1\n", "f: line 1: not a JCAMP-DX file: it does not begin with ##TITLE="},
        Rejection{"text_first", false, "\nsfrq 1 1\n",
                  "f: line 2: not a JCAMP-DX file: it does not begin with ##TITLE="},
        Rejection{"no_equals", false, "##TITLE= a\n##$SF\t1\n",
                  "f: line 2: not a JCAMP-DX file: the label '##$SF\\x091' has no '='"},
        Rejection{"procpar_empty", true, "\n\n", "f: not a procpar file: it holds no parameter"},
        Rejection{"short_header", true, "sfrq 1 1 1e9\n1 400\n0\n",
                  "f: line 1: not a procpar file: a parameter's header line has 11 fields"},
        Rejection{"long_header", true, "sfrq 1 1 1e9 0 0 2 1 11 1 64 9\n1 400\n0\n",
                  "f: line 1: not a procpar file: a parameter's header line has 11 fields"},
        Rejection{"basic_type", true, "sfrq 1 3 1e9 0 0 2 1 11 1 64\n1 400\n0\n",
                  "f: line 1: not a procpar file: the header of 'sfrq' has no subtype and basic type 1 or 2"},
        Rejection{"no_values", true, kSfrqHeader, "f: line 1: not a procpar file: the file ends before the values of 'sfrq'"},
        Rejection{"no_count", true, kSfrqHeader + "x 400\n0\n",
                  "f: line 2: not a procpar file: the values of 'sfrq' begin with no count"},
        Rejection{"fewer_values", true, kSfrqHeader + "2 400\n0\n",
                  "f: line 2: not a procpar file: 'sfrq' has fewer values than its count"},
        Rejection{"more_values", true, kSfrqHeader + "1 400 500\n0\n",
                  "f: line 2: not a procpar file: 'sfrq' has more values than its count"},
        Rejection{"strings_end", true, kTnHeader + "999999999 \"H1\"\n\"C13\"\n",
                  "f: line 3: not a procpar file: the file ends inside the strings of 'tn'"},
        Rejection{"open_string", true, kTnHeader + "1 \"H1\\\"\n0\n",
                  "f: line 2: not a procpar file: a string of 'tn' is not one \"...\" text"},
        Rejection{"unquoted_string", true, kTnHeader + "1 H1\n0\n",
                  "f: line 2: not a procpar file: a string of 'tn' is not one \"...\" text"},
        Rejection{"no_enumeration", true, kSfrqHeader + "1 400\n",
                  "f: line 2: not a procpar file: the file ends before the enumeration of 'sfrq'"},
        Rejection{"short_enumeration", true, kTnHeader + "1 \"H1\"\n2 \"y\"\n",
                  "f: line 3: not a procpar file: the enumeration of 'tn' has fewer values than its count"},
        Rejection{"long_enumeration", true, kSfrqHeader + "1 400\n1 1 2\n",
                  "f: line 3: not a procpar file: the enumeration of 'sfrq' has more values than its count"}));

}  // namespace
}  // namespace lorvanta::ref
