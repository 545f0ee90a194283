// Files of the model's writers and readers: a wide path turned into the bytes
// of the process locale, whole files read into memory, and saving through a
// temporary file in the same folder renamed over the target, so that a failed
// save never leaves a half-written file in place of a good one. A file
// replaced keeps its mode and, where the user may give it, its owner; a
// symbolic link stays a link and the file it names gets the new bytes; a file
// the user may not write is refused.
#pragma once

#include <cstddef>
#include <string>

// Size of a converted path with its NUL.
constexpr size_t vlPathSize = 256;

// The wide path as bytes of the process locale; false when it is null, empty,
// cannot be converted or does not fit in 255 bytes.
bool vlBytePath(const wchar_t *path, char (&out)[vlPathSize]);

// Saves the bytes to the byte path `target` as described above; true only
// when every byte was written, the file closed and renamed over the target.
bool vlSaveBytesTo(const char *target, const unsigned char *data, size_t size);
// The same for a wide path.
bool vlSaveBytes(const wchar_t *path, const unsigned char *data, size_t size);

// The temporary file a save of the file `target` (a byte path, links already
// followed) writes before renaming it: a short hidden name in the target's
// folder, the same for every save of that target, so that one left behind by
// a save that never finished is removed by the next.
std::string vlTemporarySavePath(const std::string &target);

// Reads the whole file into OUT `bytes`; false when it cannot be opened or
// read.
bool vlLoadBytes(const wchar_t *path, std::string *bytes);
// The same for a byte path.
bool vlLoadBytesFrom(const char *source, std::string *bytes);
