// Genetic layout optimisation: the domain, random chromosomes, the layout
// fitness (adjacency, overlap, domain and site), sorting, space relations and
// whole runs in layout and script mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engineering/layout.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"
#include "tests/model/document_fixture.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

// Drives the layout optimiser through the document globals: tests add spaces and site slabs to
// vlVelor, set the domain globals, then either score hand-written genes with fitness() or make a
// whole optimisation with run(). In layout mode each space takes four genes, x, y, width and
// height, in the order in which the spaces were appended. Settings, domain and
// vlVelor->bestChromosome are shared global state, so spaces and domain must be in place before
// anything is scored. SetUp saves the settings it changes and TearDown puts them back before the
// base class finishes.
class LayoutTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // The position in saved_ is the sole link between a value and its setting, so TearDown must
    // read the five entries back in this same order.
    saved_ = {vlDefaultOptimalMode,  vlDefaultGenerationSize, vlDefaultIterationCount,
              vlDefaultChromosomeLength, vlDefaultAlleleCount};
    unit_ = vlDefaultSpaceUnitLength;
    ratio_ = vlDefaultLayoutRatio;
    vlDefaultOptimalMode = 1;
    vlDefaultSpaceUnitLength = 1;
    vlDefaultLayoutRatio = 1.6180339;
    // Remembers the document's own list. Runs put their lists in its place, and freeRunList
    // compares against this pointer so that the original is not freed.
    originalGenerations_ = vlVelor->generations;
    bridge().reset();
  }

  void TearDown() override {
    // Must come before the original list is put back, since the pointer to the last run's list
    // would otherwise be lost. If no run replaced the list, this frees nothing.
    freeRunList(vlVelor->generations);
    vlVelor->generations = originalGenerations_;
    for (ListNode *node = vlVelor->spaces->first; node; node = node->next) vlFreeSpace(node->item);
    // Stays null unless the test called siteSlab. The slabs go first, then the list that leads to
    // them, then the floor that holds the list.
    if (floor_) {
      for (ListNode *node = floor_->slabs->first; node; node = node->next) vlFreeSlab(node->item);
      mmFreeList(floor_->slabs);
      mmDelete(floor_);
    }
    vlDefaultOptimalMode = saved_[0];
    vlDefaultGenerationSize = saved_[1];
    vlDefaultIterationCount = saved_[2];
    vlDefaultChromosomeLength = saved_[3];
    vlDefaultAlleleCount = saved_[4];
    vlDefaultSpaceUnitLength = unit_;
    vlDefaultLayoutRatio = ratio_;
    bridge().reset();
    DocumentTest::TearDown();
  }

  // A space of the given area appended to Document.spaces, with its relations
  // to the spaces before it (nearest first).
  Space *space(double area, std::vector<int32_t> relations = {}) {
    Space *s = vlNewSpace();
    EXPECT_NE(s, nullptr);
    s->area = area;
    for (int32_t r : relations) EXPECT_EQ(vlAppendSpaceRelation(s, r), 1);
    while (s->relations->count < vlVelor->spaces->count) vlAppendSpaceRelation(s, 0);
    // Appended last, so that the count used for padding above covers the earlier spaces alone: the
    // third space gets two relations, and the first gets none.
    mmAppendItem(vlVelor->spaces, s);
    return s;
  }

  // A selected slab of the current floor with the given outline.
  Slab *siteSlab(std::initializer_list<Vector> corners, bool selected = true) {
    // The floor is made on the first call. Later slabs join the same list in call order, which
    // matters because the domain comes from the first slab that qualifies.
    if (!floor_) {
      floor_ = mmNew<Floor>();
      floor_->slabs = mmNewList(mmCompareAddresses, nullptr);
      vlVelor->currentFloor = floor_;
    }
    Slab *slab = vlNewSlab();
    Polyline *outline = kwNewPolyline();
    // Marks the outline as closed, so callers list each corner once and don't repeat the first one
    // at the end.
    outline->open = 0;
    for (const Vector &corner : corners) kwAppendPolylinePoint(outline, &corner);
    mmAppendItem(slab->region->polylines, outline);
    slab->selected = selected ? 1 : 0;
    mmAppendItem(floor_->slabs, slab);
    return slab;
  }

  // A chromosome with the given genes and its layout fitness.
  double fitness(std::vector<int32_t> genes) {
    // Lives on the stack and borrows the genes of the by-value vector, so neither outlives this
    // call.
    Chromosome c;
    c.genes = genes.data();
    c.length = static_cast<int32_t>(genes.size());
    vlLayoutFitness(&c);
    EXPECT_EQ(vlVelor->bestChromosome, &c);
    // vlLayoutFitness leaves the global pointing at the local chromosome. It is cleared before
    // returning, or it would dangle and a later run could take it as its kept best.
    vlVelor->bestChromosome = nullptr;
    return c.fitness;
  }

  // Sets the domain globals to a free rectangle of x by y cells at the origin.
  static void domain(int32_t x, int32_t y) {
    // These are the globals that vlLayoutFitness works from. Tests with a site fill the same ones
    // through vlLayoutDomain instead.
    dSpacesArea = 0;
    sLayoutBnd = Bounds{};
    iStepX = x;
    iStepY = y;
  }

  // One run; the list of the run before is freed here, as the optimisation
  // tool's transaction would keep and later free it.
  void run() {
    // The old list is freed after the new run, not before: the kept best chromosome may lie in it,
    // and the run starts from that one. If the run does nothing, the pointer is unchanged and
    // nothing is freed.
    List *before = vlVelor->generations;
    vlOptimiseLayout();
    if (before != vlVelor->generations) freeRunList(before);
  }

  void freeRunList(List *list) {
    if (list && list != originalGenerations_) mmFreeList(list);
  }

  // The pointers are borrowed from the generation and are valid until its list is freed, for
  // example by the next run().
  static std::vector<Chromosome *> members(const Generation *g) {
    std::vector<Chromosome *> out;
    for (ListNode *node = g->chromosomes->first; node; node = node->next)
      out.push_back(static_cast<Chromosome *>(node->item));
    return out;
  }

  Floor *floor_ = nullptr;

 private:
  std::vector<int32_t> saved_;
  double unit_ = 1, ratio_ = 1;
  List *originalGenerations_ = nullptr;
};

// ---- Domain and random chromosomes -------------------------------------------------

TEST_F(LayoutTest, DomainWithoutSiteIsAboutThreeTimesTheArea) {
  // The expected counts fit y = sqrt(3 * area / ratio) / unit, rounded, and then x = y * ratio,
  // rounded. For area 100 and unit 1, 13.6 gives 14 and 14 * 1.618 = 22.65 gives 23. A unit of
  // zero or NaN gives no cells.
  struct Row {
    double area, unit;
    int32_t x, y;
  } rows[] = {{10, 1, 6, 4}, {100, 1, 23, 14}, {100, 2, 11, 7}, {0, 1, 0, 0}, {10, 0, 0, 0},
              {10, std::nan(""), 0, 0}};
  for (const Row &row : rows) {
    for (ListNode *node = vlVelor->spaces->first; node; node = node->next) vlFreeSpace(node->item);
    // Emptied as well as freed, because TearDown walks this list and would free the same spaces a
    // second time.
    mmClearList(vlVelor->spaces);
    space(row.area);
    vlDefaultSpaceUnitLength = row.unit;
    // Starts from -1, as do the cell counts, so that an expected 0 proves the value was written.
    double area = -1;
    int32_t x = -1, y = -1;
    Bounds box;
    vlLayoutDomain(&area, &x, &y, &box);
    EXPECT_EQ(area, row.area);
    EXPECT_EQ(x, row.x) << row.area << " " << row.unit;
    EXPECT_EQ(y, row.y) << row.area << " " << row.unit;
    EXPECT_EQ(box.minimum.x, 0);
    if (row.x) {
      EXPECT_DOUBLE_EQ(box.maximum.x, row.unit * row.x);
      EXPECT_DOUBLE_EQ(box.maximum.y, row.unit * row.y);
    }
  }
}

TEST_F(LayoutTest, DomainIsTheFirstSelectedSlabLargerThanTheSpaces) {
  space(30);
  siteSlab({{0, 0, 0, 1}, {100, 0, 0, 1}, {100, 100, 0, 1}}, false);  // not selected
  siteSlab({{0, 0, 0, 1}, {5, 0, 0, 1}, {5, 5, 0, 1}, {0, 5, 0, 1}});  // too small
  // 7.4 by 5.5 is 40.7, more than the 30 needed, so this slab is taken although the one after it
  // is larger.
  siteSlab({{10.2, 20, 0, 1}, {17.6, 20, 0, 1}, {17.6, 25.5, 0, 1}, {10.2, 25.5, 0, 1}});
  siteSlab({{0, 0, 0, 1}, {50, 0, 0, 1}, {50, 50, 0, 1}, {0, 50, 0, 1}});
  double area;
  int32_t x, y;
  Bounds box;
  vlLayoutDomain(&area, &x, &y, &box);
  EXPECT_EQ(area, 30);
  EXPECT_DOUBLE_EQ(box.minimum.x, 10.2);
  EXPECT_DOUBLE_EQ(box.maximum.y, 25.5);
  EXPECT_EQ(x, 7);  // 7.4 cells
  EXPECT_EQ(y, 6);  // 5.5 cells, half away from zero
}

TEST_F(LayoutTest, RandomGenesStayInTheirRanges) {
  space(10);
  space(3);
  domain(6, 4);
  vlDefaultChromosomeLength = 8;
  // The genes are drawn at random, so the ranges are checked over many chromosomes rather than
  // one.
  for (int i = 0; i < 300; i++) {
    Chromosome *c = vlNewChromosome();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->length, 8);
    EXPECT_EQ(c->fitness, 0);
    const int32_t *g = c->genes;
    EXPECT_TRUE(g[0] >= 0 && g[0] <= 5 && g[1] >= 0 && g[1] <= 3);
    // The height follows from the width so that the rectangle covers the area of 10: widths 2, 3
    // and 4 give heights 5, 4 and 3. The upper limit 4 is ceil(sqrt 10).
    EXPECT_TRUE(g[2] >= 2 && g[2] <= 4) << g[2];
    EXPECT_EQ(g[3], static_cast<int32_t>(std::ceil(10.0 / g[2])));
    EXPECT_EQ(g[6], 2);  // area 3: ceil(sqrt 3) = 2
    EXPECT_EQ(g[7], 2);
    vlFreeChromosome(c);
  }

  // Outside layout mode the genes ignore the spaces and run from 0 to the allele count inclusive,
  // so a count of 3 allows four values.
  vlDefaultOptimalMode = 0;
  vlDefaultChromosomeLength = 5;
  vlDefaultAlleleCount = 3;
  for (int i = 0; i < 100; i++) {
    Chromosome *c = vlNewChromosome();
    for (int g = 0; g < 5; g++) EXPECT_TRUE(c->genes[g] >= 0 && c->genes[g] <= 3);
    vlFreeChromosome(c);
  }
  // A negative length is taken as 0 and still gives a chromosome that has to be freed, not a null
  // pointer.
  vlDefaultChromosomeLength = -4;
  Chromosome *empty = vlNewChromosome();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->length, 0);
  vlFreeChromosome(empty);
}

// ---- Fitness ---------------------------------------------------------------------------

TEST_F(LayoutTest, FitnessRewardsAdjacencyAndPunishesOverlapAndLeavingTheDomain) {
  space(4);
  space(4, {2});  // must touch the first
  domain(10, 10);
  // The score starts at 50. With two spaces, a required pair that touches adds 50 * 1/2 and an
  // overlapping pair takes away the same, hence 75 and 25. Each rectangle half outside the domain
  // multiplies the score by a quarter, and a side of 0 makes the whole score 0.
  struct Row {
    const char *what;
    std::vector<int32_t> genes;
    double fitness;
  } rows[] = {
      {"sharing a side", {0, 0, 2, 2, 2, 0, 2, 2}, 75},
      {"overlapping", {0, 0, 2, 2, 1, 1, 2, 2}, 25},
      {"apart", {0, 0, 2, 2, 5, 5, 2, 2}, 50},
      {"touching at a corner only", {0, 0, 2, 2, 2, 2, 2, 2}, 50},
      {"one half outside", {9, 0, 2, 2, 0, 5, 2, 2}, 12.5},
      {"both half outside", {9, 0, 2, 2, 0, 9, 2, 2}, 50.0 / 16},
      {"a width of 0", {0, 0, 0, 2, 5, 5, 2, 2}, 0},
      {"a height of 0 and touching", {0, 0, 2, 0, 2, 0, 2, 2}, 0},
  };
  for (const Row &row : rows) EXPECT_DOUBLE_EQ(fitness(row.genes), row.fitness) << row.what;
}

// The sum is taken left to right: 50 + 50/3 - 100/3 is 33.333333333333336,
// not the 33.33333333333333 of 50 + (50/3 - 100/3).
TEST_F(LayoutTest, FitnessAddsLeftToRight) {
  space(1);
  space(1, {2});     // must touch the first
  space(1, {0, 0});  // lies over both
  domain(10, 10);
  // In one row the spaces cover x 0 to 1, 1 to 2 and 0 to 2. The first two touch as required and
  // the third overlaps both, which makes one contact and two overlaps over three spaces.
  const double f = fitness({0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 2, 1});
  // Compared exactly, because the two orders of addition differ in the last bit and
  // EXPECT_DOUBLE_EQ would accept either.
  EXPECT_EQ(f, 50 + 50.0 * 1 / 3 - 50.0 * 2 / 3);
  EXPECT_NE(f, 50 + (50.0 * 1 / 3 - 50.0 * 2 / 3));
}

TEST_F(LayoutTest, FitnessIsCappedAt100ButHasNoFloor) {
  // Six spaces in a 3 x 2 grid that must all touch: 7 touching pairs.
  for (int i = 0; i < 6; i++) space(1, std::vector<int32_t>(i, 2));
  domain(10, 10);
  // Four contacts along the rows and three between them give 50 + 50 * 7/6 = 108.3, which is cut
  // to 100.
  EXPECT_EQ(fitness({0, 0, 1, 1, 1, 0, 1, 1, 2, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1}), 100);
  // All six on one cell: 15 overlaps.
  std::vector<int32_t> stacked;
  for (int i = 0; i < 6; i++) stacked.insert(stacked.end(), {3, 3, 1, 1});
  // 50 - 125 = -75: the score may go negative, so code that ranks chromosomes can't take 0 as the
  // lowest value.
  EXPECT_DOUBLE_EQ(fitness(stacked), 50 - 50.0 * 15 / 6);
}

TEST_F(LayoutTest, ShortChromosomeIsReadOnlyAsFarAsItGoes) {
  space(4);
  space(4, {2});
  space(4, {2, 2});
  domain(10, 10);
  EXPECT_EQ(fitness({0, 0, 2, 2}), 50);
  // The ninth gene is an incomplete group and is ignored. The divisor is the two spaces that have
  // genes: 50 + 50 * 1/2 = 75, where dividing by all three would give 66.7.
  EXPECT_EQ(fitness({0, 0, 2, 2, 2, 0, 2, 2, 7}), 75);  // the third space lacks genes
  EXPECT_EQ(fitness({}), 50);
}

TEST_F(LayoutTest, SiteOutlineMovedIntoTheLayoutFrame) {
  // An L-shaped site away from the origin; the domain is its bounding box.
  space(4);
  siteSlab({{100, 200, 0, 1}, {110, 200, 0, 1}, {110, 204, 0, 1}, {104, 204, 0, 1}, {104, 210, 0, 1},
            {100, 210, 0, 1}});
  // Writes straight into the globals read by the fitness. Genes then count cells from the corner
  // of the site's box, so x 1, y 1 stands for the point (101, 201).
  vlLayoutDomain(&dSpacesArea, &iStepX, &iStepY, &sLayoutBnd);
  ASSERT_EQ(iStepX, 10);
  ASSERT_EQ(iStepY, 10);
  struct Row {
    const char *what;
    std::vector<int32_t> genes;
    double fitness;
  } rows[] = {
      {"inside the L", {1, 1, 2, 2}, 50},
      {"in the notch of the L", {6, 6, 2, 2}, 0},
      {"crossing the L without a corner in it, half out of the domain", {-1, 5, 12, 1}, 50 * 0.25 * 0.25},
  };
  for (const Row &row : rows) EXPECT_DOUBLE_EQ(fitness(row.genes), row.fitness) << row.what;
}

// ---- Sorting and relations ---------------------------------------------------------------

TEST(LayoutSort, BestFirstWithDuplicatesMarked) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    std::vector<double> fitness;
    std::vector<int> order;  // indexes into fitness, best first
    // Indexed by place in the sorted order, unlike the order column, which holds indexes into
    // fitness. For {7, 7, 3} the mark falls on the second place, which holds the chromosome added
    // first.
    std::vector<int> duplicate;
  } rows[] = {
      {{10, 30, 20}, {1, 2, 0}, {0, 0, 0}},
      {{-5, -1, -3}, {1, 2, 0}, {0, 0, 0}},        // all negative
      {{-2, 4, -8, 0}, {1, 3, 0, 2}, {0, 0, 0, 0}},
      {{7, 7, 3}, {1, 0, 2}, {0, 1, 0}},           // the later equal one first
      {{nan, 1, -1}, {1, 2, 0}, {0, 0, 0}},        // not a number ranks last
      {{5}, {0}, {0}},
      {{}, {}, {}},
  };
  for (const Row &row : rows) {
    Generation *g = vlNewGeneration();
    std::vector<Chromosome *> made;
    for (double f : row.fitness) {
      Chromosome *c = mmNew<Chromosome>();
      c->fitness = f;
      // Set beforehand so that the sort has to clear stale marks as well as set new ones.
      c->duplicate = 1;
      made.push_back(c);
      mmAppendItem(g->chromosomes, c);
    }
    vlSortGeneration(g);
    ASSERT_EQ(g->chromosomes->count, row.order.size());
    ListNode *node = g->chromosomes->first;
    for (size_t i = 0; i < row.order.size(); i++, node = node->next) {
      EXPECT_EQ(node->item, made[row.order[i]]) << i;
      EXPECT_EQ(static_cast<Chromosome *>(node->item)->duplicate, row.duplicate[i]) << i;
    }
    EXPECT_EQ(mmCheckList(g->chromosomes), 1);
    vlFreeGeneration(g);
  }
}

TEST_F(LayoutTest, RelationIsReadFromTheLaterSpace) {
  Space *a = space(1);
  Space *b = space(1, {1});
  Space *c = space(1, {2, 0});  // to b: 2, to a: 0
  Space *d = space(1, {0, 0, 2});
  // The order of the arguments doesn't matter. The row of the later space is read, at the distance
  // between the two: for a and d, three places apart, that is the third entry of d.
  EXPECT_EQ(vlSpaceRelation(a, b), 1);
  EXPECT_EQ(vlSpaceRelation(b, a), 1);
  EXPECT_EQ(vlSpaceRelation(b, c), 2);
  EXPECT_EQ(vlSpaceRelation(c, a), 0);
  EXPECT_EQ(vlSpaceRelation(a, d), 2);
  EXPECT_EQ(vlSpaceRelation(d, d), 0);
  // The last entry of d is its relation to a, the farthest space. Without it the lookup gives 0
  // instead of reading past the end of the row.
  mmRelease(d->relations->last->item);  // a short row, as a damaged file may give
  mmRemoveLast(d->relations);
  EXPECT_EQ(vlSpaceRelation(a, d), 0);
  // Not in Document.spaces, so it has no position to measure from and the relation is 0. It is
  // freed by hand because TearDown frees listed spaces.
  Space *outside = vlNewSpace();
  EXPECT_EQ(vlSpaceRelation(a, outside), 0);
  vlFreeSpace(outside);
}

// ---- Runs --------------------------------------------------------------------------------

TEST_F(LayoutTest, RunMakesSortedGenerationsAndKeepsTheBest) {
  for (int i = 0; i < 4; i++) space(6 + i, std::vector<int32_t>(i, 2));
  vlDefaultGenerationSize = 12;
  vlDefaultIterationCount = 5;
  // Differs on purpose from the 16 genes that four spaces need. The run has to use its own length
  // and then put this setting and the allele count back.
  vlDefaultChromosomeLength = 8;
  vlDefaultAlleleCount = 9;
  srand(11);
  run();
  List *gens = vlVelor->generations;
  ASSERT_EQ(gens->count, 5u);
  for (ListNode *node = gens->first; node; node = node->next) {
    std::vector<Chromosome *> m = members(static_cast<Generation *>(node->item));
    ASSERT_EQ(m.size(), 12u);
    for (size_t i = 1; i < m.size(); i++) EXPECT_GE(m[i - 1]->fitness, m[i]->fitness);
    for (Chromosome *c : m) {
      EXPECT_EQ(c->length, 16);
      EXPECT_LE(c->fitness, 100);
    }
  }
  Generation *last = static_cast<Generation *>(gens->last->item);
  EXPECT_EQ(vlVelor->bestChromosome, last->chromosomes->first->item);
  EXPECT_EQ(vlDefaultChromosomeLength, 8);  // restored
  EXPECT_EQ(vlDefaultAlleleCount, 9);
  // Five generations report in steps of 20, and the last report is 0 in place of 100.
  EXPECT_EQ(bridge().progress, (std::vector<int>{20, 40, 60, 80, 0}));

  // The same stream gives the same run; the next run starts from the best.
  std::vector<int32_t> best(vlVelor->bestChromosome->genes, vlVelor->bestChromosome->genes + 16);
  // The genes and fitness are copied because the next run() frees the list that holds this
  // chromosome.
  double bestFitness = vlVelor->bestChromosome->fitness;
  // Without this the second run would start from the kept best, and the same seed would no longer
  // give the same result.
  vlVelor->bestChromosome = nullptr;
  srand(11);
  run();
  std::vector<int32_t> again(vlVelor->bestChromosome->genes, vlVelor->bestChromosome->genes + 16);
  EXPECT_EQ(again, best);

  // With one iteration the list holds the starting generation alone, which shows that a kept best
  // fills all of its members with copies.
  vlDefaultIterationCount = 1;
  run();
  ASSERT_EQ(vlVelor->generations->count, 1u);
  for (Chromosome *c : members(static_cast<Generation *>(vlVelor->generations->first->item))) {
    EXPECT_EQ(std::vector<int32_t>(c->genes, c->genes + 16), best);
    EXPECT_EQ(c->fitness, bestFitness);
  }
}

TEST_F(LayoutTest, SizesOfZeroOrBelowDoNothing) {
  space(5);
  struct Row {
    int32_t size, iterations;
  } rows[] = {{0, 5}, {-3, 5}, {12, 0}, {12, -1}};
  for (const Row &row : rows) {
    vlDefaultGenerationSize = row.size;
    vlDefaultIterationCount = row.iterations;
    // An unchanged pointer shows that the run stopped before replacing the list. The progress must
    // be empty too, without even the closing 0.
    List *before = vlVelor->generations;
    run();
    EXPECT_EQ(vlVelor->generations, before);
    EXPECT_EQ(vlVelor->bestChromosome, nullptr);
    EXPECT_TRUE(bridge().progress.empty());
  }
}

TEST_F(LayoutTest, OneMemberGenerationAndAKeptBestOfAnotherLengthStillRun) {
  space(5);
  space(7, {2});
  vlDefaultGenerationSize = 1;
  vlDefaultIterationCount = 4;
  // Has 4 genes where two spaces need 8, so the run can't copy it as it is. It lives on the stack
  // and must last until run() has replaced the kept best.
  Chromosome old;  // from a programme of one space
  int32_t genes[4] = {1, 1, 2, 3};
  old.genes = genes;
  old.length = 4;
  vlVelor->bestChromosome = &old;
  run();
  ASSERT_EQ(vlVelor->generations->count, 4u);
  EXPECT_EQ(vlVelor->bestChromosome->length, 8);
  for (ListNode *node = vlVelor->generations->first; node; node = node->next)
    EXPECT_EQ(static_cast<Generation *>(node->item)->chromosomes->count, 1u);
}

TEST_F(LayoutTest, ScriptModeAsksTheDocumentsFitnessProcedure) {
  vlDefaultOptimalMode = 0;
  vlDefaultGenerationSize = 6;
  vlDefaultIterationCount = 3;
  vlDefaultChromosomeLength = 5;
  vlDefaultAlleleCount = 4;
  int nested = 0;
  bridge().evaluate = [&](const char *) {
    // The procedure reads the genes of the chromosome under evaluation and
    // stores a fitness; a run started from inside it does nothing.
    Chromosome *c = vlVelor->bestChromosome;
    // During an evaluation bestChromosome points at the candidate being scored, not at the best so
    // far. This is how the procedure finds its genes and hands back the fitness.
    ASSERT_NE(c, nullptr);
    double sum = 0;
    for (int i = 0; i < c->length; i++) sum += c->genes[i];
    c->fitness = sum;
    List *before = vlVelor->generations;
    // The nested run is tried in the first evaluation alone. The check after it shows that the
    // outer run's list was left as it was.
    if (nested++ == 0) vlOptimiseLayout();
    EXPECT_EQ(vlVelor->generations, before);
  };
  srand(3);
  run();
  // 6 members times 3 generations: each chromosome is scored once per generation.
  EXPECT_EQ(bridge().evaluations.size(), 18u);
  EXPECT_EQ(bridge().evaluations.front(), "(\u0645\u0644\u0627\u0621\u0645\u0629)");
  Chromosome *best = vlVelor->bestChromosome;
  ASSERT_NE(best, nullptr);
  ASSERT_EQ(best->length, 5);
  double sum = 0;
  for (int i = 0; i < 5; i++) {
    EXPECT_TRUE(best->genes[i] >= 0 && best->genes[i] <= 4);
    sum += best->genes[i];
  }
  // The stored fitness must still match the genes beside it, so a copy that took one without the
  // other would fail here.
  EXPECT_EQ(best->fitness, sum);
  // The callback captures locals of this test by reference, so it is removed before they go out of
  // scope.
  bridge().evaluate = nullptr;
}

}  // namespace
