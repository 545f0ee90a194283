// What a test program answers when some of its cases skipped. A case skips
// only when something outside the program is missing (a locale, a reader of
// exported files); ctest must not count that as passed. The program answers
// 77, which the tests are registered to report as skipped; under CI (CI=true)
// nothing may be missing, so it fails, naming what each skipped case lacked.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

inline constexpr int kSkippedExitCode = 77;

inline int kvResultWithSkips(int result) {
  const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
  if (result != 0 || unit.skipped_test_count() == 0) return result;
  const char *ci = std::getenv("CI");
  const bool inCi = ci && std::strcmp(ci, "true") == 0;
  std::fprintf(stderr, "%s: %d case(s) skipped for want of something outside the program:\n",
               inCi ? "FAILED under CI" : "SKIPPED", unit.skipped_test_count());
  for (int s = 0; s < unit.total_test_suite_count(); s++) {
    const testing::TestSuite &suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); t++) {
      const testing::TestInfo &info = *suite.GetTestInfo(t);
      const testing::TestResult &r = *info.result();
      if (!r.Skipped()) continue;
      std::string why;
      for (int p = 0; p < r.total_part_count(); p++)
        if (r.GetTestPartResult(p).skipped()) why += r.GetTestPartResult(p).message();
      std::fprintf(stderr, "  %s.%s: %s\n", suite.name(), info.name(), why.c_str());
    }
  }
  return inCi ? 1 : kSkippedExitCode;
}
