// Tab-separated exchange of a group's attribute table: export of the current
// group (field names, then one line per record, cells separated by a tab,
// lines ended by LF, nothing quoted) and reading of such a file into rows of
// cells for the group import action. The caller owns the rows it reads.
#pragma once

#include <cstddef>

struct List;
struct Group;
struct ImportNotes;

// Size of one cell buffer: at most 255 bytes of text and its NUL.
constexpr size_t vlTableCellSize = 256;

// The text of the group's table as written to a file (empty without a group).
// Records without attribute strings write no line; a value holding a tab or
// a line end is written as it is.
void vlFormatTsv(const Group *group, char **out, size_t *size);

// Writes the table of Document.currentGroup to `path` (converted with the
// process locale) through a temporary file in the same folder. Returns 1, or
// 0 with status text 26 and no file changed when it cannot be written.
int vlExportTsv(const wchar_t *path);

// Reads the file at `path` and appends one row per line to `rows`: each row a
// List of 256-byte cell buffers (compare strcmp, free the standard free).
// A line's cells are the texts between tabs; only the line feed that ends a
// line is removed (a CR before it stays in the last cell); a cell longer
// than 255 bytes is cut there at a UTF-8 character boundary, and the cut
// cells are said (vlShowImportNotes: how many, the first one's row and
// column); an empty line is one empty cell. Returns 1, or 0 with status text
// 17 when the file cannot be opened or memory runs out (the rows read so far
// stay in `rows`).
int vlReadTsv(const wchar_t *path, List *rows);
// The same on bytes in memory, the cut cells counted in OUT `notes` (may be
// null) instead of said.
int vlReadTsvBytes(const char *data, size_t size, List *rows, ImportNotes *notes = nullptr);
