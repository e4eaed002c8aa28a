#include "ref/data_sets/file_rewrite.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/core/utf8.h"
#include "platform/files/file_replacement.h"
#include "ref/data_sets/parameter_file.h"  // EDataSetError

namespace lorvanta::ref {
namespace {

[[noreturn]] void Fail(const std::string& Message) { throw EDataSetError(FromUtf8(Message)); }

// "written: a, b; not written: c" for a run stopped at file Failed, or "nothing was
// written" when no file was written yet.
std::string WhatWasWritten(const std::vector<FileRewrite>& Files, std::size_t Failed,
                           const std::vector<std::string>& Written) {
  if (Written.empty()) return "nothing was written";
  std::string Result = "written: ";
  for (const std::string& Path : Written) Result += (&Path == &Written.front() ? "" : ", ") + Path;
  Result += "; not written: " + Files[Failed].Path;
  for (std::size_t Index = Failed + 1; Index < Files.size(); ++Index) {
    if (Files[Index].New != Files[Index].Old) Result += ", " + Files[Index].Path;
  }
  return Result;
}

// Why the file of Rewrite cannot be replaced, or "" when it can: the steps of a
// replacement up to its first write, abandoned.
std::string Unwritable(const FileRewrite& Rewrite, FileSystem& System) {
  FileReplacement Replacement(System);
  const int Error = Replacement.Begin(Rewrite.Path);
  return Error == 0 ? std::string() : std::string("cannot be written: ") + std::strerror(Error);
}

// Replaces the file of Rewrite with its new bytes; "" when done, else why not.
std::string Replace(const FileRewrite& Rewrite, FileSystem& System) {
  FileReplacement Replacement(System);
  if (const int Error = Replacement.Begin(Rewrite.Path); Error != 0)
    return std::string("cannot be written: ") + std::strerror(Error);
  // Under the replacement's lock no other writer changes the file; one may have done
  // so since it was read, and that change would be lost.
  std::string Now;
  if (const int Error = Replacement.ReadOld(Now); Error != 0)
    return std::string("cannot be read: ") + std::strerror(Error);
  if (Now != Rewrite.Old) return "changed since it was read";
  int Error = Replacement.Write(Rewrite.New.data(), Rewrite.New.size());
  if (Error == 0) Error = Replacement.Commit();
  return Error == 0 ? std::string() : std::string("cannot be written: ") + std::strerror(Error);
}

}  // namespace

FileRewrite ReadForRewrite(std::string DataSetPath, std::string Path) {
  std::string Bytes;
  // EWOULDBLOCK: read as it stood after a writer held it too long; the replacement
  // sees under its own lock whether it is still so.
  if (const int Error = ReadWholeFile(Path, Bytes); Error != 0 && Error != EWOULDBLOCK)
    Fail(Path + ": cannot read: " + std::strerror(Error));
  return FileRewrite{std::move(DataSetPath), std::move(Path), Bytes, Bytes, {}};
}

void WriteFileRewrites(const std::vector<FileRewrite>& Files, std::ostream& Out, FileSystem& System) {
  const auto Refuse = [](const FileRewrite& Rewrite, const std::string& Why) {
    Fail(Rewrite.Path + ": " + Why + "; nothing was written");
  };
  std::vector<struct stat> Identities(Files.size());
  for (std::size_t Index = 0; Index < Files.size(); ++Index) {
    if (const int Error = System.Status(Files[Index].Path, Identities[Index]); Error != 0)
      Refuse(Files[Index], std::string("cannot be written: ") + std::strerror(Error));
    for (std::size_t Before = 0; Before < Index; ++Before) {
      if (Identities[Before].st_dev == Identities[Index].st_dev && Identities[Before].st_ino == Identities[Index].st_ino)
        Refuse(Files[Index], "is written twice, for " + Files[Before].DataSetPath + " and " + Files[Index].DataSetPath);
    }
  }
  for (const FileRewrite& Rewrite : Files) {
    if (Rewrite.New == Rewrite.Old) continue;
    if (const std::string Why = Unwritable(Rewrite, System); !Why.empty()) Refuse(Rewrite, Why);
  }

  std::vector<std::string> Written;
  for (std::size_t Index = 0; Index < Files.size(); ++Index) {
    const FileRewrite& Rewrite = Files[Index];
    if (Rewrite.New == Rewrite.Old) {
      Out << Rewrite.DataSetPath << '\t' << Rewrite.Path << "\tunchanged\n";
      continue;
    }
    if (const std::string Why = Replace(Rewrite, System); !Why.empty())
      Fail(Rewrite.Path + ": " + Why + "; " + WhatWasWritten(Files, Index, Written));
    Written.push_back(Rewrite.Path);
    for (const KeyChange& Change : Rewrite.Changes)
      Out << Rewrite.DataSetPath << '\t' << Rewrite.Path << '\t' << Change.Key << '\t' << Change.Old << '\t'
          << Change.New << '\n';
    Out.flush();  // what is written is said at once, should the run end here
  }
}

}  // namespace lorvanta::ref
