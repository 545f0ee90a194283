// The collected heap: memory running out during an evaluation (the heap at
// its limit) abandons the expression with note 1113 and the process goes on,
// the cells of the abandoned expression are reclaimed and the next expression
// runs; growing data is not marked over and over.
#include <gtest/gtest.h>

#include <gc/gc.h>

#include "script/printer.h"
#include "tests/script/script_test.h"

namespace {

class SmallHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    evaluate(L"(state (build n l) (if (= n 0) l (build (- n 1) (ثنائي n l))))");
    GC_gcollect();
    set_cell_heap_limit(GC_get_heap_size() + (size_t{16} << 20));
  }
  void TearDown() override { set_cell_heap_limit(0); }
};

TEST_F(SmallHeap, RunawayAllocationAbandonsTheExpressionWithANote) {
  // A loop that keeps everything it makes, then a list too long for the heap.
  const wchar_t *texts[] = {L"(state (grow l) (grow (ثنائي 1 l))) (grow (_ 0))",
                            L"(build 100000000 (_ 0))"};
  for (const wchar_t *text : texts) {
    EXPECT_EQ(evaluate(text), nil_cell);
    EXPECT_EQ(consoleTexts(), std::vector<int>{kNoteMemoryExhausted});
    // The next expression runs, in the heap the abandoned one left behind.
    EXPECT_EQ(show(evaluate(L"(عكس (build 1000 (_ 0)))")).substr(0, 12), "(0 1000 999 ");
    EXPECT_TRUE(bridge().console.empty());
  }
}

// Later expressions of the same text still run; with echo, the abandoned one
// prints nothing but its note.
TEST_F(SmallHeap, TheRestOfTheTextGoesOn) {
  init_interpreter();
  bridge().reset();
  std::wstring text = L"(state (grow l) (grow (ثنائي 1 l))) (grow (_ 0)) (+ 1 2)";
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(0);
  EXPECT_EQ(numberOf(evaluate_buffer(buffer.data(), 1)), 3);
  std::vector<int> texts = consoleTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], kNoteMemoryExhausted);
  EXPECT_EQ(bridge().console.back().line, L"3.00");
}

TEST(CellHeap, DefaultLimitIsBounded) {
  init_interpreter();
  set_cell_heap_limit(0);
  EXPECT_GE(cell_heap_limit(), size_t{256} << 20);
  EXPECT_LE(cell_heap_limit(), size_t{4} << 30);
}

// A growing list is not marked over and over: building a million elements
// kept to the end takes a handful of collections (the collector's own pace
// took 17), and the heap stays within a few times the data in use.
TEST(CellHeap, BuildingALongListCollectsAFewTimes) {
  evaluate(L"(state (build n l) (if (= n 0) l (build (- n 1) (ثنائي n l))))");
  GC_gcollect();
  const GC_word before = GC_get_gc_no();
  EXPECT_EQ(numberOf(evaluate(L"(رتبة (build 1000000 (_ 0)) 999999)")), 1000000);
  EXPECT_LE(GC_get_gc_no() - before, 8u);
  EXPECT_LT(GC_get_heap_size(), size_t{512} << 20);
}

}  // namespace
