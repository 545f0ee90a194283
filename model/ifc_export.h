// IFC2x3 export (STEP physical file): every solid with faces becomes a
// building element proxy with a faceted boundary representation in
// millimetres relative to the user's origin, contained in one building. The
// import side only counts an IFC file's lines.
#pragma once

#include <ctime>
#include <string>

// The IFC text of Document.solids with the given time stamp (LF line ends,
// numbers with a dot).
void vlFormatIfc(std::string *out, const std::tm &stamp);

// Writes the IFC file, stamped with the local time, through a temporary file.
// Returns 1, or 0 with status text 26 and no file changed.
int vlExportIfc(const wchar_t *path);

// The number of lines of an IFC text (a last line without its LF counts).
int vlCountIfcLines(const char *data, size_t size);

// Counts the file's lines and prints "Line count N" on the standard output;
// nothing comes into the model. Returns 1, or 0 with status text 17 when the
// file cannot be read.
int vlImportIfc(const wchar_t *path);
