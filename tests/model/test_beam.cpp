// Beams: defaults, what a copy takes (and what it leaves to the next
// analysis), and the release of the analysis's sample arrays.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/model/test_floor_fixture.h"

namespace {

TEST_F(FloorTest, BeamDefaults) {
  Beam *b = vlNewBeam();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type, vlTypeBeam);
  EXPECT_EQ(b->id, -1);
  EXPECT_EQ(b->height, 0.3);
  EXPECT_EQ(b->alignment, 1);
  EXPECT_EQ(b->ultimateMoment, 10.0);
  EXPECT_EQ(b->serviceMoment, 10.0);
  EXPECT_STREQ(b->reinforcement, "");
  EXPECT_EQ(b->shears, nullptr);
  EXPECT_EQ(b->startJunction, nullptr);
  EXPECT_EQ(b->corners[2].w, 1.0);
  vlFreeBeam(b);
}

// A copy keeps the geometry and the two moments of the last analysis, but
// not its design results, bar text or samples: those belong to the beam that
// was analysed. Freeing the analysed beam releases its four arrays.
TEST_F(FloorTest, CopyingAnAnalysedBeam) {
  Composite *c = construction(0.3);
  Beam *b = beam(0, 0, 5, 0, c, 1, 0.45);
  b->ultimateMoment = 48.5;
  b->serviceMoment = 33.0;
  b->design[3] = 7;
  std::snprintf(b->reinforcement, sizeof b->reinforcement, "%d T%d\n", 4, 16);
  for (double **samples : {&b->shears, &b->moments, &b->rotations, &b->deflections})
    *samples = static_cast<double *>(mmAllocate(501 * sizeof(double)));

  Beam *copy = vlCopyBeam(b);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, b->id);
  EXPECT_EQ(copy->floor, floor);
  EXPECT_EQ(copy->composite, c);
  EXPECT_EQ(copy->height, 0.45);
  EXPECT_EQ(copy->alignment, 1);
  EXPECT_EQ(copy->ultimateMoment, 48.5);
  EXPECT_EQ(copy->serviceMoment, 33.0);
  EXPECT_EQ(copy->design[3], 0);
  EXPECT_STREQ(copy->reinforcement, "");
  EXPECT_EQ(copy->shears, nullptr);
  EXPECT_EQ(copy->deflections, nullptr);
  for (int k = 0; k < 4; k++) EXPECT_TRUE(kvNear(copy->corners[k], b->corners[k].x, b->corners[k].y));
  EXPECT_EQ(mmIndexOf(floor->beams, copy), -1);
  EXPECT_SOUND();

  // The copy placed on the beam's start joins it there.
  vlLinkBeam(copy);
  Vector p{0, 0, 0, 1}, q{0, 4, 0, 1};
  vlPlaceBeam(copy, &p, &q);
  vlConnectBeam(copy);
  ASSERT_NE(copy->startJunction, nullptr);
  EXPECT_EQ(copy->startJunction, b->startJunction);
  EXPECT_SOUND();
  vlDisconnectBeam(copy);
  vlUnlinkBeam(copy);
  vlFreeBeam(copy);

  int32_t id = b->id;
  vlUnlinkBeam(b);
  vlFreeBeam(b);  // the sanitizer build sees the arrays released
  EXPECT_EQ(vlObjectById(id), nullptr);
  EXPECT_SOUND();
}

}  // namespace
