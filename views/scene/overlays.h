// The snap marker and the rubber band as state. The editing engine "draws" an
// overlay by toggling it here, as drawing with an equivalence raster function
// did: drawing a shape that is shown removes it, drawing any other shape adds
// it. Each view's paint then draws the shapes of its view kind last, over the
// scene, so that a repaint never loses them nor leaves stale pixels behind.
// Shapes are kept in model coordinates and mapped at paint time, so a marker
// erased after the view moved still finds the one it drew.
#pragma once

#include <vector>

#include "geometry/vector.h"

// The bookkeeping of kvDrawSnapMarker: toggles the marker of `kind` at the
// point in the overlays of Document.viewKind (plan 1, elevation 2, schedule
// 0x10, presentation 0x200; any other view kind: nothing at all). Kind 4
// toggles the remembered kind Document.markerKind (nothing when that is 4).
// Then Document.markerPoint = point and Document.markerKind = kind as passed.
// Returns true when the overlays of a view changed (it needs a repaint).
bool kvToggleSnapMarker(const Vector &point, int kind);

// Toggles the rubber band with corners `first` and `second` in the overlays
// of Document.viewKind; false for any other view kind.
bool kvToggleRubberBand(const Vector &first, const Vector &second);

struct kvOverlayShape {
  int kind;  // snap marker kind 0, 1, 2 or 5; -1 for a rubber band
  Vector first, second;  // the marker's point; the band's corners
};

// The shapes shown in the view of `viewKind`, in the order they were drawn.
const std::vector<kvOverlayShape> &kvOverlayShapes(int viewKind);

// Forgets every shape of every view (a new document).
void kvClearOverlays();

// Strokes of a marker at window point (px, py), y downward: up to three lines
// (x1, y1, x2, y2), a circle (centre, radius 5) and a square.
struct kvMarkerStrokes {
  int lineCount = 0;
  int lines[3][4] = {};
  bool circle = false;
  bool square = false;  // from (px - 5, py - 5), 11 x 11
};
kvMarkerStrokes kvMarkerStrokesFor(int kind, int px, int py);

// A window coordinate from a mapped model coordinate: truncated toward zero,
// clamped to the int range (NaN gives 0).
int kvWindowCoordinate(double value);
