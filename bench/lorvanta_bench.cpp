// The calculation's conversions beside the C and C++ libraries' own, on the same field
// texts and values, and the whole calculation on the typical road.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/calc.h"

namespace {

using lorvanta::TFormatSettings;

const std::vector<std::string> kFieldTexts = {"150.0", "37.8", "-1332.05", "2.5e-3", "1234567890123456789"};
// Results of the calculation and the extremes of the double range.
const std::vector<double> kValues = {1295.4838206760186, -37.79868375968612, 8.5, 0.000123456, 123456.7,
                                     1.7976931348623157e308, 4.9406564584124654e-324};

std::u16string Wide(const std::string& Text) { return {Text.begin(), Text.end()}; }

void BM_ParseDecimal(benchmark::State& State) {
  const std::string& Text = kFieldTexts[static_cast<std::size_t>(State.range(0))];
  const std::u16string Field = Wide(Text);
  const TFormatSettings Settings;
  for (auto _ : State) benchmark::DoNotOptimize(lorvanta::ParseDecimal(Field, Settings));
  State.SetLabel(Text);
}
BENCHMARK(BM_ParseDecimal)->DenseRange(0, 4);

void BM_strtold(benchmark::State& State) {
  const std::string& Text = kFieldTexts[static_cast<std::size_t>(State.range(0))];
  for (auto _ : State) benchmark::DoNotOptimize(std::strtold(Text.c_str(), nullptr));
  State.SetLabel(Text);
}
BENCHMARK(BM_strtold)->DenseRange(0, 4);

void BM_from_chars(benchmark::State& State) {
  const std::string& Text = kFieldTexts[static_cast<std::size_t>(State.range(0))];
  for (auto _ : State) {
    double Value;
    benchmark::DoNotOptimize(std::from_chars(Text.data(), Text.data() + Text.size(), Value));
    benchmark::DoNotOptimize(Value);
  }
  State.SetLabel(Text);
}
BENCHMARK(BM_from_chars)->DenseRange(0, 4);

void BM_FormatGeneral(benchmark::State& State) {
  const double Value = kValues[static_cast<std::size_t>(State.range(0))];
  const TFormatSettings Settings;
  for (auto _ : State) benchmark::DoNotOptimize(lorvanta::FormatGeneral(Value, 5, 2, Settings));
}
BENCHMARK(BM_FormatGeneral)->DenseRange(0, 6);

void BM_snprintf(benchmark::State& State) {
  const double Value = kValues[static_cast<std::size_t>(State.range(0))];
  char Text[32];
  for (auto _ : State) {
    benchmark::DoNotOptimize(std::snprintf(Text, sizeof Text, "%.5G", Value));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_snprintf)->DenseRange(0, 6);

void BM_to_chars(benchmark::State& State) {
  const double Value = kValues[static_cast<std::size_t>(State.range(0))];
  char Text[32];
  for (auto _ : State) {
    benchmark::DoNotOptimize(std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::general, 5));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_to_chars)->DenseRange(0, 6);

void BM_ComputeCenterPPM(benchmark::State& State) {
  const TFormatSettings Settings;
  for (auto _ : State) benchmark::DoNotOptimize(lorvanta::ComputeCenterPPM(u"150.0", u"37.8", u"0.0", u"150.2", Settings));
}
BENCHMARK(BM_ComputeCenterPPM);

}  // namespace

BENCHMARK_MAIN();
