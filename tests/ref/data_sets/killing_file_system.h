#pragma once
// File systems for the tests of writing data sets: the real one without its flushes,
// and the real one that kills the process at a chosen call.

#include <signal.h>

#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace lorvanta::ref {

// The real file system without its flushes, which no power is lost to here and which
// would make the rounds of the kill test slow; the locks are the real ones.
class UnflushedFileSystem final : public FileSystem {
 public:
  int Sync(int) override { return 0; }
};

// The real file system, with the process killed at its Nth call of those that change
// something (a kill before a query leaves what a kill after the call before it does).
class KillingFileSystem final : public FileSystem {
 public:
  explicit KillingFileSystem(int Nth) : nth_(Nth) {}
  int CreateTemporary(const std::string& Prefix, std::string& Path, int& Fd) override {
    return Step(), FileSystem::CreateTemporary(Prefix, Path, Fd);
  }
  int Open(const std::string& Path, int Flags, mode_t Mode, int& Fd) override {
    return Step(), FileSystem::Open(Path, Flags, Mode, Fd);
  }
  int Lock(int Fd, bool Shared) override { return Step(), FileSystem::Lock(Fd, Shared); }
  int Write(int Fd, const void* Data, std::size_t Size) override { return Step(), FileSystem::Write(Fd, Data, Size); }
  int WriteAt(int Fd, const void* Data, std::size_t Size, off_t Offset) override {
    return Step(), FileSystem::WriteAt(Fd, Data, Size, Offset);
  }
  int Reserve(int Fd, off_t Length) override { return Step(), FileSystem::Reserve(Fd, Length); }
  int Truncate(int Fd, off_t Length) override { return Step(), FileSystem::Truncate(Fd, Length); }
  int Sync(int) override { return Step(), 0; }
  int SetMode(int Fd, mode_t Mode) override { return Step(), FileSystem::SetMode(Fd, Mode); }
  int SetOwner(int Fd, uid_t Owner, gid_t Group) override { return Step(), FileSystem::SetOwner(Fd, Owner, Group); }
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

}  // namespace lorvanta::ref
