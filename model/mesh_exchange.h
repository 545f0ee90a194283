// Mesh and point exchange: ASCII STL export (one file per solid), 3DS import
// of closed meshes as solids, and point-list import as signs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Solid;
struct ImportedShape;
struct ImportNotes;

// ---- STL -----------------------------------------------------------------------

// The ASCII STL text of one solid (LF line ends, numbers with a dot).
void vlFormatStl(const Solid *solid, std::string *out);
// Writes one STL file through a temporary file: 0, or -3 when it cannot be
// written.
int vlWriteStl(const Solid *solid, const wchar_t *path);
// Writes every solid with faces to the base path followed by its number among
// them (from 0) and ".stl". Returns 1; 0 when the document has no solid, and
// 0 with status text 26 when a file cannot be written (the export stops
// there).
int vlExportStl(const wchar_t *base);

// ---- Point lists -------------------------------------------------------------------

// Longest point-list line, its line end excluded.
constexpr size_t vlPointLineSize = 255;

// Reads "x y z" lines into sign shapes (numbers after the third are
// ignored); the numbers are separated by blanks or tabs, by semicolons (a
// comma then being a decimal comma) or, in a line without blanks, by commas.
// Blank lines and a first line without numbers (column names) are skipped.
// OUT `notes` (may be null): lines that do not start with three numbers,
// lines over vlPointLineSize bytes, and points with a coordinate beyond
// vlImportLimit, are left out and counted, each with the first one's line.
// Always true.
bool vlReadXyzBytes(const char *data, size_t size, std::vector<ImportedShape> *shapes, ImportNotes *notes);
// Imports the file's points as signs of the current floor and tells what was
// left out. Returns 1, or 0 with status text 17 and nothing added.
int vlImportXyz(const wchar_t *path);

// ---- 3DS -------------------------------------------------------------------------------

// One mesh of a 3DS file, with the diffuse colour of its first material
// group's material (0xRRGGBB) when it names one.
struct ImportedMesh {
  std::string name;
  std::vector<float> vertices;   // x, y, z per vertex
  std::vector<unsigned> faces;   // a, b, c per face, each below the vertex count
  bool coloured = false;
  unsigned colour = 0;
};

// Reads the meshes of a 3DS file. False when it does not start with the main
// chunk or is damaged: a chunk length below 6 or past its parent's end, a
// count past its chunk, a face index past the vertex list, a name without its
// NUL in the chunk or over 255 bytes. OUT `notes` (may be null): then its
// `refusal` says that the file is not a 3DS file or the byte where the chunk
// that is damaged starts.
bool vlRead3dsBytes(const unsigned char *data, size_t size, std::vector<ImportedMesh> *meshes,
                    ImportNotes *notes = nullptr);
// Imports each closed mesh as a solid (element id -1, origin 3) placed by the
// model's orientation and the user's origin; meshes that are not closed or
// have a coordinate beyond vlImportLimit (or not a number) are left out and
// said by name (vlShowImportNotes). Returns 1, or 0 with status text 17 and
// nothing added (the detail says why when the file is not a 3DS file or is
// damaged).
int vlImport3ds(const wchar_t *path);
