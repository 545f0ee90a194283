// The entry point of the core test programs: GoogleTest's own, except that a
// program whose cases skipped says so to ctest (see skip_result.h).
#include <gtest/gtest.h>

#include "tests/support/skip_result.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  return kvResultWithSkips(RUN_ALL_TESTS());
}
