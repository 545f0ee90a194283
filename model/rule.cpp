// Rules of the knowledge base: records that own their premise and conclusion facts.
#include "model/rule.h"

#include "geometry/list.h"
#include "model/fact.h"

Rule *vlNewRule() {
  Rule *rule = mmNew<Rule>();
  if (!rule) return nullptr;
  rule->premises = mmNewList(mmCompareAddresses, vlFreeFact);
  rule->conclusions = mmNewList(mmCompareAddresses, vlFreeFact);
  if (!rule->premises || !rule->conclusions) {
    // Either list may be missing here, which is why vlFreeRule tests each before freeing it.
    vlFreeRule(rule);
    return nullptr;
  }
  vlInitRule(rule);
  return rule;
}

void vlInitRule(Rule *rule) {
  rule->name[0] = 0;
  rule->spare = 0;
  // Both lists must exist. Clearing runs vlFreeFact on their items, so facts kept from this rule
  // elsewhere become invalid.
  mmClearList(rule->premises);
  mmClearList(rule->conclusions);
}

void vlFreeRule(void *item) {
  Rule *rule = static_cast<Rule *>(item);
  if (!rule) return;
  if (rule->premises) mmFreeList(rule->premises);
  if (rule->conclusions) mmFreeList(rule->conclusions);
  mmDelete(rule);
}
