// Facts of the knowledge base: records, their membership lists and equality.
#include "model/fact.h"

#include "model/membership.h"

#include <cstdlib>
#include <cstring>

#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/rule.h"

Fact *vlNewFact() {
  Fact *fact = mmNew<Fact>();
  if (fact) vlInitFact(fact);
  return fact;
}

void vlInitFact(Fact *fact) {
  fact->concept_ = nullptr;
  fact->premiseOf = nullptr;
  fact->conclusionOf = nullptr;
  fact->operator_ = 0;
  std::strcpy(fact->value, "0");
  fact->certainty = 100;
  fact->flags = 8;
}

void vlFreeFact(void *fact) { mmDelete(static_cast<Fact *>(fact)); }

int vlLinkFact(Fact *fact) {
  return vlJoinLists(fact, {{fact->concept_ ? fact->concept_->facts : nullptr},
                            {fact->premiseOf ? fact->premiseOf->premises : nullptr},
                            {fact->conclusionOf ? fact->conclusionOf->conclusions : nullptr},
                            {(fact->flags & vlFactInWorkingMemory) ? vlVelor->workingMemory : nullptr}});
}

void vlUnlinkFact(Fact *fact) {
  if (fact->concept_) mmRemoveItem(fact->concept_->facts, fact);
  if (fact->premiseOf) mmRemoveItem(fact->premiseOf->premises, fact);
  if (fact->conclusionOf) mmRemoveItem(fact->conclusionOf->conclusions, fact);
  if (fact->flags & vlFactInWorkingMemory) mmRemoveItem(vlVelor->workingMemory, fact);
}

int vlCompareFacts(const Fact *a, const Fact *b) {
  if (a->concept_ != b->concept_ || a->operator_ != b->operator_) return 1;
  // A text concept's values are texts: "red" and "blue" both read as the
  // number 0 and must not be taken for one another.
  if (a->concept_ && a->concept_->type == 0) return strncmp(a->value, b->value, sizeof a->value) == 0 ? 0 : 1;
  return strtod(a->value, nullptr) == strtod(b->value, nullptr) ? 0 : 1;
}
