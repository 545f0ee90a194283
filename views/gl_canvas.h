// What every OpenGL canvas of the program asks for: RGBA, double buffer and
// a depth buffer, and a context of its own (null when none can be made).
#pragma once

#include <wx/glcanvas.h>

wxGLAttributes kvCanvasAttributes();
wxGLContext *kvNewCanvasContext(wxGLCanvas *canvas);

// The back buffer of the current context, width x height from the bottom
// left, as a new image with rows from the top, read before the buffers are
// swapped (the front buffer may not hold the picture under a compositor).
// The caller deletes it.
class wxImage;
wxImage *kvReadBackBuffer(int width, int height);
