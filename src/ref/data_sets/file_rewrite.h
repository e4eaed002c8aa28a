#pragma once
// Writing new referencing into the files of data sets, all of them as one run.
//
// The caller reads every file (ReadForRewrite) and edits its New bytes
// (parameter_edit.h, nmrpipe.h), each change recorded as a KeyChange.
// WriteFileRewrites then checks before it writes anything: no file stands twice among
// the rewrites, and each changed file can be replaced (opened for writing, a temporary
// file made beside it: FileReplacement's own first steps, abandoned again). A problem
// anywhere stops the run before the first replacement, naming the file. Then the
// changed files are replaced one after another, each whole (FileReplacement: until its
// rename a file stays as it was, so a crash leaves each file old or new). A file that
// is no longer what was read when its turn comes is not written. A failure after the
// first replacement names the files already written and those not written.
//
// Output, for each file in order once it is written: one line per changed key,
//   PATH<TAB>FILE<TAB>KEY<TAB>OLD<TAB>NEW      bruker_c13  bruker_c13/pdata/1/procs  ##$SF  150.9024  150.902404955
// and for a file without a change, which is not touched,
//   PATH<TAB>FILE<TAB>unchanged
// The old values are those the data set's software showed before, so the same command
// with the old reference puts them back.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace lorvanta::ref {

struct KeyChange {
  std::string Key;  // as the format names it: "##$SF", "rfl1", "FDF1CAR"
  std::string Old;  // the value's text before ("150.9024"), and after
  std::string New;
};

struct FileRewrite {
  std::string DataSetPath;  // the data set as given on the command line: "h2d"
  std::string Path;         // the file: "h2d/pdata/1/procs"
  std::string Old;          // its bytes as read
  std::string New;          // the bytes to write: Old with Changes made
  std::vector<KeyChange> Changes;
};

// The file at Path, read whole as a replacement leaves it (ReadWholeFile of
// file_replacement.h), for a rewrite that has no change yet (New == Old). Raises
// EDataSetError "PATH: cannot read: REASON".
FileRewrite ReadForRewrite(std::string DataSetPath, std::string Path);

// Writes Files as described above through System and prints the output on Out.
// Raises EDataSetError, before anything is written:
//   "h/pdata/1/procs: cannot be written: Permission denied; nothing was written"
//   "h/pdata/1/procs: is written twice, for h and h/pdata/1; nothing was written"
// and after the first replacement:
//   "h/pdata/1/proc: cannot be written: No space left on device; written: h/pdata/1/procs;
//    not written: h/pdata/1/proc, h/pdata/1/proc2s"   (one line)
//   "h/pdata/1/proc: changed since it was read; written: ...; not written: ..."
void WriteFileRewrites(const std::vector<FileRewrite>& Files, std::ostream& Out,
                       FileSystem& System = FileSystem::System());

}  // namespace lorvanta::ref
