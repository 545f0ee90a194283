// The file dialog of the document and raster commands.
#pragma once
#include <wx/filedlg.h>

// A file dialog whose path set by the program stands when the chooser has not
// taken it over yet (it has never been on screen, as when the dialog is
// answered for the user).
class kvFileDialog : public wxFileDialog {
 public:
  using wxFileDialog::wxFileDialog;
  void SetPath(const wxString &path) override {
    wxFileDialog::SetPath(path);
    given = path;
  }
  wxString GetPath() const override {
    wxString path = wxFileDialog::GetPath();
    return path.empty() ? given : path;
  }

 private:
  wxString given;
};
