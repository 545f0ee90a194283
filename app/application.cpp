// kvApplication: the start-up sequence and the shutdown of the program.
#include "app/application.h"

#include <wx/filename.h>
#include <wx/fs_inet.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/sysopt.h>
#include <wx/translation.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/splash_page.h"
#include "app/startup.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/interface_text.h"
#include "model/settings.h"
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

void kvApplyInterfaceLanguage() {
  static const struct {
    const char *code;  // gettext's language name
    wxLanguage language;
  } languages[5] = {{"en", wxLANGUAGE_ENGLISH},
                    {"ar", wxLANGUAGE_ARABIC},
                    {"en", wxLANGUAGE_ENGLISH},
                    {"fr", wxLANGUAGE_FRENCH},
                    {"es", wxLANGUAGE_SPANISH}};
  const int n = vlDefaultLanguage >= 1 && vlDefaultLanguage <= 4 ? vlDefaultLanguage : 2;
  // GTK's own dialogs (file chooser, page setup) take their texts from
  // gettext, which follows LANGUAGE unless the messages locale is "C". Only
  // the messages category changes: character classes and numbers keep theirs.
  setenv("LANGUAGE", languages[n].code, 1);
  const char *messages = std::setlocale(LC_MESSAGES, nullptr);
  const std::string current = messages ? messages : "C";
  if (current == "C" || current == "POSIX") std::setlocale(LC_MESSAGES, "C.UTF-8");
  else std::setlocale(LC_MESSAGES, current.c_str());  // forgets the texts looked up in the last language
  // The toolkit's own texts from its catalogue of the language, where Debian
  // has one; the catalogues are read when added, so each language gets a
  // fresh set.
  auto *translations = new wxTranslations;
  translations->SetLanguage(languages[n].language);
  translations->AddStdCatalog();
  // Texts the toolkit's own catalogue lacks in a language (Arabic has none:
  // the page setup dialog's title stayed English) are taken from GTK's, which
  // its dialogs use already.
  translations->AddCatalog("gtk30");
  wxTranslations::Set(translations);
  // Windows made from now on, dialogs included, run right to left in Arabic.
  static auto *setDirection = kvGtkFunction<void(int)>("gtk_widget_set_default_direction");
  const int leftToRight = 1, rightToLeft = 2;
  if (setDirection) setDirection(n == 1 ? rightToLeft : leftToRight);
}

// GTK's Arabic catalogue gives "OK" the word for "yes" (نعم): a message box
// that only informs says "agreed" (موافق) instead. The other languages keep
// GTK's own label.
// GTK's label of a button, its mnemonic mark turned into the toolkit's.
static wxString gtkButtonLabel(const char *label) {
  wxString text = wxString::FromUTF8(dgettext("gtk30", label));
  text.Replace("&", "&&");
  text.Replace("_", "&");
  return text;
}

wxString kvOkLabel() {
  if (vlDefaultLanguage == 1) return wxString::FromUTF8("موافق");
  return gtkButtonLabel("_OK");
}

wxString kvCloseLabel() { return gtkButtonLabel("_Close"); }

void kvAlert(const wxString &text, const wxString &caption, wxWindow *parent) {
  wxMessageDialog box(parent, text, caption, wxOK | wxCENTRE);
  box.SetOKLabel(kvOkLabel());
  box.ShowModal();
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
  kvApplyInterfaceLanguage();

  // The main window is built hidden, in the template's language and pane
  // layout; the splash then shows for its second and shows the window when
  // it closes.
  desk = new kvDesk();
  desk->Hide();
  desk->Iconize(true);
  SetTopWindow(desk);
  SetExitOnFrameDelete(true);

  wxBitmap picture;
  wxString splash = GetProgramFolder() + "/_.png";
  if (wxFileName::FileExists(splash)) picture.LoadFile(splash, wxBITMAP_TYPE_PNG);
  new kvSplashPage(picture, nullptr, wxID_ANY);
  Yield(true);
  return true;
}

int kvApplication::OnExit() {
  vlDestroyDocument();
  return 0;
}
