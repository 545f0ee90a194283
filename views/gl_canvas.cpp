// The OpenGL canvases' attributes and contexts (see gl_canvas.h).
#include "views/gl_canvas.h"

wxGLAttributes kvCanvasAttributes() {
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
  return attributes;
}

wxGLContext *kvNewCanvasContext(wxGLCanvas *canvas) {
  wxGLContext *context = new wxGLContext(canvas);
  if (!context->IsOK()) {
    delete context;
    return nullptr;
  }
  return context;
}
