// Concepts of the knowledge base: the named quantities or properties that
// facts speak about. Document.concepts owns its concepts (vlFreeConcept); a
// concept's fact list only refers to facts owned by rules or the working memory.
#pragma once

struct List;

struct Concept {
  char name[256];  // UTF-8
  int type;        // kind of value (numeric or text), column "Type" of the page
  int request;     // column "Request" of the page
  int display;     // column "Display" of the page
  int spare;       // stored with the concept
  List *facts;     // facts about this concept (owns nothing)
};

// A concept with an empty fact list (compare by address, no free function)
// and the defaults of vlInitConcept; null when allocation fails.
Concept *vlNewConcept();
// Empty name, the four integers 0, the fact list emptied (no fact is freed).
void vlInitConcept(Concept *record);
// Frees the fact list (not the facts), then the concept; null is ignored.
// Free function of Document.concepts.
void vlFreeConcept(void *record);
