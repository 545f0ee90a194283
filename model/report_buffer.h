// The report buffer vlDefaultReport replaced wholesale by a new text: the way
// every report, the inference's conclusions and the server's replies publish.
#pragma once
#include <cstddef>

// Replaces vlDefaultReport by a NUL-terminated copy of the `length` bytes at
// `text`. Returns 1; 0 when memory ran out, the old report then kept.
int vlReplaceReport(const char *text, size_t length);
