// The presentation page as drawing calls: the shadow, the sheet of the
// chosen paper format, its margin frame and the outline of every sheet view,
// sent through one small drawing interface. The window's paint and the
// printout give it a device context; tests give it a recorder.
#pragma once

#include "geometry/matrix.h"

struct View;

struct kvPageColour {
  unsigned char r = 0, g = 0, b = 0;
  bool transparent = false;
};

class kvPageDevice {
 public:
  virtual ~kvPageDevice() = default;
  virtual void SetClip(int left, int top, int width, int height) = 0;
  virtual void ClearClip() = 0;
  virtual void SetPen(kvPageColour colour) = 0;
  virtual void SetBrush(kvPageColour colour) = 0;
  virtual void Rectangle(int left, int top, int width, int height) = 0;
  // A closed polygon with the odd-even rule.
  virtual void Polygon(const int (*points)[2], int count) = 0;
};

// The page clip rectangle in device pixels, set by the caller: the window
// for the paint, the scaled paper for the printout.
extern double dPageClipLeft, dPageClipTop, dPageClipWidth, dPageClipHeight;

// Shadow, sheet and margin frame under `page` (page centimetres, y up, to
// device pixels, y down), at the paper format and orientation of the
// settings; a format outside 0..4 is taken as the nearest one. Leaves a black
// pen and a white brush.
void kvDrawPageFrame(kvPageDevice &device, const Matrix &page);

// The outline of one sheet view (cyan when selected, else black); a view
// without four corners draws nothing. Leaves a black pen and a white brush.
void kvDrawSheetView(kvPageDevice &device, const Matrix &page, const View *view);

// The frame and every view of the document, when it shows the presentation
// page (view kind 0x200); otherwise nothing.
void kvDrawPresentationPage(kvPageDevice &device);

// Where a printout puts a view of vw x vh window pixels on a page of pw x ph
// device units: scaled uniformly by the smaller of the two ratios and centred.
struct kvPrintArea {
  double scale = 0;
  double left = 0, top = 0, width = 0, height = 0;
};

// OUT `area` for the page and the view; false, with `area` untouched, when
// a size is not positive (a collapsed view has nothing to put on paper).
bool kvFitPrintArea(int pw, int ph, int vw, int vh, kvPrintArea *area);
