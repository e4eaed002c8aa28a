// The settings store and the report against what really happens to a file: two
// programs writing it at once, and programs killed while they write it. Each writer is
// a child process of the test.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <random>
#include <set>
#include <string>

#include "file_test_support.h"
#include "files/report.h"
#include "files/settings_file.h"
#include "platform/core/exception.h"
#include "platform/core/utf8.h"

namespace lorvanta::test {
namespace {

// The real file system without its flushes, which no power is lost to here and which
// would make hundreds of rounds take minutes; the locks are the real ones.
class UnflushedFileSystem final : public FileSystem {
public:
  int Sync(int) override { return 0; }
};

// The real file system, with the process killed just before its Nth step.
class KillingFileSystem final : public FileSystem {
public:
  explicit KillingFileSystem(int Nth) : nth_(Nth) {}
  int Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) override {
    return Step(), FileSystem::Open(Path, Flags, Mode, Fd);
  }
  int Lock(int Fd) override { return Step(), FileSystem::Lock(Fd); }
  int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) override {
    return Step(), FileSystem::CreateTemporary(Prefix, Path, Fd);
  }
  int Write(int Fd, const void* Data, std::size_t Size) override { return Step(), FileSystem::Write(Fd, Data, Size); }
  int Truncate(int Fd) override { return Step(), FileSystem::Truncate(Fd); }
  int Sync(int) override { return Step(), 0; }
  int SetMode(int Fd, mode_t Mode) override { return Step(), FileSystem::SetMode(Fd, Mode); }
  int Close(int Fd) override { return Step(), FileSystem::Close(Fd); }
  int Rename(const std::string& From, const std::string& To) override { return Step(), FileSystem::Rename(From, To); }
  int Remove(const std::string& Path) override { return Step(), FileSystem::Remove(Path); }

private:
  void Step() {
    if (++steps_ == nth_) ::raise(SIGKILL);
  }
  int nth_;
  int steps_ = 0;
};

constexpr int kKilled = 254;  // InChild's status for a child ended by a signal

const SettingsTexts kOld{u"1", u"2", u"3", u"4", u"/old.txt"};
const SettingsTexts kFirst{u"100.1", u"200.1", u"300.1", u"400.1", u"/first.txt"};
const SettingsTexts kSecond{u"100.2", u"200.2", u"300.2", u"400.2", u"/second.txt"};
const ReportFieldTexts kFirstReport{u"150.0", u"37.8", u"0.0", u"150.2", u"1295.5"};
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

// Killed before each step of a store in turn, until a store runs to its end: the file
// holds every key with its old or its new value, and the next store leaves nothing but
// the file. The same with the kill at random moments of stores in a loop.
TEST_F(WritersTest, KilledStoreLeavesACompleteFileAndTheNextStoreNothingElse) {
  const std::string Path = PathOf("Lorvanta.ini");
  UnflushedFileSystem Files;
  for (int Step = 1;; ++Step) {
    StoreSettings(Path, kOld, Files);
    const int Status = InChild(false, [&] {
      KillingFileSystem Files(Step);
      return Store(Path, kFirst, Files);
    });
    ASSERT_TRUE(Status == 0 || Status == kKilled) << Status;
    ExpectEachKeyFrom(Path, {kOld, kFirst}, Step);
    StoreSettings(Path, kSecond, Files);
    ExpectEachKeyFrom(Path, {kSecond}, Step);
    ASSERT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"}) << "killed before step " << Step;
    if (Status == 0) break;
  }

  std::mt19937 Random(12);
  std::uniform_int_distribution<int> Microseconds(0, 3000);
  for (int Round = 0; Round < 60; ++Round) {
    const pid_t Child = ::fork();
    if (Child == 0) {
      for (;;) StoreSettings(Path, Round % 2 ? kFirst : kSecond);
    }
    ::usleep(static_cast<useconds_t>(Microseconds(Random)));
    ::kill(Child, SIGKILL);
    ASSERT_EQ(::waitpid(Child, nullptr, 0), Child);
    if (std::filesystem::exists(Path)) ExpectEachKeyFrom(Path, {kOld, kFirst, kSecond}, Round);
  }
  StoreSettings(Path, kOld);
  ExpectEachKeyFrom(Path, {kOld}, 0);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Lorvanta.ini"});
}

TEST_F(WritersTest, KilledSaveLeavesTheOldOrTheNewReportAndTheNextSaveNothingElse) {
  const std::string Path = PathOf("Shift.txt");
  UnflushedFileSystem Files;
  ASSERT_EQ(Save(PathOf("old"), kFirstReport, Files), 0);
  ASSERT_EQ(Save(PathOf("new"), kSecondReport, Files), 0);
  const std::string Old = ReadBytes(PathOf("old"));
  const std::string New = ReadBytes(PathOf("new"));
  std::filesystem::remove(PathOf("old"));
  std::filesystem::remove(PathOf("new"));
  for (int Step = 1;; ++Step) {
    WriteBytes(Path, Old);
    const int Status = InChild(false, [&] {
      KillingFileSystem Killing(Step);
      return Save(Path, kSecondReport, Killing);
    });
    ASSERT_TRUE(Status == 0 || Status == kKilled) << Status;
    const std::string After = ReadBytes(Path);
    EXPECT_TRUE(After == Old || After == New) << "killed before step " << Step << ":\n" << After;
    ASSERT_EQ(Save(Path, kFirstReport, Files), 0);
    EXPECT_EQ(ReadBytes(Path), Old);
    ASSERT_EQ(FileNames(Folder), std::set<std::string>{"Shift.txt"}) << "killed before step " << Step;
    if (Status == 0) break;
  }

  std::mt19937 Random(21);
  std::uniform_int_distribution<int> Microseconds(0, 3000);
  for (int Round = 0; Round < 60; ++Round) {
    const pid_t Child = ::fork();
    if (Child == 0) {
      for (;;) Save(Path, Round % 2 ? kFirstReport : kSecondReport, FileSystem::System());
    }
    ::usleep(static_cast<useconds_t>(Microseconds(Random)));
    ::kill(Child, SIGKILL);
    ASSERT_EQ(::waitpid(Child, nullptr, 0), Child);
    const std::string After = ReadBytes(Path);
    EXPECT_TRUE(After == Old || After == New) << "round " << Round << ":\n" << After;
  }
  ASSERT_EQ(Save(Path, kSecondReport, FileSystem::System()), 0);
  EXPECT_EQ(ReadBytes(Path), New);
  EXPECT_EQ(FileNames(Folder), std::set<std::string>{"Shift.txt"});
}

}  // namespace
}  // namespace lorvanta::test
