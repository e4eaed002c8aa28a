#pragma once
// The settings file: the main window's five input texts from one run to the next, in
// an INI file beside the executable.
//
//   [Value]
//   RefOmega0=150.0
//   RefValue=0.0
//   RefShift=0.0
//   ObsOmega0=150.0
//   [File]
//   OutPutFile=d:\Shift.txt
//
// Each value is a field's text exactly as the field holds it. Every read and every write
// is a separate access to the file (platform/files/profile_file.h has its rules).

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace lorvanta {

// The five input texts, in the order they are loaded and stored.
struct SettingsTexts {
  std::u16string RefOmega0;
  std::u16string RefValue;
  std::u16string RefShift;
  std::u16string ObsOmega0;
  std::u16string OutPutFile;
};

// The settings path for an executable's full path: the last extension of the
// executable's own name replaced by ".ini", or ".ini" added when the name has none.
// The path is searched backwards for ".", ":" or "/"; only a full stop is an extension.
//   "/opt/nmr/lorvanta.bin"  -> "/opt/nmr/lorvanta.ini"
//   "/opt/nmr/lorvanta.old.bin" -> "/opt/nmr/lorvanta.old.ini"
//   "/opt/nmr/lorvanta"      -> "/opt/nmr/lorvanta.ini"
//   "/opt/nmr.d/lorvanta"    -> "/opt/nmr.d/lorvanta.ini"
//   "/opt/nmr/lorvanta."     -> "/opt/nmr/lorvanta.ini"
std::string SettingsPathFor(std::string_view ExecutablePath);

// The executable's full path from what the system tells: Linked, the target of
// /proc/self/exe where /proc is mounted, less the " (deleted)" of an executable replaced
// while it runs; else RecordedAtExec, the path the program was started by (the kernel's
// AT_EXECFN, not the command line), joined to StartDirectory when relative. Empty when
// neither gives one.
//   ("/opt/nmr/lorvanta", ...)              -> "/opt/nmr/lorvanta"
//   ("/opt/nmr/lorvanta (deleted)", ...)    -> "/opt/nmr/lorvanta"
//   (none, "/opt/nmr/lorvanta", "/home/me") -> "/opt/nmr/lorvanta"
//   (none, "./lorvanta", "/opt/nmr")        -> "/opt/nmr/lorvanta"
//   (none, "bin/lorvanta", "/opt/nmr/")     -> "/opt/nmr/bin/lorvanta"
//   (none, "lorvanta", "")                  -> ""     (none, "", "/opt/nmr") -> ""
std::string ExecutablePathFrom(std::optional<std::string_view> Linked, std::string_view RecordedAtExec,
                               std::string_view StartDirectory);

// The settings path of the running program, from the executable the process runs,
// whatever the current directory: /proc/self/exe, else the path it was started by
// against the directory it was started in (ExecutablePathFrom). Empty when the system
// tells no executable path; loading then gives the defaults and storing fails.
std::string SettingsPath();

// The texts the file at Path supplies, each the row's default where it supplies none:
// "150.0", "0.0", "0.0", "150.0", "d:\Shift.txt". A key present without a value gives an
// empty text. A value is cut to its first 2,047 UTF-16 units (2,046 where the 2,047th
// would split a surrogate pair). The file is read once, under its lock, so a store in
// progress is waited for; a lock held longer than FileSystem::kLockWait is reported on
// standard error and the file read as it stands. Never fails, never creates or changes
// the file; an empty Path gives the defaults.
SettingsTexts LoadSettings(const std::string& Path);

// Writes the five texts to the file at Path in row order. The first write that fails
// throws EIniFileException "<Path> に書き込めません"; the rows before it stay written,
// the later ones are not attempted. An empty Path throws " に書き込めません" and touches
// no file.
void StoreSettings(const std::string& Path, const SettingsTexts& Texts, FileSystem& Files = FileSystem::System());

}  // namespace lorvanta
