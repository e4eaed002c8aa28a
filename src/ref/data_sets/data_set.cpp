/*
 * Sends a path to the reader of its format and returns the DataSet that reader builds. A folder is
 * judged by the parameter file it holds, and a file by its name or else by the first bytes of its
 * content. A Bruker experiment is paired with one processing folder under pdata. The base
 * DataSetFormat::Rewrites is also defined here, and it refuses every format that does not override
 * it.
 */
#include "ref/data_sets/data_set.h"

#include <algorithm>
#include <filesystem>

#include "ref/data_sets/bruker.h"
#include "ref/data_sets/file_content.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/jcamp.h"
#include "ref/data_sets/jeol.h"
#include "ref/data_sets/nmrpipe.h"
#include "ref/data_sets/varian.h"
#include "ref/referencing.h"

namespace lorvanta::ref {
namespace {

// A Bruker experiment's processing: pdata/1, else the lowest-numbered pdata/N that
// holds procs; nullopt for an experiment never processed.
std::optional<std::string> ProcessingOf(const std::string& Experiment, const FileAccess& Files) {
  const std::string First = JoinedPath(Experiment, "pdata/1");
  if (Files.Exists(JoinedPath(First, "procs"))) return First;
  std::optional<unsigned long> Lowest;
  std::error_code Error;
  // The error_code overload leaves the loop empty when pdata is missing or unreadable, instead of
  // throwing.
  for (const auto& Entry : std::filesystem::directory_iterator(JoinedPath(Experiment, "pdata"), Error)) {
    const std::string Name = Entry.path().filename().string();
    // Only names of 1 to 9 digits are kept, so std::stoul never overflows: 999999999 fits even a
    // 32-bit unsigned long.
    if (Name.empty() || Name.size() > 9 || Name.find_first_not_of("0123456789") != std::string::npos) continue;
    const unsigned long Number = std::stoul(Name);
    // Directory order is unspecified, so the lowest is tracked: pdata/3 and pdata/2 both holding
    // procs give 2.
    if ((!Lowest || Number < *Lowest) && Files.Exists(JoinedPath(Entry.path().string(), "procs"))) Lowest = Number;
  }
  if (!Lowest) return std::nullopt;
  return JoinedPath(Experiment, "pdata/" + std::to_string(*Lowest));
}

DataSet BrukerExperiment(const std::string& Path, const std::string& Experiment, const FileAccess& Files) {
  return BrukerDataSet(Path, Experiment, ProcessingOf(Experiment, Files), Files);
}

// A file given for its data set: by its name a Bruker or Varian parameter file, else
// by its content.
DataSet ReadFile(const std::string& Path, const GivenNuclei& Given, const FileAccess& Files) {
  namespace fs = std::filesystem;
  const std::string File = FirstPlane(Path);
  const std::string Name = fs::path(File).filename().string();
  std::string Folder = fs::path(File).parent_path().string();
  // A bare name such as "acqus" has an empty parent, and "." keeps JoinedPath relative to the
  // working folder.
  if (Folder.empty()) Folder = ".";
  if (Name == "procpar") return VarianDataSet(Path, File, Files.Read(File));
  if (Name == "acqus" || Name == "acqu2s" || Name == "acqu3s") return BrukerExperiment(Path, Folder, Files);
  if (Name == "procs" || Name == "proc2s" || Name == "proc3s")
    return BrukerDataSet(Path, JoinedPath(Folder, "../.."), Folder, Files);
  // Only the header's worth of bytes is read to recognise the content, and NMRPipe reuses those
  // bytes.
  const std::string Head = ReadFileHead(File, kNmrPipeHeaderBytes);
  const FileContent Content = RecogniseContent(Head);
  switch (Content) {
    case FileContent::JeolDelta:
      return ReadJeolDataSet(Path);
    case FileContent::NmrPipe:
      return NmrPipeDataSet(Path, File, Head, Given);
    case FileContent::JcampDx:
      return JcampDataSet(Path, Files.Read(File));
    default:
      FailDataSet(File + ": " + ContentRefusal(Content, Head));
  }
}

}  // namespace

const FileNumber* Dimension::StoredValue(std::string_view Name) const {
  // This is a linear search, and when names repeat, the first pair wins.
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
  // This overload does not throw, and any error other than a symlink loop falls through to reading
  // the path as a file.
  const bool Folder = std::filesystem::is_directory(Path, Error);
  if (Error == std::errc::too_many_symbolic_link_levels) FailDataSet(Path + ": is a loop of symbolic links");
  if (!Folder) return ReadFile(Path, Given, Files);
  const auto Holds = [&](const std::string& Name) { return Files.Exists(JoinedPath(Path, Name)); };
  // The checks run in this order, so a folder holding both acqus and procs is read as an
  // experiment.
  if (Holds("acqus")) return BrukerExperiment(Path, Path, Files);
  if (Holds("procs")) return BrukerDataSet(Path, JoinedPath(Path, "../.."), Path, Files);
  if (Holds("procpar")) {
    const std::string Procpar = JoinedPath(Path, "procpar");
    return VarianDataSet(Path, Procpar, Files.Read(Procpar));
  }
  FailDataSet(Path + ": is a folder without acqus, procs or procpar");
}

}  // namespace lorvanta::ref
