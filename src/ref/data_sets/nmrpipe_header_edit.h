#pragma once
// Changing values of an NMRPipe file's header and no other byte: the header is the
// file's first 2048 bytes, 512 values of 32 bits, and the data after it are not
// touched. The values are floats in the file's byte order, which the header itself
// tells: FDFLTORDER (value 2) is 2.345 in the byte order the file was written in.
// A value that is the new one already is left as it is, so writing the same
// referencing again changes no byte.
//
//   SetNmrPipeValue(File, 66, "FDF2CAR", 4.773)  puts 4.773f into bytes 264..267 and
//   records {"FDF2CAR", "4.7", "4.773"} (each float's shortest text) in File.Changes.

#include <cstddef>
#include <string_view>

#include "ref/data_sets/file_rewrite.h"

namespace lorvanta::ref {

// The header's values and where its byte order stands.
inline constexpr std::size_t kNmrPipeHeaderValues = 512;
inline constexpr std::size_t kNmrPipeByteOrderIndex = 2;  // FDFLTORDER
inline constexpr float kNmrPipeByteOrderMark = 2.345f;

// The value at Index (below 512) of File.New's header. Raises EDataSetError
// "FILE: is not an NMRPipe file: it is shorter than its 2048-byte header" and
// "FILE: is not an NMRPipe file: FDFLTORDER is 2.345 in neither byte order".
float NmrPipeValue(const FileRewrite& File, std::size_t Index);
// Sets it to Value rounded to a float; Key names it in the change ("FDF1ORIG").
// Raises EDataSetError "FILE: FDF1ORIG: 1e+39 is beyond the range of a 32-bit float".
void SetNmrPipeValue(FileRewrite& File, std::size_t Index, std::string_view Key, double Value);

}  // namespace lorvanta::ref
