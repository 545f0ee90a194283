// Replays a fuzz target's corpus without libFuzzer: every file named on the
// command line (or found in a named folder) is fed once to the target, so the
// crash corpus runs in the ordinary test build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static int replay(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  return 0;
}

// Usage: replay_<name> [--shard K/N] FILE-OR-FOLDER...
// With --shard, only the inputs whose place in the sorted list is K modulo N
// are replayed, so that a large corpus runs as N tests side by side.
int main(int argc, char **argv) {
  unsigned shard = 0, shards = 1;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; i++) {
    if (std::string(argv[i]) == "--shard" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%u/%u", &shard, &shards) != 2 || shards == 0 || shard >= shards) {
        std::fprintf(stderr, "bad shard %s: expected K/N with K below N\n", argv[i]);
        return 2;
      }
      continue;
    }
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto &entry : std::filesystem::recursive_directory_iterator(p))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.push_back(p);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  int failures = 0, count = 0;
  for (size_t k = shard; k < inputs.size(); k += shards) {
    failures += replay(inputs[k]);
    count++;
  }
  std::printf("replayed %d inputs\n", count);
  return failures ? 1 : 0;
}
