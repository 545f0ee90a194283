// The selection topic of the property grid (50): the query form shown while
// the select tool is current and no selected element is picked.
#pragma once

#include <cstdint>
#include <string>

struct ObjectHeader;
class SelectionChange;
struct kvTopic;
struct kvChoiceLists;

// The closeness of the query form; only the form reads and writes it.
extern double vlDefaultSelectCloseness;

// The type bits of a kind name in the current language; 0x800000 (no type)
// for any other text.
int32_t kvKindTypeBits(const std::wstring &kind);

// Fits the plan, elevation and schedule views to the selected elements and
// makes the first planar element's floor current; repaints only the plan
// when nothing is selected. With `change` (taken before the selection
// changed) only the solids of the elements whose selection changed are made
// again (every solid when the fitting made another floor current).
void kvFitViewsToSelection(const SelectionChange *change = nullptr);

ObjectHeader *kvBuildSelectionTopic(kvTopic &topic, const kvChoiceLists &lists);
