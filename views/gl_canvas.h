// kvGLCanvas: what every OpenGL canvas of the program (plan, elevation, 3-D,
// schedule, criteria) shares. It asks for RGBA, double buffer and a depth
// buffer and owns a context of its own, made current before any GL call; its
// paint draws the whole picture into the back buffer and swaps, unless the
// model is being read; a size change sets the viewport to the client size; a
// mouse event reaches the canvas with the context current; at its end the
// label textures (and the canvas's own GL objects) are freed while the
// context can still be made current.
#pragma once

#include <wx/glcanvas.h>

#include <functional>

#include "views/gl_text.h"

class wxImage;

class kvGLCanvas : public wxGLCanvas {
 public:
  kvGLCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size, long style,
             const wxString &name);
  ~kvGLCanvas() override;

  // Makes the canvas's GL context current; false when it has none or the
  // canvas is not shown.
  bool MakeCurrent();

  // Labels' textures, kept between paints (kvDrawGLText uses the cache of
  // the canvas that paints).
  kvGLTextCache textCache;

 protected:
  // The whole picture into the back buffer (the context made current first);
  // false when nothing was drawn (no context, an empty view).
  virtual bool DrawFrame() = 0;
  // A mouse event, with the context current (the event is already skipped,
  // so that the window's default handling goes on).
  virtual void PointerEvent(wxMouseEvent &event) = 0;
  // After a size change has set the viewport, with the context current.
  virtual void Resized() {}
  // What a paint event does: draws the frame and swaps, or, while long work
  // lets events through (a file being read, the model half made), asks for
  // another paint once the work has returned to the event loop.
  virtual void PaintFrame();

  // The picture as the next paint shows it (rows from the top): drawn, read
  // from the back buffer at the client size before the swap. Null when
  // nothing was drawn. The caller deletes it.
  wxImage *SnapshotFrame();

  // Frees the label textures, and what `release` frees, while the context
  // can still be made current with the canvas, then deletes the context. The
  // base's destructor does it; a canvas with GL objects of its own calls it
  // first from its destructor, with their release.
  void ReleaseContext(const std::function<void()> &release = nullptr);

 private:
  wxGLContext *context = nullptr;
};

// The back buffer of the current context, width x height from the bottom
// left, as a new image with rows from the top, read before the buffers are
// swapped (the front buffer may not hold the picture under a compositor).
// The caller deletes it.
wxImage *kvReadBackBuffer(int width, int height);
