// Knowledge-base actions: concepts, facts of the working memory and of the
// current rule, rules; each with undo and redo; refusals; removals that must
// not leave a fact, a concept or the current rule pointing at nothing.
#include "table_actions_fixture.h"

namespace {

// Starts from a document with two added concepts, Height at index 1 and Width at index 2; index 0
// holds a concept that was there before. The rows and indexes used in the tests rest on this
// order.
class KnowledgeActionsTest : public TableActionsTest {
 protected:
  void SetUp() override {
    TableActionsTest::SetUp();
    fire(130, 0, 0, "Height");
    fire(130, 0, 0, "Width");
    // Kept apart from doc()->currentRule, which one test points at another rule, so that premise()
    // goes on reading this one.
    rule = doc()->currentRule;
    bridge().statuses.clear();
  }
  Concept *concept_(int i) { return nth<Concept>(doc()->concepts, i); }
  Fact *premise(int i) { return nth<Fact>(rule->premises, i); }

  Rule *rule = nullptr;
};

// The cases form a chain: each starts from the state its predecessor left after its redo. Tall,
// for example, is the name the second case gives concept 1, and later cases look the concept up by
// it, so moving or dropping a case shifts names and rows further down.
TEST_F(KnowledgeActionsTest, EachEditUndoesAndRedoes) {
  // Takes premise 0, so the premise added by the table lands at index 1 and its later removal
  // leaves one behind.
  fire(134, 2, 0, "Width");
  const EditCase cases[] = {
      {"insert concept", 130, 0, 0, "Depth", 0, 1006, [&] { EXPECT_STREQ(concept_(3)->name, "Depth"); }},
      {"rename concept", 131, 0, 1, "Tall", 0, 1009, [&] { EXPECT_STREQ(concept_(1)->name, "Tall"); }},
      {"display flag", 132, 2, 1, nullptr, 1.9, 1012, [&] { EXPECT_EQ(concept_(1)->display, 1); }},
      {"remove unused concept", 133, 0, 3, nullptr, 0, 1015, [&] { EXPECT_EQ(doc()->concepts->count, 3u); }},
      {"premise", 134, 2, 0, "Tall", 0, 1019,
       [&] {
         Fact *f = premise(1);
         // The flags are the number of the list plus 8: 2 + 8 = 10 for a premise, 4 + 8 = 12 for a
         // conclusion, 1 + 8 = 9 in the working memory.
         EXPECT_EQ(f->flags, 10);
         EXPECT_EQ(f->premiseOf, rule);
         EXPECT_EQ(concept_(1)->facts->last->item, f);
       }},
      {"conclusion", 134, 4, 0, "Tall", 0, 1019,
       [&] {
         Fact *f = nth<Fact>(rule->conclusions, 0);
         EXPECT_EQ(f->flags, 12);
         EXPECT_EQ(f->conclusionOf, rule);
       }},
      {"working memory", 134, 1, 0, "Tall", 0, 1019,
       [&] {
         Fact *f = static_cast<Fact *>(doc()->workingMemory->last->item);
         EXPECT_EQ(f->flags, 9);
         EXPECT_EQ(concept_(1)->facts->last->item, f);
       }},
      {"fact concept", 135, 1, 0, "Width", 0, 1022,
       [&] { EXPECT_EQ(static_cast<Fact *>(doc()->workingMemory->first->item)->concept_, concept_(2)); }},
      {"fact concept none", 135, 2, 1, "Nothing", 0, 1022, [&] { EXPECT_EQ(premise(1)->concept_, nullptr); }},
      {"fact operator", 136, 2, 0, nullptr, 3, 1022, [&] { EXPECT_EQ(premise(0)->operator_, 3); }},
      {"fact value", 137, 1, 0, "12.5", 0, 1022,
       [&] { EXPECT_STREQ(static_cast<Fact *>(doc()->workingMemory->first->item)->value, "12.5"); }},
      {"fact certainty", 138, 4, 0, nullptr, 80, 1022,
       [&] { EXPECT_EQ(nth<Fact>(rule->conclusions, 0)->certainty, 80); }},
      {"remove last premise", 139, 2, 1, nullptr, 0, 1025, [&] { EXPECT_EQ(rule->premises->count, 1u); }},
      {"insert rule", 140, 0, 0, "Second", 0, 1029, [&] { EXPECT_STREQ(nth<Rule>(doc()->rules, 1)->name, "Second"); }},
      {"rename rule", 141, 0, 1, "Other", 0, 1032, [&] { EXPECT_STREQ(nth<Rule>(doc()->rules, 1)->name, "Other"); }},
      {"remove rule", 142, 0, 1, nullptr, 0, 1035, [&] { EXPECT_EQ(doc()->rules->count, 1u); }},
  };
  for (const EditCase &c : cases) expectEdit(c);
}

// An equal fact is looked for in the list being added to, so Height may be a premise and a
// conclusion at once. What counts as equal depends on the concept's type.
TEST_F(KnowledgeActionsTest, DuplicateFactsAreRefusedPerList) {
  fire(134, 2, 0, "Height");
  expectRefused("same premise", [&] { fire(134, 2, 0, "Height"); }, 1021);
  expectRoundTrip("another concept", [&] { fire(134, 2, 0, "Width"); }, 1019,
                  [&] { EXPECT_EQ(premise(1)->concept_, concept_(2)); });
  expectRoundTrip("same fact as a conclusion", [&] { fire(134, 4, 0, "Height"); }, 1019);
  // For a number concept a value equal as a number ("0" and "0.0") is the same fact.
  concept_(1)->type = 1;
  fire(134, 1, 0, "Height");
  // Written straight into the fact, past the actions, so the history knows nothing of it.
  snprintf(static_cast<Fact *>(doc()->workingMemory->last->item)->value, 256, "%s", "0.0");
  expectRefused("same in the working memory", [&] { fire(134, 1, 0, "Height"); }, 1021);
  // For a text concept distinct texts are distinct facts ("red" is not the
  // new fact's "0", though "red" reads as the number 0), equal texts the same.
  fire(134, 1, 0, "Width");
  snprintf(static_cast<Fact *>(doc()->workingMemory->last->item)->value, 256, "%s", "red");
  expectRoundTrip("another text", [&] { fire(134, 1, 0, "Width"); }, 1019);
  // The fact accepted in the step before still has its first text, and that is the one this new
  // fact equals.
  expectRefused("same text", [&] { fire(134, 1, 0, "Width"); }, 1021);
}

// The middle one of three premises is removed, so a return to its old index 1 could be told from a
// return to the end. Undo appends it both to the rule's premises and to its concept's facts.
TEST_F(KnowledgeActionsTest, RemovedPremiseComesBackAtTheEnd) {
  fire(134, 2, 0, "Height");
  fire(134, 2, 0, "Width");
  fire(134, 2, 0, "-");
  Fact *second = premise(1);
  fire(139, 2, 1);
  EXPECT_EQ(indexIn(concept_(2)->facts, second), -1);
  vlUndo();
  EXPECT_EQ(rule->premises->last->item, second);
  EXPECT_EQ(concept_(2)->facts->last->item, second);
  expectSound();
}

TEST_F(KnowledgeActionsTest, RemovingTheCurrentRuleMovesTheCurrentOneAndUnlinksItsFacts) {
  fire(140, 0, 0, "Second");
  Rule *second = nth<Rule>(doc()->rules, 1);
  // New premises and conclusions go to the current rule, so it is switched before the two facts
  // are added.
  doc()->currentRule = second;
  fire(134, 2, 0, "Height");
  fire(134, 4, 0, "Width");
  Fact *premiseFact = nth<Fact>(second->premises, 0);
  expectRoundTrip("current rule", [&] { fire(142, 0, 1); }, 1035, [&] {
    EXPECT_EQ(doc()->currentRule, rule);
    EXPECT_EQ(indexIn(concept_(1)->facts, premiseFact), -1) << "no concept keeps a fact of a removed rule";
    // The conclusion was the one fact naming Width, so its list empties with the rule.
    EXPECT_EQ(concept_(2)->facts->count, 0u);
  });
  // The round trip ends redone, with the rule removed; this undo brings it back to look at the
  // restored links.
  vlUndo();
  EXPECT_EQ(doc()->currentRule, second);
  EXPECT_EQ(concept_(1)->facts->last->item, premiseFact);
  // Forget the removal (redo, then an edit that frees nothing else): the
  // rule and its facts are freed with the transaction at teardown.
  vlRedo();
}

TEST_F(KnowledgeActionsTest, RefusalsRecordNothing) {
  // Gives concept 1 the fact that its removal is refused for. The row limits in the table count on
  // three concepts, one rule and this single premise.
  fire(134, 2, 0, "Height");
  const std::vector<RefusalCase> cases = {
      {"remove the first concept", 133, 0, 0, nullptr, 0, 1017},
      {"remove a concept having facts", 133, 0, 1, nullptr, 0, 1138},
      {"fact into no list", 134, 3, 0, "Width", 0, -1},
      {"fact row past the premises", 137, 2, 4, "1", 0, -1},
      {"fact of the working memory past its end", 136, 1, 0, nullptr, 1, -1},
      {"fact list 0", 139, 0, 0, nullptr, 0, -1},
      {"concept value column past the three", 132, 3, 0, nullptr, 1, -1},
      {"concept value not a number", 132, 0, 0, nullptr, NAN, 1140},
      {"certainty past an int", 138, 2, 0, nullptr, -1e12, 1140},
      {"rule row past the list", 141, 0, 2, "X", 0, -1},
      {"concept row past the list", 131, 0, 3, "X", 0, -1},
      {"remove the only rule", 142, 0, 0, nullptr, 0, 1141},
  };
  expectRefusals(cases);
}

TEST_F(KnowledgeActionsTest, WhileConnectedNothingHappensButRefusalsShow) {
  fire(134, 2, 0, "Height");
  fire(140, 0, 0, "Second");
  // Set after the preparing edits, since the same actions do nothing from here on.
  doc()->connected = 1;
  expectRefused("first concept", [&] { fire(133, 0, 0); }, 1017);
  for (int action = 130; action <= 142; action++)
    expectRefused("action " + std::to_string(action), [&] { fire(action, 2, 1, "Width", 1); },
                  action == 133 ? 1138 : -1);  // concept 1 has a fact
}

}  // namespace
