// Where a raster lies in the model: from its first two anchors when they
// allow it (a similarity: scale, turn and shift), else its placement
// rectangle. No wxWidgets here; the picture is turned in app/raster_images.
#pragma once

struct Raster;
struct Vector;

// The similarity X = a u - b v + c, Y = b u + a v + d that maps the first
// anchor's image point onto its model point and the second's onto its own.
struct RasterSimilarity {
  double a, b, c, d;
};

// 1 and the similarity when the anchors are valid (vlRasterAnchorsValid) and
// it is finite and not degenerate (a and b not both 0); else 0.
int kvRasterSimilarity(const Raster *raster, RasterSimilarity *out);

// The four corners of the georeferenced rectangle (top-left, bottom-left,
// bottom-right, top-right of the picture): the images of (0, H), (0, 0),
// (W, 0) and (W, H) under the anchors' similarity, else the placement
// rectangle's. Returns 1 when the anchors placed it.
int kvRasterGeoCorners(const Raster *raster, Vector corners[4]);
