// kvPrintout: the one-page printout behind the print preview and Print. It
// puts the window of Document.viewKind on the page, scaled uniformly to fit,
// centred, clipped and framed: the plan (1) or the elevation (2) as the
// picture the view shows, the presentation page (0x200) drawn afresh through
// its transform scaled to the paper. A view with nothing to show prints
// nothing and the page reports the failure.
#pragma once

#include <wx/print.h>

class kvPrintout : public wxPrintout {
 public:
  kvPrintout();
  bool OnBeginDocument(int startPage, int endPage) override;
  bool HasPage(int page) override;
  // Prints the one page whatever the number asked; false when the view of
  // the current kind has no size or no picture.
  bool OnPrintPage(int page) override;
  void GetPageInfo(int *minPage, int *maxPage, int *selectedFrom, int *selectedTo) override;
};

// The paper of a presentation format (0 A0 .. 4 A4; any other value A4) and
// the format of a paper (A0 .. A4; any other paper 4).
int kvPaperOfFormat(int format);
int kvFormatOfPaper(int paper);
