// Shapefile import through shapelib: points as signs, arcs as paths (every
// vertex of every part, in order) and polygons as slabs, one per outer ring
// with the rings inside it as its holes. The z and measure variants of these
// types are read alike (x, y and z of each vertex).
#pragma once

#include <vector>

struct ImportedShape;
struct ImportNotes;

// Reads the shapefile at the byte path into shapes (file coordinates).
// OUT `notes`: multi-point and multi-patch shapes, left out and counted by
// type; shapes with a coordinate beyond vlImportLimit, left out with the
// first one's record number (from 1); the record the file is cut inside or
// the record found damaged, where the reading stopped (the records before it
// are read). False when the file cannot be read at all: `notes->refusal`
// then says why when it is there (not a shapefile, its index file missing
// or unreadable).
bool vlReadShapefile(const char *path, std::vector<ImportedShape> *shapes, ImportNotes *notes);

// Imports the shapefile into the current floor and tells what was left out
// and where a damaged file stopped (vlShowImportNotes). Returns 1, or 0 with
// status text 17 and nothing added (the detail names the file and says why
// when the reader knows).
int vlImportShapefile(const wchar_t *path);
