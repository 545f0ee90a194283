// Export of the current report text (vlDefaultReport, HTML) to a file.
#pragma once

// Writes the report text unchanged through a temporary file. Returns 1, or 0
// with status text 26 and no file changed.
int vlExportReport(const wchar_t *path);
