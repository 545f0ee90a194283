// The application object: start-up (interpreter, document, default template,
// splash, main window) and shutdown (the document is freed). It also serves
// every interface text by number in the current language and the main window.
#pragma once

#include <wx/app.h>
#include <wx/string.h>

class kvDesk;
class wxWindow;

class kvApplication : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  // The main window; null before OnInit has created it.
  kvDesk *GetDesk() const { return desk; }

  // Runs once the main window has opened its start-up file; a test build of
  // the application overrides it to drive the interface.
  virtual void OnStarted() {}

  // Interface text n in the current language; empty for a number outside the
  // tables or a language outside 1..4.
  static wxString GetText(int n);

  // The folder of the running executable, where the default template, the
  // splash picture and the help documents lie.
  static wxString GetProgramFolder();

 private:
  kvDesk *desk = nullptr;
};

// The running application (null in a program without one).
kvApplication *kvGetApplication();

// The main window, or null while the application has none (the default
// template is read before it exists, and tests of the core have no app).
kvDesk *kvGetDesk();

// Gives the toolkit the interface language (vlDefaultLanguage): the texts of
// its own dialogs and the direction of the windows made after the call.
void kvApplyInterfaceLanguage();

// The label of a button that accepts a message ("OK") and of one that closes
// a window, in the interface language.
wxString kvOkLabel();
wxString kvCloseLabel();

// A message box with its one button, the OK label of the interface language.
void kvAlert(const wxString &text, const wxString &caption, wxWindow *parent);
