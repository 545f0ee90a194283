// Simplex noise and the ray tracer's octree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/noise.h"
#include "geometry/octree.h"

namespace {

// The unskewed position of a lattice point (i, j, k) of the skewed grid.
void latticePoint(int i, int j, int k, double out[3]) {
  const double s = (i + j + k) / 6.0;
  out[0] = i - s;
  out[1] = j - s;
  out[2] = k - s;
}

TEST(SimplexNoise, IsZeroAtLatticePoints) {
  const int points[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {3, -1, 4}, {-5, -7, -2}, {100, 50, -25}};
  for (const auto& p : points) {
    double x[3];
    latticePoint(p[0], p[1], p[2], x);
    EXPECT_NEAR(kwSimplexNoise(x[0], x[1], x[2]), 0, 1e-12) << p[0] << " " << p[1] << " " << p[2];
  }
}

TEST(SimplexNoise, StaysInRangeAndVaries) {
  srand(7);
  double low = 1, high = -1;
  for (int n = 0; n < 20000; n++) {
    const double x = (rand() / (double)RAND_MAX - 0.5) * 40, y = (rand() / (double)RAND_MAX - 0.5) * 40,
                 z = (rand() / (double)RAND_MAX - 0.5) * 40;
    const double value = kwSimplexNoise(x, y, z);
    ASSERT_TRUE(std::isfinite(value));
    low = std::fmin(low, value);
    high = std::fmax(high, value);
  }
  EXPECT_GE(low, -1.05);
  EXPECT_LE(high, 1.05);
  EXPECT_LT(low, -0.2);  // a real noise, not a constant
  EXPECT_GT(high, 0.2);
}

// The hash reads eight bits of each lattice coordinate, so the noise repeats
// every 256 cells of the skewed grid. A point at negative coordinates gives
// the value of the same point moved 256 cells up only when its cell is found
// by a true floor (truncation towards zero picks the wrong cell there).
TEST(SimplexNoise, NegativeCoordinatesUseTheCellBelow) {
  double shift[3];
  latticePoint(256, 256, 256, shift);
  const double points[][3] = {{-0.3, 0.2, 0.1}, {-2.5, -0.5, -0.25}, {-7.1, -3.3, -0.9}, {0.4, -3, -0.7}};
  for (const auto& p : points) {
    const double value = kwSimplexNoise(p[0], p[1], p[2]);
    EXPECT_NEAR(value, kwSimplexNoise(p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]), 1e-9);
    EXPECT_NE(value, 0);
  }
  // Along a line through negative space neighbouring samples stay close: the
  // noise is smooth but for the small steps of its 0.6 kernel radius.
  double previous = kwSimplexNoise(-3, -2.2, -1.1);
  for (int n = 1; n <= 6000; n++) {
    const double t = n * 1e-3;
    const double value = kwSimplexNoise(-3 + t, -2.2 + 0.7 * t, -1.1 + 0.3 * t);
    ASSERT_NEAR(value, previous, 0.02) << t;
    previous = value;
  }
}

TEST(SimplexNoise, HugeAndNonFiniteInputsGiveAFiniteValue) {
  const double inputs[] = {1e300, -1e300, INFINITY, -INFINITY, NAN};
  for (double x : inputs) EXPECT_TRUE(std::isfinite(kwSimplexNoise(x, 0.5, 0.25))) << x;
}

Bounds box(double x0, double y0, double z0, double x1, double y1, double z1) {
  Bounds b;
  b.minimum = Vector{x0, y0, z0, 1};
  b.maximum = Vector{x1, y1, z1, 1};
  return b;
}

int countNodes(const OctreeNode* node) {
  int n = 1;
  if (node->subdivided)
    for (const OctreeNode* child : node->children) n += countNodes(child);
  return n;
}

struct OctreeFixture : ::testing::Test {
  OctreeNode* root = nullptr;
  void SetUp() override {
    root = kwNewOctree();
    ASSERT_NE(root, nullptr);
    root->bounds = box(0, 0, 0, 8, 8, 8);
  }
  void TearDown() override { kwFreeOctree(root); }
};

TEST_F(OctreeFixture, SubdivisionMakesTheFixedDepthOnce) {
  EXPECT_EQ(kwSubdivideOctree(root, 3), 1);
  EXPECT_EQ(countNodes(root), 1 + 8 + 64 + 512);
  // Again, or with depth 0: nothing changes.
  kwSubdivideOctree(root, 3);
  kwSubdivideOctree(root->children[0], 0);
  EXPECT_EQ(countNodes(root), 1 + 8 + 64 + 512);
  // Octant order: lower half first, counter-clockwise from low x low y.
  const double expected[8][3] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                 {0, 0, 4}, {4, 0, 4}, {4, 4, 4}, {0, 4, 4}};
  for (int n = 0; n < 8; n++) {
    EXPECT_EQ(root->children[n]->parent, root);
    EXPECT_EQ(root->children[n]->bounds.minimum.x, expected[n][0]) << n;
    EXPECT_EQ(root->children[n]->bounds.minimum.y, expected[n][1]) << n;
    EXPECT_EQ(root->children[n]->bounds.minimum.z, expected[n][2]) << n;
    EXPECT_EQ(root->children[n]->bounds.maximum.x, expected[n][0] + 4) << n;
  }
}

TEST_F(OctreeFixture, LeafSearchNeedsStrictContainment) {
  kwSubdivideOctree(root, 3);
  struct Case {
    Bounds b;
    int depth;
  } cases[] = {
      {box(0.2, 0.2, 0.2, 0.8, 0.8, 0.8), 3},  // inside a deepest leaf
      {box(3.9, 0.2, 0.2, 4.1, 0.8, 0.8), 0},  // straddles the root's centre plane
      {box(4, 4, 4, 5, 5, 5), 0},              // lies on the centre plane: stays up
      {box(4.5, 4.5, 4.5, 5.5, 5.5, 5.5), 2},  // across a level-2 split
      {box(0, 0.2, 0.2, 0.5, 0.5, 0.5), 0},    // touches the root's own side
  };
  for (const Case& c : cases) {
    OctreeNode* leaf = kwFindOctreeLeaf(root, &c.b);
    int depth = 0;
    for (OctreeNode* n = leaf; n->parent; n = n->parent) depth++;
    EXPECT_EQ(depth, c.depth) << c.b.minimum.x;
  }
}

TEST_F(OctreeFixture, RayCollectsOnlyNodesWithObjectsInPreOrder) {
  kwSubdivideOctree(root, 2);
  int objects[3];
  OctreeNode* a = root->children[0]->children[0];  // 0..2 in every axis
  OctreeNode* b = root->children[1];               // x 4..8, y 0..4, z 0..4
  OctreeNode* c = root->children[6];               // the upper far quadrant
  mmAppendItem(a->objects, &objects[0]);
  mmAppendItem(b->objects, &objects[1]);
  mmAppendItem(c->objects, &objects[2]);
  List* list = mmNewList(mmCompareAddresses, nullptr);
  Line ray;
  ray.point = Vector{-1, 1, 1, 1};
  ray.direction = Vector{1, 1e-10, 1e-10, 1};  // along x through a and b
  kwCollectOctreeNodes(list, &ray, root);
  ASSERT_EQ(list->count, 2u);
  EXPECT_EQ(mmNthItem(list, 0), a);
  EXPECT_EQ(mmNthItem(list, 1), b);
  mmClearList(list);
  ray.point = Vector{-1, -1, 20, 1};  // misses the root box
  kwCollectOctreeNodes(list, &ray, root);
  EXPECT_EQ(list->count, 0u);
  mmAppendItem(root->objects, &objects[0]);  // a parent before its children
  ray.point = Vector{-1, 1, 1, 1};
  kwCollectOctreeNodes(list, &ray, root);
  ASSERT_EQ(list->count, 3u);
  EXPECT_EQ(mmNthItem(list, 0), root);
  mmFreeList(list);
}

}  // namespace
