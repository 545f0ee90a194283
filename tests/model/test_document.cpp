// The document root's view-transform helpers and the document checker.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/floor.h"
#include "tests/model/document_fixture.h"

namespace {

// Prints the failing row and column as two digits, so 01 means row 0, column 1; the tolerance of
// 1e-12 leaves room for the rounding of a matrix multiplied by its computed inverse.
void expectIdentity(const Matrix &m) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) EXPECT_NEAR(m.m[r][c], r == c ? 1.0 : 0.0, 1e-12) << r << c;
}

// Compares exactly, without a tolerance, so it tells an untouched matrix from one that was
// rewritten; an element that is NaN makes it false even against itself.
bool sameMatrix(const Matrix &a, const Matrix &b) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

using ViewTransforms = DocumentTest;

// Each view kind edits its own pair, and only that one.
TEST_F(ViewTransforms, ViewKindChoosesThePair) {
  struct Row {
    int32_t viewKind;
    int32_t pair;  // -1: nothing changes
  };
  const Row rows[] = {
      {1, vlPlanTransform},          {2, vlElevationTransform},
      {0x10, vlScheduleTransform},   {0x800000, vlCriteriaTransform},
      {0x200, vlPresentationTransform}, {4, -1},
      {0x80, -1},                    {0, -1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.viewKind);
    Document *d = vlVelor;
    // The rows share one document, so the pairs are set back first; otherwise the change made by
    // an earlier row would count as a change in this one.
    for (auto &pair : d->viewTransforms) pair[0] = pair[1] = Matrix();
    d->viewKind = row.viewKind;
    EXPECT_EQ(vlViewTransformIndex(row.viewKind), row.pair);
    vlScaleViewTransform(Vector{2, 3, 4, 1});
    vlTranslateViewTransform(Vector{5, 6, 7, 1});
    // For a row whose pair is -1 no index matches, so every pair must still equal the default
    // matrix.
    for (int i = 0; i < vlViewTransformCount; i++) {
      bool changed = !sameMatrix(d->viewTransforms[i][0], Matrix());
      EXPECT_EQ(changed, i == row.pair) << "pair " << i;
    }
  }
}

// new = S x old: the scale applies first, then the old transform; the inverse
// is recomputed each time.
TEST_F(ViewTransforms, NewFactorIsAppliedBeforeTheOldTransform) {
  Document *d = vlVelor;
  d->viewKind = 1;
  Matrix *pair = d->viewTransforms[vlPlanTransform];
  // The expected 12 needs a pair that leaves points in place at the start: x goes 1, 2, 12 and
  // must not be moved again.
  vlTranslateViewTransform(Vector{10, 0, 0, 1});
  vlScaleViewTransform(Vector{2, 2, 2, 1});
  // The point (1, 1, 0) is scaled to (2, 2, 0), then translated to (12, 2, 0).
  Vector p{1, 1, 0, 1};
  kwTransformVector(&p, &pair[0]);
  EXPECT_DOUBLE_EQ(p.x, 12);
  EXPECT_DOUBLE_EQ(p.y, 2);
  Matrix product;
  kwMultiplyMatrices(&product, &pair[0], &pair[1]);
  expectIdentity(product);

  // A factor of 0 is taken as 1, so the view does not collapse.
  vlScaleViewTransform(Vector{0, 0, 0, 1});
  // A fresh point, because kwTransformVector writes its result over its argument; x is again 1 * 2
  // + 10 = 12 if the zero factors changed nothing.
  Vector q{1, 1, 0, 1};
  kwTransformVector(&q, &pair[0]);
  EXPECT_DOUBLE_EQ(q.x, 12);
}

TEST_F(ViewTransforms, NonFiniteFactorLeavesTheViewUsable) {
  Document *d = vlVelor;
  d->viewKind = 0x200;
  // A scale other than the default comes first, so a pair thrown back to the default matrix would
  // also fail the comparison below.
  vlScaleViewTransform(Vector{4, 4, 1, 1});
  Matrix before = d->viewTransforms[vlPresentationTransform][0];
  double nan = std::numeric_limits<double>::quiet_NaN();
  vlScaleViewTransform(Vector{nan, 1, 1, 1});
  vlScaleViewTransform(Vector{INFINITY, 1, 1, 1});
  EXPECT_TRUE(sameMatrix(d->viewTransforms[vlPresentationTransform][0], before));
}

// A plain TEST without the fixture, so no document is created here; the checker answers 1 when
// there is none.
TEST(ViewTransformsWithoutDocument, DoNothing) {
  ASSERT_EQ(vlVelor, nullptr);
  vlScaleViewTransform(Vector{2, 2, 2, 1});
  vlTranslateViewTransform(Vector{1, 1, 1, 1});
  EXPECT_EQ(vlCheckDocument(), 1);
}

// ---- The document checker ---------------------------------------------------------

class DocumentCheck : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    group = newGroup("-", {"Name"});
    // The camera must get id 0, because the first row of FindsEachBrokenInvariant mends the
    // document by writing 0 back.
    camera = newRegistered(vlTypeCamera);
    link(camera, group, {"cam"}, vlVelor->cameras);
    // A whole floor record: the checker walks a floor's element lists.
    floor = vlNewFloor();
    ASSERT_NE(floor, nullptr);
    vlRegisterObject(floor);
    link(floor, group, {"ground"}, vlVelor->floors);
  }
  void TearDown() override {
    // The floor comes from vlNewFloor and is released by its counterpart, before the base teardown
    // ends the document it is linked into.
    vlFreeFloor(floor);
    DocumentTest::TearDown();
  }
  Group *group = nullptr;
  ObjectHeader *camera = nullptr;
  Floor *floor = nullptr;
};

TEST_F(DocumentCheck, SoundDocumentPasses) {
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_STREQ(vlDocumentFault(), "");
}

// Each way of breaking the document is found, and undoing it makes the
// document sound again.
TEST_F(DocumentCheck, FindsEachBrokenInvariant) {
  struct Row {
    const char *what;
    // Each mendIt has to undo its breakIt exactly, since all rows work on the same document one
    // after the other.
    std::function<void()> breakIt, mendIt;
  };
  // Declared outside the table and captured by reference, so the mending lambda removes the very
  // element the breaking one made.
  ObjectHeader *spare = nullptr;
  const Row rows[] = {
      {"object table slot holds another id", [&] { camera->id = 5; }, [&] { camera->id = 0; }},
      {"element in a list but not registered",
       [&] { vlUnregisterObject(floor); },
       [&] { vlRegisterObject(floor); }},
      {"element of the wrong type in a list",
       [&] { mmAppendItem(vlVelor->lights, camera); },
       [&] { mmRemoveItem(vlVelor->lights, camera); }},
      {"element linked twice",
       [&] { mmAppendItem(vlVelor->cameras, camera); },
       [&] { mmRemoveLast(vlVelor->cameras); }},
      {"element missing from its group's records",
       [&] { mmRemoveItem(group->records, floor); },
       [&] { mmAppendItem(group->records, floor); }},
      {"group record that belongs to another group",
       [&] { camera->group = nullptr; },
       [&] { camera->group = group; }},
      {"group record that is not registered",
       [&] {
         // The spare points to the group and stands in its records, so those two links agree and
         // the missing registration is what remains to be found.
         spare = newElement(vlTypeWall);
         spare->group = group;
         mmAppendItem(group->records, spare);
       },
       [&] { mmRemoveItem(group->records, spare); }},
      {"null attribute string",
       [&] { mmAppendItem(floor->attributes, nullptr); },
       [&] { mmRemoveLast(floor->attributes); }},
      {"prototype holding an id",
       [&] { vlVelor->prototypes.camera = reinterpret_cast<Camera *>(camera); },
       [&] { vlVelor->prototypes.camera = nullptr; }},
      {"broken list count",
       [&] { vlVelor->cameras->count++; },
       [&] { vlVelor->cameras->count--; }},
  };
  for (const Row &row : rows) {
    row.breakIt();
    EXPECT_EQ(vlCheckDocument(), 0) << row.what;
    EXPECT_STRNE(vlDocumentFault(), "") << row.what;
    row.mendIt();
    // Passing again shows that the fault came from this row's break and that the next row starts
    // from a sound document.
    EXPECT_EQ(vlCheckDocument(), 1) << row.what << ": " << vlDocumentFault();
  }
}

}  // namespace
