// Solid primitives and operations: what the transcripts cannot show — the
// solids' soundness, the fields that paint, tag and texture write, consumed
// operands left empty in place, and points moved into new cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/palette.h"
#include "tests/script/script_test.h"

namespace {

class SolidPrimitives : public ::testing::Test {
 protected:
  void SetUp() override {
    init_interpreter();
    ASSERT_EQ(vlCreateDocument(0), 1);
    base = vlVelor->solids->count;
  }
  void TearDown() override { vlDestroyDocument(); }
  uint32_t base = 0;
  static Solid *solid(uint32_t index) { return static_cast<Solid *>(mmNthItem(vlVelor->solids, index - 1)); }
  static uint32_t count() { return vlVelor->solids->count; }
};

// Every builder's solid is closed, and the index it answers names it.
TEST_F(SolidPrimitives, EveryBuilderAppendsASoundSolidAndAnswersItsIndex) {
  const wchar_t *builders[] = {
      L"(مكعب)", L"(متوج 2 1 1 0.5)", L"(مخروط)", L"(أسطوانة)", L"(أسطوانة '(1 1 1) '(2 3 4) 0.5 8)",
      L"(حنيرة)", L"(ثماني)", L"(هرم)", L"(منشور)", L"(منشور '(0 0 0) '(1 0 0) '(0 1 0) 1)",
      L"(كرة)", L"(طارة)", L"(أنبوب)", L"(قبو)", L"(قبة)", L"(سهم)",
      L"(تضاريس 4 4 0.5 '((0 0 0) (10 0 0) (10 10 1) (0 10 1)))", L"(صدفة)",
      L"(متسق 1 1 '(0 0 0 1 0 0 1 1 0 0 1 0) '(0 0 2 1 0 2 1 1 2 0 1 2))",
      L"(باثق 2 1 '(0 0 4 0 4 4 0 4) '(1 1 1 3 3 3 3 1))", L"(ملتف 16 1 '(1 0 2 0 2 1 1 1))",
      L"(كرة 1 -7)", L"(مخروط 1 1 99999999999)", L"(طارة 1 -1 0.2 -1)"};
  for (const wchar_t *text : builders) {
    SCOPED_TRACE(&text - builders);
    Cell *result = evaluate(text);
    ASSERT_EQ(show(result), "(" + std::to_string(count()) + ")");
    char problem[256];
    EXPECT_EQ(kwCheckSolid(solid(count()), KW_CHECK_SHARED_EDGES, problem, sizeof problem), 1) << problem;
  }
}

TEST_F(SolidPrimitives, ANonPositiveExtrusionHeightAppendsNothing) {
  EXPECT_EQ(evaluate(L"(باثق -1 1 '(0 0 1 0 1 1 0 1))"), nil_cell);
  EXPECT_EQ(count(), base);
}

// A consumed operand keeps its place with no geometry; the result is sound.
TEST_F(SolidPrimitives, BooleanOperandsStayInTheListEmpty) {
  Cell *r = evaluate(L"(دمج (مكعب) (إزاحة 0.5 0.5 0 (مكعب)) (إزاحة 0 0 0.5 (مكعب)))");
  ASSERT_EQ(show(r), "(" + std::to_string(base + 4) + ")");
  for (uint32_t i = base + 1; i <= base + 3; i++) {
    EXPECT_EQ(solid(i)->faces->count, 0u);
    EXPECT_EQ(solid(i)->coordinates->count, 0u);
  }
  EXPECT_EQ(kwCheckSolid(solid(base + 4)), 1);
  EXPECT_NEAR(kwSolidVolume(solid(base + 4)), 1 + 0.75 + 0.5 * 0.75 + 0.125, 1e-9);
}

// A procedure's own constant list must not change when it moves its points.
TEST_F(SolidPrimitives, TransformsBuildNewPointCellsAndLeaveTheCallersList) {
  evaluate(L"(مكعب)");
  Cell *points = evaluate(L"(state p '((1 2 3) (4 5 6))) p");
  Cell *first = car(points);
  Cell *x = car(first);
  Cell *moved = evaluate(L"(إزاحة 10 0 0 p)");
  EXPECT_EQ(show(moved), "((11 2 3) (14 5 6))");
  EXPECT_EQ(x->number, 1);
  EXPECT_EQ(show(evaluate(L"p")), "((1 2 3) (4 5 6))");
  EXPECT_EQ(show(evaluate(L"(تحاك 2 0 0 p)")), "((2 2 3) (8 5 6))");
  EXPECT_EQ(show(evaluate(L"p")), "((1 2 3) (4 5 6))");
  // Solids named in the same list are moved in place.
  std::wstring text = L"(إزاحة 0 0 5 (_ " + std::to_wstring(count()) + L" '(0 0 0)))";
  EXPECT_EQ(show(evaluate(text.c_str())), "(" + std::to_string(count()) + " (0 0 5))");
  Vector c;
  kwSolidCentroid(&c, solid(count()));
  EXPECT_NEAR(c.z, 5.5, 1e-9);
}

// Infinite or NaN numbers (made by arithmetic) never reach a solid.
TEST_F(SolidPrimitives, NonFiniteNumbersTakeTheDefaults) {
  Cell *index = evaluate(L"(مكعب (/ 1 0))");
  ASSERT_EQ(show(index), "(" + std::to_string(count()) + ")");
  Solid *s = solid(count());
  EXPECT_DOUBLE_EQ(kwSolidVolume(s), 1);
  std::wstring n = std::to_wstring(count());
  evaluate((L"(إزاحة 1 (/ 1 0) 0 '(" + n + L"))").c_str());  // the run stops: no target list
  evaluate((L"(تحاك (- (/ 1 0) (/ 1 0)) '(" + n + L" (0 0 0)))").c_str());
  evaluate((L"(دوران 0 0 (/ 1 0) '(" + n + L"))").c_str());
  evaluate((L"(دوران '(0 0 0) '(0 0 1) (/ 1 0) '(" + n + L"))").c_str());
  evaluate((L"(شعاعي 3 3 90 (/ 1 0) '(" + n + L"))").c_str());
  for (uint32_t i = base + 1; i <= count(); i++) EXPECT_EQ(kwCheckSolid(solid(i)), 1) << i;
  Vector c;
  kwSolidCentroid(&c, s);
  EXPECT_NEAR(c.x, 0.5, 1e-9);  // each run stopped before its list: nothing moved
  EXPECT_EQ(show(evaluate(L"(إزاحة 1 0 0 (_ (_ 0 (/ 1 0) 0)))")), "((0 inf 0))");
}

TEST_F(SolidPrimitives, PaintTagAndTextureClampTheirValues) {
  evaluate(L"(مكعب)");
  std::wstring n = std::to_wstring(count());
  Solid *s = solid(count());
  unsigned char red = 0, green = 0, blue = 0;
  vlPaletteColour(1, &red, &green, &blue);
  EXPECT_EQ(show(evaluate((L"(صبغ 300 -5 '(" + n + L"))").c_str())), "(" + std::to_string(count()) + ")");
  EXPECT_EQ(s->colour[0], red / 256.0);
  EXPECT_EQ(s->colour[1], green / 256.0);
  EXPECT_EQ(s->colour[2], blue / 256.0);
  EXPECT_EQ(s->colour[3], 1);
  vlPaletteColour(20, &red, &green, &blue);
  evaluate((L"(صبغ 20 50 '(" + n + L"))").c_str());
  EXPECT_EQ(s->colour[0], red / 256.0);
  EXPECT_EQ(s->colour[3], 0.5);
  evaluate((L"(تعيين -3 \"wall\" '(" + n + L"))").c_str());
  EXPECT_EQ(s->tag, 3);
  EXPECT_STREQ(s->tagText, "wall");
  evaluate((L"(تعيين 70 '(" + n + L"))").c_str());
  EXPECT_EQ(s->tag, 0);
  EXPECT_STREQ(s->tagText, "");
  // A tag text longer than its field is cut at a character boundary.
  evaluate((L"(تعيين 1 \"" + std::wstring(200, L'ج') + L"\" '(" + n + L"))").c_str());
  EXPECT_EQ(std::strlen(s->tagText), 254u);
  evaluate((L"(مادة 5 '(" + n + L"))").c_str());
  EXPECT_EQ(s->texture, 5);
  evaluate((L"(مادة 9 '(" + n + L"))").c_str());
  EXPECT_EQ(s->texture, 0);
}

// Array counts from a script are bounded: a typing slip cannot ask for
// billions of copies.
TEST_F(SolidPrimitives, ArrayCountsAreCapped) {
  evaluate(L"(مكعب 0.1)");
  std::wstring n = std::to_wstring(count());
  uint32_t before = count();
  evaluate((L"(صفيف 99999999999 1 1 '(" + n + L"))").c_str());
  EXPECT_EQ(count() - before, 1024u);
  before = count();
  evaluate((L"(شعاعي -5 3 10 1 '(" + n + L"))").c_str());
  EXPECT_EQ(count(), before);
  // A point count too: the ellipse gives at most 100000 points.
  Cell *points = evaluate(L"(إهليلج 1 1 10 99999999999)");
  int length = 0;
  for (; is_pair(points); points = cdr(points)) length++;
  EXPECT_EQ(length, 100000);
}

}  // namespace
