#include "files/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/exception.h"
#include "platform/profile_file.h"
#include "platform/utf8.h"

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

}  // namespace

std::string SettingsPathFor(std::string_view ExecutablePath) {
  const std::size_t Stop = ExecutablePath.find_last_of(".:/");
  if (Stop != std::string_view::npos && ExecutablePath[Stop] == '.') {
    return std::string(ExecutablePath.substr(0, Stop)) + ".ini";
  }
  return std::string(ExecutablePath) + ".ini";
}

std::string SettingsPath() {
  // The link's length is not known in advance, and a path may exceed PATH_MAX.
  std::vector<char> Buffer(256);
  for (;;) {
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (Length < 0) {
      throw EIniFileException(u"/proc/self/exe: " + FromUtf8(std::strerror(errno)));
    }
    if (static_cast<std::size_t>(Length) < Buffer.size()) {
      std::string_view Executable(Buffer.data(), static_cast<std::size_t>(Length));
      // An executable replaced while it runs (an upgrade) is shown with this suffix;
      // its settings are still those beside the path it was started from.
      constexpr std::string_view kReplaced = " (deleted)";
      if (Executable.ends_with(kReplaced)) Executable.remove_suffix(kReplaced.size());
      return SettingsPathFor(Executable);
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

SettingsTexts LoadSettings(const std::string& Path) {
  SettingsTexts Texts;
  for (const SettingsRow& Row : kRows) {
    Texts.*Row.Text = Capped(ReadProfileString(Path, Row.Section, Row.Key).value_or(std::u16string(Row.Default)));
  }
  return Texts;
}

void StoreSettings(const std::string& Path, const SettingsTexts& Texts, FileSystem& Files) {
  for (const SettingsRow& Row : kRows) {
    if (WriteProfileString(Path, Row.Section, Row.Key, Texts.*Row.Text, Files) != 0) {
      throw EIniFileException(FromUtf8(Path) + u" に書き込めません");
    }
  }
}

}  // namespace lorvanta
