// kvApplication: the start-up sequence and the shutdown of the program.
#include "app/application.h"

#include <wx/filename.h>
#include <wx/fs_inet.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/sysopt.h>

#include <clocale>
#include <cstring>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/splash_page.h"
#include "app/startup.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/interface_text.h"
#include "script/cells.h"

kvApplication *kvGetApplication() { return dynamic_cast<kvApplication *>(wxApp::GetInstance()); }

kvDesk *kvGetDesk() {
  kvApplication *app = kvGetApplication();
  return app ? app->GetDesk() : nullptr;
}

wxString kvApplication::GetText(int n) { return wxString(vlGetText(n)); }

wxString kvApplication::GetProgramFolder() {
  return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

// Character classes from the environment but always UTF-8; numbers with a dot,
// also after GTK has set the locale from the environment.
static void setLocale() {
  const char *ctype = std::setlocale(LC_CTYPE, "");
  if (!ctype || (!std::strstr(ctype, "UTF-8") && !std::strstr(ctype, "utf8")))
    std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

bool kvApplication::OnInit() {
  setLocale();
  wxSystemOptions::SetOption("no-maskblt", 1);
  wxFileSystem::AddHandler(new wxMemoryFSHandler);
  wxFileSystem::AddHandler(new wxInternetFSHandler);
  wxLog::SetLogLevel(0);
  wxImage::AddHandler(new wxJPEGHandler);
  wxImage::AddHandler(new wxPNGHandler);
  wxImage::AddHandler(new wxTIFFHandler);

  init_interpreter();
  vlCreateDocument(0);
  kvLoadTemplate(GetProgramFolder());
  setLocale();

  // The splash comes up before the main window is built, in the template's
  // language, and its second runs while the window is built behind it: the
  // user sees the picture at once and the main window a second after it, not
  // a second after the building (which takes about half a second).
  wxBitmap picture;
  wxString splash = GetProgramFolder() + "/_.png";
  if (wxFileName::FileExists(splash)) picture.LoadFile(splash, wxBITMAP_TYPE_PNG);
  new kvSplashPage(picture, nullptr, wxID_ANY);
  Yield(true);

  desk = new kvDesk();
  desk->Hide();
  desk->Iconize(true);
  SetTopWindow(desk);
  SetExitOnFrameDelete(true);
  Yield(true);
  return true;
}

int kvApplication::OnExit() {
  vlDestroyDocument();
  return 0;
}
