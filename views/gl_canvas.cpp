// The OpenGL canvases' attributes and contexts (see gl_canvas.h).
#include "views/gl_canvas.h"

#include <GL/gl.h>
#include <wx/image.h>

#include <cstring>
#include <vector>

#include "app/progress.h"
#include "views/gl_text.h"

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

wxImage *kvReadBackBuffer(int width, int height) {
  std::vector<unsigned char> pixels((size_t)width * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  wxImage *image = new wxImage(width, height, false);
  unsigned char *data = image->GetData();
  for (int row = 0; row < height; row++)  // OpenGL gives the bottom row first
    std::memcpy(data + (size_t)row * width * 3, pixels.data() + (size_t)(height - 1 - row) * width * 3,
                (size_t)width * 3);
  return image;
}

bool kvCanvasHasWindow(wxGLCanvas *canvas) { return canvas && canvas->GetXWindow() != 0; }

bool kvMakeCanvasCurrent(wxGLCanvas *canvas, wxGLContext *context) {
  return context && canvas->IsShownOnScreen() && context->SetCurrent(*canvas);
}

void kvFreeCanvasContext(wxGLCanvas *canvas, wxGLContext *context, kvGLTextCache &cache) {
  if (context && kvCanvasHasWindow(canvas) && context->SetCurrent(*canvas)) cache.Clear();
  delete context;
}

bool kvMayPaintNow(wxGLCanvas *canvas) {
  if (!kvIsYieldingForProgress()) return true;
  canvas->CallAfter([canvas] { canvas->Refresh(false); });
  return false;
}
