// The file dialog of the document and raster commands.
#pragma once
#include <wx/filedlg.h>

#include <cstring>
#include <utility>

#include "app/application.h"
#include "app/gtk_calls.h"

// A file dialog whose path set by the program stands when the chooser has not
// taken it over yet (it has never been on screen, as when the dialog is
// answered for the user). GTK's catalogue has no translation of its list's
// "Type" heading in some languages (Arabic): the heading is given the
// interface's own word.
class kvFileDialog : public wxFileDialog {
 public:
  template <class... Arguments>
  explicit kvFileDialog(Arguments &&...arguments) : wxFileDialog(std::forward<Arguments>(arguments)...) {
    NameTypeColumn(GetHandle());
  }
  void SetPath(const wxString &path) override {
    wxFileDialog::SetPath(path);
    given = path;
  }
  wxString GetPath() const override {
    wxString path = wxFileDialog::GetPath();
    return path.empty() ? given : path;
  }

 private:
  // Renames the chooser's list column titled "Type".
  static void NameTypeColumn(void *widget) {
    static auto *title = kvGtkFunction<const char *(void *)>("gtk_tree_view_column_get_title");
    static auto *setTitle = kvGtkFunction<void(void *, const char *)>("gtk_tree_view_column_set_title");
    if (!title || !setTitle) return;
    kvForEachTreeColumn(widget, [](void *column) {
      const char *heading = title(column);
      if (heading && std::strcmp(heading, "Type") == 0)
        setTitle(column, kvApplication::GetText(824).utf8_str().data());
    });
  }

  wxString given;
};
