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

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/exchange_import.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "app/shell/headless/recording_bridge.h"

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

// The notes of a read, in English.
inline std::string kvNotesInEnglish(const ImportNotes &notes) {
  const int saved = vlDefaultLanguage;
  vlDefaultLanguage = 2;
  std::string text = notes.text();
  vlDefaultLanguage = saved;
  return text;
}

// The slabs of the current floor, in order.
inline std::vector<Slab *> kvFloorSlabs() {
  std::vector<Slab *> out;
  for (ListNode *n = vlVelor->currentFloor->slabs->first; n; n = n->next) out.push_back(static_cast<Slab *>(n->item));
  return out;
}

// Generates the building solids and gives, per slab of the current floor,
// the volume of the solids made from it; the test fails for a solid whose
// volume is not a finite number.
inline std::vector<double> kvSlabSolidVolumes() {
  vlRegenerateBuildingSolids();
  std::vector<double> volumes;
  for (const Slab *slab : kvFloorSlabs()) {
    double total = 0;
    for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
      const Solid *solid = static_cast<Solid *>(n->item);
      if (solid->elementId != slab->id) continue;
      const double v = kwSolidVolume(solid);
      EXPECT_TRUE(std::isfinite(v)) << "slab " << slab->id;
      total += v;
    }
    volumes.push_back(total);
  }
  return volumes;
}

// Thickness of the slabs the current prototype makes.
inline double kvSlabThickness() { return vlCompositeThickness(vlVelor->prototypes.slab->composite); }

// Every slab of the current floor encloses an area and has the solid that
// area gives (times the construction's thickness); with `areas` not empty,
// the slabs have those areas, in order.
inline void kvExpectSlabsWithTheirSolids(const std::vector<double> &areas) {
  const std::vector<Slab *> slabs = kvFloorSlabs();
  const std::vector<double> volumes = kvSlabSolidVolumes();
  for (size_t i = 0; i < slabs.size(); i++) {
    if (i < areas.size()) {
      EXPECT_NEAR(vlSlabArea(slabs[i]), areas[i], 1e-9) << "slab " << i;
    }
    EXPECT_GT(vlSlabArea(slabs[i]), 0) << "slab " << i;
    EXPECT_NEAR(volumes[i], vlSlabArea(slabs[i]) * kvSlabThickness(), 1e-6) << "slab " << i << " has its solid";
  }
}

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vlCreateDocument(0), 1);
    bridge().reset();
    // Notes are checked in English.
    savedLanguage_ = vlDefaultLanguage;
    vlDefaultLanguage = 2;
    char pattern[] = "/tmp/kv_exchange_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    vlDefaultLanguage = savedLanguage_;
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

  // The detail of the last status shown, or "" with none.
  static std::string lastDetail() { return bridge().statuses.empty() ? "" : bridge().statuses.back().detail; }

  std::string folder_;
  int savedLanguage_ = 2;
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
