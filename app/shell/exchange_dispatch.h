// The exchange side of the Import and Export commands without a window: the
// format chosen by a file's extension (ignoring case), the reader or writer
// it runs with the refresh that follows, and the text of a script exchange
// file (*.kvx).
#pragma once

#include <string>
#include <vector>

// Import formats, in the order the extensions are compared.
enum kvImportFormat { kvImportKvx, kvImportXyz, kvImportDxf, kvImportShp, kvImport3ds, kvImportIfc, kvImportCsv };
// Export formats, in the order the extensions are compared.
enum kvExportFormat { kvExportPng, kvExportIfc, kvExportDxf, kvExportStl, kvExportCsv, kvExportHtm };

// The text after the path's last "." (the whole path without one).
std::wstring kvPathExtension(const std::wstring &path);
// The format of the path's extension, compared ignoring case; -1 for none.
int kvImportFormatOf(const std::wstring &path);
int kvExportFormatOf(const std::wstring &path);

// The extensions of each direction, as the unknown-type message lists them.
extern const char *const kvImportExtensions;
extern const char *const kvExportExtensions;

// The script of a kvx file's lines: joined with nothing between them, cut
// before the first "(" (nothing without one), blanks stripped at both ends,
// "(" put back in front, stripped again.
std::string kvExchangeScriptText(const std::vector<std::string> &lines);
// The lines of a text, split at LF, CR LF or CR.
std::vector<std::string> kvSplitLines(const std::string &text);

// Runs the import of `format` on the file: kvx evaluates its script (no
// refresh); xyz, dxf, shp, 3ds and ifc call their reader and refresh the
// views (mask 775, 17159 for 3ds) with regeneration; csv runs the table
// import action 99 at window point (0, 0). Returns the reader's result.
int kvRunImport(int format, const wchar_t *path);

// Runs the writer of `format` (ifc, dxf, stl with the path less its
// extension as base name, csv, htm) on the path. Returns its result; 0 for
// png, which the window side writes.
int kvRunExport(int format, const wchar_t *path);
