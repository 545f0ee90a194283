// Cells, symbols and environments: interning, the frames' lookup rules and the
// global frame's index staying in step with definitions.
#include <gtest/gtest.h>

#include "script/printer.h"
#include "tests/script/script_test.h"

namespace {

TEST(Cells, SymbolsAreInternedCaseSensitively) {
  init_interpreter();
  EXPECT_EQ(intern_symbol(L"abc"), intern_symbol(L"abc"));
  EXPECT_NE(intern_symbol(L"a"), intern_symbol(L"A"));
  EXPECT_EQ(intern_symbol(L"constante"), quote_fr_symbol);
  EXPECT_EQ(quote_fr_symbol, quote_sp_symbol);
  EXPECT_EQ(cond_en_symbol, cond_fr_symbol);
  EXPECT_EQ(car(symbol_table)->tag, kSymbol);
}

TEST(Cells, InitInterpreterMakesTheSingletonsOnce) {
  Cell *global = init_interpreter();
  EXPECT_EQ(init_interpreter(), global);
  EXPECT_EQ(nil_cell->tag, kEmptyList);
  EXPECT_EQ(true_cell->boolean, 1);
  EXPECT_EQ(false_cell->boolean, 0);
  EXPECT_EQ(eof_cell->tag, kEndOfFile);
  EXPECT_STREQ(ok_symbol->symbol.name, L"\u221A");
  // Accessors of the empty list never read its payload.
  EXPECT_EQ(car(nil_cell), nil_cell);
  EXPECT_EQ(cdr(make_number(1)), nil_cell);
}

TEST(Environments, UnboundVariableIsTheEmptyListSilently) {
  EXPECT_EQ(evaluate(L"never-bound-anywhere"), nil_cell);
  EXPECT_TRUE(bridge().console.empty());
}

TEST(Environments, MissingArgumentsHideOuterBindings) {
  // b has no argument: it, and every name looked up through that frame that
  // is not a, yields the empty list, the primitives included.
  EXPECT_EQ(show(evaluate(L"(state (f a b) (_ a b)) (f 1)")), "()");
  EXPECT_EQ(evaluate(L"(state (g a b) +) (g 1)"), nil_cell);
  EXPECT_EQ(show(evaluate(L"(state (h a) a) (h 1 2 3)")), "1");
}

TEST(Environments, DefineReplacesInPlaceOrAddsInFront) {
  Cell *global = init_interpreter();
  evaluate(L"(state fresh-name 1)");
  Cell *front = car(car(car(global)));
  EXPECT_EQ(front, intern_symbol(L"fresh-name"));
  evaluate(L"(state fresh-name 2)");
  EXPECT_EQ(car(car(car(global))), front);  // replaced, not added again
  EXPECT_EQ(numberOf(evaluate(L"fresh-name")), 2);
  // The walk of the frame's lists agrees with the index.
  Cell *vars = car(car(global)), *vals = cdr(car(global));
  for (; is_pair(vars) && vars->pair.car != front; vars = cdr(vars), vals = cdr(vals)) {
  }
  EXPECT_EQ(numberOf(car(vals)), 2);
}

TEST(Environments, DefineInsideAProcedureIsLocal) {
  EXPECT_EQ(numberOf(evaluate(L"(state local-x 1) (state (f) (state local-x 5) local-x) (f)")), 5);
  EXPECT_EQ(numberOf(evaluate(L"local-x")), 1);
}

TEST(Environments, SetOfAnUnboundVariableWritesTwoLinesAndBindsNothing) {
  EXPECT_EQ(evaluate(L"(غير unbound-by-set 3)"), ok_symbol);
  ASSERT_EQ(bridge().console.size(), 2u);
  EXPECT_EQ(bridge().console[0].text, kNoteUnboundVariable);
  EXPECT_EQ(bridge().console[1].text, kTextEmpty);
  EXPECT_EQ(bridge().console[1].line, L"unbound-by-set");
  EXPECT_EQ(evaluate(L"unbound-by-set"), nil_cell);
}

TEST(Environments, SetOfAParameterWithoutArgumentReportsItUnbound) {
  evaluate(L"(state (f a b) (change b 1) b) (f 1)");
  EXPECT_EQ(consoleTexts(), (std::vector<int>{kNoteUnboundVariable, kTextEmpty}));
}

TEST(Environments, PrimitivesCanBeRebound) {
  EXPECT_EQ(numberOf(evaluate(L"(state old-plus +) (state (+ a b) (* a b)) (+ 3 4)")), 12);
  EXPECT_EQ(numberOf(evaluate(L"(state + old-plus) (+ 3 4)")), 7);
}

}  // namespace
