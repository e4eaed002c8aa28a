#include "platform/files/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/core/utf8.h"

namespace lorvanta {
namespace {

int ProcessCodePage = 932;

const char* IconvName(int CodePage) {
  switch (CodePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 874: return "CP874";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case Utf8CodePage: return "UTF-8";
    default: return nullptr;
  }
}


// Runs one conversion step, growing the output as iconv asks; In == nullptr writes out
// what a converter with state (1258 composes tone marks) still holds.
std::size_t Convert(iconv_t Converter, char** In, std::size_t* InLeft, std::string& Out) {
  for (;;) {
    const std::size_t Used = Out.size();
    Out.resize(Used + 64);
    char* Next = Out.data() + Used;
    std::size_t Room = 64;
    const std::size_t Result = ::iconv(Converter, In, InLeft, &Next, &Room);
    const int Error = errno;
    Out.resize(Out.size() - Room);
    if (Result != static_cast<std::size_t>(-1) || Error != E2BIG) {
      errno = Error;
      return Result;
    }
  }
}

}  // namespace

void ChooseAnsiCodePage() {
  int CodePage = 932;
  if (const char* Chosen = std::getenv("LORVANTA_CODEPAGE"); Chosen != nullptr) {
    const std::string_view Text(Chosen);
    int Number = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
    if (Error == std::errc() && End == Text.data() + Text.size() && IconvName(Number) != nullptr) CodePage = Number;
  }
  SetAnsiCodePage(CodePage);
}

void SetAnsiCodePage(int CodePage) { ProcessCodePage = CodePage; }

int AnsiCodePage() { return ProcessCodePage; }

std::string ToCodePage(std::u16string_view Text, int CodePage) {
  const char* Name = IconvName(CodePage);
  const iconv_t Converter = Name == nullptr ? reinterpret_cast<iconv_t>(-1) : ::iconv_open(Name, "UTF-16LE");
  if (Converter == reinterpret_cast<iconv_t>(-1)) return std::string(Text.size(), '?');

  std::string Out;
  std::string Run;  // little-endian bytes of well-formed units, whatever the host
  const auto ConvertRun = [&] {
    char* In = Run.data();
    std::size_t InLeft = Run.size();
    while (Convert(Converter, &In, &InLeft, Out) == static_cast<std::size_t>(-1)) {
      // EILSEQ: the code page lacks the character at In, which a pair makes four bytes.
      Convert(Converter, nullptr, nullptr, Out);
      Out.push_back('?');
      const auto First = static_cast<char16_t>(static_cast<unsigned char>(In[0]) |
                                               static_cast<unsigned char>(In[1]) << 8);
      const std::size_t Skip = IsHighSurrogate(First) ? 4 : 2;
      In += Skip;
      InLeft -= Skip;
    }
    Run.clear();
  };
  const auto AddUnit = [&](char16_t Unit) {
    Run.push_back(static_cast<char>(Unit & 0xFF));
    Run.push_back(static_cast<char>(Unit >> 8));
  };
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (IsHighSurrogate(Text[I]) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      AddUnit(Text[I]);
      AddUnit(Text[++I]);
    } else if (IsHighSurrogate(Text[I]) || IsLowSurrogate(Text[I])) {
      ConvertRun();
      Convert(Converter, nullptr, nullptr, Out);
      Out.push_back('?');
    } else {
      AddUnit(Text[I]);
    }
  }
  ConvertRun();
  Convert(Converter, nullptr, nullptr, Out);
  ::iconv_close(Converter);
  return Out;
}

}  // namespace lorvanta
