// Planning assignments: a quantity of one resource given to one task at one
// of the resource's rates. An assignment is owned by its resource's list and
// also listed, without ownership, by its task.
#pragma once

struct Resource;
struct Task;

struct Assignment {
  Resource *resource = nullptr;  // the resource that owns the assignment
  Task *task = nullptr;          // the task it serves (not owned)
  double rateKind = 0;           // used as an index into Resource.rates, 0..3
  double quantity = 5.0;         // in the resource's unit
};

// A new assignment with the defaults of vlInitAssignment; not linked. Null
// when allocation fails.
Assignment *vlNewAssignment();
// No resource, no task, rate kind 0, quantity 5.0.
void vlInitAssignment(Assignment *assignment);
// Releases the record. Null is ignored. Free function of Resource.assignments.
void vlFreeAssignment(void *assignment);
