// Rules of the knowledge base: premise facts that, matched by the working
// memory, yield conclusion facts. Document.rules owns its rules (vlFreeRule);
// a rule owns its premises and conclusions (vlFreeFact).
#pragma once

struct List;

struct Rule {
  char name[256];     // UTF-8
  int spare;
  List *premises;     // Fact records (owned)
  List *conclusions;  // Fact records (owned)
};

// A rule with both lists (compare by address, free function vlFreeFact) and
// the defaults of vlInitRule; null when allocation fails.
Rule *vlNewRule();
// Empty name, spare 0, both lists emptied, which frees their facts.
void vlInitRule(Rule *rule);
// Frees both lists with their facts, then the rule; null is ignored.
// Free function of Document.rules.
void vlFreeRule(void *rule);
