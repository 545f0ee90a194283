// Language primitives: main paths, unsuitable arguments, and the numbers that
// must never reach an integer conversion unchecked (NaN, infinity, huge).
#include <gtest/gtest.h>

#include <clocale>

#include "script/printer.h"
#include "tests/script/script_test.h"

namespace {

// The text may hold several expressions: the value compared is that of the last one, as in the
// lists cases that define p, change it and then name it.
struct Case {
  const wchar_t *text;
  const char *value;
};

class LanguagePrimitive : public ::testing::TestWithParam<Case> {};

TEST_P(LanguagePrimitive, Yields) {
  const Case &c = GetParam();
  // Comparing the printed form lets one table hold numbers, lists, strings and the empty list
  // alike, so "()" and "#f" are different results here.
  EXPECT_EQ(show(evaluate(c.text)), c.value);  // the case's index is in the test's name
}

// A missing argument yields #f, with no failure. عدل؟ compares strings, numbers and characters by
// value but pairs by identity, so two lists written alike differ; NaN, made with (/ 0 0), does not
// equal even itself.
const Case predicates[] = {
    {L"(منعدم؟ '())", "#t"},         {L"(منعدم؟ 0)", "#f"},         {L"(منعدم؟)", "#f"},
    {L"(منطقي؟ #خ)", "#t"},          {L"(رمز؟ 'a)", "#t"},          {L"(عدد؟ 1)", "#t"},
    {L"(حرف؟ #\\a)", "#t"},          {L"(نص؟ \"\")", "#t"},         {L"(ثنائي؟ '(1))", "#t"},
    {L"(ثنائي؟ '())", "#f"},         {L"(دالة؟ +)", "#t"},          {L"(دالة؟ (function (x) x))", "#t"},
    {L"(دالة؟ 'x)", "#f"},           {L"(عدل؟ \"ab\" \"ab\")", "#t"}, {L"(عدل؟ 'a 'a)", "#t"},
    {L"(عدل؟ '(1) '(1))", "#f"},     {L"(عدل؟ 1 1)", "#t"},         {L"(عدل؟ (/ 0 0) (/ 0 0))", "#f"},
    {L"(عدل؟ #\\a #\\a)", "#t"},     {L"(عدل؟ 1 \"1\")", "#f"},     {L"(عدل؟ 1)", "#f"},
};
INSTANTIATE_TEST_SUITE_P(Predicates, LanguagePrimitive, ::testing::ValuesIn(predicates));

// A chain holds only if each neighbouring pair does: (< 7 9 8) passes 7 < 9 and fails at 9 < 8. An
// argument that is no number makes the result #f. A single number satisfies = but not <, and no
// arguments at all give #f.
const Case comparisons[] = {
    {L"(= 2 2 2)", "#t"},   {L"(= 2 2 3)", "#f"}, {L"(= 2)", "#t"},      {L"(=)", "#f"},
    {L"(= 2 'a)", "#f"},    {L"(< 7 8 9)", "#t"}, {L"(< 7 9 8)", "#f"},  {L"(< 7)", "#f"},
    {L"(<)", "#f"},         {L"(< 1 2 'a)", "#f"}, {L"(> 3 2 1)", "#t"}, {L"(<= 1 1 2)", "#t"},
    {L"(>= 2 2 3)", "#f"},  {L"(< 'a 1)", "#f"},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, LanguagePrimitive, ::testing::ValuesIn(comparisons));

// فضل takes one step by default, and also for a count of 0 or NaN; a negative or infinite count
// gives the empty list. رتبة counts from 0 and takes a symbol as index 0. زيح rotates to the left,
// or to the right for a negative count: 1 turns (1 2 3) into (2 3 1). A count beyond the length is
// not wrapped, so 4 leaves three elements as they were. ضم passes over an argument that is not a
// list.
const Case lists[] = {
    {L"(_ 1 2 3)", "(1 2 3)"},
    {L"(_)", "()"},
    {L"(ثنائي 1 '())", "()"},  // consing onto the empty list gives the empty list
    {L"(ثنائي 1 (_ 2))", "(1 2)"},
    {L"(ثنائي 1 2)", "(1 . 2)"},
    {L"(ثنائي 1)", "()"},
    {L"(قبل '(a b))", "a"},
    {L"(قبل 5)", "()"},
    {L"(فضل '(1 2 3))", "(2 3)"},
    {L"(فضل '(1 2 3) 2)", "(3)"},
    {L"(فضل '(1 2 3) 0)", "(2 3)"},
    {L"(فضل '(1 2 3) 9)", "()"},
    {L"(فضل '(1 2 . 3) 9)", "3"},
    {L"(فضل '(1 2 3) -1)", "()"},
    {L"(فضل '(1 2 3) (/ 0 0))", "(2 3)"},
    {L"(فضل '(1 2 3) (/ 1 0))", "()"},
    {L"(رتبة '(a b c) 1)", "b"},
    {L"(رتبة '(a b c) 5)", "()"},
    {L"(رتبة '(a b c) -1)", "()"},
    {L"(رتبة '(a b c) 'x)", "a"},
    {L"(رتبة '(a b c) (/ 1 0))", "()"},
    {L"(رتبة '(a b c) (/ 0 0))", "()"},
    {L"(عكس '(1 2 3))", "(3 2 1)"},
    {L"(عكس 5)", "()"},
    {L"(ضم '(1 2) 3 '(4) '())", "(1 2 4)"},
    {L"(ضم)", "()"},
    {L"(زيح 1 '(1 2 3))", "(2 3 1)"},
    {L"(زيح -1 '(1 2 3))", "(3 1 2)"},
    {L"(زيح 3 '(1 2 3))", "(1 2 3)"},
    {L"(زيح 4 '(1 2 3))", "(1 2 3)"},
    {L"(زيح '(1 2 3))", "(1 2 3)"},
    {L"(زيح 1 5)", "()"},
    {L"(زيح (/ 1 0) '(1 2))", "(1 2)"},
    {L"(زيح (- 0 (/ 1 0)) '(1 2))", "(1 2)"},
    {L"(state p (_ 1 2)) (غير-قبل! p 9) p", "(9 2)"},
    {L"(state p (_ 1 2)) (غير-فضل! p 7) p", "(1 . 7)"},
};
INSTANTIATE_TEST_SUITE_P(Lists, LanguagePrimitive, ::testing::ValuesIn(lists));

// A sum ends at its first unsuitable argument, so (+ 1 2 'a 4) is 3. The remainder works on
// integers: a divisor of 0.5 becomes 0 and gives the empty list, and infinity by 7 gives 1, the
// remainder of 2147483647. The smallest 32-bit integer by -1 is listed because that division
// overflows in C++. صحيح rounds down, so -2.5 becomes -3. Angles are in degrees, and قجي takes 2
// as 1, hence 90.
const Case arithmetic[] = {
    {L"(+ 1 2 'a 4)", "3"},        {L"(+)", "0"},               {L"(*)", "1"},
    {L"(* 2 3 4)", "24"},          {L"(- 5)", "-5"},            {L"(- 10 3 2)", "5"},
    {L"(- 'a 3)", "-3"},           {L"(-)", "0"},               {L"(/ 7 2)", "3.5"},
    {L"(/ 1 0)", "inf"},           {L"(/ 1 'a)", "()"},         {L"(% 7 -2)", "1"},
    {L"(% -7 2)", "-1"},           {L"(% 7 0)", "()"},          {L"(% 7 0.5)", "()"},
    {L"(% 7 (/ 0 0))", "()"},      {L"(% (/ 1 0) 7)", "1"},     {L"(% -2147483648 -1)", "0"},
    {L"(صحيح 2.7)", "2"},          {L"(صحيح -2.5)", "-3"},      {L"(صحيح 'a)", "0"},
    {L"(جتر 16)", "4"},            {L"(جيب 90)", "1"},          {L"(جتا 0)", "1"},
    {L"(ظل 45)", "1"},             {L"(قجي 2)", "90"},          {L"(قجت 1)", "0"},
    {L"(قظل 1)", "45"},            {L"(قظل -1 0)", "180"},      {L"(قظل 'a)", "0"},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, LanguagePrimitive, ::testing::ValuesIn(arithmetic));

// A character code loses its fraction (98.7 gives 98, the letter b), and a code that is negative,
// not finite or as large as 10^18 gives the empty list. Text to number reads the longest numeric
// start, so "1.5e2x" is 150 and "abc" is 0.
const Case conversions[] = {
    {L"(حرف->عدد #\\a)", "97"},          {L"(حرف->عدد 1)", "()"},
    {L"(عدد->حرف 98.7)", "#\\b"},        {L"(عدد->حرف (/ 1 0))", "()"},
    {L"(عدد->حرف (/ 0 0))", "()"},       {L"(عدد->حرف -1)", "()"},
    {L"(عدد->حرف (* 1000000 1000000 1000000))", "()"},         {L"(جملة->عدد \"1.5e2x\")", "150"},
    {L"(جملة->عدد \"abc\")", "0"},       {L"(جملة->عدد 5)", "()"},
    {L"(عدد->جملة 2.5)", "\"2.50\""},   {L"(عدد->جملة 'a)", "()"},
    {L"(رمز->جملة 'abc)", "\"abc\""},   {L"(جملة->رمز \"abc\")", "abc"},
};
INSTANTIATE_TEST_SUITE_P(Conversions, LanguagePrimitive, ::testing::ValuesIn(conversions));

TEST(LanguagePrimitives, StringToSymbolInternsAndEqualStringsAreDistinct) {
  // Cells are compared by address here: the converted symbol must be the very cell that interning
  // the name returns.
  EXPECT_EQ(evaluate(L"(جملة->رمز \"q\")"), intern_symbol(L"q"));
  // Each conversion is made separately, yet the predicate holds, since it compares the characters
  // of strings.
  EXPECT_EQ(evaluate(L"(عدل؟ (رمز->جملة 'q) (رمز->جملة 'q))"), true_cell);
}

// French writes a decimal comma, so C conversions that follow the locale would stop reading "1.5"
// after the 1 and would print "1,50".
TEST(LanguagePrimitives, NumbersReadWithADotUnderAFrenchLocale) {
  const char *old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string the pointer refers to.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) GTEST_SKIP() << "no French locale installed";
  EXPECT_DOUBLE_EQ(numberOf(evaluate(L"(+ 1.5 1)")), 2.5);
  EXPECT_DOUBLE_EQ(numberOf(evaluate(L"(جملة->عدد \"1.25\")")), 1.25);
  print_value(nil_cell, evaluate(L"1.5"));
  ASSERT_EQ(bridge().console.size(), 1u);
  EXPECT_EQ(bridge().console[0].line, L"1.50");
  EXPECT_EQ(show(evaluate(L"(عدد->جملة 1.5)")), "\"1.50\"");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Lists made circular with set-cdr! must not hang or crash the list primitives.
TEST(LanguagePrimitives, CircularListsAreWalkedBoundedly) {
  // The last pair's rest becomes the list itself, so the elements run 1 2 3 1 2 3 without end.
  evaluate(L"(state ring (_ 1 2 3)) (غير-فضل! (فضل ring 2) ring)");
  EXPECT_EQ(show(evaluate(L"(رتبة ring 4)")), "2");
  // The index counts modulo the ring's length: 10^15 leaves 1 when divided by 3, the same place as
  // index 4. Stepping there one pair at a time would take too long.
  EXPECT_EQ(show(evaluate(L"(رتبة ring 1000000000000000)")), "2");
  // Three steps come back to the first pair itself, so the addresses are equal.
  EXPECT_EQ(evaluate(L"(فضل ring 3)"), evaluate(L"ring"));
  EXPECT_EQ(show(evaluate(L"(فضل ring -1)")), "()");
  // Only the kind of the result is checked from here on: these walks have to end, but where they
  // cut the ring is left open.
  EXPECT_EQ(evaluate(L"(عكس ring)")->tag, kPair);
  EXPECT_EQ(evaluate(L"(ضم ring ring)")->tag, kPair);
  EXPECT_EQ(evaluate(L"(زيح 1 ring)")->tag, kPair);
  EXPECT_EQ(evaluate(L"(تطبيق + ring)")->tag, kNumber);
}

}  // namespace
