// The navigation topics of the property grid: the pan tool's title (51) and
// the zoom box shared by the zoom-in, zoom-out and extents tools (52).
#pragma once

struct ObjectHeader;
struct kvTopic;
struct kvChoiceLists;

// The two corners of the zoom box as last entered (not ordered), metres;
// zero at start, never saved.
struct kvZoomBox {
  double first[3] = {0, 0, 0};
  double second[3] = {0, 0, 0};
};
extern kvZoomBox sZoomBox;

// Zooms the plan view to the box's x-y rectangle and the elevation view to
// its x-z rectangle through the zoom tool. A pass whose rectangle has no
// width or no height (in the model or in window points) is skipped: the zoom
// tool would take it for a click. Returns the number of passes run.
int kvZoomToBox();

ObjectHeader *kvBuildPanTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildZoomTopic(kvTopic &topic, const kvChoiceLists &lists);
