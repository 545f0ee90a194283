// Numeric helpers: the linear system (pivoting, elimination, zero pivots
// including the last one, allocation failure), interpolation with a vertical
// line, the random integer range and the MD5 digest against RFC 1321.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/list.h"
#include "geometry/numeric.h"

namespace {

// A system of the given rows and right-hand side.
LinearSystem* makeSystem(const std::vector<std::vector<double>>& a, const std::vector<double>& b) {
  // The caller owns the system and releases it with kwFreeSystem. The matrix must be square, with
  // as many rows as b has entries.
  LinearSystem* system = kwNewSystem();
  EXPECT_EQ(kwInitSystem(system, static_cast<uint32_t>(b.size())), 1);
  for (size_t i = 0; i < b.size(); i++) {
    for (size_t j = 0; j < b.size(); j++) system->rows[i][j] = a[i][j];
    system->rightSide[i] = b[i];
  }
  return system;
}

// The two functions report in opposite ways: kwInitSystem returns 1 for success, kwSolveSystem
// returns 0. An empty system counts as solved.
TEST(LinearSystem, InitGivesIdentityAndZeros) {
  LinearSystem* system = kwNewSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->size, 0u);
  EXPECT_EQ(system->rows, nullptr);
  ASSERT_EQ(kwInitSystem(system, 3), 1);
  for (uint32_t i = 0; i < 3; i++) {
    for (uint32_t j = 0; j < 3; j++) EXPECT_EQ(system->rows[i][j], i == j ? 1 : 0);
    EXPECT_EQ(system->unknowns[i], 0);
    EXPECT_EQ(system->rightSide[i], 0);
  }
  // Initialising again releases the earlier arrays (the sanitizer checks).
  ASSERT_EQ(kwInitSystem(system, 0), 1);
  EXPECT_EQ(system->size, 0u);
  EXPECT_EQ(kwSolveSystem(system), 0);
  kwFreeSystem(system);
}

TEST(LinearSystem, InitFailureLeavesAnEmptySystem) {
  // Make each of the allocations of a size-3 system fail in turn: 3 arrays
  // and 3 rows.
  for (uint32_t n = 1; n <= 6; n++) {
    LinearSystem* system = kwNewSystem();
    // Armed only after kwNewSystem, so that n counts from the first allocation inside
    // kwInitSystem.
    mmFailAllocation(n);
    EXPECT_EQ(kwInitSystem(system, 3), 0) << n;
    // Whatever was allocated before the failure has to be released and its pointer cleared, or
    // kwFreeSystem below would meet arrays that are half built.
    EXPECT_EQ(system->size, 0u);
    EXPECT_EQ(system->rows, nullptr);
    EXPECT_EQ(system->unknowns, nullptr);
    EXPECT_EQ(system->rightSide, nullptr);
    kwFreeSystem(system);
  }
  // Disarms the failure, so that later tests allocate normally.
  mmFailAllocation(0);
}

TEST(LinearSystem, Solve) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    int result;
    std::vector<double> x;  // expected unknowns (zeros when refused)
  };
  // Result 0 means solved and 1 refused. In "zero last pivot" the second row is twice the first,
  // so elimination leaves 0 in the last diagonal place. In the overflowing case 1e300 / 1e-300
  // exceeds the range of a double, and the second unknown stays 0 too although it could be solved
  // alone.
  const Case cases[] = {
      {"size 1", {{4}}, {8}, 0, {2}},
      {"swapped rows", {{0, 1}, {1, 0}}, {2, 3}, 0, {3, 2}},
      {"3x3", {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}, {8, -11, -3}, 0, {2, 3, -1}},
      {"zero column", {{0, 1}, {0, 1}}, {2, 3}, 1, {0, 0}},
      {"zero last pivot", {{1, 2}, {2, 4}}, {3, 6}, 1, {0, 0}},
      {"zero 1x1", {{0}}, {5}, 1, {0}},
      {"overflowing solution", {{1e-300, 0}, {0, 1}}, {1e300, 1}, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    LinearSystem* system = makeSystem(c.a, c.b);
    // Pivoting comes before solving because elimination divides by the diagonal: "swapped rows"
    // starts with zeros there and needs the exchange.
    kwPivotSystem(system);
    EXPECT_EQ(kwSolveSystem(system), c.result) << c.name;
    for (size_t i = 0; i < c.x.size(); i++) EXPECT_NEAR(system->unknowns[i], c.x[i], 1e-12) << c.name;
    kwFreeSystem(system);
  }
}

TEST(LinearSystem, PivotExchangesOnlyWithAUsefulPartner) {
  // Both rows have 0 in column 0, so an exchange would gain nothing and the system must stay as it
  // was.
  LinearSystem* system = makeSystem({{0, 1}, {0, 1}}, {2, 3});
  kwPivotSystem(system);
  EXPECT_EQ(system->rows[0][0], 0);
  EXPECT_EQ(system->rightSide[0], 2);
  kwFreeSystem(system);
  // Row 0 has a zero diagonal; row 1 would leave row 0's partner diagonal
  // zero (a[0][1] = 0), row 2 suits.
  system = makeSystem({{0, 0, 5}, {1, 1, 0}, {2, 0, 1}}, {1, 2, 3});
  kwPivotSystem(system);
  EXPECT_EQ(system->rows[0][0], 2);
  EXPECT_EQ(system->rows[2][2], 5);
  // The right-hand side has to move with its row, or the equations would change.
  EXPECT_EQ(system->rightSide[0], 3);
  EXPECT_EQ(system->rightSide[2], 1);
  EXPECT_EQ(kwSolveSystem(system), 0);
  // 2x + z = 3, x + y = 2, 5z = 1
  EXPECT_NEAR(system->unknowns[2], 0.2, 1e-15);
  // From z = 0.2 follow x = (3 - 0.2) / 2 = 1.4 and y = 2 - 1.4 = 0.6.
  EXPECT_NEAR(system->unknowns[0], 1.4, 1e-15);
  EXPECT_NEAR(system->unknowns[1], 0.6, 1e-15);
  kwFreeSystem(system);
}

TEST(Numeric, InterpolateLinear) {
  struct Case {
    double x, x0, x1, y0, y1, expected;
  };
  // Outside x0..x1 the line is extended, not clamped: 15 on 0..10 gives 1.5. The ends may also
  // come in descending order.
  const Case cases[] = {
      {5, 0, 10, 0, 1, 0.5}, {15, 0, 10, 0, 1, 1.5}, {-5, 0, 10, 0, 1, -0.5},
      {2, 4, 2, 10, 20, 20},
      {3, 3, 3, 7, 9, 7},  // a vertical line: the first value, not a non-finite one
      {100, 3, 3, 7, 9, 7},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(kwInterpolateLinear(c.x, c.x0, c.x1, c.y0, c.y1), c.expected, 1e-12) << c.x;
}

TEST(Numeric, RandomIntegerStaysInRange) {
  EXPECT_EQ(kwRandomInteger(3, 3), 3);
  // Bounds may be given in either order and both are included. The full range has 2^32 values, a
  // count that no 32-bit integer holds.
  const int32_t ranges[][2] = {{0, 1}, {5, 2}, {-4, 4}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX - 1}};
  for (const auto& r : ranges) {
    int32_t lo = std::min(r[0], r[1]), hi = std::max(r[0], r[1]);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; i++) {
      int32_t v = kwRandomInteger(r[0], r[1]);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      sawLow |= v == lo;
      sawHigh |= v == hi;
    }
    // Widened first, because hi - lo overflows an int32_t for the full range. Both ends are
    // expected only from small ranges, where 2000 draws over at most nine values practically
    // cannot miss one.
    if (static_cast<int64_t>(hi) - lo < 10) {
      EXPECT_TRUE(sawLow && sawHigh) << lo << ".." << hi;
    }
  }
}

TEST(Numeric, GridIndexAndDivMod) {
  int32_t index = 0;
  // 3 * 10 + 2 = 32; with the two indices exchanged it would be 23.
  EXPECT_EQ(kwGridIndex(&index, 3, 2, 10), 32);
  EXPECT_EQ(index, 32);
  uint32_t remainder = 99, quotient = 99;
  EXPECT_EQ(kwDivMod(&remainder, &quotient, 17, 5), 1);
  EXPECT_EQ(remainder, 2u);
  EXPECT_EQ(quotient, 3u);
  EXPECT_EQ(kwDivMod(&remainder, &quotient, 17, 0), 0);
  // A zero divisor is refused before anything is written, so the remainder of 17 / 5 is still
  // there.
  EXPECT_EQ(remainder, 2u);
}

TEST(Numeric, DigestMatchesRfc1321) {
  struct Case {
    const char* text;
    const char* digest;
  };
  // MD5 works on blocks of 64 bytes and appends at least 9 bytes of padding and length. The
  // 62-character text therefore spills its padding into a second block, and the 80-character one
  // fills more than a block by itself.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    char out[33];
    // 32 hex digits and the terminator fill the buffer exactly; the X bytes make a missing
    // terminator show up.
    memset(out, 'X', sizeof out);
    EXPECT_EQ(mmDigestString(c.text, out), out);
    EXPECT_STREQ(out, c.digest) << c.text;
    EXPECT_EQ(strlen(out), 32u);
  }
}

}  // namespace
