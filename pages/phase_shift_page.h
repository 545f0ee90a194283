// The phase-shift page: the time lag of the marked materials and composites
// against thickness, and the thickness and time under the pointer.
#pragma once

#include "pages/chart_page.h"

class kvPhaseShiftPage : public kvChartPage {
 public:
  kvPhaseShiftPage(wxWindow *parent, int id);

 private:
  void OnMouse(wxMouseEvent &event);
  void OnSize(wxSizeEvent &event);
  wxDECLARE_EVENT_TABLE();
};

// Draws the chart into the main window's drawing context (lent by the
// caller); nothing without one.
void kvDrawPhaseShiftChart();
