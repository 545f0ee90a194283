// HTML export of the report: the text of vlDefaultReport written unchanged
// (UTF-8 HTML) to a file, through a temporary file and a rename like the
// native file.
#pragma once

// Writes vlDefaultReport (the empty text when there is no report buffer) to
// the wide `path` (converted with the process locale, at most 255 bytes).
// Returns 1, or 0 after showing status text 26 when the file cannot be
// written; a file already at `path` is then left as it was.
int vlExportReport(const wchar_t *path);
