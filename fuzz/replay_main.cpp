// Without libFuzzer: runs the target once on every file of the directories named on the
// command line, so that the saved corpus is a regression test under any compiler.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

int main(int ArgumentCount, char** Arguments) {
  std::vector<std::filesystem::path> Files;
  for (int I = 1; I < ArgumentCount; ++I) {
    for (const auto& Entry : std::filesystem::directory_iterator(Arguments[I])) {
      if (Entry.is_regular_file()) Files.push_back(Entry.path());
    }
  }
  std::sort(Files.begin(), Files.end());
  for (const auto& File : Files) {
    std::ifstream In(File, std::ios::binary);
    const std::vector<std::uint8_t> Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s\n", File.c_str());
    LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
  }
  std::printf("replayed %zu inputs\n", Files.size());
  return Files.empty() ? 1 : 0;
}
