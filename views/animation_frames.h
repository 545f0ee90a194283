// The animation frames of the 3-D view's walk-through: every traced frame
// written as "%08d.png" (from 1) into the folder named by the interface text
// "Animation" beside the executable.
#pragma once

#include <vector>

#include <wx/string.h>

// The frames' folder for the current interface language, ending in '/'.
wxString kvAnimationFolder();

// Traces the walk-through at width x height and writes its frames; OUT `last`
// receives the last frame. False when there was nothing to trace (fewer than
// two cameras) or the folder or a frame could not be written (status text 26
// with the path; a frame is written through a temporary file, so none is
// left half-written).
bool kvTraceAnimationFrames(int width, int height, std::vector<unsigned char> *last);
