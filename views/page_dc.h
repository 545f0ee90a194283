// The presentation page drawn on a device context: the window's paint and
// the printout hand their DC to kvDrawPresentationPage through this device.
#pragma once

#include "views/scene/page_drawing.h"

class wxDC;

class kvPageDC : public kvPageDevice {
 public:
  explicit kvPageDC(wxDC &dc) : dc(dc) {}
  void SetClip(int left, int top, int width, int height) override;
  void ClearClip() override;
  void SetPen(kvPageColour colour) override;
  void SetBrush(kvPageColour colour) override;
  void Rectangle(int left, int top, int width, int height) override;
  void Polygon(const int (*points)[2], int count) override;

 private:
  wxDC &dc;
};
