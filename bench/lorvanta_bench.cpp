// The calculation's conversions beside the C library's, on the same field texts and
// values, and the whole calculation on the typical road; prints the README's tables.
//
//   lorvanta_bench [ROUNDS]      (ROUNDS 41 unless given)
//
// On a machine shared with other work a single timing can be off by several times, and
// a disturbance lasts longer than one timing. So each round times every contender of a
// row once, one right after the other, in an order that turns with the round, and the
// figures are medians over the rounds: of each contender's time, and of the ratio of the
// peer's time to ours within a round, which the contenders' common disturbances cancel.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "platform/core/fp_environment.h"

namespace {

using lorvanta::TFormatSettings;
using Clock = std::chrono::steady_clock;

// One timing runs this long: well below a scheduler's time slice of a few milliseconds,
// so that most timings run undisturbed, and far above the clock's resolution.
constexpr double kTimingNanoseconds = 200'000;

struct FieldText {
  const char* Name;  // as the table shows it
  const char* Text;
};
const FieldText kFieldTexts[] = {
    {"150.0", "150.0"}, {"37.8", "37.8"}, {"-1332.05", "-1332.05"}, {"2.5e-3", "2.5e-3"}, {"19 digits", "1234567890123456789"}};

// The four fields of the first 1,024 lines that bench/ref_batch.sh generates for `shift`,
// with the same generator: carriers of 100 to 900 MHz with 6 and 7 decimals, offsets and shifts
// of up to 300 ppm with 4. Read in turn, they vary as a batch's do, so that neither
// contender's branches can learn them.
std::vector<std::string> BatchFields() {
  std::uint64_t Seed = 20261216;
  const auto Uniform = [&] {  // Park-Miller, as in the script
    Seed = Seed * 16807 % 2147483647;
    return static_cast<double>(Seed) / 2147483647;
  };
  const auto Formatted = [](const char* Format, double X) {
    char Text[32];
    std::snprintf(Text, sizeof Text, Format, X);
    return std::string(Text);
  };
  std::vector<std::string> Fields;
  for (int Line = 0; Line < 1024; ++Line) {
    const double A = 100 + 800 * Uniform();
    const double B = 600 * Uniform() - 300;
    const double C = 600 * Uniform() - 300;
    const double S = 600 * Uniform() - 300;
    Fields.push_back(Formatted("%.6f", A));
    Fields.push_back(Formatted("%.4f", B));
    Fields.push_back(Formatted("%.4f", C));
    Fields.push_back(Formatted("%.7f", A * (1 + S / 1e6)));
  }
  return Fields;
}

struct Value {
  const char* Name;
  double X;
};
// Results of the calculation and the extremes of the double range.
const Value kValues[] = {{"1295.4838206760186", 1295.4838206760186},   {"-37.79868375968612", -37.79868375968612},
                         {"8.5", 8.5},                                 {"0.000123456", 0.000123456},
                         {"123456.7", 123456.7},                       {"largest double", 1.7976931348623157e308},
                         {"smallest subnormal", 4.9406564584124654e-324}};

// Keeps a result alive without storing it, and makes an input opaque to the optimizer.
template <class T>
void Keep(const T& Result) {
  asm volatile("" : : "g"(&Result) : "memory");
}
void Keep(long double Result) { asm volatile("" : : "f"(Result)); }
template <class T>
T Opaque(T Input) {
  asm volatile("" : "+r"(Input));
  return Input;
}

// Nanoseconds per call of Work, over Calls calls.
double Time(const std::function<void(int)>& Work, int Calls) {
  const Clock::time_point Start = Clock::now();
  Work(Calls);
  return std::chrono::duration<double, std::nano>(Clock::now() - Start).count() / Calls;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 != 0 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// A row's contenders, the first of them ours: the rounds' times of each, in nanoseconds.
std::vector<std::vector<double>> TimeInRounds(const std::vector<std::function<void(int)>>& Contenders, int Rounds) {
  std::vector<int> Calls;
  for (const auto& Work : Contenders) {
    // Warms caches and branch predictors on the way to a timing of a tenth of the length.
    int Trial = 1;
    while (Time(Work, Trial) * Trial < kTimingNanoseconds / 10) Trial *= 2;
    Calls.push_back(std::max(1, static_cast<int>(kTimingNanoseconds / Time(Work, Trial))));
  }
  std::vector<std::vector<double>> Times(Contenders.size());
  for (int Round = 0; Round < Rounds; ++Round) {
    for (std::size_t I = 0; I < Contenders.size(); ++I) {
      const std::size_t Which = (I + static_cast<std::size_t>(Round)) % Contenders.size();
      Times[Which].push_back(Time(Contenders[Which], Calls[Which]));
    }
  }
  return Times;
}

// The median over the rounds of Theirs[round] / Ours[round].
double MedianRatio(const std::vector<double>& Theirs, const std::vector<double>& Ours) {
  std::vector<double> Ratios;
  for (std::size_t Round = 0; Round < Ours.size(); ++Round) Ratios.push_back(Theirs[Round] / Ours[Round]);
  return Median(Ratios);
}

// Three significant digits, as "19.0 ns", "165 ns".
std::string Nanoseconds(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, Value < 100 ? "%.1f ns" : "%.0f ns", Value);
  return Text;
}

// One row: the texts read one after the other, each timing counting all of them; the
// figures are per text.
void ReadingRow(const char* Name, const std::vector<std::string>& Texts, int Rounds) {
  const TFormatSettings Settings;
  std::vector<std::u16string> Wides;
  for (const std::string& Text : Texts) Wides.emplace_back(Text.begin(), Text.end());
  const auto Ours = [&](int Calls) {
    for (int I = 0; I < Calls; ++I) {
      for (const std::u16string& Text : Wides) Keep(lorvanta::ParseDecimal({Opaque(Text.data()), Text.size()}, Settings));
    }
  };
  const auto OursInScope = [&](int Calls) {
    const lorvanta::ScopedCalculationFpEnvironment Scope;
    Ours(Calls);
  };
  const auto Theirs = [&](int Calls) {
    for (int I = 0; I < Calls; ++I) {
      for (const std::string& Text : Texts) Keep(std::strtold(Opaque(Text.c_str()), nullptr));
    }
  };
  std::vector<std::vector<double>> Times = TimeInRounds({Ours, OursInScope, Theirs}, Rounds);
  for (std::vector<double>& Contender : Times) {
    for (double& Time : Contender) Time /= static_cast<double>(Texts.size());
  }
  std::printf("| %s | %s | %s | %s | %.2f |\n", Name, Nanoseconds(Median(Times[0])).c_str(),
              Nanoseconds(Median(Times[1])).c_str(), Nanoseconds(Median(Times[2])).c_str(),
              MedianRatio(Times[2], Times[0]));
}

void ReadingTable(int Rounds) {
  std::printf("| field text | ParseDecimal | in a ScopedCalculationFpEnvironment | strtold | ratio |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const FieldText& Field : kFieldTexts) ReadingRow(Field.Name, {Field.Text}, Rounds);
  ReadingRow("4,096 fields of a batch, in turn", BatchFields(), Rounds);
}

void WritingTable(int Rounds) {
  const TFormatSettings Settings;
  std::printf("| value | FormatGeneral(x, 5, 2) | snprintf(\"%%.5G\") | ratio |\n");
  std::printf("|---|---|---|---|\n");
  for (const Value& Each : kValues) {
    const auto Ours = [&](int Calls) {
      for (int I = 0; I < Calls; ++I) Keep(lorvanta::FormatGeneral(Opaque(Each.X), 5, 2, Settings));
    };
    const auto Theirs = [&](int Calls) {
      char Text[32];
      for (int I = 0; I < Calls; ++I) {
        Keep(std::snprintf(Text, sizeof Text, "%.5G", Opaque(Each.X)));
        Keep(Text);
      }
    };
    const auto Times = TimeInRounds({Ours, Theirs}, Rounds);
    std::printf("| %s | %s | %s | %.2f |\n", Each.Name, Nanoseconds(Median(Times[0])).c_str(),
                Nanoseconds(Median(Times[1])).c_str(), MedianRatio(Times[1], Times[0]));
  }
}

void WholeCalculation(int Rounds) {
  const TFormatSettings Settings;
  const auto Whole = [&](int Calls) {
    for (int I = 0; I < Calls; ++I) {
      Keep(lorvanta::ComputeCenterPPM(Opaque(u"150.0"), u"37.8", u"0.0", u"150.2", Settings));
    }
  };
  std::printf("`ComputeCenterPPM` on the typical road (150.0, 37.8, 0.0, 150.2) takes %s.\n",
              Nanoseconds(Median(TimeInRounds({Whole}, Rounds)[0])).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int Rounds = argc > 1 ? std::atoi(argv[1]) : 41;
  if (Rounds < 1) {
    std::fprintf(stderr, "usage: %s [ROUNDS]\n", argv[0]);
    return 2;
  }
  std::printf("Medians of %d rounds; ratio: the peer's time over ours, within each round.\n\n", Rounds);
  ReadingTable(Rounds);
  std::printf("\n");
  WritingTable(Rounds);
  std::printf("\n");
  WholeCalculation(Rounds);
}
