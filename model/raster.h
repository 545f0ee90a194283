// Rasters: scanned plans or photographs placed on a floor: the image's
// pixels, the rectangle on which it is shown, and a georeferenced rendition
// with its own rectangle; the transforms between model points and pixels.
// Loading the file and georeferencing go through the interface bridge
// (kvLoadRaster, kvPlaceRaster). The floor owns its rasters (Floor.rasters,
// vlFreeRaster); a raster owns its rectangles, buffers and anchors.
#pragma once

#include <cstdint>

#include "geometry/matrix.h"
#include "model/object.h"

struct List;
struct Polyline;

// Type code vlTypeRaster. The floor comes from FloorObject. Corners 0 to 3;
// pixel (0, 0) lies at corner 1 with the image's x axis from corner 1 to 2.
struct Raster : FloorObject {
  char fileName[256] = "";           // path of the image file, UTF-8
  Polyline *rectangle = nullptr;     // placement corners, closed; owned
  int32_t width = 1;                 // image size in pixels
  int32_t height = 1;
  unsigned char *pixels = nullptr;   // width x height x 3 RGB bytes; owned
  unsigned char *alpha = nullptr;    // width x height opacity bytes; owned
  Polyline *geoRectangle = nullptr;  // corners of the georeferenced rendition; owned
  int32_t geoWidth = 1;
  int32_t geoHeight = 1;
  unsigned char *geoPixels = nullptr;
  unsigned char *geoAlpha = nullptr;
  List *anchors = nullptr;           // Anchor, compare by address, vlFreeAnchor
};

// An unregistered raster with its attribute list, both rectangles (closed,
// four coordinates each), an empty anchor list and the defaults of
// vlInitRaster; null when allocation fails (nothing is left).
Raster *vlNewRaster();
// Not selected, no group or floor, empty file name, the eight corners
// (0, 0, 0, 1); each buffer is released and replaced by a fresh 1 x 1 one,
// both sizes 1 x 1. The anchors are left as they are. Returns 1, or 0 when a
// buffer cannot be allocated (that buffer is then null).
int vlInitRaster(Raster *raster);
// Frees the attribute list, both rectangles, the four buffers and the
// anchors with their records, gives the id back and releases the raster; it
// does not unlink. Null is ignored. Free function of Floor.rasters.
void vlFreeRaster(void *raster);
// A registered copy: same group, attribute copies, floor, file name, the
// corner positions of both rectangles, both sizes and copies of the four
// buffers. A size that does not describe a buffer (not positive) gives the
// copy fresh 1 x 1 buffers of that image instead. No anchors. Not linked.
// Null when allocation fails (nothing is registered).
Raster *vlCopyRaster(const Raster *source);
// Appends the raster to its group's records and its floor's rasters.
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkRaster(Raster *raster);
// Removes the raster from the same lists.
void vlUnlinkRaster(Raster *raster);

// 1 when the raster has at least two anchors and every pair of them has
// different image x, different image y and model points that differ in x or
// in y (exact comparisons); else 0. Coinciding anchors give no transform.
int vlRasterAnchorsValid(const Raster *raster);

// Placement measures (radians; model length per pixel). A scale is 0 when
// the pixel width is not positive or the rectangle lacks its corners.
double vlRasterAngle(const Raster *raster);
double vlRasterScale(const Raster *raster);
double vlRasterGeoAngle(const Raster *raster);
// Width of the bounding box of the georeferenced rectangle over geoWidth.
double vlRasterGeoScale(const Raster *raster);
// Model-to-pixel transform: the inverse of the scale by s, the rotation by
// the angle and the translation to corner 1. Returns 1; returns 0 and leaves
// out unchanged when the scale is not positive and finite (a zero width,
// coinciding corners), since that transform has no inverse.
int vlRasterTransform(Matrix *out, const Raster *raster);
int vlRasterGeoTransform(Matrix *out, const Raster *raster);

// Helpers of the placement rectangles, shared with the sheet views.

// A closed polyline of four coordinates at (0, 0, 0, 1); null on failure.
Polyline *vlNewPlacementRectangle();
// Writes every corner of `rectangle` to (0, 0, 0, 1).
void vlClearPlacementRectangle(Polyline *rectangle);
// Copies the corner positions of `source` onto those of `copy`, pairwise
// (as many as both have).
void vlCopyPlacementCorners(Polyline *copy, const Polyline *source);
// Azimuth of corner 2 - corner 1; 0 when the rectangle lacks them.
double vlPlacementAngle(const Polyline *rectangle);
// Distance from corner 1 to corner 2; 0 when the rectangle lacks them.
double vlPlacementLength(const Polyline *rectangle);
// out = the inverse of scale(s, s, 1) x rotation about z by the angle x the
// translation to corner 1. Returns 0 (out unchanged) when s is not positive
// and finite or the rectangle lacks corner 1.
int vlPlacementTransform(Matrix *out, const Polyline *rectangle, double scale, double angle);
