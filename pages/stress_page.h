// The beam stress page: the beam diagrams of the selected beam's chain and
// the length, forces and deformations under the pointer (tool tip and
// status bar).
#pragma once

#include "pages/chart_page.h"

class kvStressPage : public kvChartPage {
 public:
  kvStressPage(wxWindow *parent, int id);

 private:
  void OnMouse(wxMouseEvent &event);
  wxDECLARE_EVENT_TABLE();
};

// Draws the diagrams into the main window's drawing context (lent by the
// caller); nothing without one.
void kvDrawBeamDiagrams();
