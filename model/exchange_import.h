// What the exchange readers (DXF, shapefile, point list) bring in: signs,
// paths and slab outlines gathered while a file is read, then made into
// elements of the current floor in one step, so that a file that turns out
// damaged half-way adds nothing. Also the import placement (turn by the
// model's orientation, move to the user's origin) and the dot-decimal number
// writing and reading every exchange file uses, whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/vector.h"

// One shape read from a file, in the file's coordinates.
struct ImportedShape {
  enum Kind { Sign, Path, Slab } kind = Sign;
  std::vector<Vector> points;  // one for a sign; the vertices in file order otherwise
  std::vector<std::vector<Vector>> holes;  // a slab's holes, each a closed ring
};

// The largest coordinate magnitude an import takes, in metres: beyond it the
// solids made from a shape lose all precision (and overflow to infinities
// and NaN volumes), so such shapes are left out and said.
constexpr double vlImportLimit = 1e9;

// True when every coordinate of the point is finite and within vlImportLimit.
bool vlWithinImportLimit(const Vector &p);

// Interface texts of the import notes.
enum : int {
  vlTextImportPartial = 1162,  // "Warning! Not all of the file was imported:"
  vlTextImportNothing = 1163,  // "Warning! Nothing was imported:"
  vlTextLeftOutKinds = 1164,   // "%d entities of %d kinds left out: %s"
  vlTextNoDrawing = 1165,      // "no points, lines or polylines in this file"
  vlTextFarShapes = 1166,      // "%d shapes with a coordinate beyond 1e9 m left out, first at %s"
  vlTextAtLine = 1167,         // "line %d"
  vlTextAtRecord = 1168,       // "record %d"
  vlTextDamagedAt = 1169,      // "the file is damaged at line %d; ..."
  vlTextEndsAt = 1170,         // "the file ends at line %d before its end mark; ..."
  vlTextBadPointLines = 1171,  // "%d lines that are not three numbers left out, first line %d"
  vlTextCutCells = 1172,       // "%d cells cut to 255 bytes, first at row %d, column %d"
  vlTextOpenMeshes = 1173,     // "%d meshes that are not closed left out: %s"
  vlTextNoClosedMesh = 1174,   // "no closed mesh in this file"
  vlTextAtMesh = 1175,         // "mesh %s"
  vlTextUnits = 1180,          // "drawing units %s turned into metres"
  vlTextImported = 1181,       // "Imported:"
  vlTextBinaryDxf = 1182,      // "a binary DXF file, which is not read: save it as DXF text"
  vlTextNoShapeIndex = 1183,   // "its index file %s is missing"
  vlTextLongPointLines = 1184, // "%d lines over 255 characters left out, first line %d"
  vlTextNot3ds = 1186,         // "not a 3DS file: it does not start with the main chunk"
  vlText3dsDamaged = 1187,     // "the file is damaged in the chunk at byte %d"
  vlTextFlatOutlines = 1201,   // "%d outlines of no area left out"
  vlTextNotShapefile = 1210,   // "not a shapefile: it does not start with a shapefile's header"
  vlTextCutInRecord = 1211,    // "the file is cut inside record %d; the records before it were imported"
  vlTextDamagedRecord = 1212,  // "record %d is damaged; the records before it were imported"
  vlTextShapeIndexUnreadable = 1213,  // "its index file %s cannot be read"
  vlTextLeftOutOne = 1214,     // "%d entity left out: %s" (vlTextLeftOutKinds for one entity)
  vlTextLeftOutOneKind = 1215, // "%d entities of %d kind left out: %s" (for one kind)
  // The texts above for a count of one:
  vlTextFarShape = 1216,       // "%d shape with a coordinate beyond 1e9 m left out, at %s"
  vlTextBadPointLine = 1217,   // "%d line that is not three numbers left out, line %d"
  vlTextLongPointLine = 1218,  // "%d line over 255 characters left out, line %d"
  vlTextFlatOutline = 1219,    // "%d outline of no area left out"
};
// (vlTextCrossingOutlines and vlTextArcOutlines, the other outlines left
// out, are in model/slab.h.)
// The head line of a console transcript that lost its oldest lines.
constexpr int vlTextConsoleDropped = 1185;  // "[%d earlier lines dropped]"

// What a reader left out of a file or where it stopped, said to the user
// after the import (vlShowImportNotes). Places (lines, records, meshes) are
// kept as text numbers with their value, so they are said in the language
// current when the notes are shown.
struct ImportNotes {
  std::map<std::string, long> leftOut;  // entity kinds not taken, by name
  long far = 0;                         // shapes beyond vlImportLimit
  int farPlaceText = 0;                 // vlTextAtLine, vlTextAtRecord or vlTextAtMesh
  std::string farPlace;                 // the first one's line, record or name
  long damagedAt = 0;                   // line where the file is damaged (reading stopped)
  long endsAt = 0;                      // line where a file without its end mark ends
  long cutInRecord = 0;                 // record the file's end cuts (reading stopped before it)
  long damagedRecord = 0;               // record found damaged (reading stopped before it)
  long badLines = 0, firstBadLine = 0;  // point-list lines that are not points
  long longLines = 0, firstLongLine = 0;  // point-list lines over the line limit
  long cutCells = 0, firstCutRow = 0, firstCutColumn = 0;
  long flatOutlines = 0;                // slab outlines and holes of no area (vlNormaliseOutline)
  long crossingOutlines = 0;            // slab outlines and holes whose sides cross or touch
  long arcOutlines = 0;                 // slab outlines and holes whose smoothed arcs cross
  std::vector<std::string> openMeshes;  // names of the meshes that are not closed
  std::string units;                    // symbol of the drawing units turned into metres, "" for metres
  std::string refusal;                  // why a file is not read at all (composed text), "" for none

  void leaveOut(std::string_view kind) { leftOut[std::string(kind)]++; }
  // Counts a shape beyond the limit, remembering the place of the first.
  void farShape(int placeText, std::string place) {
    if (far++ == 0) farPlaceText = placeText, farPlace = std::move(place);
  }
  // Counts `count` outlines left out for the reason `fault` (a KW_OUTLINE_
  // value of kwMendOutline other than sound).
  void leaveOutOutlines(int fault, long count);
  // All the outlines left out, whatever the reason.
  long leftOutOutlines() const { return flatOutlines + crossingOutlines + arcOutlines; }
  bool empty() const;
  // The notes in the current interface language, joined by "; ".
  std::string text() const;
};

// Interface text `number` in the current language as UTF-8, its "%d" and "%s"
// replaced in order by `values` (a translation keeps their order).
std::string vlImportText(int number, std::initializer_list<std::string> values = {});

// Tells the user what an import of the file at `path` left out: status text
// vlTextImportNothing when nothing came in (`empty`, the text number that
// says what the file lacked, comes first then; 0 for none, when the notes
// say it, as for a file of outlines of no area), else vlTextImportPartial
// when there are notes, else vlTextImported when the drawing units were
// turned into metres; no status otherwise. The detail starts with the
// file's name.
void vlShowImportNotes(const wchar_t *path, const ImportNotes &notes, bool nothingCameIn, int empty);
// The same for a UTF-8 path.
void vlShowImportNotes(const char *path, const ImportNotes &notes, bool nothingCameIn, int empty);
// Status text 17 for a file that is not read; the detail, when the reader
// said why (`notes.refusal`), the file's name and that reason.
void vlShowImportRefusal(const wchar_t *path, const ImportNotes &notes);

// The placement of imported points: p Rz T, Rz the turn about z by
// vlDefaultOriginRubberAngle, T the move to the current user's origin point
// (none without a user).
void vlImportMatrix(Matrix *m);

// Makes a slab outline or hole what every entry keeps (kwMendOutline):
// repeated points dropped (consecutive ones and a closing point equal to the
// first), spikes out and back dropped, counter-clockwise seen from above with
// the file's first point first. Returns false, the points unchanged, when it
// would make no solid: fewer than three distinct points or all in line,
// sides that cross or touch (a bow-tie, whatever its loops enclose), or,
// with a `smoothing` above 1, the arcs of the slab's smoothing crossing; the
// reason is counted in `notes` (when not null) and the caller leaves it out.
bool vlNormaliseOutline(std::vector<Vector> *points, ImportNotes *notes, int32_t smoothing = 1);

// Makes every shape an element copied from the current prototypes, its
// points placed by vlImportMatrix, and links it (outside the undo history).
// Slab outlines and holes are normalised; one of no area is left out (a
// slab with it) and counted in `notes` (when not null), and a path of no
// point is skipped. All or nothing:
// returns 1, or 0 with nothing added when an element cannot be made or
// linked. Shows progress through kvSetProgress on long lists. OUT `added`
// (when not null): the number of elements made.
int vlAddImportedShapes(const std::vector<ImportedShape> &shapes, size_t *added = nullptr,
                        ImportNotes *notes = nullptr);

// Reads the whole file with `read` (a reader of bytes into shapes and notes)
// and adds the shapes with vlAddImportedShapes, then shows the notes
// (vlShowImportNotes; "no points, lines or polylines" when nothing came in).
// Returns 1, or 0 with status text 17 and nothing added when the file cannot
// be read, the reader refuses it (the detail then the file's name and the
// reader's `refusal`) or the elements cannot be made.
using ShapeReader = bool (*)(const char *data, size_t size, std::vector<ImportedShape> *shapes,
                             ImportNotes *notes);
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
// Parses a whole text as a coordinate: 1 a number within vlImportLimit (OUT
// `value`; a number too small for a double is 0), 2 a number beyond it (also
// one too large for a double or an infinity), 3 NaN (written as "nan"), 0
// not a number.
int vlParseCoordinate(std::string_view text, double *value);
// The next line of the text from OUT `at` into OUT `line`, without its end:
// LF, CR LF or CR alone (as files from older Macs end their lines); `at`
// moves past the end. False when no text is left.
bool vlNextLine(const char *data, size_t size, size_t *at, std::string_view *line);
// Parses the leading integer of a text (blanks before it allowed); false when
// it does not start with one or does not fit an int.
bool vlParseLeadingInt(std::string_view text, int *value);
