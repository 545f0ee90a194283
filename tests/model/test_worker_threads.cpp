// The kept worker threads of the regeneration (runParallel): every item is
// done exactly once whatever the run before left running or asleep, a run
// started from inside a run or by a second caller at once does its work alone
// instead of waiting for workers that are busy, and the caller's progress ends
// at the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "model/solid_generation_internal.h"

using solid_generation::runParallel;

namespace {

// Runs `count` items on `threads` threads; each item's count of visits, and
// the last progress the caller saw.
struct Visits {
  std::unique_ptr<std::atomic<int>[]> times;
  size_t lastProgress = 0;
  size_t count;
  Visits(size_t count, unsigned threads, void (*inner)(size_t) = nullptr) : times(new std::atomic<int>[count]()), count(count) {
    runParallel(
        count, threads,
        [&](size_t i) {
          if (inner) inner(i);
          times[i].fetch_add(1);
        },
        [&](size_t done) { lastProgress = done; });
  }
  // The first item not visited exactly once; count when there is none.
  size_t firstWrong() const {
    for (size_t i = 0; i < count; i++)
      if (times[i].load() != 1) return i;
    return count;
  }
};

}  // namespace

TEST(WorkerThreads, EveryItemIsDoneOnceInRunsOneAfterAnother) {
  const struct {
    size_t count;
    unsigned threads;
  } runs[] = {{0, 8}, {1, 8}, {1000, 2}, {1000, 8}, {1000, 3}, {3, 8}, {5000, 16}, {200, 1}, {4000, 8}};
  for (const auto &r : runs) {
    SCOPED_TRACE(testing::Message() << r.count << " items on " << r.threads << " threads");
    Visits v(r.count, r.threads);
    EXPECT_EQ(v.firstWrong(), r.count);
    EXPECT_EQ(v.lastProgress, r.count);
  }
}

// A run started by an item of a run (which a worker may be doing) does its
// items on that thread, and both runs end.
TEST(WorkerThreads, ARunInsideARunDoesItsWorkAlone) {
  static std::atomic<int> innerItems{0};
  innerItems = 0;
  Visits outer(64, 8, [](size_t) {
    Visits inner(10, 8);
    if (inner.firstWrong() == inner.count) innerItems.fetch_add(10);
  });
  EXPECT_EQ(outer.firstWrong(), outer.count);
  EXPECT_EQ(innerItems.load(), 640);
}

// Two callers at once: the one that finds the workers busy does its run
// alone; neither loses or repeats an item.
TEST(WorkerThreads, TwoCallersAtOnceEachDoEveryItemOnce) {
  std::atomic<int> wrong{0};
  auto caller = [&wrong] {
    for (int round = 0; round < 50; round++) {
      Visits v(500, 8);
      if (v.firstWrong() != v.count || v.lastProgress != v.count) wrong.fetch_add(1);
    }
  };
  std::thread other(caller);
  caller();
  other.join();
  EXPECT_EQ(wrong.load(), 0);
}
