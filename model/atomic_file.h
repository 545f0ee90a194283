// Saving a file through a temporary file in the same folder and a rename, so
// that a failed save never leaves a half-written file in place of an older
// one. Used by the native file writer and the report export.
#pragma once

#include <cstddef>

// Writes `size` bytes to the file at `target` (a path in the process locale)
// through a temporary file in the same folder: every write, the flush to disk
// and the close are checked before the rename. Returns 1, or 0 with nothing
// changed at `target` (the temporary file is removed).
int vlSaveFileAtomically(const char *target, const void *bytes, size_t size);
