// The file dialog of the document and raster commands.
#pragma once
#include <wx/display.h>
#include <wx/arrstr.h>
#include <wx/filedlg.h>

#include <cstring>
#include <utility>

#include "app/application.h"
#include "app/gtk_calls.h"
#include "model/settings.h"

// A file dialog whose path set by the program stands when the chooser has not
// taken it over yet (it has never been on screen, as when the dialog is
// answered for the user). GTK's catalogue has no translation of its list's
// "Type" heading in some languages (Arabic): the heading is given the
// interface's own word. GTK sizes its chooser for a large screen (about
// 1100 x 850 pixels): on a smaller one the chooser keeps within the screen's
// work area, so that its buttons and name field stay on screen. In a
// right-to-left interface the patterns in a file type's brackets keep their
// written order (see PatternsLeftToRight).
class kvFileDialog : public wxFileDialog {
 public:
  template <class... Arguments>
  explicit kvFileDialog(Arguments &&...arguments) : wxFileDialog(std::forward<Arguments>(arguments)...) {
    NameTypeColumn(GetHandle());
    if (vlDefaultLanguage == 1) SetWildcard(PatternsLeftToRight(GetWildcard()));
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
  // `wildcard` ("name|patterns|name|patterns...") with each name's bracketed
  // patterns between left-to-right marks. A right-to-left interface lays out
  // a name with no Latin word before its brackets ("ملف تبادل (*.kvx)") right
  // to left, patterns included: "(kvx.*)". The marks make the brackets and
  // what they hold one left-to-right run; the patterns themselves are kept.
  static wxString PatternsLeftToRight(const wxString &wildcard) {
    const wxString mark(wxUniChar(0x200E));
    wxArrayString fields = wxSplit(wildcard, '|', 0);
    for (size_t i = 0; i < fields.size(); i += 2) {
      const int open = fields[i].Find('(', true), close = fields[i].Find(')', true);
      if (open == wxNOT_FOUND || close < open) continue;
      fields[i] = fields[i].Left(open) + mark + fields[i].Mid(open, close - open + 1) + mark + fields[i].Mid(close + 1);
    }
    return wxJoin(fields, '|', 0);
  }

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
