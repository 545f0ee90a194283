// Test fixture of the exchange readers and writers: a document made as the
// application makes it, a scratch folder, a runner for the outside tools that
// read what we write and write what we read, and counts of what an import
// added.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "tests/support/recording_bridge.h"

struct ElementCounts {
  uint32_t signs = 0, paths = 0, slabs = 0, solids = 0, objects = 0;
  bool operator==(const ElementCounts &o) const {
    return signs == o.signs && paths == o.paths && slabs == o.slabs && solids == o.solids &&
           objects == o.objects;
  }
};

inline ElementCounts kvCountElements() {
  ElementCounts c;
  const Floor *floor = vlVelor->currentFloor;
  c.signs = floor->signs->count;
  c.paths = floor->paths->count;
  c.slabs = floor->slabs->count;
  c.solids = vlVelor->solids->count;
  for (ListNode *n = vlVelor->objects->first; n; n = n->next) c.objects += n->item != nullptr;
  return c;
}

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vlCreateDocument(0), 1);
    bridge().reset();
    char pattern[] = "/tmp/kv_exchange_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    vlDestroyDocument();
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  std::string file(const std::string &name) const { return folder_ + "/" + name; }
  static std::wstring wide(const std::string &s) { return std::wstring(s.begin(), s.end()); }

  static void write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the command with the shell and returns its standard output; the
  // test fails when it does not exit with 0.
  static std::string run(const std::string &command) {
    FILE *pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe) return "";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << out;
    return out;
  }

  // Runs a Python program with Debian's Python (where python3-ezdxf is).
  std::string python(const std::string &program) const {
    const std::string script = file("program.py");
    write(script, program);
    return run("/usr/bin/python3 '" + script + "' 2>&1");
  }

  std::string folder_;
};

// Switches the whole process to a French locale (decimal comma) for a scope.
class FrenchLocale {
 public:
  FrenchLocale() : saved_(setlocale(LC_ALL, nullptr)) {
    active_ = setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
  }
  ~FrenchLocale() { setlocale(LC_ALL, saved_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};
