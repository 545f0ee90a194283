// kvSplashPage: the start-up picture and what follows its closing.
#include "app/splash_page.h"

#include <wx/dcmemory.h>
#include <wx/display.h>

#include "app/application.h"
#include "app/desk.h"
#include "model/settings.h"

wxBEGIN_EVENT_TABLE(kvSplashPage, wxSplashScreen)
  EVT_CLOSE(kvSplashPage::OnClose)
wxEND_EVENT_TABLE()

// The built-in 450 x 300 picture: the program's name on a plain ground, in
// Arabic for the Arabic interface and in Latin letters otherwise.
wxBitmap kvBuiltInPicture() {
  wxBitmap bitmap(450, 300);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(38, 70, 83)));
  dc.Clear();
  dc.SetTextForeground(*wxWHITE);
  dc.SetFont(wxFont(wxFontInfo(28).Bold()));
  wxString name = vlDefaultLanguage == 1 ? wxString::FromUTF8("\xD9\x83\xD8\xAA\xD8\xA7\xD9\x85 \xD9\x81\xD9\x8A\xD9\x84\xD9\x88\xD8\xB1")
                                         : wxString("Kettam Velor");
  wxSize size = dc.GetTextExtent(name);
  dc.DrawText(name, (450 - size.x) / 2, (300 - size.y) / 2);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

kvSplashPage::kvSplashPage(const wxBitmap &bitmap, wxWindow *parent, wxWindowID id)
    : wxSplashScreen(bitmap.IsOk() ? bitmap : kvBuiltInPicture(), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT,
                     1000, parent, id, wxDefaultPosition, wxDefaultSize,
                     wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR) {}

void kvSplashPage::OnClose(wxCloseEvent &) {
  // The start-up file is read once, even when the splash is asked to close
  // again while it is being read (the progress gauge lets events through).
  if (closing) return;
  closing = true;
  m_timer.Stop();
  Hide();
  Destroy();
  kvApplication *app = kvGetApplication();
  kvDesk *desk = app ? app->GetDesk() : nullptr;
  if (!desk) return;
  desk->Iconize(false);
  // Without a window manager (a bare X server) maximising does nothing: start
  // from the size of the screen so that the panes have room all the same.
  desk->SetSize(wxGetClientDisplayRect());
  desk->Show();
  desk->Maximize(true);
  desk->Raise();
  desk->OpenStartupFile();
  app->OnStarted();
}
