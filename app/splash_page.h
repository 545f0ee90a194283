// kvSplashPage: the picture shown for a second at start-up; when it closes the
// main window is shown maximised and opens its start-up file.
#pragma once

#include <wx/splash.h>

class kvSplashPage : public wxSplashScreen {
 public:
  // Shows `bitmap`, or the built-in picture of the current language when it
  // is not valid.
  kvSplashPage(const wxBitmap &bitmap, wxWindow *parent, wxWindowID id);

 private:
  void OnClose(wxCloseEvent &event);
  bool closing = false;
  wxDECLARE_EVENT_TABLE();
};
