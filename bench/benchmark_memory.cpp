// The process's peak resident memory, for the benchmarks that report it: the
// kernel's high-water mark (VmHWM), which a benchmark may reset before it runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Starts a new peak: writing 5 to clear_refs sets the high-water mark to the
// present size.
void kvResetPeakMemory() {
  if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The high-water mark in megabytes; 0 when it cannot be read.
double kvPeakMegabytes() {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(f);
  return kb / 1024;
}
