#include "files/settings_file.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/utf8.h"
#include "platform/files/file_replacement.h"
#include "platform/files/profile_file.h"

namespace lorvanta {
namespace {

struct SettingsRow {
  std::u16string_view Section;
  std::u16string_view Key;
  std::u16string_view Default;
  std::u16string SettingsTexts::*Text;
};

constexpr SettingsRow kRows[] = {
    {u"Value", u"RefOmega0", u"150.0", &SettingsTexts::RefOmega0},
    {u"Value", u"RefValue", u"0.0", &SettingsTexts::RefValue},
    {u"Value", u"RefShift", u"0.0", &SettingsTexts::RefShift},
    {u"Value", u"ObsOmega0", u"150.0", &SettingsTexts::ObsOmega0},
    {u"File", u"OutPutFile", u"d:\\Shift.txt", &SettingsTexts::OutPutFile},
};

// The longest value a field takes from the file, in UTF-16 units.
constexpr std::size_t kMaxValueUnits = 2047;

std::u16string Capped(std::u16string Value) {
  if (Value.size() > kMaxValueUnits) {
    const bool SplitsPair = IsHighSurrogate(Value[kMaxValueUnits - 1]);
    Value.resize(SplitsPair ? kMaxValueUnits - 1 : kMaxValueUnits);
  }
  return Value;
}

// The target of /proc/self/exe; nothing where /proc is not mounted. The link's length
// is not known in advance, and a path may exceed PATH_MAX.
std::optional<std::string> LinkedExecutable() {
  std::vector<char> Buffer(256);
  for (;;) {
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (Length < 0) return std::nullopt;
    if (static_cast<std::size_t>(Length) < Buffer.size()) return std::string(Buffer.data(), static_cast<std::size_t>(Length));
    Buffer.resize(Buffer.size() * 2);
  }
}

// The executable's path as the program's start named it to the kernel (execve's first
// argument, not the command line), relative to the start directory unless absolute.
std::string_view RecordedExecutable() {
  const auto* Path = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  return Path ? Path : "";
}

// The current directory at start, taken before main runs and before anything could
// change it; empty when the system cannot tell it (a folder removed meanwhile).
std::string StartDirectory() {
  std::vector<char> Buffer(256);
  while (::getcwd(Buffer.data(), Buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    Buffer.resize(Buffer.size() * 2);
  }
  return Buffer.data();
}

const std::string kStartDirectory = StartDirectory();

}  // namespace

std::string SettingsPathFor(std::string_view ExecutablePath) {
  const std::size_t Stop = ExecutablePath.find_last_of(".:/");
  if (Stop != std::string_view::npos && ExecutablePath[Stop] == '.') {
    return std::string(ExecutablePath.substr(0, Stop)) + ".ini";
  }
  return std::string(ExecutablePath) + ".ini";
}

std::string ExecutablePathFrom(std::optional<std::string_view> Linked, std::string_view RecordedAtExec,
                               std::string_view StartDirectory) {
  if (Linked) {
    // An executable replaced while it runs (an upgrade) is shown with this suffix;
    // its settings are still those beside the path it was started from.
    constexpr std::string_view kReplaced = " (deleted)";
    if (Linked->ends_with(kReplaced)) Linked->remove_suffix(kReplaced.size());
    return std::string(*Linked);
  }
  if (RecordedAtExec.starts_with('/')) return std::string(RecordedAtExec);
  if (RecordedAtExec.empty() || StartDirectory.empty()) return {};
  while (RecordedAtExec.starts_with("./")) {
    RecordedAtExec.remove_prefix(1);
    while (RecordedAtExec.starts_with('/')) RecordedAtExec.remove_prefix(1);
  }
  std::string Path(StartDirectory);
  if (!Path.ends_with('/')) Path += '/';
  return Path += RecordedAtExec;
}

std::string SettingsPath() {
  const std::string Executable = ExecutablePathFrom(LinkedExecutable(), RecordedExecutable(), kStartDirectory);
  return Executable.empty() ? Executable : SettingsPathFor(Executable);
}

SettingsTexts LoadSettings(const std::string& Path) {
  std::string Content;
  const int Error = Path.empty() ? ENOENT : ReadWholeFile(Path, Content);
  if (Error == EWOULDBLOCK) {
    // Another program has held the file's lock for seconds: it hangs, and the texts are
    // taken from the file as it stands rather than waited for.
    std::fprintf(stderr, "lorvanta: %s is locked by another program; read without waiting for it\n", Path.c_str());
  } else if (Error != 0) {
    Content.clear();  // no file, or none we may read: the defaults
  }
  SettingsTexts Texts;
  for (const SettingsRow& Row : kRows) {
    Texts.*Row.Text = Capped(ProfileStringIn(Content, Row.Section, Row.Key).value_or(std::u16string(Row.Default)));
  }
  return Texts;
}

void StoreSettings(const std::string& Path, const SettingsTexts& Texts, FileSystem& Files) {
  // No path names no file: a write would go to the current folder instead.
  if (Path.empty()) throw EIniFileException(u" に書き込めません");
  for (const SettingsRow& Row : kRows) {
    if (WriteProfileString(Path, Row.Section, Row.Key, Texts.*Row.Text, Files) != 0) {
      throw EIniFileException(FromUtf8(Path) + u" に書き込めません");
    }
  }
}

}  // namespace lorvanta
