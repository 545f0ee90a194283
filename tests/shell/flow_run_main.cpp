// Runs the section flow solver on a raster read from a binary PPM (P6, 255)
// for a given number of steps, writing its files in the working directory:
// the C++ side of the comparison in check_flow_solver.py.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "views/scene/flow_solver.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: flow_run raster.ppm steps\n");
    return 2;
  }
  FILE *in = std::fopen(argv[1], "rb");
  int width = 0, height = 0, depth = 0;
  if (!in || std::fscanf(in, "P6 %d %d %d", &width, &height, &depth) != 3 || depth != 255 || width <= 0 ||
      height <= 0 || width > 4096 || height > 4096 || std::fgetc(in) == EOF) {
    std::fprintf(stderr, "flow_run: not a binary PPM of depth 255: %s\n", argv[1]);
    return 2;
  }
  std::vector<unsigned char> rgb((size_t)width * height * 3);
  if (std::fread(rgb.data(), 1, rgb.size(), in) != rgb.size()) {
    std::fprintf(stderr, "flow_run: short raster\n");
    return 2;
  }
  std::fclose(in);
  kvFlowRun run;
  SolveSectionFlow(rgb.data(), width, height, std::atoi(argv[2]), nullptr, &run);
  return run.steps > 0 ? 0 : 1;
}
