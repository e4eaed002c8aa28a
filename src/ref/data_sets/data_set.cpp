#include "ref/data_sets/data_set.h"

#include <algorithm>
#include <filesystem>

#include "ref/data_sets/bruker.h"
#include "ref/data_sets/file_numbers.h"
#include "ref/data_sets/jcamp.h"
#include "ref/data_sets/varian.h"

namespace lorvanta::ref {

const FileNumber* Dimension::StoredValue(std::string_view Name) const {
  const auto Found = std::find_if(Stored.begin(), Stored.end(), [&](const auto& Pair) { return Pair.first == Name; });
  return Found == Stored.end() ? nullptr : &Found->second;
}

DataSet ReadDataSet(const std::string& Path) {
  namespace fs = std::filesystem;
  const FileAccess Files = DiskFiles();
  std::error_code Error;
  if (!fs::is_directory(Path, Error)) {
    if (fs::path(Path).filename() == "procpar") return VarianDataSet(Path, Path, Files.Read(Path));
    return JcampDataSet(Path, Files.Read(Path));
  }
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
