// Planning assignments: plain records owned by their resource.
#include "model/assignment.h"

#include "geometry/list.h"

Assignment *vlNewAssignment() {
  // The record has no object header, so nothing is registered here and vlFreeAssignment has no id
  // to give back: releasing the memory is all.
  Assignment *assignment = mmNew<Assignment>();
  if (assignment) vlInitAssignment(assignment);
  return assignment;
}

void vlInitAssignment(Assignment *assignment) {
  assignment->resource = nullptr;
  assignment->task = nullptr;
  assignment->rateKind = 0;
  assignment->quantity = 5.0;
}

void vlFreeAssignment(void *assignment) { mmDelete(static_cast<Assignment *>(assignment)); }
