// The OpenGL canvases' shared window, context and event handling (see
// gl_canvas.h).
#include "views/gl_canvas.h"

#include <GL/gl.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include <cstring>
#include <vector>

#include "app/gtk_calls.h"
#include "app/progress.h"
#include "model/settings.h"

static wxGLAttributes canvasAttributes() {
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
  return attributes;
}

// The one GL context of the canvases, the canvases that use it, and the
// canvas whose state it holds. While a canvas holds it, the state a new
// context has lies on the attribute stacks, so that the next canvas starts
// from it.
static wxGLContext *sharedContext = nullptr;
static int contextUsers = 0;
static kvGLCanvas *contextHolder = nullptr;
static bool freshStatePushed = false;

kvGLCanvas::kvGLCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size, long style,
                       const wxString &name)
    : wxGLCanvas(parent, canvasAttributes(), id, position, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
  if (!sharedContext) {
    sharedContext = new wxGLContext(this);
    if (!sharedContext->IsOK()) {
      delete sharedContext;
      sharedContext = nullptr;
    }
  }
  if (sharedContext) {
    context = sharedContext;
    contextUsers++;
  }
  SetBackgroundColour(*wxWHITE);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The pictures are laid out left to right whatever the language.
  if (vlDefaultLanguage == 1) SetLayoutDirection(wxLayout_LeftToRight);

  Bind(wxEVT_PAINT, [this](wxPaintEvent &) {
    wxPaintDC dc(this);
    if (!PaintIsForOwnWindow()) return;
    paints++;
    PaintFrame();
  });
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent &) {});
  Bind(wxEVT_SIZE, [this](wxSizeEvent &event) {
    event.Skip();
    if (context && GetParent() && GetParent()->IsShown() && MakeCurrent()) {
      const wxSize client = GetClientSize();
      glViewport(0, 0, client.x, client.y);
      Resized();
    }
  });
  for (const wxEventTypeTag<wxMouseEvent> &type :
       {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
        wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
        wxEVT_MOUSEWHEEL})
    Bind(type, [this](wxMouseEvent &event) {
      event.Skip();
      if (MakeCurrent()) PointerEvent(event);
    });
}

kvGLCanvas::~kvGLCanvas() { ReleaseContext(); }

void kvGLCanvas::PaintFrame() {
  // While long work lets events through (a file being read), the model may
  // be half made: paint again once the work has returned to the event loop.
  if (kvIsYieldingForProgress()) {
    CallAfter([this] { Refresh(false); });
    return;
  }
  if (DrawFrame()) SwapBuffers();
}

bool kvGLCanvas::PaintIsForOwnWindow() const {
  // The toolkit's GL widget draws whenever any window it lies in is drawn:
  // the main window's own expose would paint every view once, and each
  // view's expose of its own window a second time. GTK asks a widget with a
  // window of its own to draw only when the drawing is meant for that window.
  static auto *shouldDraw = kvGtkFunction<int(void *, void *)>("gtk_cairo_should_draw_window");
  cairo_t *cr = GTKPaintContext();
  GdkWindow *window = GTKGetDrawingWindow();
  if (!shouldDraw || !cr || !window) return true;
  return shouldDraw(cr, window) != 0;
}

bool kvGLCanvas::MakeCurrent() {
  if (!context || !IsShownOnScreen() || !context->SetCurrent(*this)) return false;
  TakeContext();
  return true;
}

void kvGLCanvas::TakeContext() {
  if (contextHolder == this) return;
  if (contextHolder) contextHolder->SaveState();
  if (freshStatePushed) {
    glPopClientAttrib();
    glPopAttrib();
  }
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  freshStatePushed = true;
  contextHolder = this;
  RestoreState();
}

static const GLenum matrixModes[3] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
static const GLenum matrixNames[3] = {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX};

void kvGLCanvas::SaveState() {
  glGetIntegerv(GL_MATRIX_MODE, &savedMode);
  glGetIntegerv(GL_VIEWPORT, savedViewport);
  for (int i = 0; i < 3; i++) glGetDoublev(matrixNames[i], savedMatrices[i]);
  saved = true;
}

void kvGLCanvas::RestoreState() {
  if (!saved) {
    // As a new context made current with the canvas: identity matrices, the
    // viewport over the whole window.
    for (const GLenum mode : matrixModes) {
      glMatrixMode(mode);
      glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);
    const wxSize client = GetClientSize();
    glViewport(0, 0, client.x, client.y);
    return;
  }
  for (int i = 0; i < 3; i++) {
    glMatrixMode(matrixModes[i]);
    glLoadMatrixd(savedMatrices[i]);
  }
  glMatrixMode((GLenum)savedMode);
  glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

void kvGLCanvas::ReleaseContext(const std::function<void()> &release) {
  if (!context) return;
  // A canvas that was never shown (a page of the analysis host never brought
  // to the front) has no window to make the context current with: it made no
  // textures either.
  if (GetXWindow() != 0 && context->SetCurrent(*this)) {
    textCache.Clear();
    if (release) release();
  }
  // The next canvas to take the context starts from the fresh state.
  if (contextHolder == this) contextHolder = nullptr;
  context = nullptr;
  if (--contextUsers == 0) {
    delete sharedContext;
    sharedContext = nullptr;
    freshStatePushed = false;
  }
}

wxImage *kvGLCanvas::SnapshotFrame() {
  if (!DrawFrame()) return nullptr;
  const wxSize size = GetClientSize();
  wxImage *image = kvReadBackBuffer(size.x, size.y);
  SwapBuffers();
  return image;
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
