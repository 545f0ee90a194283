// The file dialog of the document and raster commands.
#pragma once
#include <wx/display.h>
#include <wx/filedlg.h>

#include <cstring>
#include <utility>

#include "app/application.h"
#include "app/gtk_calls.h"

// A file dialog whose path set by the program stands when the chooser has not
// taken it over yet (it has never been on screen, as when the dialog is
// answered for the user). GTK's catalogue has no translation of its list's
// "Type" heading in some languages (Arabic): the heading is given the
// interface's own word. GTK sizes its chooser for a large screen (about
// 1100 x 850 pixels): on a smaller one the chooser keeps within the screen's
// work area, so that its buttons and name field stay on screen.
class kvFileDialog : public wxFileDialog {
 public:
  template <class... Arguments>
  explicit kvFileDialog(Arguments &&...arguments) : wxFileDialog(std::forward<Arguments>(arguments)...) {
    NameTypeColumn(GetHandle());
    KeepWithin(GetHandle(), wxDisplay(GetParent() ? GetParent() : this).GetClientArea().GetSize());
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

  // Gives the chooser window `area` as its largest size: the toolkit then
  // keeps every size the chooser asks for within it.
  static void KeepWithin(void *window, const wxSize &area) {
    struct Geometry {  // GdkGeometry
      int minWidth, minHeight, maxWidth, maxHeight, baseWidth, baseHeight, widthStep, heightStep;
      double minAspect, maxAspect;
      int gravity;
    } geometry{};
    static auto *setHints = kvGtkFunction<void(void *, void *, Geometry *, int)>("gtk_window_set_geometry_hints");
    if (!setHints || !window || area.x <= 0 || area.y <= 0) return;
    geometry.maxWidth = area.x;
    geometry.maxHeight = area.y;
    setHints(window, nullptr, &geometry, 1 << 2);  // GDK_HINT_MAX_SIZE
  }

  wxString given;
};
