// What every OpenGL canvas of the program asks for: RGBA, double buffer and
// a depth buffer, and a context of its own (null when none can be made).
#pragma once

#include <wx/glcanvas.h>

wxGLAttributes kvCanvasAttributes();
wxGLContext *kvNewCanvasContext(wxGLCanvas *canvas);
