// Fuzz target of the native file reader: the input is a whole file. It is
// opened into a document that holds a few records of its own, then merged
// into the result. Whatever the bytes, the reader must not crash, and the
// document must pass the checker afterwards; a refused file must leave it
// exactly as it was (same bytes when written). A failure prints what went
// wrong and aborts, which libFuzzer records as a finding (and the corpus
// replay in ctest as a failed test).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/fact.h"
#include "model/native_file.h"

namespace {

void fail(const char *what) {
  std::fprintf(stderr, "native file fuzz: %s\n", what);
  std::abort();
}

void check(const char *when) {
  if (vlCheckDocument() != 1) {
    std::fprintf(stderr, "after %s: %s\n", when, vlDocumentFault());
    fail("the document checker failed");
  }
}

// One read in the given mode: a refused file leaves the same bytes behind.
void readOnce(const uint8_t *data, size_t size, int merge) {
  std::vector<unsigned char> before, after;
  vlEncodeDocument(&before, vlNewestFileVersion);
  int result = vlReadDocumentBytes(data, size, merge);
  check(merge ? "a merge" : "an open");
  if (result) return;
  vlEncodeDocument(&after, vlNewestFileVersion);
  if (before != after) fail("a refused file changed the document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!vlVelor && vlCreateDocument(0) != 1) fail("no document");
  vlInitDocument();
  readOnce(data, size, 0);
  readOnce(data, size, 1);
  return 0;
}
