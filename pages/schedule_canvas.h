// kvScheduleCanvas: the Gantt schedule page, an OpenGL canvas with its own
// context. Each paint draws the scene of pages/planning/gantt_chart.* (date
// grid, links, bars and labels) under the document's Gantt transform; the
// mouse goes to the editing engine's pointer entry with the view kind 0x10,
// where the schedule picker and the planning tools act.
#pragma once

#include "views/gl_canvas.h"

class wxImage;

class kvScheduleCanvas : public kvGLCanvas {
 public:
  kvScheduleCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size, long style,
                   const wxString &name);

  // Clears to white and loads the schedule's projection and model-view for
  // the current viewport (render mode; picking is the editing engine's).
  void SetupView(int renderMode);
  // The chart as the next paint shows it (rows from the top), read from the
  // back buffer; null without a GL context. The caller deletes it.
  wxImage *Snapshot();
  // Draws the chart into the back buffer; false without a GL context or
  // with an empty window.
  bool Draw();

 private:
  bool DrawFrame() override { return Draw(); }
  void PointerEvent(wxMouseEvent &event) override;
};
