// Edits the benchmarks make as the tools record them, shared by the editing,
// regeneration and model-scale benchmarks.
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/vector.h"
#include "model/transaction.h"
#include "model/wall.h"

// Moves the wall by (dx, 0) as the displacement tool records it at the release.
void kvMoveBenchmarkWall(Wall *wall, double dx) {
  Transaction *t = vlNewTransaction();
  Vector *d = mmNew<Vector>();
  *d = Vector{dx, 0, 0, 0};
  t->type = 38;
  mmAppendItem(t->objects, wall);
  mmAppendItem(t->values, d);
  vlCommitTransaction(t);
}
