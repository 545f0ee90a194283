// Knowledge-base records: concepts, facts and rules, the lists a fact joins
// and the equality of facts.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/rule.h"
#include "tests/model/document_fixture.h"

namespace {

TEST(Fact, Defaults) {
  Fact *fact = vlNewFact();
  ASSERT_NE(fact, nullptr);
  EXPECT_EQ(fact->concept_, nullptr);
  EXPECT_EQ(fact->premiseOf, nullptr);
  EXPECT_EQ(fact->conclusionOf, nullptr);
  EXPECT_EQ(fact->operator_, 0);
  EXPECT_STREQ(fact->value, "0");
  EXPECT_EQ(fact->certainty, 100);
  EXPECT_EQ(fact->flags, 8);
  vlFreeFact(fact);
}

TEST(Fact, CompareFacts) {
  Concept *height = vlNewConcept();
  Concept *width = vlNewConcept();
  Concept *colour = vlNewConcept();  // type 0: text values
  height->type = width->type = 1;    // number values
  struct Side {
    Concept *concept_;
    int op;
    const char *value;
  };
  struct Case {
    Side a, b;
    int result;  // 0 equal
  } cases[] = {
      {{height, 1, "12"}, {height, 1, "12.0"}, 0},
      {{height, 1, "12"}, {height, 1, "13"}, 1},
      {{height, 1, "12"}, {width, 1, "12"}, 1},
      {{height, 1, "12"}, {height, 2, "12"}, 1},
      {{height, 0, "1e2"}, {height, 0, "100"}, 0},
      {{height, 0, " 7"}, {height, 0, "7abc"}, 0},
      // For a number concept, texts that do not start with a number read 0.
      {{height, 0, "red"}, {height, 0, "blue"}, 0},
      {{height, 0, "red"}, {height, 0, "0"}, 0},
      {{height, 0, "red"}, {height, 0, "1"}, 1},
      // For a text concept the texts themselves are compared.
      {{colour, 0, "red"}, {colour, 0, "blue"}, 1},
      {{colour, 0, "red"}, {colour, 0, "red"}, 0},
      {{colour, 0, "12"}, {colour, 0, "12.0"}, 1},
      {{colour, 0, "red"}, {colour, 1, "red"}, 1},
      {{nullptr, 0, "5"}, {nullptr, 0, "5"}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a.value) + " / " + c.b.value);
    Fact *a = vlNewFact();
    Fact *b = vlNewFact();
    a->concept_ = c.a.concept_, a->operator_ = c.a.op, std::strcpy(a->value, c.a.value);
    b->concept_ = c.b.concept_, b->operator_ = c.b.op, std::strcpy(b->value, c.b.value);
    EXPECT_EQ(vlCompareFacts(a, b), c.result);
    EXPECT_EQ(vlCompareFacts(b, a), c.result);
    vlFreeFact(a);
    vlFreeFact(b);
  }
  vlFreeConcept(height);
  vlFreeConcept(width);
  vlFreeConcept(colour);
}

class Knowledge : public DocumentTest {};

// Which lists a fact joins, by which of its references and flags are set.
TEST_F(Knowledge, LinkAndUnlinkFollowTheFactsReferences) {
  Concept *concept_ = vlNewConcept();
  Rule *rule = vlNewRule();
  struct Case {
    const char *what;
    bool concept_, premise, conclusion;
    int flags;
  } cases[] = {
      {"nothing set, bit 0 clear", false, false, false, 8},
      {"concept only", true, false, false, 8},
      {"working memory only", false, false, false, 9},
      {"premise of the rule", true, true, false, 0},
      {"conclusion in working memory", true, false, true, 1},
      {"everything", true, true, true, 0xff},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fact *fact = vlNewFact();
    fact->concept_ = c.concept_ ? concept_ : nullptr;
    fact->premiseOf = c.premise ? rule : nullptr;
    fact->conclusionOf = c.conclusion ? rule : nullptr;
    fact->flags = c.flags;
    uint32_t memory = vlVelor->workingMemory->count;
    vlLinkFact(fact);
    EXPECT_EQ(mmIndexOf(concept_->facts, fact) >= 0, c.concept_);
    EXPECT_EQ(mmIndexOf(rule->premises, fact) >= 0, c.premise);
    EXPECT_EQ(mmIndexOf(rule->conclusions, fact) >= 0, c.conclusion);
    bool inMemory = c.flags & 1;
    EXPECT_EQ(vlVelor->workingMemory->count, memory + (inMemory ? 1 : 0));
    if (inMemory) {
      EXPECT_EQ(vlVelor->workingMemory->last->item, fact);
    }
    vlUnlinkFact(fact);
    EXPECT_EQ(mmIndexOf(concept_->facts, fact), -1);
    EXPECT_EQ(mmIndexOf(rule->premises, fact), -1);
    EXPECT_EQ(mmIndexOf(rule->conclusions, fact), -1);
    EXPECT_EQ(vlVelor->workingMemory->count, memory);
    vlFreeFact(fact);
  }
  vlFreeRule(rule);
  vlFreeConcept(concept_);
}

// Linking a fact joins all four of its lists or none: each allocation of the
// link fails in turn and leaves every list as it was.
TEST_F(Knowledge, LinkFactJoinsAllItsListsOrNone) {
  Concept *concept_ = vlNewConcept();
  Rule *rule = vlNewRule();
  ASSERT_NE(concept_, nullptr);
  ASSERT_NE(rule, nullptr);
  Fact *fact = vlNewFact();
  ASSERT_NE(fact, nullptr);
  fact->concept_ = concept_;
  fact->premiseOf = rule;
  fact->conclusionOf = rule;
  fact->flags |= vlFactInWorkingMemory;
  const uint32_t memory = vlVelor->workingMemory->count;
  int linkedAt = 0;
  for (int n = 1; n <= 8 && !linkedAt; n++) {
    mmFailAllocation(n);
    int result = vlLinkFact(fact);
    mmFailAllocation(0);
    if (result) {
      linkedAt = n;
      break;
    }
    EXPECT_EQ(concept_->facts->count, 0u) << n;
    EXPECT_EQ(rule->premises->count, 0u) << n;
    EXPECT_EQ(rule->conclusions->count, 0u) << n;
    EXPECT_EQ(vlVelor->workingMemory->count, memory) << n;
    EXPECT_EQ(mmCheckList(concept_->facts) & mmCheckList(vlVelor->workingMemory), 1);
  }
  ASSERT_EQ(linkedAt, 5);  // four nodes, then the fifth allocation is not needed
  EXPECT_EQ(concept_->facts->count, 1u);
  EXPECT_EQ(rule->premises->count + rule->conclusions->count, 2u);
  EXPECT_EQ(vlVelor->workingMemory->count, memory + 1);
  vlUnlinkFact(fact);
  vlFreeFact(fact);
  vlFreeRule(rule);
  vlFreeConcept(concept_);
}

// A rule owns its facts; a concept only refers to them. Under the sanitizers
// a double free or a leak here fails the run.
TEST_F(Knowledge, InitRuleFreesItsFactsInitConceptForgetsThem) {
  Concept *concept_ = vlNewConcept();
  Rule *rule = vlNewRule();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->premises->free, vlFreeFact);
  EXPECT_EQ(rule->conclusions->free, vlFreeFact);
  for (int i = 0; i < 4; i++) {
    Fact *fact = vlNewFact();
    fact->concept_ = concept_;
    (i % 2 ? fact->conclusionOf : fact->premiseOf) = rule;
    vlLinkFact(fact);
  }
  EXPECT_EQ(concept_->facts->count, 4u);
  std::strcpy(concept_->name, "Height");
  concept_->type = concept_->request = concept_->display = concept_->spare = 3;
  vlInitConcept(concept_);
  EXPECT_STREQ(concept_->name, "");
  EXPECT_EQ(concept_->type + concept_->request + concept_->display + concept_->spare, 0);
  EXPECT_EQ(concept_->facts->count, 0u);
  EXPECT_EQ(rule->premises->count + rule->conclusions->count, 4u);  // still alive

  std::strcpy(rule->name, "If tall");
  rule->spare = 5;
  vlInitRule(rule);
  EXPECT_STREQ(rule->name, "");
  EXPECT_EQ(rule->spare, 0);
  EXPECT_EQ(rule->premises->count + rule->conclusions->count, 0u);

  Fact *kept = vlNewFact();
  kept->premiseOf = rule;
  vlLinkFact(kept);
  vlFreeRule(rule);  // frees `kept` with it
  vlFreeConcept(concept_);
}

}  // namespace
