// A window flush with both faces of a wall, cut with wall and window turned
// alike: the cutter's faces lie a rounding off the wall's, and the opening
// must still be open (the wall's face across it taken away), as it is when
// neither is turned.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/matrix.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

Solid* turnedBox(double x0, double y0, double z0, double x1, double y1, double z1, double turn, double offset) {
  Solid* s = kwNewBox(x1 - x0, y1 - y0, z1 - z0, 0);
  kwTranslateSolid(s, x0, y0, z0);
  if (turn != 0) {
    Matrix m;
    kwRotationMatrix(&m, 0, 0, turn);
    kwTransformSolid(s, &m);
  }
  kwTranslateSolid(s, offset, offset, 0);
  return s;
}

double surfaceArea(const SolidMesh& m) {
  double area = 0;
  for (const auto& f : m.faces) {
    const Vector &p = m.points[f[0]], &q = m.points[f[1]], &r = m.points[f[2]];
    const double u[3] = {q.x - p.x, q.y - p.y, q.z - p.z}, v[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  }
  return area;
}

struct Turned {
  const char* name;
  double turn, offset;
};

class FlushWindowTurned : public ::testing::TestWithParam<Turned> {};

// Open, the wall 30 x 0.3 x 3 (199.8) loses 0.35 x 1.1 from each face and
// gains the opening's four sides: 199.8 - 0.77 + 0.87 = 199.9. A film left
// across the opening (the wall's face and the cutter's face reversed, a
// rounding apart) would add twice the opening's area on that side (200.67
// turned by 0.3, 201.055 turned and at 1e6).
TEST_P(FlushWindowTurned, LeavesNoFilmAcrossTheOpening) {
  const Turned& t = GetParam();
  SolidPtr wall(turnedBox(0, 0, 0, 30, 0.3, 3, t.turn, t.offset));
  SolidPtr window(turnedBox(0.85, 0, 1, 1.2, 0.3, 2.1, t.turn, t.offset));
  SolidMesh body, cut;
  kwReadSolidMesh(wall.s, &body);
  ASSERT_TRUE(kwSubtractFromRead(body, window.s, &cut));
  EXPECT_NEAR(surfaceArea(cut), 199.9, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Walls, FlushWindowTurned,
                         ::testing::Values(Turned{"at_the_origin", 0, 0}, Turned{"turned", 0.3, 0},
                                           Turned{"turned_at_1e6", 0.7, 1e6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
