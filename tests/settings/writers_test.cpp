// The settings store and the report against what really happens to a file: two
// programs writing it at once, and programs killed while they write it. Each writer is
// a child process of the test.

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <set>
#include <string>

#include "file_test_support.h"
#include "files/report.h"
#include "files/settings_file.h"
#include "platform/core/exception.h"
#include "platform/core/utf8.h"
#include "platform/files/text_file.h"

namespace lorvanta::test {
namespace {

// The real file system without its flushes, which no power is lost to here and which
// would make hundreds of rounds take minutes; the locks are the real ones.
class UnflushedFileSystem final : public FileSystem {
public:
  int Sync(int) override { return 0; }
};

// The real file system (without its flushes), with something done just before its
// Nth step: the process killed, or held while a reader starts.
class SteppingFileSystem : public FileSystem {
public:
  explicit SteppingFileSystem(int Nth) : nth_(Nth) {}
  int Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) override {
    return Step(), FileSystem::Open(Path, Flags, Mode, Fd);
  }
  int Lock(int Fd, bool Shared) override { return Step(), FileSystem::Lock(Fd, Shared); }
  int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) override {
    return Step(), FileSystem::CreateTemporary(Prefix, Path, Fd);
  }
  int Write(int Fd, const void* Data, std::size_t Size) override { return Step(), FileSystem::Write(Fd, Data, Size); }
  int WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset) override {
    return Step(), FileSystem::WriteAt(Fd, Data, Size, Offset);
  }
  int Read(int Fd, std::string& Content) override { return Step(), FileSystem::Read(Fd, Content); }
  int Reserve(int Fd, off_t Length) override { return Step(), FileSystem::Reserve(Fd, Length); }
  int Truncate(int Fd, off_t Length) override { return Step(), FileSystem::Truncate(Fd, Length); }
  int Sync(int) override { return Step(), 0; }
  int SetMode(int Fd, mode_t Mode) override { return Step(), FileSystem::SetMode(Fd, Mode); }
  int Close(int Fd) override { return Step(), FileSystem::Close(Fd); }
  int Rename(const std::string& From, const std::string& To) override { return Step(), FileSystem::Rename(From, To); }
  int Remove(const std::string& Path) override { return Step(), FileSystem::Remove(Path); }

protected:
  virtual void AtStep() = 0;

private:
  void Step() {
    if (++steps_ == nth_) AtStep();
  }
  int nth_;
  int steps_ = 0;
};

class KillingFileSystem final : public SteppingFileSystem {
public:
  using SteppingFileSystem::SteppingFileSystem;

private:
  void AtStep() override { ::raise(SIGKILL); }
};

// Tells the test through Reached that the step has come, and goes on when Go is closed.
class PausingFileSystem final : public SteppingFileSystem {
public:
  PausingFileSystem(int Nth, int Reached, int Go) : SteppingFileSystem(Nth), reached_(Reached), go_(Go) {}

private:
  void AtStep() override {
    [[maybe_unused]] const auto Told = ::write(reached_, "s", 1);
    char Byte;
    [[maybe_unused]] const auto Got = ::read(go_, &Byte, 1);
  }
  int reached_;
  int go_;
};

constexpr int kKilled = 254;  // InChild's status for a child ended by a signal

const SettingsTexts kOld{u"1", u"2", u"3", u"4", u"/old.txt"};
// The first and second texts and reports have values of equal lengths, so that a
// kill while one replaces the other never meets the cut of a shorter content, which
// in a folder without room for a recovery copy leaves stray bytes after the last line
// (file_replacement.h).
const SettingsTexts kFirst{u"100.1", u"200.1", u"300.1", u"400.1", u"/first.txt"};
const SettingsTexts kSecond{u"100.2", u"200.2", u"300.2", u"400.2", u"/other.txt"};
const ReportFieldTexts kFirstReport{u"150.0", u"37.8", u"0.0", u"150.2", u"1295.48"};
const ReportFieldTexts kSecondReport{u"400.13", u"4.7", u"-7.5", u"400.2", u"12.345"};

constexpr std::array kRows{&SettingsTexts::RefOmega0, &SettingsTexts::RefValue, &SettingsTexts::RefShift,
                           &SettingsTexts::ObsOmega0, &SettingsTexts::OutPutFile};
constexpr std::array kKeys{"RefOmega0=", "RefValue=", "RefShift=", "ObsOmega0=", "OutPutFile="};

// Every key is in the file once and holds the value of one of the texts given.
void ExpectEachKeyFrom(const std::string& Path, const std::vector<SettingsTexts>& Allowed, int Round) {
  const std::string Bytes = ReadBytes(Path);
  const SettingsTexts Loaded = LoadSettings(Path);
  for (std::size_t Row = 0; Row < kRows.size(); ++Row) {
    std::size_t Count = 0;
    for (auto At = Bytes.find(kKeys[Row]); At != std::string::npos; At = Bytes.find(kKeys[Row], At + 1)) ++Count;
    EXPECT_EQ(Count, 1u) << "round " << Round << ": " << kKeys[Row] << " in\n" << Bytes;
    bool Found = false;
    for (const SettingsTexts& Texts : Allowed) Found = Found || Loaded.*kRows[Row] == Texts.*kRows[Row];
    EXPECT_TRUE(Found) << "round " << Round << ": " << kKeys[Row] << ToUtf8(Loaded.*kRows[Row]);
  }
}

int Store(const std::string& Path, const SettingsTexts& Texts, FileSystem& Files) {
  try {
    StoreSettings(Path, Texts, Files);
    return 0;
  } catch (const Exception&) {
    return 1;
  }
}

int Save(const std::string& Path, const ReportFieldTexts& Fields, FileSystem& Files) {
  try {
    WriteReport(FromUtf8(Path), Fields, Files);
    return 0;
  } catch (const Exception&) {
    return 1;
  }
}

// Runs the two bodies in two child processes released at the same moment; both
// statuses must be 0.
template <class First, class Second>
void AtOnce(const First& FirstBody, const Second& SecondBody, int Round) {
  int Go[2];
  ASSERT_EQ(::pipe(Go), 0);
  const auto Start = [&](const auto& Body) {
    const pid_t Child = ::fork();
    if (Child == 0) {
      ::close(Go[1]);
      char Byte;
      [[maybe_unused]] const auto Got = ::read(Go[0], &Byte, 1);  // the end of the pipe: go
      ::_exit(Body());
    }
    return Child;
  };
  const pid_t A = Start(FirstBody);
  const pid_t B = Start(SecondBody);
  ::close(Go[0]);
  ::close(Go[1]);
  for (const pid_t Child : {A, B}) {
    int Status = -1;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "round " << Round << " status " << Status;
  }
}

using WritersTest = TempFolderTest;

TEST_F(WritersTest, TwoStoresAtOnceLoseNoKey) {
  const std::string Path = PathOf("Lorvanta.ini");
  UnflushedFileSystem Files;
  for (int Round = 0; Round < 150; ++Round) {
    // Half the rounds make the file, half change it.
    std::filesystem::remove(Path);
    if (Round % 2 == 1) StoreSettings(Path, kOld, Files);
    AtOnce([&] { return Store(Path, kFirst, Files); }, [&] { return Store(Path, kSecond, Files); }, Round);
    ExpectEachKeyFrom(Path, {kFirst, kSecond}, Round);
    ASSERT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"}) << "round " << Round;
    if (HasFailure()) return;
  }
}

TEST_F(WritersTest, TwoSavesAtOnceLeaveOneWholeReport) {
  const std::string Path = PathOf("Shift.txt");
  UnflushedFileSystem Files;
  ASSERT_EQ(Save(PathOf("first"), kFirstReport, Files), 0);
  ASSERT_EQ(Save(PathOf("second"), kSecondReport, Files), 0);
  const std::set<std::string> Reports{ReadBytes(PathOf("first")), ReadBytes(PathOf("second"))};
  for (int Round = 0; Round < 150; ++Round) {
    // The later half writes in place, the file having a second hard link.
    if (Round == 75) {
      ASSERT_EQ(::link(Path.c_str(), PathOf("link").c_str()), 0);
    }
    AtOnce([&] { return Save(Path, kFirstReport, Files); }, [&] { return Save(Path, kSecondReport, Files); }, Round);
    EXPECT_EQ(Reports.count(ReadBytes(Path)), 1u) << "round " << Round << ":\n" << ReadBytes(Path);
    if (Round >= 75) {
      EXPECT_EQ(ReadBytes(PathOf("link")), ReadBytes(Path));
    }
    EXPECT_EQ(FileNames(Folder).size(), Round >= 75 ? 4u : 3u) << "round " << Round;
    if (HasFailure()) return;
  }
}

// Where the file lies: alone in a folder its writer may write (replaced), with a second
// hard link beside it (written in place, with a recovery copy), or in a folder that
// only root may write, written as the user nobody (in place, with no room for a copy).
enum class Layout { Replaced, HardLinked, ReadOnlyFolder };

class LayoutTest : public TempFolderTest, public ::testing::WithParamInterface<Layout> {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();  // first, so that the folder is there for TearDown
    if (GetParam() == Layout::ReadOnlyFolder && ::geteuid() != 0) {
      GTEST_SKIP() << "needs root, to act as the user nobody";
    }
    if (GetParam() == Layout::ReadOnlyFolder) {
      ASSERT_EQ(::chmod(Folder.c_str(), 0755), 0);
    }
  }
  // Puts the file that the test (as root) wrote at Path into the layout.
  void Arrange(const std::string& Path) {
    if (GetParam() == Layout::HardLinked && !std::filesystem::exists(PathOf("link"))) {
      ASSERT_EQ(::link(Path.c_str(), PathOf("link").c_str()), 0);
    }
    if (GetParam() == Layout::ReadOnlyFolder) {
      ASSERT_EQ(::chmod(Path.c_str(), 0666), 0);
    }
  }
  // Runs Body in a child process as the layout's writer; its status.
  int AsWriter(const std::function<int()>& Body) { return InChild(GetParam() == Layout::ReadOnlyFolder, Body); }
  std::set<std::string> NamesWith(const std::string& Name) const {
    if (GetParam() == Layout::HardLinked) return {Name, "link"};
    return {Name};
  }
};

std::string NameOf(Layout Kind) {
  switch (Kind) {
    case Layout::Replaced: return "Replaced";
    case Layout::HardLinked: return "HardLinked";
    case Layout::ReadOnlyFolder: return "ReadOnlyFolder";
  }
  return "?";
}

// Neither empty nor cut: the file ends as every line of ours does.
void ExpectWholeLines(const std::string& Path, int Round) {
  const std::string Bytes = ReadBytes(Path);
  EXPECT_TRUE(Bytes.ends_with("\r\n")) << "round " << Round << ":\n" << Bytes;
}

using KilledStoreTest = LayoutTest;

// Killed before each step of a store in turn, until a store runs to its end: the file
// holds every key with its old or its new value, and the next store leaves nothing but
// the file. The same with the kill at random moments of stores in a loop.
TEST_P(KilledStoreTest, LeavesACompleteFileAndTheNextStoreNothingElse) {
  const std::string Path = PathOf("Lorvanta.ini");
  UnflushedFileSystem Files;
  const auto StoreAsWriter = [&](const SettingsTexts& Texts) {
    return AsWriter([&] { return Store(Path, Texts, Files); });
  };
  StoreSettings(Path, kOld, Files);
  Arrange(Path);
  for (int Step = 1;; ++Step) {
    ASSERT_EQ(StoreAsWriter(kOld), 0);
    const int Status = AsWriter([&] {
      KillingFileSystem Killing(Step);
      return Store(Path, kFirst, Killing);
    });
    ASSERT_TRUE(Status == 0 || Status == kKilled) << Status;
    ExpectEachKeyFrom(Path, {kOld, kFirst}, Step);
    ExpectWholeLines(Path, Step);
    ASSERT_EQ(StoreAsWriter(kSecond), 0);
    ExpectEachKeyFrom(Path, {kSecond}, Step);
    ASSERT_EQ(FileNames(Folder), NamesWith("Lorvanta.ini")) << "killed before step " << Step;
    if (Status == 0 || HasFailure()) break;
  }

  std::mt19937 Random(12);
  std::uniform_int_distribution<int> Microseconds(0, 3000);
  for (int Round = 0; Round < 60; ++Round) {
    const int Status = AsWriter([&] {
      const pid_t Child = ::fork();
      if (Child == 0) {
        for (;;) StoreSettings(Path, Round % 2 ? kFirst : kSecond);
      }
      ::usleep(static_cast<useconds_t>(Microseconds(Random)));
      ::kill(Child, SIGKILL);
      return ::waitpid(Child, nullptr, 0) == Child ? 0 : 1;
    });
    ASSERT_EQ(Status, 0);
    ExpectEachKeyFrom(Path, {kOld, kFirst, kSecond}, Round);
    ExpectWholeLines(Path, Round);
  }
  ASSERT_EQ(StoreAsWriter(kOld), 0);
  ExpectEachKeyFrom(Path, {kOld}, 0);
  EXPECT_EQ(FileNames(Folder), NamesWith("Lorvanta.ini"));
}

using KilledSaveTest = LayoutTest;

TEST_P(KilledSaveTest, LeavesTheOldOrTheNewReportAndTheNextSaveNothingElse) {
  const std::string Path = PathOf("Shift.txt");
  UnflushedFileSystem Files;
  ASSERT_EQ(Save(PathOf("old"), kFirstReport, Files), 0);
  ASSERT_EQ(Save(PathOf("new"), kSecondReport, Files), 0);
  const std::string Old = ReadBytes(PathOf("old"));
  const std::string New = ReadBytes(PathOf("new"));
  std::filesystem::remove(PathOf("old"));
  std::filesystem::remove(PathOf("new"));
  WriteBytes(Path, Old);
  Arrange(Path);
  for (int Step = 1;; ++Step) {
    WriteBytes(Path, Old);
    const int Status = AsWriter([&] {
      KillingFileSystem Killing(Step);
      return Save(Path, kSecondReport, Killing);
    });
    ASSERT_TRUE(Status == 0 || Status == kKilled) << Status;
    const std::string After = ReadBytes(Path);
    EXPECT_TRUE(After == Old || After == New) << "killed before step " << Step << ":\n" << After;
    ASSERT_EQ(AsWriter([&] { return Save(Path, kFirstReport, Files); }), 0);
    EXPECT_EQ(ReadBytes(Path), Old);
    ASSERT_EQ(FileNames(Folder), NamesWith("Shift.txt")) << "killed before step " << Step;
    if (Status == 0 || HasFailure()) break;
  }

  std::mt19937 Random(21);
  std::uniform_int_distribution<int> Microseconds(0, 3000);
  for (int Round = 0; Round < 60; ++Round) {
    const int Status = AsWriter([&] {
      const pid_t Child = ::fork();
      if (Child == 0) {
        for (;;) Save(Path, Round % 2 ? kFirstReport : kSecondReport, FileSystem::System());
      }
      ::usleep(static_cast<useconds_t>(Microseconds(Random)));
      ::kill(Child, SIGKILL);
      return ::waitpid(Child, nullptr, 0) == Child ? 0 : 1;
    });
    ASSERT_EQ(Status, 0);
    const std::string After = ReadBytes(Path);
    EXPECT_TRUE(After == Old || After == New) << "round " << Round << ":\n" << After;
  }
  ASSERT_EQ(AsWriter([&] { return Save(Path, kSecondReport, FileSystem::System()); }), 0);
  EXPECT_EQ(ReadBytes(Path), New);
  EXPECT_EQ(FileNames(Folder), NamesWith("Shift.txt"));
}

using StartDuringStoreTest = LayoutTest;

// A copy of the program starts while another stores, held before each step of the
// store in turn: it loads, for every key, the old or the new text, never the default.
TEST_P(StartDuringStoreTest, LoadsStoredTextsAtEveryStep) {
  const std::string Path = PathOf("Lorvanta.ini");
  UnflushedFileSystem Files;
  StoreSettings(Path, kOld, Files);
  Arrange(Path);
  for (int Step = 1;; ++Step) {
    ASSERT_EQ(AsWriter([&] { return Store(Path, kOld, Files); }), 0);
    int Reached[2];
    int Go[2];
    ASSERT_EQ(::pipe(Reached), 0);
    ASSERT_EQ(::pipe(Go), 0);
    const pid_t Writer = ::fork();
    if (Writer == 0) {
      ::close(Reached[0]);
      ::close(Go[1]);
      ::_exit(AsWriter([&] {
        PausingFileSystem Pausing(Step, Reached[1], Go[0]);
        return Store(Path, kFirst, Pausing);
      }));
    }
    ::close(Reached[1]);
    ::close(Go[0]);
    char Byte;
    const bool Paused = ::read(Reached[0], &Byte, 1) == 1;
    // The start: loading in a thread of its own, since it may wait for the store.
    auto Loading = std::async(std::launch::async, [&] { return LoadSettings(Path); });
    if (Paused) Loading.wait_for(std::chrono::milliseconds(5));
    ::close(Go[1]);
    ::close(Reached[0]);
    const SettingsTexts Loaded = Loading.get();
    int Status = -1;
    ASSERT_EQ(::waitpid(Writer, &Status, 0), Writer);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    for (std::size_t Row = 0; Row < kRows.size(); ++Row) {
      const std::u16string& Text = Loaded.*kRows[Row];
      EXPECT_TRUE(Text == kOld.*kRows[Row] || Text == kFirst.*kRows[Row])
          << "held before step " << Step << ": " << kKeys[Row] << ToUtf8(Text);
    }
    if (!Paused || HasFailure()) break;
  }
}

// A file system of 16 KiB, filled up: an in-place store or Save that needs one more
// block fails with the error and leaves the old file byte for byte as it was.
struct FullDiskCase {
  const char* Name;
  bool Settings;  // the settings file, else a report
  Layout Kind;
};

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {
protected:
  void SetUp() override {
    if (GetParam().Kind == Layout::ReadOnlyFolder && ::geteuid() != 0) {
      GTEST_SKIP() << "needs root, to act as the user nobody";
    }
    std::string Template = (std::filesystem::temp_directory_path() / "lorvanta-full-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    Folder = Template;
    if (::mount("tmpfs", Folder.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0) {
      const int Error = errno;
      std::filesystem::remove(Folder);
      Folder.clear();
      GTEST_SKIP() << "cannot mount a small tmpfs (" << std::strerror(Error) << "): needs root";
    }
    Mounted = true;
  }
  void TearDown() override {
    if (Mounted) ::umount(Folder.c_str());
    if (!Folder.empty()) std::filesystem::remove(Folder);
  }
  std::string Folder;
  bool Mounted = false;
};

TEST_P(FullDiskTest, StoreThatDoesNotFitLeavesTheOldFile) {
  const FullDiskCase& Case = GetParam();
  const std::string Path = Folder + (Case.Settings ? "/Lorvanta.ini" : "/Shift.txt");
  if (Case.Settings) {
    StoreSettings(Path, kOld);
  } else {
    WriteReport(FromUtf8(Path), kFirstReport);
  }
  std::set<std::string> Names{Case.Settings ? "Lorvanta.ini" : "Shift.txt", "filler"};
  if (Case.Kind == Layout::HardLinked) {
    ASSERT_EQ(::link(Path.c_str(), (Folder + "/link").c_str()), 0);
    Names.insert("link");
  } else {
    ASSERT_EQ(::chmod(Path.c_str(), 0666), 0);
  }
  const std::string Old = ReadBytes(Path);
  {
    std::ofstream Filler(Folder + "/filler", std::ios::binary);
    const std::string Kilobyte(1024, 'f');
    while (Filler.write(Kilobyte.data(), Kilobyte.size()) && Filler.flush()) {
    }
  }
  // A text of more than a block, so the file needs one the disk no longer has; in the
  // first row of the settings, whose store stops at its first failing row.
  const std::u16string Long(5000, u'x');
  const std::u16string Expected = Case.Settings ? FromUtf8(Path) + u" に書き込めません" : InOutErrorMessage(112);

  const int Status = InChild(Case.Kind == Layout::ReadOnlyFolder, [&] {
    try {
      if (Case.Settings) {
        SettingsTexts Texts = kFirst;
        Texts.RefOmega0 = Long;
        StoreSettings(Path, Texts);
      } else {
        ReportFieldTexts Fields = kSecondReport;
        Fields.CenterPPM = Long;
        WriteReport(FromUtf8(Path), Fields);
      }
      return 1;
    } catch (const Exception& Failure) {
      return Failure.Message() == Expected ? 0 : 2;
    }
  });

  EXPECT_EQ(Status, 0) << "1: stored, 2: another error";
  EXPECT_EQ(ReadBytes(Path), Old);
  EXPECT_EQ(FileNames(Folder), Names);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FullDiskTest,
    ::testing::Values(FullDiskCase{"SettingsHardLinked", true, Layout::HardLinked},
                      FullDiskCase{"SettingsInAReadOnlyFolder", true, Layout::ReadOnlyFolder},
                      FullDiskCase{"ReportHardLinked", false, Layout::HardLinked},
                      FullDiskCase{"ReportInAReadOnlyFolder", false, Layout::ReadOnlyFolder}),
    [](const auto& Info) { return std::string(Info.param.Name); });

INSTANTIATE_TEST_SUITE_P(Layouts, KilledStoreTest,
                         ::testing::Values(Layout::Replaced, Layout::HardLinked, Layout::ReadOnlyFolder),
                         [](const auto& Info) { return NameOf(Info.param); });
INSTANTIATE_TEST_SUITE_P(Layouts, KilledSaveTest,
                         ::testing::Values(Layout::Replaced, Layout::HardLinked, Layout::ReadOnlyFolder),
                         [](const auto& Info) { return NameOf(Info.param); });
INSTANTIATE_TEST_SUITE_P(Layouts, StartDuringStoreTest,
                         ::testing::Values(Layout::Replaced, Layout::HardLinked, Layout::ReadOnlyFolder),
                         [](const auto& Info) { return NameOf(Info.param); });

}  // namespace
}  // namespace lorvanta::test
