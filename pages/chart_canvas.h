// What the OpenGL chart canvases (Gantt schedule, criteria chart) share: the
// chart's projection over the model plane, the switch to window pixels for
// the chart's lines and labels, and the end of a paint with the drag's
// pointer feedback. The canvas's GL context must be current.
#pragma once

struct Matrix;
struct kvGanttView;

// Projection: x -1..1, y -h/w..h/w, near 0, far vlDefaultVisibility;
// model-view: the chart's transform (row vectors).
void kvLoadChartMatrices(int width, int height, const Matrix &transform);
// Window pixels (y up) for what follows: colour material and blending on,
// culling and depth test off, polygons filled; both matrices pushed.
void kvBeginChartOverlay(int width, int height);
// While a drag is under way: the pick marker at the pointer (not for the
// selection, pan and zoom tools) and the drag feedback under the chart's
// matrices. Then texturing off, culling, depth test and lighting on, both
// matrices popped and the drawing flushed.
void kvEndChartOverlay(const kvGanttView &view, const double modelview[16], const double projection[16],
                       const int viewport[4]);
