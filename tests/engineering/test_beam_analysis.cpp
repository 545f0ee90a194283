// Beam analysis and column loads against closed forms: simple spans under
// self-weight, posts and slabs, two and three equal continuous spans by the
// three-moment equations, the sampled analysis with both limit states, post
// loads taken down the storeys, and the analysis of every beam of the document.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engineering/beam_analysis.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/junction.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tests/model/element_fixture.h"
#include "tests/model/test_floor_fixture.h"

namespace {

constexpr double kDensity = 2500;   // kg/m3
constexpr double kModulus = 30000;  // of the material catalogue
constexpr double kWidth = 0.2;      // composite thickness, m
constexpr double kDepth = 0.5;      // beam height, m

class BeamTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    limitState_ = vlDefaultLimitStateDesign;
    vlDefaultLimitStateDesign = 0;  // service: weights without the load factor
    concrete_ = newComposite({{kWidth, 1.7, kDensity}});
    static_cast<Layer *>(concrete_->layers->first->item)->material->elasticModulus = kModulus;
  }
  void TearDown() override {
    vlDefaultLimitStateDesign = limitState_;
    ElementTest::TearDown();
  }

  // Self-weight per metre of a test beam and its stiffness E I.
  static double selfWeight() { return kDepth * vlDefaultGravity * kWidth * kDensity; }
  static double stiffness() { return kModulus * kWidth * kDepth * kDepth * kDepth / 12; }

  Beam *beam(Floor *floor, double x0, double x1, double y = 0) {
    Beam *b = own(mmNew<Beam>(), vlFreeBeam);
    b->type = vlTypeBeam;
    b->floor = floor;
    b->composite = concrete_;
    b->height = kDepth;
    b->start = Vector{x0, y, 0, 1};
    b->end = Vector{x1, y, 0, 1};
    mmAppendItem(floor->beams, b);
    return b;
  }

  // A junction at `at` joining the members, which point to it from their
  // ends that lie there.
  Junction *join(Vector at, std::initializer_list<Beam *> members) {
    Junction *j = own(vlNewJunction(), vlFreeJunction);
    j->point = at;
    for (Beam *b : members) {
      mmAppendItem(j->members, b);
      if (kwDistance(&b->start, &at) < 1e-9) b->startJunction = j;
      else b->endJunction = j;
    }
    return j;
  }

  Column *column(Floor *floor, double x, double y, double height = 3.0) {
    Column *c = own(mmNew<Column>(), vlFreeColumn);
    c->type = vlTypeColumn;
    c->floor = floor;
    c->composite = concrete_;
    c->position = Vector{x, y, 0, 1};
    c->height = height;
    mmAppendItem(floor->columns, c);
    return c;
  }

  Slab *slab(Floor *floor, std::initializer_list<Vector> corners) {
    Slab *s = own(vlNewSlab(), vlFreeSlab);
    s->floor = floor;
    s->composite = concrete_;
    Polyline *outline = kwNewPolyline();
    outline->open = 0;
    for (const Vector &p : corners) kwAppendPolylinePoint(outline, &p);
    mmAppendItem(s->region->polylines, outline);
    mmAppendItem(floor->slabs, s);
    return s;
  }

  // The support moments of the chain through the beam.
  static std::vector<double> supportMoments(const Beam *b, size_t *beams = nullptr) {
    List *chain = mmNewList(mmCompareAddresses, nullptr);
    List *supports = mmNewList(mmCompareAddresses, nullptr);
    List *moments = mmNewList(mmCompareAddresses, mmRelease);
    vlSupportMoments(b, chain, supports, moments);
    std::vector<double> out;
    for (ListNode *node = moments->first; node; node = node->next) out.push_back(*static_cast<double *>(node->item));
    EXPECT_EQ(supports->count, chain->count + 1);
    if (beams) *beams = chain->count;
    mmFreeList(chain);
    mmFreeList(supports);
    mmFreeList(moments);
    return out;
  }

  Composite *concrete_ = nullptr;

 private:
  int32_t limitState_ = 1;
};

// ---- Simple spans -----------------------------------------------------------------------

TEST_F(BeamTest, SimpleSpanUnderSelfWeight) {
  Floor *floor = newFloor();
  const double L = 5, w = selfWeight(), EI = stiffness();
  Beam *b = beam(floor, 0, L);
  EXPECT_DOUBLE_EQ(vlBeamWeight(b), w * L);
  EXPECT_DOUBLE_EQ(vlBeamInertia(b), kWidth * 0.125 / 12);
  EXPECT_NEAR(vlBeamMoment(b, L / 2), w * L * L / 8, 1e-9);
  EXPECT_DOUBLE_EQ(vlBeamDeflection(b, L / 2), -5 * w * L * L * L * L / (384 * EI));
  EXPECT_NEAR(vlBeamShear(b, 0), w * L / 2, 1e-9);
  EXPECT_NEAR(vlBeamShear(b, L), -w * L / 2, 1e-9);
  EXPECT_DOUBLE_EQ(vlBeamRotation(b, 0), -w * L * L * L / (24 * EI));
  EXPECT_NEAR(vlBeamRotation(b, L / 2), 0, 1e-9);
  for (double x : {-0.01, 5.01}) {
    EXPECT_EQ(vlBeamMoment(b, x), 0);
    EXPECT_EQ(vlBeamDeflection(b, x), 0);
  }
  Beam *point = beam(floor, 7, 7);
  EXPECT_EQ(vlBeamMoment(point, 0), 0);
  EXPECT_EQ(vlBeamShear(point, 0), 0);
}

TEST_F(BeamTest, CompositeWithoutStiffnessBendsNothing) {
  Floor *floor = newFloor();
  Beam *a = beam(floor, 0, 4), *b = beam(floor, 4, 8);
  join(Vector{4, 0, 0, 1}, {a, b});
  static_cast<Layer *>(concrete_->layers->first->item)->material->elasticModulus = 0;
  EXPECT_EQ(vlBeamDeflection(a, 2), 0);
  EXPECT_EQ(vlBeamRotation(a, 2), 0);
  EXPECT_GT(vlBeamMoment(a, 2), 0);
  vlAnalyseBeam(a);
  ASSERT_NE(a->deflections, nullptr);
  for (uint32_t i = 0; i <= a->sampleCount; i++) {
    ASSERT_EQ(a->deflections[i], 0) << i;
    ASSERT_EQ(a->rotations[i], 0) << i;
    ASSERT_TRUE(std::isfinite(a->moments[i])) << i;
  }
}

TEST_F(BeamTest, PostStandingOnTheBeamIsAPointLoad) {
  Floor *floor = newFloor();
  const double L = 6, w = selfWeight(), EI = stiffness();
  Beam *b = beam(floor, 0, L);
  Column *c = column(floor, 3, 0);
  const double P = vlColumnWeight(c);
  EXPECT_DOUBLE_EQ(P, 3.0 * 0.2 * vlDefaultGravity * kWidth * kDensity);
  EXPECT_DOUBLE_EQ(vlColumnLoad(c), P);  // nothing above
  EXPECT_NEAR(vlBeamMoment(b, 3), P * L / 4 + w * L * L / 8, 1e-9);
  EXPECT_DOUBLE_EQ(vlBeamDeflection(b, 3), -P * L * L * L / (48 * EI) - 5 * w * L * L * L * L / (384 * EI));
  EXPECT_NEAR(vlBeamShear(b, 1), P / 2 + w * (L / 2 - 1), 1e-9);
  EXPECT_NEAR(vlBeamShear(b, 5), -P / 2 + w * (L / 2 - 5), 1e-9);

  // Off-centre: the slope is the derivative of the deflection on both sides.
  c->position.x = 1.5;
  const double h = 1e-5;
  for (double x : {0.7, 1.4, 2.9, 5.2}) {
    double slope = (vlBeamDeflection(b, x + h) - vlBeamDeflection(b, x - h)) / (2 * h);
    EXPECT_NEAR(vlBeamRotation(b, x), slope, 1e-8 * std::fabs(slope)) << x;
  }
  // A post 2e-10 off the beam's line adds nothing.
  c->position.y = 2e-10;
  EXPECT_NEAR(vlBeamMoment(b, 3), w * L * L / 8, 1e-9);
}

TEST_F(BeamTest, SlabBearingAlongASideLoadsTheBeamWithHalfItsWeight) {
  Floor *floor = newFloor();
  const double L = 6, w = selfWeight(), EI = stiffness();
  Beam *b = beam(floor, 0, L);
  // A 6 x 4 slab along the whole beam: half its weight as a uniform load.
  Slab *s = slab(floor, {{0, 0, 0, 1}, {6, 0, 0, 1}, {6, 4, 0, 1}, {0, 4, 0, 1}});
  const double q = 0.5 * vlSlabWeight(s) / L;
  EXPECT_GT(q, 0);
  EXPECT_NEAR(vlBeamMoment(b, 3), (q + w) * L * L / 8, 1e-8);
  EXPECT_DOUBLE_EQ(vlBeamDeflection(b, 3), -5 * (q + w) * L * L * L * L / (384 * EI));

  // Over part of the span (2..5 m): statics and the deflection's curvature.
  Polyline *outline = static_cast<Polyline *>(s->region->polylines->first->item);
  const double xs[4] = {2, 5, 5, 2}, ys[4] = {0, 0, 3, 3};
  int i = 0;
  for (ListNode *node = outline->coordinates->first; node; node = node->next, i++)
    static_cast<Coordinate *>(node->item)->position = Vector{xs[i], ys[i], 0, 1};
  const double qp = 0.5 * vlSlabWeight(s) / 3;
  const double r1 = qp * 3 * (1.5 + L - 5) / L;
  EXPECT_NEAR(vlBeamShear(b, 1) - w * (L / 2 - 1), r1, 1e-8);
  EXPECT_NEAR(vlBeamMoment(b, 4) - w * 4 * (L - 4) / 2, r1 * 4 - qp * 4 / 2, 1e-8);
  const double h = 1e-3;
  for (double x : {1.0, 3.5, 5.5}) {
    double curvature = (vlBeamDeflection(b, x + h) - 2 * vlBeamDeflection(b, x) + vlBeamDeflection(b, x - h)) / (h * h);
    EXPECT_NEAR(curvature * EI, vlBeamMoment(b, x), 1e-3 * vlBeamMoment(b, x)) << x;
    double slope = (vlBeamDeflection(b, x + h) - vlBeamDeflection(b, x - h)) / (2 * h);
    EXPECT_NEAR(vlBeamRotation(b, x), slope, 1e-6 * std::fabs(slope)) << x;
  }
  EXPECT_NEAR(vlBeamDeflection(b, L), 0, 1e-9);
}

TEST_F(BeamTest, SlabsThatDoNotBearAlongASideAddNothing) {
  Floor *floor = newFloor();
  const double L = 6, w = selfWeight();
  Beam *b = beam(floor, 0, L);
  slab(floor, {{2, 0, 0, 1}, {4, -2, 0, 1}, {6, 0, 0, 1}, {4, 2, 0, 1}});   // opposite corners on the beam
  slab(floor, {{3, 0, 0, 1}, {5, 1, 0, 1}, {4, 3, 0, 1}, {2, 2, 0, 1}});    // one corner
  slab(floor, {{0, 0, 0, 1}, {3, 0, 0, 1}, {6, 0, 0, 1}, {6, 3, 0, 1}, {0, 3, 0, 1}});  // five corners
  EXPECT_NEAR(vlBeamMoment(b, 3), w * L * L / 8, 1e-9);
}

// ---- Continuous spans ------------------------------------------------------------------------

TEST_F(BeamTest, EqualContinuousSpansHaveTheTextbookSupportMoments) {
  Floor *floor = newFloor();
  const double L = 5, w = selfWeight();
  Beam *a = beam(floor, 0, 5), *b = beam(floor, 10, 5);  // the second drawn backwards
  join(Vector{5, 0, 0, 1}, {a, b});
  size_t count = 0;
  std::vector<double> two = supportMoments(b, &count);
  ASSERT_EQ(count, 2u);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_NEAR(two[0], 0, 1e-9);
  EXPECT_NEAR(two[1], w * L * L / 8, 1e-6);
  EXPECT_NEAR(two[2], 0, 1e-9);

  Beam *c = beam(floor, 10, 15);
  join(Vector{10, 0, 0, 1}, {b, c});
  Beam *across = beam(floor, 5, 5, 0);  // a member leaving at a right angle is no part of the chain
  across->end.y = 4;
  mmAppendItem(a->endJunction->members, across);
  std::vector<double> three = supportMoments(a, &count);
  ASSERT_EQ(count, 3u);
  ASSERT_EQ(three.size(), 4u);
  EXPECT_NEAR(three[1], w * L * L / 10, 1e-6);
  EXPECT_NEAR(three[2], w * L * L / 10, 1e-6);
  EXPECT_NEAR(three[3], 0, 1e-9);
}

TEST_F(BeamTest, AnalysisSamplesBothLimitStatesAndDesignsTheSection) {
  Floor *floor = newFloor();
  const double L = 5, w = selfWeight();
  Beam *a = beam(floor, 0, 5), *b = beam(floor, 5, 10);
  join(Vector{5, 0, 0, 1}, {a, b});
  vlDefaultLimitStateDesign = 1;
  vlAnalyseBeam(a);
  EXPECT_EQ(vlDefaultLimitStateDesign, 1);
  ASSERT_EQ(a->sampleCount, 500u);
  // Two equal spans: largest sagging moment 9 w L^2 / 128 at 3L/8, hogging
  // w L^2 / 8 over the middle support; the kept samples are ultimate ones.
  EXPECT_NEAR(a->serviceMoment, 9 * w * L * L / 128 / 1000, 1e-4);
  EXPECT_NEAR(a->ultimateMoment, 1.35 * a->serviceMoment, 1e-9);
  EXPECT_NEAR(a->moments[500], -1.35 * w * L * L / 8, 1e-6);
  EXPECT_NEAR(a->deflections[0], 0, 1e-15);
  EXPECT_NEAR(a->deflections[500], 0, 1e-12);
  EXPECT_NEAR(a->shears[0], 1.35 * 3 * w * L / 8, 1e-6);
  EXPECT_NEAR(a->rotations[500], 0, 1e-12);  // symmetric about the support
  EXPECT_GT(a->design[0], 0);
  EXPECT_NE(std::string(a->reinforcement).find('T'), std::string::npos);

  vlDefaultLimitStateDesign = 0;
  vlAnalyseBeam(a);
  EXPECT_EQ(vlDefaultLimitStateDesign, 0);
  EXPECT_NEAR(a->moments[500], -w * L * L / 8, 1e-6);  // the service samples kept
}

TEST_F(BeamTest, LastSampleBeyondTheEndKeepsOnlyTheSupportTerms) {
  Floor *floor = newFloor();
  Beam *b = beam(floor, 0, 4.005);
  vlAnalyseBeam(b);
  ASSERT_EQ(b->sampleCount, 401u);
  EXPECT_EQ(b->moments[401], 0);  // simple span beyond its end, end moments 0
  EXPECT_EQ(b->deflections[401], 0);
  Beam *tiny = beam(floor, 0, 1e-11);
  vlAnalyseBeam(tiny);
  EXPECT_EQ(tiny->sampleCount, 0u);
  EXPECT_EQ(tiny->moments, nullptr);
  EXPECT_EQ(tiny->ultimateMoment, 10.0);
}

// ---- Post loads down the storeys --------------------------------------------------------------

TEST_F(BeamTest, PostLoadsAreTakenDownTheStoreys) {
  Floor *ground = newFloor(0), *first = newFloor(3), *second = newFloor(6);
  Column *bottom = column(ground, 2, 2), *middle = column(first, 2, 2), *top = column(second, 2, 2);
  const double c = vlColumnWeight(bottom);
  EXPECT_DOUBLE_EQ(vlColumnLoad(top), c);
  EXPECT_DOUBLE_EQ(vlColumnLoad(bottom), 3 * c);
  // A top that misses the next level by a hair carries only its own weight.
  middle->height = 2.9999999;
  EXPECT_DOUBLE_EQ(vlColumnLoad(middle), c * 2.9999999 / 3);
  EXPECT_DOUBLE_EQ(vlColumnLoad(bottom), c + c * 2.9999999 / 3);  // the top post no longer counts
}

TEST_F(BeamTest, PostCarriesTheEndShearsOfTheBeamsAboveIt) {
  Floor *ground = newFloor(0), *first = newFloor(3);
  Column *post = column(ground, 2, 2);
  const double c = vlColumnWeight(post), w = selfWeight();
  beam(first, 2, 6, 2);   // starts on the post: its shear at 0, 2 w
  beam(first, -3, 2, 2);  // ends on it: minus its shear at L, 2.5 w
  beam(first, 0, 2, 2.5); // passes nearby: nothing
  EXPECT_NEAR(vlColumnLoad(post), c + 4.5 * w, 1e-9);
}

TEST_F(BeamTest, CoincidentPostsOnManyStoreysAreCountedOnceEach) {
  // Three posts at one place on each of 30 storeys: 3^30 paths lead from the
  // ground to the top, so each post's load must be computed once.
  const int storeys = 30;
  std::vector<Column *> ground;
  double c = 0;
  for (int s = 0; s < storeys; s++) {
    Floor *floor = newFloor(3.0 * s);
    for (int k = 0; k < 3; k++) {
      Column *post = column(floor, 1, 1);
      if (s == 0) ground.push_back(post);
      c = vlColumnWeight(post);
    }
  }
  // The three posts share what stands on them: load(s) = c + 3 load(s + 1) / 3,
  // so each ground post carries 30 c and the three the 90 posts.
  EXPECT_NEAR(vlColumnLoad(ground[0]) / c, storeys, 1e-9);
}

// The ground posts together carry the whole structure, each load once: a
// bay of four posts per storey, four beams round it on every floor above
// (or two, on opposite sides) and a slab over it.
TEST_F(BeamTest, GroundPostsCarryTheWholeStructureOnce) {
  struct Case {
    const char *what;
    int storeys;
    bool fourBeams, reversed, slab;
  } cases[] = {
      {"stack of 2", 2, true, false, false},     {"stack of 4", 4, true, false, false},
      {"stack of 8", 8, true, false, false},     {"bay with a slab on four beams", 1, true, false, true},
      {"8 storeys with slabs", 8, true, false, true}, {"beams reversed", 4, true, true, true},
      {"slab on two beams", 3, false, false, true},   {"two beams reversed", 3, false, true, true},
  };
  double base = 0;  // each case stands on its own levels
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    base += 1000;
    std::vector<Column *> ground;
    double total = 0;
    const Vector corner[4] = {{0, 0, 0, 1}, {5, 0, 0, 1}, {5, 4, 0, 1}, {0, 4, 0, 1}};
    for (int s = 0; s <= k.storeys; s++) {
      Floor *floor = newFloor(base + 3.0 * s);
      if (s < k.storeys)
        for (const Vector &p : corner) {
          Column *c = column(floor, p.x, p.y);
          if (s == 0) ground.push_back(c);
          total += vlColumnWeight(c);
        }
      if (s == 0) continue;
      for (int side = 0; side < 4; side++) {
        if (!k.fourBeams && side % 2 == 1) continue;
        Vector a = corner[side], b = corner[(side + 1) % 4];
        if (k.reversed && (side + s) % 2 == 0) std::swap(a, b);
        Beam *x = beam(floor, 0, 1);
        x->start = a;
        x->end = b;
        total += vlBeamWeight(x);
      }
      if (k.slab) total += vlSlabWeight(slab(floor, {corner[0], corner[1], corner[2], corner[3]}));
    }
    double carried = 0;
    for (Column *c : ground) carried += vlColumnLoad(c);
    EXPECT_NEAR(carried / total, 1, 1e-12);
    // The same under the ultimate limit state, within one cache.
    vlDefaultLimitStateDesign = 1;
    {
      BeamLoadCache cache;
      double ultimate = 0, weight = 0;
      for (Column *c : ground) ultimate += vlColumnLoad(c);
      vlDefaultLimitStateDesign = 0;
      for (Column *c : ground) weight += vlColumnLoad(c);
      EXPECT_NEAR(ultimate / weight, 1.35, 1e-12);
    }
  }
}

// The analysis of every beam runs only for a mask with the beam bit, over
// the beams of every floor.
TEST_F(FloorTest, AnalysingTheBeamsOfEveryFloor) {
  Composite *c = construction({{0.3, 1.7}});
  static_cast<Layer *>(c->layers->first->item)->material->density = 2500;
  Beam *ground = beam(0, 0, 5, 0, c, 1, 0.5);
  Floor *upper = newFloor(3);
  Beam *above = vlNewBeam();
  ASSERT_EQ(vlRegisterObject(above), 1);
  above->floor = upper;
  above->composite = c;
  Vector p{0, 0, 0, 1}, q{4, 0, 0, 1};
  vlPlaceBeam(above, &p, &q);
  vlLinkBeam(above);

  vlAnalyseBeams(vlAllObjectTypes & ~vlTypeBeam);
  for (Beam *b : {ground, above}) {
    EXPECT_EQ(b->shears, nullptr);
    EXPECT_STREQ(b->reinforcement, "");
  }
  vlAnalyseBeams(vlTypeBeam | vlTypeWall);
  for (Beam *b : {ground, above}) {
    EXPECT_NE(b->shears, nullptr);
    EXPECT_NE(b->deflections, nullptr);
    EXPECT_NE(b->ultimateMoment, 10.0);
  }
  EXPECT_SOUND();
}

}  // namespace
