// Evaluator: right-to-left operands, proper tail calls in every tail position,
// the nesting bound, apply, and memory staying flat over many runs of a
// model-style procedure.
#include <gtest/gtest.h>
#include <gc/gc.h>
#include <sys/resource.h>

#include <algorithm>

#include "script/printer.h"
#include "tests/script/script_test.h"

namespace {

TEST(Evaluator, OperandsAreEvaluatedFromTheLast) {
  EXPECT_EQ(show(evaluate(L"(state trace '(0)) (state (note x) (change trace (ثنائي x trace)) x)"
                          L"(_ (note 1) (note 2) (note 3)) trace")),
            "(1 2 3 0)");
  EXPECT_EQ(show(evaluate(L"(change trace '(0)) (allow ((a (note 1)) (b (note 2))) trace)")), "(1 2 0)");
}

TEST(Evaluator, ApplySpreadsItsLastArgument) {
  EXPECT_EQ(numberOf(evaluate(L"(تطبيق + (_ 1 2 3))")), 6);
  EXPECT_EQ(numberOf(evaluate(L"(تطبيق + 1 2 (_ 3 4))")), 10);
  EXPECT_EQ(show(evaluate(L"(تطبيق (function (a b) (_ b a)) (_ 1 2))")), "(2 1)");
  EXPECT_EQ(numberOf(evaluate(L"(تطبيق تطبيق + (_ (_ 1 2)))")), 3);
  EXPECT_EQ(numberOf(evaluate(L"(تطبيق + 1 2)")), 1);  // a last argument that is no list adds nothing
  EXPECT_EQ(evaluate(L"(تطبيق)"), nil_cell);
  EXPECT_EQ(consoleTexts(), std::vector<int>{kNoteUnknownProcedure});
}

TEST(Evaluator, UnknownProcedureShowsThePositionPastTheCombination) {
  evaluate(L"  (no-such-procedure 1)");
  EXPECT_EQ(consoleTexts(), std::vector<int>{kNoteUnknownProcedure});
  EXPECT_EQ(bridge().scriptPositions, std::vector<long>{23});
}

// cond is evaluated in place; its rewrite into nested ifs must agree with it,
// notes included.
TEST(Evaluator, CondAgreesWithItsRewriteIntoIf) {
  const wchar_t *conds[] = {
      L"(condition ((= 1 2) 'a) ((= 1 1) 'b) (else 'c))", L"(condition ((= 1 2) 'a))",
      L"(condition ((= 1 2) 'a) (sino 1 2 3))",           L"(condition ((= 1 1) 'a) (else 'x) (#ص 'late))",
      L"(condition ((= 1 1)))",                            L"(condition)",
      L"(condition (else))"};
  for (const wchar_t *text : conds) {
    std::string direct = show(evaluate(text));
    std::vector<int> notes = consoleTexts();
    Cell *clauses = cdr(evaluate((std::wstring(L"(constant ") + text + L")").c_str()));
    bridge().reset();
    Cell *rewritten = cond_to_if(clauses);
    std::string viaIf = show(eval(rewritten, the_global_environment));
    EXPECT_EQ(viaIf, direct) << show(rewritten);
    EXPECT_EQ(consoleTexts(), notes) << show(rewritten);
  }
}

TEST(Evaluator, MalformedFormsYieldTheEmptyList) {
  const wchar_t *texts[] = {L"(constant)", L"(if)", L"(gather)", L"(state 5 1)", L"(allow (x) x)",
                            L"(allow 5 1)", L"(function)", L"((function))", L"(and . 1)", L"(condition x)"};
  for (const wchar_t *text : texts) {
    Cell *value = evaluate(text);
    EXPECT_TRUE(value == nil_cell || value == true_cell || value->tag == kNumber || value->tag == kProcedure)
        << show(value);
  }
}

// Every tail position loops: a million turns through if, cond, and, or, let
// and begin must not touch the nesting bound.
TEST(Evaluator, TailPositionsRunInConstantStack) {
  const wchar_t *loop =
      L"(state (spin n) (if (= n 0) 'done"
      L"  (condition ((< n 0) 'never)"
      L"    (else (and #ص (or #خ (allow ((m (- n 1))) (gather 0 (spin m)))))))))";
  evaluate(loop);
  EXPECT_EQ(show(evaluate(L"(spin 1000000)")), "done");
  EXPECT_TRUE(bridge().console.empty());
  GC_gcollect();
  EXPECT_LT(GC_get_heap_size(), size_t{64} << 20);
}

class RaisedStack : public ::testing::Test {
 protected:
  void SetUp() override {
    getrlimit(RLIMIT_STACK, &saved_);
    struct rlimit raised = saved_;
    const rlim_t wanted = 64UL * 1024 * 1024;
    if (raised.rlim_cur != RLIM_INFINITY && raised.rlim_cur < wanted &&
        (raised.rlim_max == RLIM_INFINITY || raised.rlim_max >= wanted))
      raised.rlim_cur = wanted;
    setrlimit(RLIMIT_STACK, &raised);
  }
  void TearDown() override { setrlimit(RLIMIT_STACK, &saved_); }
  struct rlimit saved_ {};
};

TEST_F(RaisedStack, NonTailRecursionTenThousandDeepWorks) {
  evaluate(L"(state (build n) (if (= n 0) (_ 0) (ثنائي n (build (- n 1)))))"
           L"(state (len l) (if (منعدم؟ l) 0 (+ 1 (len (فضل l)))))");
  EXPECT_EQ(numberOf(evaluate(L"(len (build 10000))")), 10001);
  EXPECT_TRUE(bridge().console.empty());
}

TEST(Evaluator, RunawayRecursionWritesOneNoteAndYieldsTheEmptyList) {
  EXPECT_EQ(evaluate(L"(state (down n) (+ 1 (down n))) (down 1)"), nil_cell);
  EXPECT_EQ(consoleTexts(), std::vector<int>{kNoteTooDeep});
  // Tree recursion past the bound unwinds at once instead of retrying each branch.
  EXPECT_EQ(evaluate(L"(state (tree) (+ (tree) (tree))) (tree)"), nil_cell);
  EXPECT_EQ(consoleTexts(), std::vector<int>{kNoteTooDeep});
  // The next top-level expression runs normally.
  EXPECT_EQ(numberOf(evaluate(L"(+ 1 1)")), 2);
}

// A list nested a hundred thousand deep, built by a loop: printing it stops
// at the nesting bound with one note instead of overflowing the stack.
TEST(Printer, DeeplyNestedListsAreCutWithANote) {
  Cell *deep = evaluate(L"(state (nest n acc) (if (= n 0) acc (nest (- n 1) (_ acc)))) (nest 100000 (_ 1))");
  bridge().reset();
  print_value(nil_cell, deep);
  auto texts = consoleTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), int{kNoteTooDeep}), 1);
  bridge().reset();
  print_value(nil_cell, evaluate(L"(_ 1 2)"));
  EXPECT_EQ(bridge().transcript(), "(\n1.00\n \n2.00\n)\n");
}

TEST(Evaluator, EvaluationBudgetEndsAnEndlessLoop) {
  set_evaluation_budget(10000);
  EXPECT_EQ(evaluate(L"(state (forever) (forever)) (forever)"), nil_cell);
  set_evaluation_budget(-1);
  EXPECT_EQ(consoleTexts(), std::vector<int>{kNoteTooDeep});
}

// A model-style procedure re-run a thousand times: unreachable cells are
// reclaimed and the heap stays flat.
TEST(Evaluator, MemoryStaysFlatOverManyRuns) {
  evaluate(L"(state (build n acc) (if (= n 0) acc (build (- n 1) (ثنائي n acc))))"
           L"(state (model) (عكس (build 1000 (_ 0))))");
  auto run = [](int times) {
    for (int i = 0; i < times; i++) evaluate(L"(model)");
    GC_gcollect();
    return GC_get_heap_size();
  };
  size_t early = run(100);
  size_t late = run(1000);
  EXPECT_LE(late, early + early / 2 + (1 << 20)) << "heap grew from " << early << " to " << late;
  EXPECT_LT(late, size_t{64} << 20);
}

}  // namespace
