// Booleans of a small box with a long wall of many holes, whose faces are
// fans of long slivers from the wall's far corners to every hole: the faces
// the box cannot reach pass through the operation as they are, and the
// results must still be closed, with the exact volumes of the boxes'
// overlaps, wherever the box lies (through the wall past the last hole,
// across the slivers, inside the wall, flush with its faces, a hair from a
// hole, touching a corner, beside it).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

constexpr int kHoles = 12;
constexpr double kLength = 1.25 * (kHoles + 1), kThickness = 0.3, kHeight = 3;

struct Box {
  std::array<double, 3> low, high;
  double volume() const { return (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]); }
};

Box overlap(const Box& a, const Box& b) {
  Box o;
  for (int i = 0; i < 3; ++i) {
    o.low[i] = std::max(a.low[i], b.low[i]);
    o.high[i] = std::max(o.low[i], std::min(a.high[i], b.high[i]));
  }
  return o;
}

Solid* solidOf(const Box& b) {
  Solid* s = kwNewBox(b.high[0] - b.low[0], b.high[1] - b.low[1], b.high[2] - b.low[2], 0);
  kwTranslateSolid(s, b.low[0], b.low[1], b.low[2]);
  return s;
}

const Box kWall{{0, 0, 0}, {kLength, kThickness, kHeight}};
Box hole(int k) { return Box{{0.3 + 1.25 * k, -0.1, 0.9}, {0.9 + 1.25 * k, 0.4, 2.1}}; }

// The wall with its holes cut one by one from the body kept as read, as a
// wall's windows are put in.
Solid* wallWithHoles() {
  SolidMesh body, next;
  SolidPtr bare(solidOf(kWall));
  kwReadSolidMesh(bare.s, &body);
  for (int k = 0; k < kHoles; ++k) {
    SolidPtr cutter(solidOf(hole(k)));
    if (!kwSubtractFromRead(body, cutter.s, &next)) return nullptr;
    std::swap(body, next);
  }
  return kwSolidOfRead(body, KW_SUBTRACTION);
}

// The volume of the box within the wall with its holes.
double inside(const Box& b) {
  const Box inWall = overlap(b, kWall);
  double volume = inWall.volume();
  for (int k = 0; k < kHoles; ++k) volume -= overlap(inWall, hole(k)).volume();
  return volume;
}

struct Case {
  const char* name;
  Box box;
  // Copies of the box, each `step` further along the wall, make one solid
  // of separate parts (each part's winding count casts a ray of its own).
  int copies = 1;
  double step = 0;
};

// The parts of the case's solid.
std::vector<Box> partsOf(const Case& c) {
  std::vector<Box> parts;
  for (int k = 0; k < c.copies; ++k)
    parts.push_back(Box{{c.box.low[0] + k * c.step, c.box.low[1], c.box.low[2]},
                        {c.box.high[0] + k * c.step, c.box.high[1], c.box.high[2]}});
  return parts;
}

Solid* solidOf(const Case& c) {
  Solid* all = nullptr;
  for (const Box& part : partsOf(c)) {
    Solid* next = solidOf(part);
    if (all) {
      Solid* both = kwUnionSolids(all, next);
      kwFreeSolid(all);
      kwFreeSolid(next);
      next = both;
    }
    all = next;
  }
  return all;
}

const double kLast = 0.3 + 1.25 * kHoles;  // where a hole after the last would start
const double kHoleEnd = 0.9 + 1.25 * 5;     // the far side of the sixth hole

const Case kCases[] = {
    {"a window past the last hole", {{kLast, -0.1, 0.9}, {kLast + 0.6, 0.4, 2.1}}},
    {"a slot along the top across the slivers", {{2.0, -0.1, 2.4}, {14.0, 0.4, 2.6}}},
    {"a slot across the holes", {{1.0, -0.1, 1.4}, {3.0, 0.4, 1.6}}},
    {"a void inside the wall", {{10.0, 0.1, 0.3}, {10.2, 0.2, 0.5}}},
    {"eight voids inside the wall", {{9.0, 0.1, 0.3}, {9.2, 0.2, 0.5}}, 8, 0.3},
    {"flush with the wall's top and faces", {{12.0, 0, 2.5}, {15.0, kThickness, kHeight}}},
    {"a hair beside a hole's side", {{kHoleEnd + 1e-9, -0.1, 1.0}, {kHoleEnd + 0.2, 0.4, 1.5}}},
    {"within the rounding of a hole's side", {{kHoleEnd + 1e-15, -0.1, 1.0}, {kHoleEnd + 0.2, 0.4, 1.5}}},
    {"touching the wall's far corner", {{kLength, kThickness, kHeight}, {kLength + 1, 1, 4}}},
    {"beside the wall", {{5, 1, 0}, {6, 2, 1}}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BooleanApart : public ::testing::TestWithParam<Case> {};

TEST_P(BooleanApart, ResultsAreClosedWithTheOverlapsVolumes) {
  const Case& c = GetParam();
  SolidPtr wall(wallWithHoles());
  ASSERT_NE(wall.s, nullptr);
  const double wallVolume = inside(kWall);
  ASSERT_NEAR(kwSolidVolume(wall.s), wallVolume, 1e-9);
  SolidPtr box(solidOf(c));
  ASSERT_NE(box.s, nullptr);
  double both = 0, boxVolume = 0;
  for (const Box& part : partsOf(c)) {
    both += inside(part);
    boxVolume += part.volume();
  }
  const struct {
    const char* name;
    Solid* (*operation)(const Solid*, const Solid*);
    double volume;
  } operations[] = {{"union", kwUnionSolids, wallVolume + boxVolume - both},
                    {"difference", kwSubtractSolids, wallVolume - both},
                    {"intersection", kwIntersectSolids, both}};
  for (const auto& o : operations) {
    SCOPED_TRACE(o.name);
    SolidPtr result(o.operation(wall.s, box.s));
    ASSERT_NE(result.s, nullptr);
    EXPECT_TRUE(SolidIsSound(result.s, KW_CHECK_SHARED_EDGES | KW_CHECK_ALLOW_EMPTY));
    EXPECT_NEAR(kwSolidVolume(result.s), o.volume, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, BooleanApart, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
