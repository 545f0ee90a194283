// Rasters: records with their image buffers, copies, links, the anchor
// validity test and the transforms between model points and pixels; the
// placement-rectangle helpers that the sheet views share.
#include "model/raster.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/bounds.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/anchor.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/membership.h"

// ---- Placement rectangles ------------------------------------------------------------

Polyline *vlNewPlacementRectangle() {
  // The polyline is marked closed, so the side from corner 3 back to corner 0 needs no fifth
  // point. One origin serves all four calls because each append makes its own coordinate.
  Polyline *rectangle = kwNewPolyline();
  if (!rectangle) return nullptr;
  rectangle->open = 0;
  const Vector origin;
  for (int i = 0; i < 4; i++)
    if (!kwAppendPolylinePoint(rectangle, &origin)) {
      kwFreePolyline(rectangle);
      return nullptr;
    }
  return rectangle;
}

void vlClearPlacementRectangle(Polyline *rectangle) {
  if (!rectangle || !rectangle->coordinates) return;
  // Positions are overwritten in place: the coordinates and their list survive, so pointers to
  // them stay valid.
  for (ListNode *node = rectangle->coordinates->first; node; node = node->next)
    if (node->item) static_cast<Coordinate *>(node->item)->position = Vector{};
}

void vlCopyPlacementCorners(Polyline *copy, const Polyline *source) {
  if (!copy || !source || !copy->coordinates || !source->coordinates) return;
  ListNode *to = copy->coordinates->first;
  // Both lists advance together and the shorter one ends the walk. A node without an item is
  // skipped, but still counts, so later corners keep their partners.
  for (ListNode *from = source->coordinates->first; from && to; from = from->next, to = to->next)
    if (from->item && to->item)
      static_cast<Coordinate *>(to->item)->position =
          static_cast<const Coordinate *>(from->item)->position;
}

// Corner `index` of the rectangle; null when it has no such corner.
static const Vector *corner(const Polyline *rectangle, uint32_t index) {
  if (!rectangle || !rectangle->coordinates) return nullptr;
  const Coordinate *c = static_cast<const Coordinate *>(mmNthItem(rectangle->coordinates, index));
  return c ? &c->position : nullptr;
}

// Measured from corner 1 to corner 2 by atan2, so the result lies between -pi and pi. With corner
// 1 at (2, 1) and corner 2 at (2, 6) it is atan2(5, 0), a quarter turn.
double vlPlacementAngle(const Polyline *rectangle) {
  const Vector *a = corner(rectangle, 1);
  const Vector *b = corner(rectangle, 2);
  return a && b ? std::atan2(b->y - a->y, b->x - a->x) : 0;
}

double vlPlacementLength(const Polyline *rectangle) {
  const Vector *a = corner(rectangle, 1);
  const Vector *b = corner(rectangle, 2);
  return a && b ? kwDistance(a, b) : 0;
}

int vlPlacementTransform(Matrix *out, const Polyline *rectangle, double scale, double angle) {
  const Vector *origin = corner(rectangle, 1);
  // A scale of 0 squashes the image to a point: there is no way back to
  // pixels, so the transform is refused rather than inverted.
  if (!origin || !(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle)) return 0;
  // Built in pixel-to-model order, then inverted. With scale 0.01, angle 0 and corner 1 at (3, 2),
  // pixel (100, 0) lies at model point (4, 2), so the result takes (4, 2) back to (100, 0).
  // Rotation has to precede translation, or corner 1 itself would be turned about the origin.
  Matrix placement;
  kwScaleMatrix(&placement, scale, scale, 1);
  kwApplyRotation(&placement, 0, 0, angle);
  kwApplyTranslation(&placement, origin->x, origin->y, 0);
  return kwInvertMatrix(out, &placement);
}

// ---- Image buffers ---------------------------------------------------------------------

// Bytes of a width x height image with `channels` bytes a pixel; 0 when a
// size is not positive or the product does not fit.
static size_t imageBytes(int32_t width, int32_t height, size_t channels) {
  if (width <= 0 || height <= 0) return 0;
  // Widened before multiplying: 50000 x 50000 is 2,500,000,000, which a 32-bit int cannot hold.
  size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Dividing the limit instead of multiplying the pixels keeps the test itself from overflowing. A
  // 640 x 480 image with 3 channels passes and gives 921,600 bytes.
  if (pixels > SIZE_MAX / channels) return 0;
  return pixels * channels;
}

// Replaces *buffer by a fresh block of `bytes`; 0 when it cannot be had (the
// buffer is then null).
static int renewBuffer(unsigned char **buffer, size_t bytes) {
  // The old block goes first, so its contents are lost even when the new allocation fails. *buffer
  // must hold null or an owned block on entry.
  mmRelease(*buffer);
  *buffer = static_cast<unsigned char *>(mmAllocate(bytes));
  return *buffer != nullptr;
}

// A copy of one image (RGB and opacity) of the source into the copy's
// buffers: fresh 1 x 1 buffers and size when the source's size is not usable.
static int copyImage(unsigned char **pixels, unsigned char **alpha, int32_t *width,
                     int32_t *height, const unsigned char *sourcePixels,
                     const unsigned char *sourceAlpha, int32_t sourceWidth, int32_t sourceHeight) {
  size_t rgb = imageBytes(sourceWidth, sourceHeight, 3);
  size_t opacity = imageBytes(sourceWidth, sourceHeight, 1);
  // The opacity size needs no test of its own: when three bytes a pixel fit, one does too.
  if (!rgb || !sourcePixels || !sourceAlpha) {
    *width = *height = 1;
    return renewBuffer(pixels, 3) && renewBuffer(alpha, 1);
  }
  *width = sourceWidth;
  *height = sourceHeight;
  // The new size is already stored at this point, so after a failure it no longer describes the
  // buffers. vlCopyRaster therefore discards the whole copy.
  if (!renewBuffer(pixels, rgb) || !renewBuffer(alpha, opacity)) return 0;
  std::memcpy(*pixels, sourcePixels, rgb);
  std::memcpy(*alpha, sourceAlpha, opacity);
  return 1;
}

// ---- Records -------------------------------------------------------------------------------

Raster *vlNewRaster() {
  Raster *raster = mmNew<Raster>();
  if (!raster) return nullptr;
  raster->rectangle = vlNewPlacementRectangle();
  raster->geoRectangle = vlNewPlacementRectangle();
  raster->anchors = mmNewList(mmCompareAddresses, vlFreeAnchor);
  // The tests run left to right, so vlInitRaster is reached only when both rectangles, the anchor
  // list and the header exist. Any failure hands the partly built raster to vlFreeRaster.
  if (!raster->rectangle || !raster->geoRectangle || !raster->anchors ||
      !vlInitObjectHeader(raster, vlTypeRaster) || !vlInitRaster(raster)) {
    vlFreeRaster(raster);
    return nullptr;
  }
  return raster;
}

int vlInitRaster(Raster *raster) {
  raster->selected = 0;
  raster->group = nullptr;
  raster->floor = nullptr;
  std::memset(raster->fileName, 0, sizeof raster->fileName);
  vlClearPlacementRectangle(raster->rectangle);
  vlClearPlacementRectangle(raster->geoRectangle);
  // These sizes must agree with the buffers made below: one pixel takes 3 RGB bytes and 1 opacity
  // byte.
  raster->width = raster->height = 1;
  raster->geoWidth = raster->geoHeight = 1;
  // Results are combined with &= rather than &&, so all four buffers are renewed even after one
  // has failed, and none keeps an image of the former size.
  int made = renewBuffer(&raster->pixels, 3);
  made &= renewBuffer(&raster->alpha, 1);
  made &= renewBuffer(&raster->geoPixels, 3);
  made &= renewBuffer(&raster->geoAlpha, 1);
  return made;
}

void vlFreeRaster(void *item) {
  Raster *raster = static_cast<Raster *>(item);
  if (!raster) return;
  vlFreeObjectHeader(raster);
  kwFreePolyline(raster->rectangle);
  mmRelease(raster->pixels);
  mmRelease(raster->alpha);
  kwFreePolyline(raster->geoRectangle);
  mmRelease(raster->geoPixels);
  mmRelease(raster->geoAlpha);
  mmFreeList(raster->anchors);
  // The id is given back while the record still exists; mmDelete has to come last.
  vlUnregisterObject(raster);
  mmDelete(raster);
}

Raster *vlCopyRaster(const Raster *source) {
  Raster *copy = vlNewRaster();
  if (!copy) return nullptr;
  // All steps that can fail come first. Whatever they have made by then belongs to the copy, so a
  // single vlFreeRaster undoes it.
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source) ||
      !copyImage(&copy->pixels, &copy->alpha, &copy->width, &copy->height, source->pixels,
                 source->alpha, source->width, source->height) ||
      !copyImage(&copy->geoPixels, &copy->geoAlpha, &copy->geoWidth, &copy->geoHeight,
                 source->geoPixels, source->geoAlpha, source->geoWidth, source->geoHeight)) {
    vlFreeRaster(copy);
    return nullptr;
  }
  copy->floor = source->floor;
  std::memcpy(copy->fileName, source->fileName, sizeof copy->fileName);
  // Ends the name even if the source fills all 256 bytes without a terminator.
  copy->fileName[sizeof copy->fileName - 1] = '\0';
  // Only positions are copied, onto the corners that vlNewRaster has already made, so nothing can
  // fail here.
  vlCopyPlacementCorners(copy->rectangle, source->rectangle);
  vlCopyPlacementCorners(copy->geoRectangle, source->geoRectangle);
  return copy;
}

int vlLinkRaster(Raster *raster) {
  return vlJoinLists(raster, {{raster->group ? raster->group->records : nullptr},
                              {raster->floor ? raster->floor->rasters : nullptr}});
}

// Relies on group and floor being those the raster was linked with; change them only after
// unlinking.
void vlUnlinkRaster(Raster *raster) {
  if (raster->group) vlLeaveList(raster->group->records, raster);
  if (raster->floor) vlLeaveList(raster->floor->rasters, raster);
}

// ---- Anchors and transforms ------------------------------------------------------------

int vlRasterAnchorsValid(const Raster *raster) {
  if (!raster->anchors || raster->anchors->count < 2) return 0;
  // The inner loop starts behind the outer one, so each pair is met once: three anchors give three
  // comparisons.
  for (ListNode *a = raster->anchors->first; a; a = a->next)
    for (ListNode *b = a->next; b; b = b->next) {
      const Anchor *p = static_cast<const Anchor *>(a->item);
      const Anchor *q = static_cast<const Anchor *>(b->item);
      if (!p || !q) return 0;
      // One shared image coordinate is enough to refuse a pair, whereas model points must agree in
      // both. Image points (10, 20) and (10, 80) fail; model points (1, 2) and (1, 5) pass.
      if (p->imagePoint.x == q->imagePoint.x || p->imagePoint.y == q->imagePoint.y) return 0;
      if (p->modelPoint.x == q->modelPoint.x && p->modelPoint.y == q->modelPoint.y) return 0;
    }
  return 1;
}

double vlRasterAngle(const Raster *raster) { return vlPlacementAngle(raster->rectangle); }

// Divides the side from corner 1 to corner 2 by the pixel width: a side of 10 over 2000 pixels
// gives 0.005 per pixel.
double vlRasterScale(const Raster *raster) {
  if (raster->width <= 0) return 0;
  return vlPlacementLength(raster->rectangle) / raster->width;
}

double vlRasterGeoAngle(const Raster *raster) { return vlPlacementAngle(raster->geoRectangle); }

// Takes the x extent of all corners rather than the distance between two of them: corners spanning
// x from 100 to 300 with a geoWidth of 400 give 0.5. The list is tested first because the bounds
// are computed from it directly, without the null-checking corner helper.
double vlRasterGeoScale(const Raster *raster) {
  if (raster->geoWidth <= 0 || !raster->geoRectangle || !raster->geoRectangle->coordinates)
    return 0;
  Bounds bounds;
  kwComputeBounds(&bounds, raster->geoRectangle->coordinates);
  return (bounds.maximum.x - bounds.minimum.x) / raster->geoWidth;
}

// Scale and angle are derived anew from the corners at each call, so a moved rectangle needs no
// update elsewhere, but a matrix obtained earlier goes stale.
int vlRasterTransform(Matrix *out, const Raster *raster) {
  return vlPlacementTransform(out, raster->rectangle, vlRasterScale(raster), vlRasterAngle(raster));
}

int vlRasterGeoTransform(Matrix *out, const Raster *raster) {
  return vlPlacementTransform(out, raster->geoRectangle, vlRasterGeoScale(raster),
                              vlRasterGeoAngle(raster));
}
