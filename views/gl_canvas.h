// What every OpenGL canvas of the program asks for: RGBA, double buffer and
// a depth buffer, and a context of its own (null when none can be made).
#pragma once

#include <wx/glcanvas.h>

wxGLAttributes kvCanvasAttributes();
wxGLContext *kvNewCanvasContext(wxGLCanvas *canvas);

// True when the canvas has its window on the display, so that its context
// can be made current with it. A canvas that was never shown (a page of the
// analysis host never brought to the front) has none: it made no textures
// that would need freeing either.
bool kvCanvasHasWindow(wxGLCanvas *canvas);

// Makes `context` current with `canvas`; false when there is no context or
// the canvas is not shown.
bool kvMakeCanvasCurrent(wxGLCanvas *canvas, wxGLContext *context);

// At a canvas's end: frees the label textures of `cache` (when the context
// can still be made current with the canvas) and deletes the context.
class kvGLTextCache;
void kvFreeCanvasContext(wxGLCanvas *canvas, wxGLContext *context, kvGLTextCache &cache);

// The back buffer of the current context, width x height from the bottom
// left, as a new image with rows from the top, read before the buffers are
// swapped (the front buffer may not hold the picture under a compositor).
// The caller deletes it.
class wxImage;
wxImage *kvReadBackBuffer(int width, int height);

// True when the canvas may paint now. While long work lets events through
// (a file being read), the model may be half made: the canvas then asks to
// be painted again once the work has returned to the event loop, and false
// is returned.
bool kvMayPaintNow(wxGLCanvas *canvas);
