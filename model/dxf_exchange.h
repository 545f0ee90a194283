// DXF R12 exchange: import of points, lines and polylines as signs, paths and
// slab outlines of the current floor, and export of every generated solid as
// 3DFACE entities on layer "1" with the DXF colour of its palette entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ImportedShape;
struct ImportNotes;

// Longest line the reader accepts, line end excluded.
constexpr size_t vlDxfLineSize = 2048;

// Reads the DXF text into shapes (drawing coordinates, in metres): POINT a
// sign, LINE a two-point path, POLYLINE (and LWPOLYLINE, whose vertices are
// its 10/20 pairs at the height of its group 38) a slab outline when closed
// (group 70 bit 1) and a path otherwise; a POLYLINE is extended by the VERTEX
// entities after it up to its SEQEND. The sides a bulge (group 42) bends are
// arcs of chords within 1 mm of the arc (for radii up to some 800 m); the
// points of 2-D polylines are turned from the entity's own axes (extrusion
// 210/220/230) into the drawing's; the header's $INSUNITS scales every
// coordinate to metres (its symbol in `notes->units`). A 3-D polyline (bit
// 8) is a path, drawn back to its start when closed; polygon and polyface
// meshes (bits 16, 64) and every other entity type are left out. Every
// ENTITIES section is read. Lines end in LF or CR LF.
// OUT `notes` (may be null): the kinds left out with their counts, the
// shapes left out for a coordinate beyond vlImportLimit, the line where a
// damaged file stops being read (a line over vlDxfLineSize bytes, a group
// code, coordinate, bulge, direction or flag that is not a number) or where
// a file without its EOF ends; what comes before is kept. False only for a
// binary DXF file, which is not read (`notes->refusal` says so).
bool vlReadDxfBytes(const char *data, size_t size, std::vector<ImportedShape> *shapes, ImportNotes *notes);

// Imports the file into the current floor (outside the undo history) and
// tells what was left out and the units turned into metres
// (vlShowImportNotes). Returns 1, or 0 with status text 17 and the document
// as it was when the file cannot be read or is a binary DXF (the detail then
// says so).
int vlImportDxf(const wchar_t *path);

// The DXF text of Document.solids (LF line ends, numbers with a dot).
void vlFormatDxf(std::string *out);

// Writes the DXF of Document.solids through a temporary file. Returns 1, or 0
// with status text 26 and no file changed.
int vlExportDxf(const wchar_t *path);
