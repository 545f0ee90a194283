// Fuzz target of the shapefile import, through the whole import path: the
// input is a main file and its index (four bytes, low first, give the main
// file's length; the index is the rest), written to a scratch folder and
// imported into a document with vlImportShapefile. Whatever the bytes, the
// import must not crash, must leave the document sound, and must add nothing
// when it reports failure.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geometry/list.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/shapefile_import.h"

namespace {

void fail(const char *what) {
  std::fprintf(stderr, "shapefile fuzz: %s\n", what);
  std::abort();
}

bool put(const std::string &path, const uint8_t *data, size_t size) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

uint32_t elements() {
  const Floor *floor = vlVelor->currentFloor;
  return floor->signs->count + floor->paths->count + floor->slabs->count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::string folder, base;
  if (base.empty()) {
    char pattern[] = "/tmp/kv_fuzz_shapefile_XXXXXX";
    if (!mkdtemp(pattern)) fail("no scratch folder");
    folder = pattern;
    base = folder + "/in";
    std::atexit([] {
      unlink((base + ".shp").c_str());
      unlink((base + ".shx").c_str());
      rmdir(folder.c_str());
    });
  }
  if (size < 4) return 0;
  const size_t main = static_cast<size_t>(data[0] | data[1] << 8 | data[2] << 16) | static_cast<size_t>(data[3]) << 24;
  const size_t length = main < size - 4 ? main : size - 4;
  if (!put(base + ".shp", data + 4, length) || !put(base + ".shx", data + 4 + length, size - 4 - length))
    fail("cannot write the input");
  if (vlCreateDocument(0) != 1) fail("no document");
  const uint32_t before = elements();
  const std::wstring path(base.begin(), base.end());
  const int result = vlImportShapefile((path + L".shp").c_str());
  if (vlCheckDocument() != 1) {
    std::fprintf(stderr, "%s\n", vlDocumentFault());
    fail("the document checker failed");
  }
  if (!result && elements() != before) fail("a failed import added elements");
  vlDestroyDocument();
  return 0;
}
