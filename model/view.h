// Views: viewport rectangles on the presentation sheet, with the size and
// transform of their content. Document.views owns the views (vlFreeView); a
// view owns its rectangle.
#pragma once

#include <cstdint>

#include "geometry/matrix.h"
#include "model/object.h"

struct Polyline;

// Type code vlTypeView.
struct View : ObjectHeader {
  Polyline *rectangle = nullptr;  // the four corners on the sheet, closed; owned
  int32_t width = 1;              // width of the content (divisor of vlViewScale)
  int32_t height = 1;             // height of the content
  Matrix matrix;                  // transform of the content
};

// An unregistered view with its attribute list, a closed rectangle of four
// coordinates and the defaults of vlInitView; null when allocation fails
// (nothing is left).
View *vlNewView();
// Not selected, no group, the corners (0, 0, 0, 1), width 1, height 1,
// identity matrix.
void vlInitView(View *view);
// Frees the attribute list and the rectangle, gives the id back and releases
// the view; it does not unlink. Null is ignored. Free function of
// Document.views.
void vlFreeView(void *view);
// A registered copy: same group, attribute copies, the corner positions,
// width, height and matrix. Not linked. Null when allocation fails.
View *vlCopyView(const View *source);
// Appends the view to its group's records and Document.views.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkView(View *view);
// Removes the view from the same lists.
void vlUnlinkView(View *view);

// Azimuth of corner 2 - corner 1 (0-based), radians.
double vlViewAngle(const View *view);
// Distance from corner 1 to corner 2 over View.width; 0 when the width is not
// positive or the rectangle lacks those corners.
double vlViewScale(const View *view);
// The sheet-to-content transform: the inverse of the scale by vlViewScale,
// the rotation by vlViewAngle and the translation to corner 1. Returns 1;
// returns 0 and leaves out unchanged when the scale is not positive (a
// zero width, coinciding corners), since that transform has no inverse.
int vlViewTransform(Matrix *out, const View *view);
