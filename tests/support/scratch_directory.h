// A fresh folder under /tmp that is the process's working directory while
// the object lives, for code that writes its files "here"; the former working
// directory comes back and the folder is removed when it ends.
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class ScratchWorkingDirectory {
 public:
  // `prefix`: the start of the folder's name, e.g. "/tmp/kv_flow_".
  explicit ScratchWorkingDirectory(const std::string &prefix) {
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return;
    previous = here;
    std::string pattern = prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    if (chdir(pattern.c_str()) != 0) return;
    folder = pattern;
  }
  ~ScratchWorkingDirectory() {
    if (folder.empty()) return;
    if (chdir(previous.c_str()) != 0) return;
    const std::string command = "rm -rf '" + folder + "'";
    (void)system(command.c_str());
  }
  ScratchWorkingDirectory(const ScratchWorkingDirectory &) = delete;
  ScratchWorkingDirectory &operator=(const ScratchWorkingDirectory &) = delete;

  // False when the folder could not be made the working directory.
  bool Ok() const { return !folder.empty(); }

 private:
  std::string previous, folder;
};
