#pragma once
// The failures a user can meet when saving the report, each made for real on this
// machine: shared by the report's own test and the Save button's.

#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace lorvanta::testing {

// Everything under a folder: relative name -> content ("<folder>" for a folder) and
// permission bits.
std::map<std::string, std::string> Snapshot(const std::string& Folder);

// Undoes a change to the whole process when destroyed.
class ProcessChange {
public:
  explicit ProcessChange(std::function<void()> Undo) : undo_(std::move(Undo)) {}
  ProcessChange(const ProcessChange&) = delete;
  ProcessChange& operator=(const ProcessChange&) = delete;
  ~ProcessChange() { undo_(); }

private:
  std::function<void()> undo_;
};

// One situation, made inside a fresh folder that is also the current directory.
struct SaveSituation {
  std::u16string Path;
  // Must be as it was after the failed save.
  std::string WatchedFolder;
  // Set when the situation could not be made here; the case is skipped with it.
  std::string Unavailable = "";
  // What the situation needs until the case ends.
  std::shared_ptr<void> Keep = nullptr;
  // A change to the whole process, made just before the save; destroying what it
  // returns undoes it.
  std::function<std::unique_ptr<ProcessChange>()> Enter = [] { return std::unique_ptr<ProcessChange>(); };
};

struct SaveFailure {
  const char* Name;
  std::function<SaveSituation(const TemporaryFolder&)> Make;
  int Code;
  std::u16string Message;
};

const std::vector<SaveFailure>& SaveFailures();
inline void PrintTo(const SaveFailure& Failure, std::ostream* Out) { *Out << Failure.Name; }

// The old report that a failed save must leave as it is.
inline const std::string OldReport = "an earlier report\r\n";

// A path of exactly Length code units inside Folder, through folders as needed.
std::u16string PathOfLength(const std::string& Folder, std::size_t Length);

// Makes Folder the current directory until destroyed.
class ScopedCurrentDirectory {
public:
  explicit ScopedCurrentDirectory(const std::string& Folder);
  ~ScopedCurrentDirectory();

private:
  std::string previous_;
};

}  // namespace lorvanta::testing
