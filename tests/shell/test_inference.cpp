// Forward inference over the knowledge base: which rules fire in one pass,
// the conclusions listed last-added first, and the working memory left as it
// was.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/fact.h"
#include "app/shell/inference.h"
#include "model/rule.h"
#include "model/settings.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

const char *const kSigns[] = {"<>", "<=", ">=", "=", "<", ">"};
const int kOperators[] = {5, 2, 4, 0, 1, 3};

class InferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
    fresh();
  }
  // An empty knowledge base (the new document's catalogue has a rule and a
  // concept of its own), English, two decimals.
  void fresh() {
    ASSERT_EQ(vlInitDocument(), 1);
    mmClearList(vlVelor->workingMemory);
    mmClearList(vlVelor->rules);
    mmClearList(vlVelor->concepts);
    vlDefaultLanguage = 2;
    vlDefaultPrecision = 2;
  }
  void TearDown() override { vlDestroyDocument(); }

  // Concepts A to D, H are numbers, E and T texts; H is hidden, the others
  // displayed; "?" is no concept at all.
  Concept *concept_named(const std::string &name) {
    if (name == "?") return nullptr;
    for (ListNode *n = vlVelor->concepts->first; n; n = n->next)
      if (name == static_cast<Concept *>(n->item)->name) return static_cast<Concept *>(n->item);
    Concept *c = vlNewConcept();
    std::strcpy(c->name, name.c_str());
    c->display = name != "H";
    c->type = name == "E" || name == "T" ? 0 : 1;
    mmAppendItem(vlVelor->concepts, c);
    return c;
  }

  // "A>5.00" as a fact of `rule` (premise or conclusion) or of the memory.
  Fact *fact(const std::string &text, Rule *premiseOf, Rule *conclusionOf) {
    Fact *f = vlNewFact();
    for (int i = 0; i < 6; i++) {
      size_t at = text.find(kSigns[i]);
      if (at == std::string::npos) continue;
      f->concept_ = concept_named(text.substr(0, at));
      f->operator_ = kOperators[i];
      std::strcpy(f->value, text.substr(at + std::strlen(kSigns[i])).c_str());
      break;
    }
    f->premiseOf = premiseOf;
    f->conclusionOf = conclusionOf;
    f->flags = premiseOf || conclusionOf ? 0 : vlFactInWorkingMemory;
    EXPECT_EQ(vlLinkFact(f), 1);
    return f;
  }

  // "A=1 B=2 => C=3": premises, then conclusions, blank-separated.
  void rule(const std::string &text) {
    Rule *r = vlNewRule();
    mmAppendItem(vlVelor->rules, r);
    std::istringstream words(text);
    bool conclusions = false;
    for (std::string w; words >> w;) {
      if (w == "=>")
        conclusions = true;
      else
        fact(w, conclusions ? nullptr : r, conclusions ? r : nullptr);
    }
  }
  std::vector<void *> memory() {
    std::vector<void *> items;
    for (ListNode *n = vlVelor->workingMemory->first; n; n = n->next) items.push_back(n->item);
    return items;
  }
};

TEST_F(InferenceTest, OnePassOverTheRules) {
  struct Case {
    const char *name;
    std::vector<const char *> memory;
    std::vector<const char *> rules;
    const char *report;
  } cases[] = {
      {"chained in list order", {"A=1"}, {"A=1 => B=2", "B=2 => D=3"}, "Conclusion:\nD = 3.00\nB = 2.00\n"},
      {"later rule not seen", {"A=1"}, {"B=2 => D=3", "A=1 => B=2"}, "Conclusion:\nB = 2.00\n"},
      {"operators are symbols", {"A=7"}, {"A>5 => B=1"}, ""},
      {"equal as numbers", {"A>5.00"}, {"A>5 => B=1"}, "Conclusion:\nB = 1.00\n"},
      {"one fact for two premises", {"A=1"}, {"A=1 A=1.0 => C<4"}, "Conclusion:\nC < 4.00\n"},
      {"all premises needed", {"A=1"}, {"A=1 B=2 => C=3"}, ""},
      {"no premises never fires", {"A=1"}, {"=> C=3"}, ""},
      // Text values compare as texts (both would read as the number 0) and
      // are listed as they stand.
      {"texts compare as texts", {"E=red"}, {"E=blue => T=green", "E=red => T=amber"}, "Conclusion:\nT = amber\n"},
      {"a text is not its number", {"E=1"}, {"E=1.0 => B=1"}, ""},
      {"no dedup of conclusions", {"A=1"}, {"A=1 => A=1"}, "Conclusion:\nA = 1.00\n"},
      {"hidden concept counts", {"A=1"}, {"A=1 => H=2"}, "Conclusion:\n"},
      {"conclusion without concept skipped", {"A=1"}, {"A=1 => ?=2 B<>9"}, "Conclusion:\nB <> 9.00\n"},
      {"several conclusions in order", {"A=1"}, {"A=1 => B>=1 C<=2"}, "Conclusion:\nC <= 2.00\nB >= 1.00\n"},
      {"no memory", {}, {"A=1 => B=2"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    for (const char *f : c.memory) fact(f, nullptr, nullptr);
    for (const char *r : c.rules) rule(r);
    std::vector<void *> before = memory();
    kvRunInference();
    EXPECT_STREQ(vlDefaultReport, c.report);
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(vlVelor->rules->count, c.rules.size());
  }
}

TEST_F(InferenceTest, ConclusionsInTheInterfaceLanguageAndPrecision) {
  fact("A=1", nullptr, nullptr);
  rule("A=1 => B=2.345");
  vlDefaultLanguage = 3;
  vlDefaultPrecision = 1;
  kvRunInference();
  EXPECT_STREQ(vlDefaultReport, "Conclusion:\nB = 2.3\n");
  vlDefaultPrecision = 0;
  kvRunInference();
  EXPECT_STREQ(vlDefaultReport, "Conclusion:\nB = 2\n");
}

}  // namespace
