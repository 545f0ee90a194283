// Concepts of the knowledge base: records only.
#include "model/concept.h"

#include "geometry/list.h"

Concept *vlNewConcept() {
  Concept *record = mmNew<Concept>();
  if (!record) return nullptr;
  record->facts = mmNewList(mmCompareAddresses, nullptr);
  if (!record->facts) {
    mmDelete(record);
    return nullptr;
  }
  vlInitConcept(record);
  return record;
}

void vlInitConcept(Concept *record) {
  record->name[0] = 0;
  record->type = 0;
  record->request = 0;
  record->display = 0;
  record->spare = 0;
  mmClearList(record->facts);  // the list has no free function: facts survive
}

void vlFreeConcept(void *item) {
  Concept *record = static_cast<Concept *>(item);
  if (!record) return;
  mmFreeList(record->facts);
  mmDelete(record);
}
