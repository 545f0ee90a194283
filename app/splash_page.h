// kvSplashPage: the picture shown for a second at start-up; when it closes the
// main window is shown maximised and opens its start-up file.
#pragma once

#include <wx/splash.h>

// The built-in 450 x 300 picture: the program's name on a plain ground, in
// Arabic for the Arabic interface and in Latin letters otherwise.
wxBitmap kvBuiltInPicture();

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
