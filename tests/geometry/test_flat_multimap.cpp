// The open-addressed multimap: random adds and erasures, checked after each
// against a plain multiset of pairs. Hashes that put many keys on one home,
// and homes at the end of the table, make long probes that wrap around, so
// the erasure's moving of later pairs back is exercised where it can go wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "geometry/flat_multimap.h"

namespace {

// Keys 0..15 share four homes, all in the last quarter of the table.
uint64_t crowdedBits(uint32_t key) { return ~uint64_t{0} - (uint64_t{key % 4} << 58); }
uint64_t spreadBits(uint32_t key) { return uint64_t{key} * 0x9E3779B97F4A7C15ull; }

template <uint64_t (*Hash)(uint32_t)>
void compareWithAMultiset(uint32_t keys, uint32_t values, int steps, unsigned seed) {
  FlatMultimap<uint32_t, uint32_t, Hash> table;
  std::multiset<std::pair<uint32_t, uint32_t>> expected;
  std::mt19937 random(seed);
  for (int step = 0; step < steps; step++) {
    const uint32_t key = random() % keys, value = 1 + random() % values;  // 0 marks an empty slot
    const bool present = expected.count({key, value}) > 0;
    if (random() % 3 == 0) {
      EXPECT_EQ(table.erase(key, value), present) << "step " << step;
      if (present) expected.erase(expected.find({key, value}));
    } else {
      ASSERT_TRUE(table.add(key, value));
      expected.insert({key, value});
    }
    ASSERT_EQ(table.size(), expected.size()) << "step " << step;
    // Every key answers with exactly its values.
    for (uint32_t k = 0; k < keys; k++) {
      std::vector<uint32_t> got, want;
      table.each(k, [&](uint32_t v) { got.push_back(v); });
      for (auto it = expected.lower_bound({k, 0}); it != expected.end() && it->first == k; ++it)
        want.push_back(it->second);
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, want) << "key " << k << " at step " << step;
      const uint32_t *found = table.find(k);
      ASSERT_EQ(found != nullptr, !want.empty()) << "key " << k << " at step " << step;
      if (found) EXPECT_TRUE(std::binary_search(want.begin(), want.end(), *found));
    }
  }
  size_t visited = 0;
  table.all([&](uint32_t k, uint32_t v) { visited += expected.count({k, v}) > 0; });
  EXPECT_EQ(visited, expected.size());
}

TEST(FlatMultimap, AnswersAsAMultisetOfPairs) {
  // Crowded homes with few distinct pairs (many erasures hit), then spread
  // keys growing the table through several sizes.
  compareWithAMultiset<crowdedBits>(16, 3, 3000, 1);
  compareWithAMultiset<crowdedBits>(16, 50, 3000, 2);
  compareWithAMultiset<spreadBits>(400, 4, 4000, 3);
}

TEST(FlatMultimap, ReservedTableTakesPlacedPairsAndGrowsKeepingThem) {
  FlatMultimap<uint32_t, uint32_t, spreadBits> table;
  EXPECT_EQ(table.find(7), nullptr);
  EXPECT_FALSE(table.erase(7, 1));  // no slots yet
  ASSERT_TRUE(table.reserve(100));
  for (uint32_t k = 0; k < 100; k++) table.place(k, k + 1);
  for (uint32_t k = 100; k < 1000; k++) ASSERT_TRUE(table.add(k, k + 1));
  EXPECT_EQ(table.size(), 1000u);
  for (uint32_t k = 0; k < 1000; k++) {
    const uint32_t *found = table.find(k);
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(*found, k + 1);
  }
  FlatMultimap<uint32_t, uint32_t, spreadBits> moved = std::move(table);
  EXPECT_EQ(moved.size(), 1000u);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.find(3), nullptr);
}

}  // namespace
