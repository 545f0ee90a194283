// The expansion tool (action 48): stretches the picked element by the end,
// vertex or opening side that was pressed, live while the pointer is dragged,
// and records the handle and its move at the release. In the criteria chart a
// click cycles the pressed relation value of a space instead.
#pragma once

struct Transaction;

int vlExpandTool();
// 1 while the tool holds an element between press and release.
int vlExpansionInProgress();

// 48: objects 0 the element; values 0 the handle (an int), values 1 the move
// of the handle (a Vector), values 2 (an int, slabs) 1 when the release
// reversed the outline to keep it counter-clockwise. Done replays the move,
// undone reverses it; undo gives back the exact previous outline and, for a
// wall moved by its start, the openings' previous distances. Texts 87 / 88.
void vlPerformExpansion(Transaction *transaction);
