// Facts of the knowledge base: a concept, a compare operator, a value and a
// certainty. A rule owns its premise and conclusion facts; the working memory
// (Document.workingMemory) holds facts but never frees them; a concept's fact
// list only refers to them.
#pragma once

struct Concept;
struct Rule;

// Flag bit 0 of Fact.flags: the fact is in the working memory.
inline constexpr int vlFactInWorkingMemory = 1;

// `concept` and `operator` are C++ keywords: those two fields carry a
// trailing underscore.
struct Fact {
  Concept *concept_;   // what the fact is about
  int operator_;       // the compare operator (relation) of the fact
  int certainty;       // percent
  int flags;           // bit 0: in the working memory
  char value[256];     // the value as text; numbers compare after strtod
  Rule *premiseOf;     // the rule whose premises hold it
  Rule *conclusionOf;  // the rule whose conclusions hold it
};

// A fact with the defaults of vlInitFact; null when allocation fails.
Fact *vlNewFact();
// No concept and no rules, operator 0, value "0", certainty 100, flags 8.
void vlInitFact(Fact *fact);
// Releases the fact; null is ignored. Free function of Rule.premises and
// Rule.conclusions.
void vlFreeFact(void *fact);

// Appends the fact, in this order, to its concept's facts (when it has a
// concept), its premise rule's premises (when set), its conclusion rule's
// conclusions (when set) and Document.workingMemory (when flag bit 0 is set).
// All of them or none: 0 when memory ran out, the lists then as they were.
int vlLinkFact(Fact *fact);
// Removes the fact from the same lists under the same conditions.
void vlUnlinkFact(Fact *fact);

// 1 when the facts have different concepts or operators; otherwise, for a
// concept of type 0 (text), 0 when the value texts are equal, else 1; for any
// other concept (and facts without one) 0 when the values read with strtod
// are equal numbers, else 1.
int vlCompareFacts(const Fact *a, const Fact *b);
