// DXF R12 exchange: import of points, lines and polylines as signs, paths and
// slab outlines of the current floor, and export of every generated solid as
// 3DFACE entities on layer "1" with the DXF colour of its palette entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ImportedShape;

// Longest line the reader accepts, line end excluded.
constexpr size_t vlDxfLineSize = 2048;

// Reads the DXF text into shapes (file coordinates): POINT a sign, LINE a
// two-point path, POLYLINE a slab outline when its group 70 is not 0 and a
// path otherwise, extended by the VERTEX entities after it. Every ENTITIES
// section is read. Lines end in LF or CR LF. Returns false (OUT `shapes`
// then holds nothing useful) for a line over vlDxfLineSize bytes, a group code
// or number that does not parse, or a file that ends before its EOF.
bool vlReadDxfBytes(const char *data, size_t size, std::vector<ImportedShape> *shapes);

// Imports the file into the current floor (outside the undo history). Returns
// 1, or 0 with status text 17 and the document as it was when the file cannot
// be read or is damaged.
int vlImportDxf(const wchar_t *path);

// The DXF text of Document.solids (LF line ends, numbers with a dot).
void vlFormatDxf(std::string *out);

// Writes the DXF of Document.solids through a temporary file. Returns 1, or 0
// with status text 26 and no file changed.
int vlExportDxf(const wchar_t *path);
