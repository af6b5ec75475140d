// Replays stored fuzz inputs through a target's LLVMFuzzerTestOneInput, so that every
// corpus file and every past finding runs as an ordinary test in the normal build
// (with the sanitizers of the host build). Arguments are files or folders (read
// recursively). A target reports a broken promise by aborting; the replay then stops
// with that input named on standard error.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path &argument) {
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_directory(argument)) {
    for (const auto &entry : std::filesystem::recursive_directory_iterator(argument))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
  } else if (std::filesystem::is_regular_file(argument)) {
    inputs.push_back(argument);
  }
  return inputs;
}

}  // namespace

int main(int argc, char **argv) {
  size_t count = 0;
  for (int i = 1; i < argc; i++) {
    std::vector<std::filesystem::path> inputs = Inputs(argv[i]);
    if (inputs.empty()) {
      std::fprintf(stderr, "replay: no input in %s\n", argv[i]);
      return 1;
    }
    for (const auto &path : inputs) {
      std::ifstream file(path, std::ios::binary);
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
      std::fprintf(stderr, "replay: %s\n", path.string().c_str());
      // The vector holds exactly the input, so that a read past it is caught.
      LLVMFuzzerTestOneInput(data.data(), data.size());
      count++;
    }
  }
  if (count == 0) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
    return 1;
  }
  std::printf("replay: %zu inputs ran clean\n", count);
  return 0;
}
