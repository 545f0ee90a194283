// Junctions of walls and beams: a table of plan configurations (L, T, cross,
// different thicknesses, collinear walls, a wall that leaves a junction and
// comes back, unmitred members) with the expected member order, mitre
// polygon, wall outlines and mitre states; then the same configurations taken
// apart again, each step giving back what the smaller configuration had.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/model/test_floor_fixture.h"

namespace {

struct WallSpec {
  double x0, y0, x1, y1;
  double thickness;
  int32_t justification;
};

struct Point {
  double x, y;
};

bool operator==(const Point &a, const Point &b) { return a.x == b.x && a.y == b.y; }

struct JunctionCase {
  const char *name;
  std::vector<WallSpec> walls;
  Point at;                      // the junction examined
  std::vector<int> members;      // wall indexes in member order
  std::vector<Point> outline;    // its mitre polygon
  double outlineArea;            // signed area of that polygon
  std::vector<double> areas;     // plan area of each wall after mitring
  std::vector<Point> mitres;     // (start, end) mitre states of each wall
  uint32_t junctions;            // junctions of the floor
};

// Walls 0.2 m thick unless said, justification 0 (the thickness left of the
// axis) unless said; the corner areas follow from moving each wall's corners
// to the crossing of neighbouring faces.
const JunctionCase kCases[] = {
    {"L",
     {{0, 0, 4, 0, 0.2, 0}, {0, 0, 0, 3, 0.2, 0}},
     {0, 0}, {0, 1}, {{0, 0.2}, {-0.2, 0}}, 0,
     {0.82, 0.58}, {{0, 0}, {0, 0}}, 1},
    {"L turning clockwise (reflex wedge first)",
     {{0, 0, 4, 0, 0.2, 0}, {0, 0, 0, -3, 0.2, 0}},
     {0, 0}, {0, 1}, {{0, 0.2}, {0.2, 0}}, 0,
     {0.78, 0.62}, {{0, 0}, {0, 0}}, 1},
    {"L of different thicknesses",
     {{0, 0, 4, 0, 0.2, 0}, {0, 0, 0, 3, 0.3, 0}},
     {0, 0}, {0, 1}, {{0, 0.2}, {-0.3, 0}}, 0,
     {0.83, 0.87}, {{0, 0}, {0, 0}}, 1},
    {"T",
     {{-4, 0, 0, 0, 0.2, 0}, {0, 0, 4, 0, 0.2, 0}, {0, 0, 0, 3, 0.2, 0}},
     {0, 0}, {1, 2, 0}, {{0, 0.2}, {-0.2, 0.2}, {0, 0}}, 0.02,
     {0.78, 0.8, 0.56}, {{0, 0}, {0, 0}, {0, 0}}, 1},
    {"cross",
     {{0, 0, 4, 0, 0.2, 0}, {0, 0, 0, 3, 0.2, 0}, {0, 0, -4, 0, 0.2, 0}, {0, 0, 0, -3, 0.2, 0}},
     {0, 0}, {0, 1, 2, 3}, {{0, 0.2}, {-0.2, 0}, {0, -0.2}, {0.2, 0}}, 0.08,
     {0.78, 0.58, 0.78, 0.58}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 1},
    {"collinear",
     {{0, 0, 4, 0, 0.2, 0}, {4, 0, 8, 0, 0.2, 0}},
     {4, 0}, {1, 0}, {{4, 0}}, 0,
     {0.8, 0.8}, {{0, 0}, {0, 0}}, 1},
    {"collinear of different thicknesses",
     {{0, 0, 4, 0, 0.2, 0}, {4, 0, 8, 0, 0.3, 0}},
     {4, 0}, {1, 0}, {{4, 0}}, 0,
     {0.8, 1.2}, {{0, 0}, {0, 0}}, 1},
    {"collinear, both ending at the point",
     {{4, 0, 0, 0, 0.2, 0}, {-4, 0, 0, 0, 0.2, 0}},
     {0, 0}, {0, 1}, {{0, 0.2}, {0, -0.2}}, 0,
     {0.8, 0.8}, {{0, 2}, {0, 1}}, 1},
    {"a wall that leaves the point and comes back",
     {{0, 0, 4, 0, 0.2, 0}, {4, 0, 0, 0, 0.2, 0}},
     {0, 0}, {0, 1}, {}, 0,
     {0.8, 0.8}, {{1, 1}, {1, 1}}, 2},
    {"a centred wall is joined but not mitred",
     {{0, 0, 4, 0, 0.2, 0}, {0, 0, 0, 3, 0.2, 1}},
     {0, 0}, {0, 1}, {}, 0,
     {0.8, 0.6}, {{0, 0}, {0, 0}}, 1},
    {"a wall of length 0 joins nothing",
     {{0, 0, 4, 0, 0.2, 0}, {0, 0, 0, 3, 0.2, 0}, {0, 0, 0, 0, 0.2, 0}},
     {0, 0}, {0, 1}, {{0, 0.2}, {-0.2, 0}}, 0,
     {0.82, 0.58, 0}, {{0, 0}, {0, 0}, {0, 0}}, 1},
};

// Everything mitring decides for the walls of the floor.
struct Snapshot {
  std::vector<std::vector<Point>> corners;
  std::vector<Point> mitres;
  bool operator==(const Snapshot &other) const {
    if (corners.size() != other.corners.size() || mitres != other.mitres) return false;
    for (size_t i = 0; i < corners.size(); i++)
      for (int k = 0; k < 4; k++)
        if (std::fabs(corners[i][k].x - other.corners[i][k].x) > 1e-12 ||
            std::fabs(corners[i][k].y - other.corners[i][k].y) > 1e-12)
          return false;
    return true;
  }
};

Snapshot snapshot(const std::vector<Wall *> &walls, size_t count) {
  Snapshot s;
  for (size_t i = 0; i < count; i++) {
    s.corners.push_back({});
    for (const Vector &c : walls[i]->corners) s.corners.back().push_back({c.x, c.y});
    s.mitres.push_back({double(walls[i]->startMitre), double(walls[i]->endMitre)});
  }
  return s;
}

class WallJunctionTable : public FloorTest, public ::testing::WithParamInterface<JunctionCase> {};

TEST_P(WallJunctionTable, MitresAndTakesApart) {
  const JunctionCase &c = GetParam();
  std::vector<Wall *> walls;
  std::vector<Snapshot> before;  // before[k]: the floor with the first k walls
  for (const WallSpec &s : c.walls) {
    before.push_back(snapshot(walls, walls.size()));
    walls.push_back(wall(s.x0, s.y0, s.x1, s.y1, construction(s.thickness), s.justification));
    EXPECT_SOUND();
  }
  EXPECT_EQ(floor->junctions->count, c.junctions);

  Junction *junction = nullptr;
  Vector at{c.at.x, c.at.y, 0, 1};
  for (ListNode *node = floor->junctions->first; node; node = node->next)
    if (!kwCompareVectors(&static_cast<Junction *>(node->item)->point, &at))
      junction = static_cast<Junction *>(node->item);
  ASSERT_NE(junction, nullptr);

  ASSERT_EQ(junction->members->count, c.members.size());
  uint32_t i = 0;
  for (int index : c.members) EXPECT_EQ(mmNthItem(junction->members, i++), walls[index]);
  EXPECT_EQ(junction->size, 3.0);

  std::vector<Vector> outline = kvPolylinePoints(junction->outline);
  ASSERT_EQ(outline.size(), c.outline.size());
  for (size_t k = 0; k < outline.size(); k++)
    EXPECT_TRUE(kvNear(outline[k], c.outline[k].x, c.outline[k].y)) << "outline point " << k;
  EXPECT_NEAR(kwPolygonArea(junction->outline), c.outlineArea, 1e-12);

  for (size_t w = 0; w < walls.size(); w++) {
    EXPECT_NEAR(std::fabs(kvPolygonArea(walls[w]->corners, 4)), c.areas[w], 1e-12) << "wall " << w;
    EXPECT_EQ(walls[w]->startMitre, c.mitres[w].x) << "wall " << w;
    EXPECT_EQ(walls[w]->endMitre, c.mitres[w].y) << "wall " << w;
  }

  // Taking the walls out again, newest first, gives back each smaller
  // configuration exactly, down to a floor without junctions.
  while (!walls.empty()) {
    Wall *last = walls.back();
    remove(last);
    walls.pop_back();
    EXPECT_EQ(last->startJunction, nullptr);
    EXPECT_EQ(last->endJunction, nullptr);
    vlFreeWall(last);
    EXPECT_SOUND();
    EXPECT_TRUE(snapshot(walls, walls.size()) == before[walls.size()])
        << "after taking out wall " << walls.size();
  }
  EXPECT_EQ(floor->junctions->count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Configurations, WallJunctionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JunctionCase> &info) {
                           std::string name;
                           for (const char *p = info.param.name; *p; p++)
                             if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The mitred outlines and the junction polygon tile the plan of the walls:
// without overlap or gap their areas add up to the area the walls cover.
TEST_F(FloorTest, MitredCrossTilesThePlan) {
  Composite *c = construction(0.2);
  Wall *walls[] = {wall(0, 0, 4, 0, c), wall(0, 0, 0, 3, c), wall(0, 0, -4, 0, c),
                   wall(0, 0, 0, -3, c)};
  double total = 0;
  for (Wall *w : walls) total += kvPolygonArea(w->corners, 4);
  Junction *junction = static_cast<Junction *>(floor->junctions->first->item);
  total += kwPolygonArea(junction->outline);
  EXPECT_NEAR(total, 0.8 + 0.6 + 0.8 + 0.6, 1e-12);  // the four pinwheel strips
  EXPECT_SOUND();
}

// A third wall at the angle of a member goes after it; the junction keeps
// the largest wall height.
TEST_F(FloorTest, EqualAnglesKeepTheirOrderAndWallsKeepTheLargestHeight) {
  Composite *c = construction(0.2);
  Wall *a = wall(0, 0, 4, 0, c);
  Wall *b = wall(0, 0, 0, 3, c);
  Wall *again = wall(0, 0, 2, 0, c);
  Junction *junction = a->startJunction;
  ASSERT_NE(junction, nullptr);
  EXPECT_EQ(mmNthItem(junction->members, 0), a);
  EXPECT_EQ(mmNthItem(junction->members, 1), again);
  EXPECT_EQ(mmNthItem(junction->members, 2), b);
  EXPECT_EQ(junction->size, 3.0);
  a->height = 2.5;
  again->height = 2.5;
  b->height = 3.5;
  vlMitreJunctionWalls(junction);
  EXPECT_EQ(junction->size, 3.5);
  b->height = 2.0;
  vlMitreJunctionWalls(junction);
  EXPECT_EQ(junction->size, 2.5);
  EXPECT_SOUND();
}

// Beams: mitred when centred; a beam of another alignment is joined but keeps
// its placed corners, and the junction keeps the smallest beam height.
TEST_F(FloorTest, BeamJunctions) {
  Composite *c = construction(0.3);
  Beam *east = beam(0, 0, 5, 0, c, 1, 0.5);
  Beam *north = beam(0, 0, 0, 4, c, 1, 0.3);
  Junction *junction = east->startJunction;
  ASSERT_NE(junction, nullptr);
  EXPECT_EQ(north->startJunction, junction);
  EXPECT_EQ(junction->size, 0.3);
  std::vector<Vector> outline = kvPolylinePoints(junction->outline);
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_TRUE(kvNear(outline[0], 0.15, 0.15));
  EXPECT_TRUE(kvNear(outline[1], -0.15, -0.15));
  EXPECT_TRUE(kvNear(east->corners[0], -0.15, -0.15));
  EXPECT_TRUE(kvNear(east->corners[3], 0.15, 0.15));
  EXPECT_TRUE(kvNear(north->corners[0], 0.15, 0.15));
  EXPECT_TRUE(kvNear(north->corners[3], -0.15, -0.15));
  EXPECT_SOUND();

  Beam *west = beam(0, 0, -3, 0, c, 0, 0.4);
  ASSERT_EQ(junction->members->count, 3u);
  EXPECT_EQ(mmNthItem(junction->members, 2), west);
  Vector placed[4];
  vlPlacedCorners(west, placed);
  for (int k = 0; k < 4; k++) EXPECT_TRUE(kvNear(west->corners[k], placed[k].x, placed[k].y));
  EXPECT_EQ(west->startMitre, 0);
  // The pair east-north is still mitred; the pairs with the west beam are not.
  outline = kvPolylinePoints(junction->outline);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_TRUE(kvNear(outline[0], 0.15, 0.15));
  EXPECT_TRUE(kvNear(east->corners[0], 0, -0.15));
  EXPECT_EQ(junction->size, 0.3);
  EXPECT_SOUND();

  // Walls never join beams, even end to end.
  wall(0, 0, 0, -3, construction(0.2));
  EXPECT_EQ(junction->members->count, 3u);
  EXPECT_EQ(floor->junctions->count, 1u);
  EXPECT_SOUND();

  vlDisconnectBeam(west);
  vlDisconnectBeam(north);
  EXPECT_EQ(floor->junctions->count, 0u);
  EXPECT_EQ(east->startJunction, nullptr);
  EXPECT_TRUE(kvNear(east->corners[0], 0, -0.15));
  EXPECT_TRUE(kvNear(east->corners[3], 0, 0.15));
  vlUnlinkBeam(west);
  vlUnlinkBeam(north);
  vlFreeBeam(west);
  vlFreeBeam(north);
  EXPECT_SOUND();
}

// Random walls on a 3 x 3 grid of points (every junction shape, equal
// angles, duplicates and walls of length 0 arise), with random thicknesses
// and justifications, added and taken out at random: the document stays
// sound, and what remains is mitred exactly as the same walls built afresh,
// in the same order, on an empty floor.
TEST_F(FloorTest, RandomEditsMitreAsAFreshBuild) {
  std::mt19937 random(20261212);
  auto coordinate = [&] { return double(std::uniform_int_distribution<int>(0, 2)(random)) * 2; };
  Composite *constructions[] = {construction(0.2), construction(0.3), construction({})};
  std::vector<Wall *> walls;
  for (int step = 0; step < 400; step++) {
    if (walls.size() > 3 && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
      size_t i = std::uniform_int_distribution<size_t>(0, walls.size() - 1)(random);
      remove(walls[i]);
      vlFreeWall(walls[i]);
      walls.erase(walls.begin() + i);
    } else {
      walls.push_back(wall(coordinate(), coordinate(), coordinate(), coordinate(),
                           constructions[std::uniform_int_distribution<int>(0, 2)(random)],
                           std::uniform_int_distribution<int>(0, 2)(random)));
    }
    ASSERT_EQ(vlCheckDocument(), 1) << "step " << step << ": " << vlDocumentFault();
  }

  Floor *fresh = newFloor(3);
  for (ListNode *node = floor->walls->first; node; node = node->next) {
    Wall *w = static_cast<Wall *>(node->item);
    wall(w->start.x, w->start.y, w->end.x, w->end.y, w->composite, w->justification, fresh);
  }
  ASSERT_EQ(fresh->walls->count, floor->walls->count);
  EXPECT_EQ(fresh->junctions->count, floor->junctions->count);
  for (ListNode *a = floor->walls->first, *b = fresh->walls->first; a; a = a->next, b = b->next) {
    Wall *edited = static_cast<Wall *>(a->item), *built = static_cast<Wall *>(b->item);
    for (int k = 0; k < 4; k++)
      EXPECT_TRUE(kvNear(edited->corners[k], built->corners[k].x, built->corners[k].y))
          << "wall " << edited->id << " corner " << k;
    EXPECT_EQ(edited->startMitre, built->startMitre) << "wall " << edited->id;
    EXPECT_EQ(edited->endMitre, built->endMitre) << "wall " << edited->id;
    EXPECT_EQ(edited->startJunction == nullptr, built->startJunction == nullptr);
    EXPECT_EQ(edited->endJunction == nullptr, built->endJunction == nullptr);
    for (auto [x, y] : {std::pair{edited->startJunction, built->startJunction},
                        std::pair{edited->endJunction, built->endJunction}}) {
      if (!x || !y) continue;
      std::vector<Vector> p = kvPolylinePoints(x->outline), q = kvPolylinePoints(y->outline);
      ASSERT_EQ(p.size(), q.size());
      for (size_t k = 0; k < p.size(); k++) EXPECT_TRUE(kvNear(p[k], q[k].x, q[k].y));
      EXPECT_EQ(x->size, y->size);
    }
  }
  EXPECT_SOUND();
}

// A junction that cannot be made (allocation failure) leaves the walls as
// placed, unjoined, and the floor without a half-made junction.
TEST_F(FloorTest, JoiningSurvivesAllocationFailure) {
  Composite *c = construction(0.2);
  Wall *a = wall(0, 0, 4, 0, c);
  for (uint32_t n = 1; n < 20; n++) {
    Wall *b = vlNewWall();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(vlRegisterObject(b), 1);
    b->floor = floor;
    b->composite = c;
    Vector p{0, 0, 0, 1}, q{0, 3, 0, 1};
    vlPlaceWall(b, &p, &q);
    vlLinkWall(b);
    mmFailAllocation(n);
    vlJoinWall(b);
    mmFailAllocation(0);
    EXPECT_SOUND() << "failing allocation " << n;
    remove(b);
    vlFreeWall(b);
    EXPECT_EQ(floor->junctions->count, 0u);
    EXPECT_EQ(a->startJunction, nullptr);
    EXPECT_TRUE(kvNear(a->corners[0], 0, 0));
    EXPECT_TRUE(kvNear(a->corners[3], 0, 0.2));
  }
}

}  // namespace

namespace {

// Joining through the hashed ends of the members before (floor copies and
// the reader) makes the junctions that joining each wall by a walk of the
// floor makes: the same members in the same order, the same corners, mitre
// states and outlines, also where ends are chained within the tolerance.
TEST_F(FloorTest, HashedJoinsMatchTheWalk) {
  std::mt19937 random(1217);
  const double offsets[] = {0, 6e-11, 1.2e-10};
  auto coordinate = [&] {
    return 2.0 * std::uniform_int_distribution<int>(0, 3)(random) +
           offsets[std::uniform_int_distribution<int>(0, 2)(random)];
  };
  Composite *constructions[] = {construction(0.2), construction(0.3)};
  for (int i = 0; i < 300; i++)
    wall(coordinate(), coordinate(), coordinate(), coordinate(),
         constructions[std::uniform_int_distribution<int>(0, 1)(random)],
         std::uniform_int_distribution<int>(0, 2)(random));
  Floor *copy = vlCopyFloor(floor);
  ASSERT_NE(copy, nullptr);
  keep(copy);
  ASSERT_EQ(copy->walls->count, floor->walls->count);
  EXPECT_EQ(copy->junctions->count, floor->junctions->count);
  std::vector<Wall *> walked, hashed;
  for (ListNode *n = floor->walls->first; n; n = n->next) walked.push_back(static_cast<Wall *>(n->item));
  for (ListNode *n = copy->walls->first; n; n = n->next) hashed.push_back(static_cast<Wall *>(n->item));
  // A junction as the list positions of its members, in member order.
  auto members = [](const Junction *j, const std::vector<Wall *> &walls) {
    std::vector<size_t> at;
    if (!j) return at;
    for (ListNode *n = j->members->first; n; n = n->next)
      at.push_back(std::find(walls.begin(), walls.end(), n->item) - walls.begin());
    return at;
  };
  for (size_t i = 0; i < walked.size(); i++) {
    SCOPED_TRACE(i);
    const Wall *a = walked[i], *b = hashed[i];
    EXPECT_EQ(members(a->startJunction, walked), members(b->startJunction, hashed));
    EXPECT_EQ(members(a->endJunction, walked), members(b->endJunction, hashed));
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(a->corners[k].x, b->corners[k].x);
      EXPECT_EQ(a->corners[k].y, b->corners[k].y);
    }
    EXPECT_EQ(a->startMitre, b->startMitre);
    EXPECT_EQ(a->endMitre, b->endMitre);
  }
  EXPECT_SOUND();
}

}  // namespace

namespace {

// A wall joins the end that a walk of its floor list would find first, also
// when the floor's ends are found by place: among two unjoined walls ending
// at the point the one earlier in the list, and never a wall that has left
// the list (unlinked, as a deletion leaves it for its undo) or moved away
// from the point since it was joined.
TEST_F(FloorTest, JoinsFindTheFirstEndInListOrderAndNoneThatLeft) {
  const struct {
    const char *name;
    bool secondFirst;  // the second loose wall comes first in the list
    bool unlinkFirst;  // the first loose wall leaves the list before the join
    bool moveFirst;    // the first loose wall is placed elsewhere (not joined again)
    int joined;        // the loose wall the new one joins
  } cases[] = {
      {"the first of two in the list", false, false, false, 0},
      {"the first of two, taken in the other order", true, false, false, 1},
      {"one of them unlinked", false, true, false, 1},
      {"one of them moved away", false, false, true, 1},
  };
  Composite *c = construction(0.2);
  double level = 3;
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Floor *on = newFloor(level += 3);
    // An indexed floor: a wall already joined by place.
    wall(20, 20, 24, 20, c, 0, on);
    // Two walls ending at the origin, linked without joining.
    Wall *loose[2];
    for (int i = 0; i < 2; i++) {
      loose[i] = vlNewWall();
      ASSERT_EQ(vlRegisterObject(loose[i]), 1);
      loose[i]->floor = on;
      loose[i]->composite = c;
      Vector a{0, 0, 0, 1}, b{i == 0 ? 4.0 : -4.0, 0, 0, 1};
      vlPlaceWall(loose[i], &a, &b);
    }
    vlLinkWall(loose[k.secondFirst ? 1 : 0]);
    vlLinkWall(loose[k.secondFirst ? 0 : 1]);
    if (k.unlinkFirst) vlUnlinkWall(loose[0]);
    if (k.moveFirst) {
      Vector a{8, 8, 0, 1}, b{12, 8, 0, 1};
      vlPlaceWall(loose[0], &a, &b);
    }
    Wall *w = wall(0, 0, 0, 3, c, 0, on);
    for (int i = 0; i < 2; i++) {
      const bool expected = k.joined == i;
      EXPECT_EQ(loose[i]->startJunction != nullptr, expected) << "loose wall " << i;
      if (expected) EXPECT_EQ(loose[i]->startJunction, w->startJunction);
    }
    if (k.unlinkFirst) vlFreeWall(loose[0]);  // out of every list
  }
  EXPECT_SOUND();
}

}  // namespace
