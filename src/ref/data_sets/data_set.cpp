#include "ref/data_sets/data_set.h"

#include <algorithm>
#include <filesystem>

#include "ref/data_sets/bruker.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/jcamp.h"
#include "ref/data_sets/nmrpipe.h"
#include "ref/data_sets/varian.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

// What a file of no known format looks like, for the message that refuses it: its
// first line when its first bytes are text, else those bytes in hexadecimal.
std::string LooksLike(std::string_view Head) {
  if (Head.empty()) return "an empty file";
  const std::string_view Line = Head.substr(0, Head.find_first_of("\r\n"));
  const bool Text = std::none_of(Head.begin(), Head.end(), [](char C) {
    const auto Byte = static_cast<unsigned char>(C);
    return Byte < 0x20 && C != '\t' && C != '\r' && C != '\n';
  });
  if (Text) return "text beginning " + Quoted(Line);
  std::string Bytes = "binary, beginning with the bytes";
  for (std::size_t I = 0; I < std::min<std::size_t>(Head.size(), 8); ++I) {
    constexpr char kHex[] = "0123456789abcdef";
    const auto Byte = static_cast<unsigned char>(Head[I]);
    Bytes += {' ', kHex[Byte >> 4], kHex[Byte & 15]};
  }
  return Bytes;
}

// Whether a file's first bytes begin JCAMP-DX labelled data records: "##" after a
// byte-order mark and blank lines.
bool BeginsJcamp(std::string_view Head) {
  if (Head.starts_with("\xEF\xBB\xBF")) Head.remove_prefix(3);
  const std::size_t First = Head.find_first_not_of(" \t\r\n");
  return First != std::string_view::npos && Head.substr(First).starts_with("##");
}

DataSet ReadFile(const std::string& Path, const GivenNuclei& Given, const FileAccess& Files) {
  namespace fs = std::filesystem;
  const std::string File = FirstPlane(Path);
  const std::string Head = ReadFileHead(File, kNmrPipeHeaderBytes);
  if (IsNmrPipeHeader(Head)) return NmrPipeDataSet(Path, File, Head, Given);
  if (fs::path(File).filename() == "procpar") return VarianDataSet(Path, File, Files.Read(File));
  if (BeginsJcamp(Head)) return JcampDataSet(Path, Files.Read(File));
  FailDataSet(File + ": not a data set of a known format: " + LooksLike(Head));
}

}  // namespace

const FileNumber* Dimension::StoredValue(std::string_view Name) const {
  const auto Found = std::find_if(Stored.begin(), Stored.end(), [&](const auto& Pair) { return Pair.first == Name; });
  return Found == Stored.end() ? nullptr : &Found->second;
}

std::vector<FileRewrite> DataSetFormat::Rewrites(const DataSet& Set, const std::vector<double>&) const {
  FailDataSet(Set.Path + ": " + Set.FormatName +
              " data sets are never written: --write changes the files of Bruker, Varian and NMRPipe data sets");
}

DataSet ReadDataSet(const std::string& Path, const GivenNuclei& Given) {
  const FileAccess Files = DiskFiles();
  std::error_code Error;
  const bool Folder = std::filesystem::is_directory(Path, Error);
  if (Error == std::errc::too_many_symbolic_link_levels) FailDataSet(Path + ": is a loop of symbolic links");
  if (!Folder) return ReadFile(Path, Given, Files);
  const auto Holds = [&](const std::string& Name) { return Files.Exists(JoinedPath(Path, Name)); };
  if (Holds("acqus")) return BrukerDataSet(Path, Path, JoinedPath(Path, "pdata/1"), Files);
  if (Holds("procs")) return BrukerDataSet(Path, JoinedPath(Path, "../.."), Path, Files);
  if (Holds("procpar")) {
    const std::string Procpar = JoinedPath(Path, "procpar");
    return VarianDataSet(Path, Procpar, Files.Read(Procpar));
  }
  FailDataSet(Path + ": is a folder without acqus, procs or procpar");
}

}  // namespace lorvanta::ref
