// The group page's state shared with the plan view's distribution overlay.
#pragma once

// The field of the current group whose values the overlay classifies
// (0-based), chosen by the last cell selection on the group page.
extern int iDistributionField;

// True when the cell of the current group's field `field` is selected on the
// group page (or inside the block being dragged out there).
bool kvIsLayerSelected(int field);
