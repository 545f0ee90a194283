// Shapefile import through shapelib: points as signs, arcs as paths (every
// vertex of every part, in order) and polygons as one slab per ring.
#pragma once

#include <vector>

struct ImportedShape;

// Reads the shapefile at the byte path into shapes (file coordinates).
// Shape types with z or measures and multi-points are skipped. False when
// shapelib cannot open the file or a record cannot be read.
bool vlReadShapefile(const char *path, std::vector<ImportedShape> *shapes);

// Imports the shapefile into the current floor.
// Returns 1, or 0 with status text 17 and nothing added.
int vlImportShapefile(const wchar_t *path);
