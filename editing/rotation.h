// The rotation tool (action 47) turns the selected plan elements about the
// press point and records the turn at the release as a pair of matrices; the
// symmetry tool (49) links mirrored copies of the selection at the press and
// mirrors them about the line from the press point towards the pointer.
#pragma once

struct Matrix;
struct Transaction;

int vlRotateTool();
int vlSymmetryTool();
// 1 while either holds a transaction between press and release.
int vlTurnInProgress();

// Transforms one element's points as row vectors by m: walls and beams are
// re-joined at their new ends, dimensions keep their offset, a column keeps
// its own angle. Kinds without plan points are left as they are.
void vlTransformElement(void *element, const Matrix *m);

// 47: objects the turned elements, values 0 the matrix that applies the
// turn, values 1 the one that reverses it. Texts 81 / 82.
void vlPerformRotation(Transaction *transaction);
// 49: objects the mirrored copies; done links them, undone unlinks them.
// Texts 95 / 96.
void vlPerformSymmetry(Transaction *transaction);
