// The settings file: its path beside the executable, loading with defaults, storing in
// row order and what a failing store leaves behind.

#include "files/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "file_test_support.h"
#include "platform/core/exception.h"
#include "platform/core/utf8.h"

namespace lorvanta {

// Compares all five texts field by field so that EXPECT_EQ can compare whole SettingsTexts values;
// it sits in namespace lorvanta so that argument-dependent lookup finds it for the type.
bool operator==(const SettingsTexts& A, const SettingsTexts& B) {
  return A.RefOmega0 == B.RefOmega0 && A.RefValue == B.RefValue && A.RefShift == B.RefShift &&
         A.ObsOmega0 == B.ObsOmega0 && A.OutPutFile == B.OutPutFile;
}

// Lets gtest print a failing SettingsTexts as readable UTF-8, with the five texts in row order
// separated by " | ".
void PrintTo(const SettingsTexts& T, std::ostream* Out) {
  *Out << "{" << ToUtf8(T.RefOmega0) << " | " << ToUtf8(T.RefValue) << " | " << ToUtf8(T.RefShift) << " | "
       << ToUtf8(T.ObsOmega0) << " | " << ToUtf8(T.OutPutFile) << "}";
}

namespace test {
namespace {

// The texts LoadSettings gives for every key it does not find; tests use it both as an expected
// result and as input to a store.
const SettingsTexts kDefaults{u"150.0", u"0.0", u"0.0", u"150.0", u"d:\\Shift.txt"};

// Copies the defaults and replaces the one field picked by the member pointer. For example,
// With(&SettingsTexts::RefValue, u"") gives the defaults with RefValue empty.
SettingsTexts With(std::u16string SettingsTexts::*Text, std::u16string Value) {
  SettingsTexts Texts = kDefaults;
  Texts.*Text = std::move(Value);
  return Texts;
}

struct PathCase {
  const char* Executable;
  const char* Settings;
};

class SettingsPathTest : public ::testing::TestWithParam<PathCase> {};

// Each case passes Executable to SettingsPathFor and expects Settings back unchanged, byte for
// byte.
TEST_P(SettingsPathTest, ReplacesOnlyTheLastExtensionOfTheOwnName) {
  EXPECT_EQ(SettingsPathFor(GetParam().Executable), GetParam().Settings);
}

// Only the text after the last dot of the final name is replaced. A dot in a folder name does not
// count, and neither does a colon. A trailing dot, or a name that starts with its only dot, still
// gives ".ini" in place of that part, as "/opt/tools/.calc" shows. A name already ending in ".ini"
// maps to itself, and an empty path gives just ".ini".
INSTANTIATE_TEST_SUITE_P(Examples, SettingsPathTest,
                         ::testing::Values(PathCase{"/opt/tools/calc.exe", "/opt/tools/calc.ini"},
                                           PathCase{"/opt/tools/calc.old.exe", "/opt/tools/calc.old.ini"},
                                           PathCase{"/opt/tools/calc", "/opt/tools/calc.ini"},
                                           PathCase{"/opt/my.tools/calc", "/opt/my.tools/calc.ini"},
                                           PathCase{"/opt/tools/calc.", "/opt/tools/calc.ini"},
                                           PathCase{"/opt/tools/.calc", "/opt/tools/.ini"},
                                           PathCase{"/opt/tools/calc.ini", "/opt/tools/calc.ini"},
                                           PathCase{"/opt/tools/calc:2", "/opt/tools/calc:2.ini"},
                                           PathCase{"/opt/tools/calc.v:2", "/opt/tools/calc.v:2.ini"},
                                           PathCase{"/opt/測定/ロルヴァンタ.bin", "/opt/測定/ロルヴァンタ.ini"},
                                           PathCase{"calc.exe", "calc.ini"}, PathCase{"", ".ini"}));

// The current folder is moved to "/" and then to the temporary folder, and SettingsPath is asked
// from each, to show that the result ignores the current folder. The current folder is restored
// before any check.
TEST(SettingsPathOfTheProgram, IsBesideTheRunningExecutableWhateverTheCurrentFolder) {
  const std::string Executable = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path Before = std::filesystem::current_path();
  std::filesystem::current_path("/");
  const std::string FromRoot = SettingsPath();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const std::string FromTemp = SettingsPath();
  std::filesystem::current_path(Before);
  EXPECT_EQ(FromRoot, SettingsPathFor(Executable));
  EXPECT_EQ(FromTemp, FromRoot);
  // For this executable's name the result also matches std::filesystem's replace_extension. The
  // parametrised cases above show the two differ for names such as ".calc", whose extension
  // std::filesystem takes as empty.
  EXPECT_EQ(FromRoot, std::filesystem::path(Executable).replace_extension(".ini").string());
}

struct ExecutableCase {
  const char* Name;
  // std::nullopt stands for the case where no link could be read at all.
  std::optional<std::string_view> Linked;  // nothing: /proc not mounted
  const char* RecordedAtExec;
  const char* StartDirectory;
  const char* Expected;
};

class ExecutablePathTest : public ::testing::TestWithParam<ExecutableCase> {};

// The link target wins whenever there is one. Otherwise the recorded path is used, joined to the
// start directory when it is relative.
TEST_P(ExecutablePathTest, TakesTheLinkElseTheRecordedPathAgainstTheStartDirectory) {
  EXPECT_EQ(ExecutablePathFrom(GetParam().Linked, GetParam().RecordedAtExec, GetParam().StartDirectory),
            GetParam().Expected);
}

// A " (deleted)" suffix is dropped from the link target. Leading "./" parts and doubled slashes
// are dropped from the recorded path. A start directory's trailing slash is not doubled, and "/"
// as the start directory gives "/lorvanta". A relative recorded path with no start directory, or
// an empty recorded path, gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Sources, ExecutablePathTest,
    ::testing::Values(
        ExecutableCase{"LinkBeforeRecorded", "/opt/nmr/lorvanta", "/usr/bin/other", "/home/me", "/opt/nmr/lorvanta"},
        ExecutableCase{"ReplacedWhileRunning", "/opt/nmr/lorvanta (deleted)", "", "", "/opt/nmr/lorvanta"},
        ExecutableCase{"AbsoluteRecorded", std::nullopt, "/opt/nmr/lorvanta", "/home/me", "/opt/nmr/lorvanta"},
        ExecutableCase{"AbsoluteRecordedNoStartDirectory", std::nullopt, "/opt/nmr/lorvanta", "", "/opt/nmr/lorvanta"},
        ExecutableCase{"DotSlash", std::nullopt, "./lorvanta", "/opt/nmr", "/opt/nmr/lorvanta"},
        ExecutableCase{"DotSlashes", std::nullopt, ".//./lorvanta", "/opt/nmr", "/opt/nmr/lorvanta"},
        ExecutableCase{"Subfolder", std::nullopt, "bin/lorvanta", "/opt/nmr/", "/opt/nmr/bin/lorvanta"},
        // ".." is left to the system: after a symbolic link it is not the folder before it.
        ExecutableCase{"ParentKept", std::nullopt, "../bin/lorvanta", "/opt/nmr/data", "/opt/nmr/data/../bin/lorvanta"},
        ExecutableCase{"StartedInRoot", std::nullopt, "lorvanta", "/", "/lorvanta"},
        ExecutableCase{"NoStartDirectory", std::nullopt, "lorvanta", "", ""},
        ExecutableCase{"NothingRecorded", std::nullopt, "", "/opt/nmr", ""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

using SettingsWithoutPathTest = TempFolderTest;

// Where the system tells no executable path: no box at start, and no close that
// seems to store.
TEST_F(SettingsWithoutPathTest, LoadsTheDefaultsAndFailsToStoreTouchingNothing) {
  // Running inside Folder puts the file ".ini", which is what SettingsPathFor gives for an empty
  // path, where a relative use of the empty path would reach it.
  const std::filesystem::path Before = std::filesystem::current_path();
  std::filesystem::current_path(Folder);
  // The bait holds a non-default RefOmega0, so reading it by mistake would show as 400.0 in
  // Loaded.
  WriteBytes(PathOf(".ini"), "[Value]\r\nRefOmega0=400.0\r\n");
  const SettingsTexts Loaded = LoadSettings("");
  std::optional<std::u16string> Message;
  try {
    // The store must throw. Its message is the empty path followed by the fixed suffix, which is
    // why the expected text at 129 starts with a space.
    StoreSettings("", {u"a", u"b", u"c", u"d", u"e"});
  } catch (const EIniFileException& Error) {
    Message = Error.Message();
  }
  // Restored before the checks, so that a failed expectation does not leave the process in Folder.
  std::filesystem::current_path(Before);
  EXPECT_EQ(Loaded, kDefaults);
  EXPECT_EQ(Message, u" に書き込めません");
  EXPECT_EQ(ReadBytes(PathOf(".ini")), "[Value]\r\nRefOmega0=400.0\r\n");
  // Neither the load nor the failed store leaves a temporary or new file behind.
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{".ini"});
}

struct LoadCase {
  const char* Name;
  // std::nullopt means the test writes no file before loading.
  std::optional<std::string> File;  // nothing: no file
  SettingsTexts Expected;
};

class SettingsLoadTest : public TempFolderTest, public ::testing::WithParamInterface<LoadCase> {};

// Loading must return the expected texts and must neither rewrite the file nor replace it.
TEST_P(SettingsLoadTest, GivesTheStoredTextsOrTheDefaults) {
  const std::string Path = PathOf("Lorvanta.ini");
  if (GetParam().File) WriteBytes(Path, *GetParam().File);
  // When no file was written, stat fails and Before stays zeroed. Before is only read in the
  // branch where a file exists.
  struct stat Before {};
  ::stat(Path.c_str(), &Before);

  EXPECT_EQ(LoadSettings(Path), GetParam().Expected);

  if (GetParam().File) {
    struct stat After {};
    ASSERT_EQ(::stat(Path.c_str(), &After), 0);
    EXPECT_EQ(ReadBytes(Path), *GetParam().File);
    // An unchanged modification time down to the nanosecond, together with the unchanged inode at
    // 156, shows the file was neither written nor swapped for a copy.
    EXPECT_EQ(After.st_mtim.tv_sec, Before.st_mtim.tv_sec);
    EXPECT_EQ(After.st_mtim.tv_nsec, Before.st_mtim.tv_nsec);
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
  } else {
    // Loading a missing file creates nothing, not even an empty settings file.
    EXPECT_TRUE(FileNames(Folder).empty());
  }
}

// Appends Line until the text reaches at least Bytes. The result can overshoot by up to one line
// less a byte, which the reserve covers.
std::string Repeated(std::string_view Line, std::size_t Bytes) {
  std::string Text;
  Text.reserve(Bytes + Line.size());
  while (Text.size() < Bytes) Text += Line;
  return Text;
}

// An empty value stays empty instead of falling back to the default. Numeric fields are not
// checked for digits. Section and key names match in any case. Blanks around keys and values are
// trimmed and one pair of double quotes is stripped, keeping the blanks inside. LF-only lines
// work. A file that is not UTF-8 is read as code page 932. Readable lines among binary bytes are
// still found.
const LoadCase kLoadCases[] = {
    {"NoFile", std::nullopt, kDefaults},
    {"EmptyFile", "", kDefaults},
    {"AllFive",
     "[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=77.0\r\nObsOmega0=400.2\r\n[File]\r\n"
     "OutPutFile=/home/山田/shift.txt\r\n",
     {u"400.13", u"4.7", u"77.0", u"400.2", u"/home/山田/shift.txt"}},
    {"OnlyTheFileSection", "[File]\r\nOutPutFile=/data/shift.txt\r\n",
     With(&SettingsTexts::OutPutFile, u"/data/shift.txt")},
    {"EmptyValueStaysEmpty", "[Value]\r\nRefValue=\r\n", With(&SettingsTexts::RefValue, u"")},
    {"LettersInANumericField", "[Value]\r\nObsOmega0=abc\r\n", With(&SettingsTexts::ObsOmega0, u"abc")},
    {"NamesInAnotherCase", "[VALUE]\r\nrefshift=1.5\r\n", With(&SettingsTexts::RefShift, u"1.5")},
    {"QuotesAndBlanks", "[Value]\r\n  RefOmega0 =  \" 400.13 \"  \r\n", With(&SettingsTexts::RefOmega0, u" 400.13 ")},
    {"LfLines", "[File]\nOutPutFile=x.txt\n", With(&SettingsTexts::OutPutFile, u"x.txt")},
    {"NotUtf8IsCodePage932", "[File]\r\nOutPutFile=d:\\\x83V\x83t\x83g.txt\r\n",
     With(&SettingsTexts::OutPutFile, u"d:\\シフト.txt")},
    {"Binary",
     std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0[\xFF]\x01\n", 16) + "\n[Value]\nRefShift=7\n" +
         std::string("\0\0\x9C\xE2[]=\r\r\n=\0\n", 13),
     With(&SettingsTexts::RefShift, u"7")},
};

INSTANTIATE_TEST_SUITE_P(Files, SettingsLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using SettingsLargeFileTest = TempFolderTest;

TEST_F(SettingsLargeFileTest, FiftyMegabytesLoad) {
  const std::string Path = PathOf("Lorvanta.ini");
  // 50 << 20 is 52,428,800. The file holds a value of that many digits, then about as many bytes
  // of padding lines, then the [File] section.
  WriteBytes(Path, "[Value]\r\nRefValue=" + std::string(50 << 20, '7') + "\r\n" +
                       Repeated("Key=a line of padding in a large file\r\n", 50 << 20) +
                       "[File]\r\nOutPutFile=/end.txt\r\n");
  // The huge value comes back cut to 2047 units. The key after the padding is still found, so the
  // size of the file does not stop the parse.
  SettingsTexts Expected = With(&SettingsTexts::RefValue, std::u16string(2047, u'7'));
  Expected.OutPutFile = u"/end.txt";
  EXPECT_EQ(LoadSettings(Path), Expected);
}

struct CapCase {
  std::u16string Stored;
  std::u16string Loaded;
};

class SettingsCapTest : public TempFolderTest, public ::testing::WithParamInterface<CapCase> {};

// The value is written as UTF-8 and read back through LoadSettings. The cap counts UTF-16 units,
// not bytes.
TEST_P(SettingsCapTest, TakesAtMost2047Units) {
  const std::string Path = PathOf("Lorvanta.ini");
  WriteBytes(Path, "[File]\r\nOutPutFile=" + ToUtf8(GetParam().Stored) + "\r\n");
  EXPECT_EQ(LoadSettings(Path).OutPutFile, GetParam().Loaded);
}

const std::u16string k2046(2046, u'x');

// With 2046 x's, one more unit fits, making 2047, while a 2048th is cut. Three thousand 山 are 9000
// bytes but still keep 2047 units. A surrogate pair that would straddle the cap is dropped whole,
// leaving 2046 units. A pair ending exactly at unit 2047 is kept, and only what follows it is cut.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SettingsCapTest,
    ::testing::Values(CapCase{k2046 + u"y", k2046 + u"y"}, CapCase{k2046 + u"yz", k2046 + u"y"},
                      CapCase{std::u16string(5000, u'x'), std::u16string(2047, u'x')},
                      // 山 is one unit in UTF-16 but three bytes in the file
                      CapCase{std::u16string(3000, u'山'), std::u16string(2047, u'山')},
                      // the 2,047th unit would be the first half of a pair
                      CapCase{k2046 + u"\U0001F9EA", k2046},
                      CapCase{std::u16string(2045, u'x') + u"\U0001F9EA" + u"z", std::u16string(2045, u'x') + u"\U0001F9EA"}));

using SettingsStoreTest = TempFolderTest;

// Creating the file writes [Value] with its four keys in row order, then [File], all with CRLF
// line ends, and leaves no other file.
TEST_F(SettingsStoreTest, FirstStoreCreatesBothSectionsInRowOrder) {
  const std::string Path = PathOf("Lorvanta.ini");
  StoreSettings(Path, kDefaults);
  EXPECT_EQ(ReadBytes(Path),
            "[Value]\r\nRefOmega0=150.0\r\nRefValue=0.0\r\nRefShift=0.0\r\nObsOmega0=150.0\r\n"
            "[File]\r\nOutPutFile=d:\\Shift.txt\r\n");
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// A store into an existing file keeps the BOM, the LF line ends, every other section and every
// line that is not one of the five keys. An existing key keeps its spelling and the blanks before
// "=", but its whole old value is replaced, comment and quotes included. Missing keys follow the
// section's last non-blank line in row order. A missing [File] section goes at the end of the
// file.
TEST_F(SettingsStoreTest, KeepsEveryOtherByte) {
  const std::string Path = PathOf("Lorvanta.ini");
  WriteBytes(Path,
             "\xEF\xBB\xBF; written by hand\n"
             "[Window]\n"
             "Left=10\n"
             "\n"
             "[value]\n"
             "obsomega0 = 600.0   ; a comment that is part of the value\n"
             "not a key\n"
             "RefValue=\"37.8\"\n"
             "\n"
             "[Plugins]\n"
             "Path=/opt\n"
             "garbage \x83\xFF\n");
  // The empty RefShift is stored as "RefShift=" with nothing after the sign.
  StoreSettings(Path, {u"400.13", u"4.7", u"", u"400.2", u"/home/山田/shift.txt"});
  EXPECT_EQ(ReadBytes(Path),
            "\xEF\xBB\xBF; written by hand\n"
            "[Window]\n"
            "Left=10\n"
            "\n"
            "[value]\n"
            "obsomega0 =400.2\n"
            "not a key\n"
            "RefValue=4.7\n"
            "RefOmega0=400.13\n"
            "RefShift=\n"
            "\n"
            "[Plugins]\n"
            "Path=/opt\n"
            "garbage \x83\xFF\n"
            "[File]\n"
            // the garbage is no UTF-8, so the file is code page 932: 山田 is 8E 52 93 63
            "OutPutFile=/home/\x8E\x52\x93\x63/shift.txt\n");
}

// Letters, an empty text, full-width digits, a character outside the BMP and "=" or ";" inside a
// value all survive a store and a load unchanged. A second store of the defaults replaces them
// again.
TEST_F(SettingsStoreTest, StoredTextsLoadUnchanged) {
  const std::string Path = PathOf("Lorvanta.ini");
  const SettingsTexts Texts{u"abc", u"", u"-0.5e-3", u"１５０．０", u"/tmp/測定 \U0001F9EA/a=b;c.txt"};
  StoreSettings(Path, Texts);
  EXPECT_EQ(LoadSettings(Path), Texts);
  StoreSettings(Path, kDefaults);
  EXPECT_EQ(LoadSettings(Path), kDefaults);
}

// The nth write of a store fails: the rows before it hold the new texts, the rest the
// old ones, and the error names the settings path.
class SettingsStoreFailureTest : public TempFolderTest, public ::testing::WithParamInterface<int> {};

// The expectations show each row is committed on its own. When the Nth rename fails, the file
// system was called N times, and only rows 1 to N-1 hold the new texts.
TEST_P(SettingsStoreFailureTest, StopsAtTheFirstFailingWrite) {
  const std::string Path = PathOf("Lorvanta.ini");
  const SettingsTexts Old{u"1", u"2", u"3", u"4", u"5"};
  const SettingsTexts New{u"10", u"20", u"30", u"40", u"50"};
  // Stored through the default file system, so that the file exists with the Old texts before the
  // failing store.
  StoreSettings(Path, Old);
  FailingFileSystem Files(FileStep::Rename, EIO, GetParam());

  try {
    StoreSettings(Path, New, Files);
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& Error) {
    EXPECT_EQ(Error.Message(), FromUtf8(Path) + u" に書き込めません");
  }

  EXPECT_EQ(Files.Calls(), GetParam());
  const std::u16string SettingsTexts::*Rows[] = {&SettingsTexts::RefOmega0, &SettingsTexts::RefValue,
                                                 &SettingsTexts::RefShift, &SettingsTexts::ObsOmega0,
                                                 &SettingsTexts::OutPutFile};
  const SettingsTexts Loaded = LoadSettings(Path);
  for (int Row = 0; Row < 5; ++Row) {
    // For example, with the third call failing, rows 1 and 2 read 10 and 20, and rows 3 to 5 still
    // read 3, 4 and 5.
    EXPECT_EQ(Loaded.*Rows[Row], Row + 1 < GetParam() ? New.*Rows[Row] : Old.*Rows[Row]) << "row " << Row + 1;
  }
  // A failed row leaves no temporary file beside the settings file.
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// Range(1, 6) yields 1 to 5, one failure position for each of the five rows.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsStoreFailureTest, ::testing::Range(1, 6));

struct RefusedCase {
  const char* Name;
  FileStep Step;
  int Error;
};

class SettingsStoreRefusedTest : public TempFolderTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal while opening, creating the temporary file or writing leaves the file byte for byte as
// it was. Both Message and what() name the settings path, with what() giving it as UTF-8.
TEST_P(SettingsStoreRefusedTest, RaisesWithTheSettingsPathAndKeepsTheFile) {
  const std::string Path = PathOf("Lorvanta.ini");
  StoreSettings(Path, kDefaults);
  const std::string Before = ReadBytes(Path);
  FailingFileSystem Files(GetParam().Step, GetParam().Error);

  try {
    StoreSettings(Path, {u"a", u"b", u"c", u"d", u"e"}, Files);
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& Error) {
    EXPECT_EQ(Error.Message(), FromUtf8(Path) + u" に書き込めません");
    EXPECT_STREQ(Error.what(), (Path + " に書き込めません").c_str());
  }

  EXPECT_EQ(ReadBytes(Path), Before);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

INSTANTIATE_TEST_SUITE_P(Refusals, SettingsStoreRefusedTest,
                         ::testing::Values(RefusedCase{"FileNotWritable", FileStep::OpenForWriting, EACCES},
                                           RefusedCase{"RunningProgram", FileStep::OpenForWriting, ETXTBSY},
                                           RefusedCase{"ReadOnlyFileSystem", FileStep::OpenForWriting, EROFS},
                                           RefusedCase{"NoRoomForANewFile", FileStep::CreateTemporary, EDQUOT},
                                           RefusedCase{"DiskFull", FileStep::Write, ENOSPC}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The mode 0444 must stop the store itself. Root could still open such a file for writing, so the
// refusal cannot come from the system's permission check alone.
TEST_F(SettingsStoreTest, FileWithoutAnyWriteBitFailsEvenForRoot) {
  const std::string Path = PathOf("Lorvanta.ini");
  StoreSettings(Path, kDefaults);
  const std::string Before = ReadBytes(Path);
  ASSERT_EQ(::chmod(Path.c_str(), 0444), 0);
  EXPECT_THROW(StoreSettings(Path, {u"a", u"b", u"c", u"d", u"e"}), EIniFileException);
  EXPECT_EQ(ReadBytes(Path), Before);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// The user nobody closes a window whose settings file it may write, in root's folder.
TEST_F(SettingsStoreTest, WritableFileInAFolderTheUserMayNotWriteIsStored) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as the user nobody";
  // With the folder at 0755 only its owner, root, may create files in it. The settings file is
  // opened to everyone at 369.
  ASSERT_EQ(::chmod(Folder.c_str(), 0755), 0);
  const std::string Path = PathOf("Lorvanta.ini");
  StoreSettings(Path, kDefaults);
  ASSERT_EQ(::chmod(Path.c_str(), 0666), 0);
  const SettingsTexts Texts{u"400.13", u"4.7", u"-7.5", u"400.2", u"/home/山田/shift.txt"};

  // The child runs the store as the user nobody and returns 0 only if no EIniFileException
  // escapes. The file names checked at 383 show the store needed no new file in the folder.
  EXPECT_EQ(InChild(true, [&] {
              try {
                StoreSettings(Path, Texts);
                return 0;
              } catch (const EIniFileException&) {
                return 1;
              }
            }),
            0);

  EXPECT_EQ(LoadSettings(Path), Texts);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

// The settings file beside an executable of a long name: 255 bytes, or 83 Japanese
// characters (249 bytes).
class SettingsLongNameTest : public TempFolderTest, public ::testing::WithParamInterface<std::string> {};

// The first store creates the file and the second changes an existing one. Both must work for
// names at the length limits below.
TEST_P(SettingsLongNameTest, IsStoredAndLoaded) {
  const std::string Path = PathOf(GetParam());
  const SettingsTexts Texts{u"400.13", u"4.7", u"-7.5", u"400.2", u"/home/山田/shift.txt"};
  StoreSettings(Path, kDefaults);
  StoreSettings(Path, Texts);
  EXPECT_EQ(LoadSettings(Path), Texts);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{GetParam()});
}

std::string JapaneseName() {
  std::string Name;
  for (int I = 0; I < 79; ++I) Name += "設";
  return Name + "定.ini";  // 83 characters
}

// Each test is named after its file name's length in bytes; the first name, 251 n's plus ".ini",
// gives Bytes255.
INSTANTIATE_TEST_SUITE_P(Names, SettingsLongNameTest, ::testing::Values(std::string(251, 'n') + ".ini", JapaneseName()),
                         [](const auto& Info) { return "Bytes" + std::to_string(Info.param.size()); });

// Links to the settings file stay links, and a hard-linked file stays one file.
TEST_F(SettingsStoreTest, StoreKeepsLinks) {
  // The chain resolves Lorvanta.ini to chain.ini and then to real/Lorvanta.ini, with each target
  // relative to its link's folder. The first store creates the real file through both links.
  std::filesystem::create_directory(PathOf("real"));
  std::filesystem::create_symlink("chain.ini", PathOf("Lorvanta.ini"));
  std::filesystem::create_symlink("real/Lorvanta.ini", PathOf("chain.ini"));
  StoreSettings(PathOf("Lorvanta.ini"), kDefaults);
  ASSERT_EQ(::link(PathOf("real/Lorvanta.ini").c_str(), PathOf("real/Other.ini").c_str()), 0);
  const SettingsTexts Texts{u"400.13", u"4.7", u"-7.5", u"400.2", u"/data/shift.txt"};

  // This store must write through both links and keep the same inode. Otherwise the hard link
  // Other.ini would keep the old texts, or a link would be replaced by a plain file.
  StoreSettings(PathOf("Lorvanta.ini"), Texts);

  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("Lorvanta.ini")));
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("chain.ini")));
  EXPECT_EQ(LoadSettings(PathOf("real/Lorvanta.ini")), Texts);
  EXPECT_EQ(LoadSettings(PathOf("real/Other.ini")), Texts);
  EXPECT_EQ(FileNames(PathOf("real")), (std::set<std::string>{"Lorvanta.ini", "Other.ini"}));
}

// A store into a folder that does not exist throws, and the folder is not created.
TEST_F(SettingsStoreTest, MissingFolderRaises) {
  const std::string Path = PathOf("gone/Lorvanta.ini");
  EXPECT_THROW(StoreSettings(Path, kDefaults), EIniFileException);
  EXPECT_FALSE(std::filesystem::exists(PathOf("gone")));
}

}  // namespace
}  // namespace test
}  // namespace lorvanta
