#pragma once
// JCAMP-DX spectra (.dx, .jdx) of one dimension: ##.OBSERVE NUCLEUS ("^13C"),
// ##.OBSERVE FREQUENCY (carrier, MHz), and Bruker's ##$SF (0 ppm, MHz) and ##$BF1
// (MHz) where the export carries them; with ##$BF1 the referencing is Bruker's SR. The
// dimension is named F1. The temperature: ##$TE (K).

#include <string>
#include <string_view>

#include "ref/data_sets/data_set.h"

namespace lorvanta::ref {

DataSet JcampDataSet(std::string Path, std::string_view Text);

}  // namespace lorvanta::ref
