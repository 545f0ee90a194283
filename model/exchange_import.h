// What the exchange readers (DXF, shapefile, point list) bring in: signs,
// paths and slab outlines gathered while a file is read, then made into
// elements of the current floor in one step, so that a file that turns out
// damaged half-way adds nothing. Also the import placement (turn by the
// model's orientation, move to the user's origin) and the dot-decimal number
// writing and reading every exchange file uses, whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/vector.h"

// One shape read from a file, in the file's coordinates.
struct ImportedShape {
  enum Kind { Sign, Path, Slab } kind = Sign;
  std::vector<Vector> points;  // one for a sign; the vertices in file order otherwise
};

// The placement of imported points: p Rz T, Rz the turn about z by
// vlDefaultOriginRubberAngle, T the move to the current user's origin point
// (none without a user).
void vlImportMatrix(Matrix *m);

// Makes a slab outline counter-clockwise seen from above and drops repeated
// points (consecutive ones and a closing point equal to the first). Returns
// false when fewer than three distinct points remain.
bool vlNormaliseOutline(std::vector<Vector> *points);

// Makes every shape an element copied from the current prototypes, its
// points placed by vlImportMatrix, and links it (outside the undo history).
// Slab outlines are normalised (a slab whose outline has fewer than three
// distinct points and a path of no point are skipped). All or nothing:
// returns 1, or 0 with nothing added when an element cannot be made or
// linked. Shows progress through kvSetProgress on long lists.
int vlAddImportedShapes(const std::vector<ImportedShape> &shapes);

// Reads the whole file with `read` (a reader of bytes into shapes) and adds
// the shapes with vlAddImportedShapes. Returns 1, or 0 with status text 17
// and nothing added when the file cannot be read, the reader refuses it or
// the elements cannot be made.
using ShapeReader = bool (*)(const char *data, size_t size, std::vector<ImportedShape> *shapes);
int vlImportShapeFile(const wchar_t *path, ShapeReader read);

// ---- Numbers with a dot -----------------------------------------------------

// Appends the value with `decimals` decimals, as printf's "%.*f" in the C
// locale.
void vlAppendFixed(std::string *out, double value, int decimals);
// Appends the integer.
void vlAppendInt(std::string *out, long long value);
// Parses a whole text (blanks around it allowed, an optional leading '+') as
// a finite double; false otherwise.
bool vlParseDouble(std::string_view text, double *value);
// The same for a single-precision number.
bool vlParseFloat(std::string_view text, float *value);
// Parses the leading integer of a text (blanks before it allowed); false when
// it does not start with one or does not fit an int.
bool vlParseLeadingInt(std::string_view text, int *value);
