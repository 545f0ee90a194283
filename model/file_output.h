// Files of the model's writers and readers: a wide path turned into the bytes
// of the process locale, whole files read into memory, and saving through a
// temporary file in the same folder renamed over the target, so that a failed
// save never leaves a half-written file in place of a good one.
#pragma once

#include <cstddef>
#include <string>

// Size of a converted path with its NUL.
constexpr size_t vlPathSize = 256;

// The wide path as bytes of the process locale; false when it is null, empty,
// cannot be converted or does not fit in 255 bytes.
bool vlBytePath(const wchar_t *path, char (&out)[vlPathSize]);

// Saves the bytes to `path`; true only when every byte was written, the file
// closed and renamed over the target.
bool vlSaveBytes(const wchar_t *path, const unsigned char *data, size_t size);

// Reads the whole file into OUT `bytes`; false when it cannot be opened or
// read.
bool vlLoadBytes(const wchar_t *path, std::string *bytes);
