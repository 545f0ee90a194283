// The native model file (*.vlf): the little-endian binary layout that holds a
// whole document, its writer (always the newest of the 28 format versions)
// and its reader (every version, in open or merge mode). The reader checks
// the whole file before it changes the document, so a damaged file never
// harms the open one; the writer saves through a temporary file beside the
// target and renames it into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Format versions ---------------------------------------------------------------

// Header texts of the format versions: 256 slots of which the first 28 are
// used (32 characters each, stored without a terminator); the rest are null.
inline constexpr int vlMagicHeaderSlots = 256;
inline constexpr int vlFileVersionCount = 28;
inline constexpr int vlNewestFileVersion = vlFileVersionCount - 1;
extern const char *const vlDefaultMagicFileHeader[vlMagicHeaderSlots];
// Version number of each used entry: 2.4, 4.218, ..., 4.7215.
extern const double vlFileVersionNumber[vlFileVersionCount];

// ---- Writing -----------------------------------------------------------------------------

// Saves the document to `path` (wide, converted with the process locale; at
// most 255 bytes) in the newest layout. The bytes go to a temporary file in
// the same folder; every write and the close are checked, then the file is
// renamed over the target. Only then do Document.fileName and
// Document.savedTransaction change. On any failure: status text 26 with an
// empty detail, no file left behind, result 0. The progress gauge rises per
// floor and returns to 0.
// The target's file mode is kept (and its owner where the saver may give
// it); a target that is not a regular file, that the user may not write or
// that is read-only for everyone is refused. A symbolic link stays a link:
// the file it names is replaced, through a temporary file in that file's
// folder.
int vlWriteDocument(const wchar_t *path);


// The document's bytes in the layout of header entry `entry` (0..27) into
// OUT `out` (replaced). vlWriteDocument uses entry 27; the older layouts are
// written for the reader's tests and fixture files only. Returns 1, or 0
// without a document or for an entry outside the table.
int vlEncodeDocument(std::vector<unsigned char> *out, int entry);

// ---- Reading -----------------------------------------------------------------------------

// Reads a native file: merge 0 opens it (the document is reset and filled,
// Document.fileName becomes the path), merge 1 appends its records to the
// document (references shifted by the records already present; the file's
// view block and script are skipped). Returns 1 after reading. Returns 0 with
// status text 17 and the document untouched when the path cannot be
// converted or opened, the header is unknown, or the content is damaged:
// truncated, a count or length beyond what is left of the file, a
// language outside 1..4, a paper format outside 0..4, raster pixels that do
// not match the image size. Memory running out while opening gives the
// document back exactly as it was (its elements with their ids, its undo
// and redo history, file name, modified state and settings); while merging,
// as it was in content, file name and modified state (the undo history is
// lost); with the same failure. A merge leaves the document
// modified; an open leaves it unmodified. A file without lights opens without
// lights.
int vlReadDocument(const wchar_t *path, int merge);

// The worker of vlReadDocument on a file's bytes already in memory (the fuzz
// target's entry); the same checks, results and failure text. It does not
// touch Document.fileName.
int vlReadDocumentBytes(const unsigned char *data, size_t size, int merge);
