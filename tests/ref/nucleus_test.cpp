// The ways of writing a nucleus that spectrometer software and spectroscopists use.

#include "ref/nucleus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lorvanta::ref {
namespace {

struct Written {
  const char* Text;
  std::optional<std::string> Name;
};

void PrintTo(const Written& W, std::ostream* Out) { *Out << "'" << W.Text << "'"; }

class NucleusName : public ::testing::TestWithParam<Written> {};

TEST_P(NucleusName, IsMassNumberThenSymbol) { EXPECT_EQ(CanonicalNucleus(GetParam().Text), GetParam().Name); }

INSTANTIATE_TEST_SUITE_P(
    Nucleus, NucleusName,
    ::testing::Values(
        // Bruker, Varian/Agilent, JCAMP-DX, and each in another case.
        Written{"27Al", "27Al"}, Written{"Al27", "27Al"}, Written{"^27Al", "27Al"}, Written{"^Al27", "27Al"},
        Written{"27AL", "27Al"}, Written{"al27", "27Al"}, Written{"27aL", "27Al"}, Written{"1H", "1H"},
        Written{"H1", "1H"}, Written{"h1", "1H"}, Written{"^1H", "1H"}, Written{"195Pt", "195Pt"},
        Written{"Pt195", "195Pt"}, Written{"235U", "235U"}, Written{"C13", "13C"},
        // Three digits and two letters at most, one run of each, nothing else.
        Written{"2350U", std::nullopt}, Written{"27Alu", std::nullopt}, Written{"Al", std::nullopt},
        Written{"27", std::nullopt}, Written{"", std::nullopt}, Written{"^", std::nullopt},
        Written{"^^27Al", std::nullopt}, Written{"27 Al", std::nullopt}, Written{" 27Al", std::nullopt},
        Written{"27Al ", std::nullopt}, Written{"27-Al", std::nullopt}, Written{"2Al7", std::nullopt},
        Written{"Al27Al", std::nullopt}, Written{"27Al^", std::nullopt}, Written{"off", std::nullopt},
        Written{"\xc3\x85" "27", std::nullopt}));

}  // namespace
}  // namespace lorvanta::ref
