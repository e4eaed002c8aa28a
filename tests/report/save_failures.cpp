/*
 * Builds, for real in the test's temporary folder, each failure a user can meet when saving. Every
 * SaveFailures entry has a Make that prepares files, folders, running programs, descriptors or a
 * mount and returns a SaveSituation, paired with the code and message WriteReport must raise.
 * Situations needing a process-wide change put it in Enter, which returns a ProcessChange that
 * undoes it when destroyed; those needing something alive until the case ends store it in Keep.
 * Snapshot, PathOfLength and ScopedCurrentDirectory, used by both report tests, are defined here
 * too.
 */
#include "save_failures.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "../settings/file_test_support.h"
#include "files/report.h"
#include "platform/core/exception.h"

namespace lorvanta::testing {
namespace {

// As root the case cannot be made, since root writes into a 0555 folder anyway, so the text
// becomes the skip reason; empty for any other user.
std::string NeedsUnprivilegedUser() {
  return ::geteuid() == 0 ? "needs a user without root's rights (the setpriv run)" : "";
}

// Not shared_ptr: its release is a virtual call, which a sanitized build checks through
// a pipe, and there may be no descriptor left for one.
std::unique_ptr<ProcessChange> Finally(std::function<void()> Undo) {
  return std::make_unique<ProcessChange>(std::move(Undo));
}

// An absolute path to Name in Folder, with the whole folder watched and the case available.
SaveSituation InFolder(const TemporaryFolder& Folder, const std::string& Name) {
  return {Utf16(Folder / Name), Folder.Path(), ""};
}

}  // namespace

// Recursive, so files inside made folders count too. Modes come from symlink_status, giving a
// link's own bits and not its target's; a folder's content is the marker. Two snapshots are equal
// only if names, contents and modes all match.
std::map<std::string, std::string> Snapshot(const std::string& Folder) {
  std::map<std::string, std::string> Entries;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
    const std::string Name = std::filesystem::relative(Entry.path(), Folder);
    const auto Mode = static_cast<unsigned>(Entry.symlink_status().permissions());
    Entries[Name] = (Entry.is_directory() ? std::string("<folder>") : ReadWholeFile(Entry.path())) + " mode " +
                    std::to_string(Mode);
  }
  return Entries;
}

// Example: the folder "/tmp/lorvanta-report-XXXXXX" is 27 characters; for 260, 260 - 27 - 1 = 232
// fits in 255, so no folder is made and the last name is 232 'f's, 27 + 1 + 232 = 260. Length must
// exceed the folder's length plus one.
std::u16string PathOfLength(const std::string& Folder, std::size_t Length) {
  std::string Path = Folder;
  // Folders of 200 characters until the last name fits in 255.
  while (Length - Path.size() - 1 > 255) {
    Path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(Path);
  }
  Path += "/" + std::string(Length - Path.size() - 1, 'f');
  return Utf16(Path);
}

// The current directory is captured before the change so the destructor can return to it.
ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& Folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(Folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() { std::filesystem::current_path(previous_); }

// Built once on first call and shared, so both test files see the same entries in the same order;
// the Save button test selects them by index.
const std::vector<SaveFailure>& SaveFailures() {
  static const std::vector<SaveFailure> Failures{
      {"PathLongerThan259",
       [](const TemporaryFolder& Folder) {
         // One code unit past the 259 that ReportPathTest shows being written.
         return SaveSituation{PathOfLength(Folder.Path(), 260), Folder.Path(), ""};
       },
       3, u"ファイル名の指定が間違っています"},
      {"MissingFolder",
       [](const TemporaryFolder& Folder) { return InFolder(Folder, "missing/Shift.txt"); },
       3, u"ファイル名の指定が間違っています"},
      {"FileInPlaceOfFolder",
       [](const TemporaryFolder& Folder) {
         WriteWholeFile(Folder / "Shift.txt", OldReport);
         return InFolder(Folder, "Shift.txt/Shift.txt");
       },
       3, u"ファイル名の指定が間違っています"},
      {"DriveLetter",
       [](const TemporaryFolder& Folder) {
         // Relative on Linux: without the rule it would make a file in the current folder.
         return SaveSituation{u"d:\\Shift.txt", Folder.Path(), ""};
       },
       3, u"ファイル名の指定が間違っています"},
      {"FolderInPlaceOfFile",
       [](const TemporaryFolder& Folder) {
         // A folder named like the report, so opening it as a file is refused.
         std::filesystem::create_directory(Folder / "Shift.txt");
         return InFolder(Folder, "Shift.txt");
       },
       5, u"ファイルへのアクセスが拒否されました"},
      {"ReadOnlyFile",
       [](const TemporaryFolder& Folder) {
         // No write bit for anyone: read-only even for root.
         WriteWholeFile(Folder / "Shift.txt", OldReport, 0444);
         return InFolder(Folder, "Shift.txt");
       },
       5, u"ファイルへのアクセスが拒否されました"},
      {"RunningProgram",
       [](const TemporaryFolder& Folder) {
         // Keep holds the running copy so it keeps running while the save tries to write over it;
         // if it never started, the case is skipped.
         auto Program = std::make_shared<lorvanta::test::RunningProgram>(Folder / "lorvanta");
         SaveSituation Situation = InFolder(Folder, "lorvanta");
         if (!Program->Running()) Situation.Unavailable = "the copy of /bin/sleep did not start";
         Situation.Keep = Program;
         return Situation;
       },
       32, u"I/O エラー 32"},
      {"FolderNotWritable",
       [](const TemporaryFolder& Folder) {
         // Removing the folder's write bits keeps an unprivileged user from creating anything
         // inside it.
         std::filesystem::create_directory(Folder / "locked");
         ::chmod((Folder / "locked").c_str(), 0555);
         SaveSituation Situation = InFolder(Folder, "locked/Shift.txt");
         Situation.Unavailable = NeedsUnprivilegedUser();
         return Situation;
       },
       5, u"ファイルへのアクセスが拒否されました"},
      {"TooManyOpenFiles",
       [](const TemporaryFolder& Folder) {
         WriteWholeFile(Folder / "Shift.txt", OldReport);
         SaveSituation Situation = InFolder(Folder, "Shift.txt");
         Situation.Enter = [Name = Folder / "warm-up.txt"] {
           // A save that succeeds and one that fails first, which the undefined-behaviour
           // checker of a sanitized build needs: it learns the dynamic types it checks
           // through a pipe, which it cannot open once no descriptor is left.
           WriteReport(Utf16(Name), {});
           ::unlink(Name.c_str());
           // The failing warm-up save is expected to raise; its exception is dropped so Enter can
           // go on to lower the limit.
           try {
             WriteReport(u"d:\\warm-up", {});
           } catch (const EInOutError&) {
           }
           rlimit Old{};
           ::getrlimit(RLIMIT_NOFILE, &Old);
           // The lowest free descriptor becomes the first one not allowed.
           const int Lowest = ::dup(0);
           ::close(Lowest);
           // Example: with descriptors 0 to 5 open, dup returns 6 and rlim_cur becomes 6; every
           // new descriptor must be below 6 and none is free, so the save's first open fails.
           rlimit Tight = Old;
           Tight.rlim_cur = static_cast<rlim_t>(Lowest);
           ::setrlimit(RLIMIT_NOFILE, &Tight);
           // Restores the limit read before lowering it once the situation's scope ends.
           return Finally([Old] { ::setrlimit(RLIMIT_NOFILE, &Old); });
         };
         return Situation;
       },
       4, u"開かれたファイルが多すぎます。"},
      {"UnpairedSurrogateInName",
       [](const TemporaryFolder& Folder) {
         // A lone high surrogate at the end cannot be turned into a valid name, which the save
         // reports as 123.
         SaveSituation Situation = InFolder(Folder, "Shift");
         Situation.Path += char16_t{0xD800};
         return Situation;
       },
       123, u"I/O エラー 123"},
      {"EmptyPathWithoutStandardOutput",
       [](const TemporaryFolder& Folder) {
         SaveSituation Situation{u"", Folder.Path(), ""};
         // stdout is flushed first so buffered output reaches the real descriptor 1 before it is
         // closed. The saved copy is placed at 3 or above so it cannot take 0 to 2, and is
         // close-on-exec; the undo puts it back on descriptor 1.
         Situation.Enter = [] {
           std::fflush(stdout);
           const int Saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
           ::close(STDOUT_FILENO);
           return Finally([Saved] {
             ::dup2(Saved, STDOUT_FILENO);
             ::close(Saved);
           });
         };
         return Situation;
       },
       105, u"I/O エラー 105"},
      {"DiskFullDevice",
       [](const TemporaryFolder& Folder) {
         // Writes to /dev/full fail for lack of space, giving the disk-full error without filling
         // a real disk.
         return SaveSituation{u"/dev/full", Folder.Path(), ""};
       },
       112, u"I/O エラー 112"},
      {"DiskFullWhileReplacing",
       [](const TemporaryFolder&) {
         // The 8 KiB tmpfs gets OldReport and is then filled, so writing the replacement fails;
         // the disk is the watched folder, and holding it in Keep keeps it mounted until the case
         // ends.
         auto Disk = std::make_shared<TinyDisk>();
         // Mounting needs root; otherwise the case is skipped with this reason.
         if (!Disk->Mounted()) return SaveSituation{u"", "", "needs root to mount a tmpfs"};
         WriteWholeFile(*Disk / "Shift.txt", OldReport);
         Disk->Fill();
         return SaveSituation{Utf16(*Disk / "Shift.txt"), Disk->Path(), "", Disk};
       },
       112, u"I/O エラー 112"},
  };
  return Failures;
}

}  // namespace lorvanta::testing
