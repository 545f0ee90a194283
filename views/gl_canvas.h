// kvGLCanvas: what every OpenGL canvas of the program (plan, elevation, 3-D,
// schedule, criteria) shares. It asks for RGBA, double buffer and a depth
// buffer and draws with the one GL context that all canvases share, made
// current before any GL call (each llvmpipe context costs several megabytes
// and compiles its own shaders); its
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

  // Makes the shared GL context current with this canvas; false when there
  // is none or the canvas is not shown. The context then holds the state this
  // canvas left in it: the matrices, matrix mode and viewport it had when
  // another canvas took the context, the other state as a new context has
  // it; so a pointer event un-projects with the view's last paint.
  bool MakeCurrent();

  // Paint events that reached the canvas's own window (drawn, or put off
  // while long work lets events through), since the canvas was made.
  int Paints() const { return paints; }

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
  // can still be made current with the canvas, then lets the context go (the
  // last canvas deletes it). The
  // base's destructor does it; a canvas with GL objects of its own calls it
  // first from its destructor, with their release.
  void ReleaseContext(const std::function<void()> &release = nullptr);

 private:
  // False when the paint under way is the toolkit's drawing of a window that
  // holds this canvas, not of the canvas's own window (which gets a paint
  // of its own).
  bool PaintIsForOwnWindow() const;
  // Gives this canvas the state it had in the shared context (see
  // MakeCurrent), keeping that of the canvas that had it before.
  void TakeContext();
  void SaveState();
  void RestoreState();

  wxGLContext *context = nullptr;
  int paints = 0;
  // What this canvas left in the shared context when another took it.
  bool saved = false;
  int savedMode = 0;
  int savedViewport[4] = {0, 0, 0, 0};
  double savedMatrices[3][16] = {};
};

// The back buffer of the current context, width x height from the bottom
// left, as a new image with rows from the top, read before the buffers are
// swapped (the front buffer may not hold the picture under a compositor).
// The caller deletes it.
wxImage *kvReadBackBuffer(int width, int height);
