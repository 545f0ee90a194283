// The menu bar and the accelerator table of the main window, made at every
// build in the interface language of that moment from the command tables
// (app/shell/command_table.h). Labels carry their accelerator hint after a
// tab as the interface texts give it; only the accelerator table binds keys.
#include <wx/accel.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <vector>

#include "app/application.h"
#include "app/desk.h"
#include "app/shell/command_table.h"
#include "model/settings.h"

// The label of a menu item: the interface text with its hint after the tab
// kept visible. The toolkit reads what follows a tab as a key to bind, which
// the hints ("^N", "~^W") are not; a wide space in its place shows the hint
// beside the label and binds nothing.
static wxString itemLabel(int text) {
  wxString label = kvApplication::GetText(text);
  label.Replace("\t", "    ");
  return label;
}

static void appendItems(wxMenu *menu, const kvMenu &table) {
  for (int i = 0; i < table.count; i++) {
    const kvMenuItem &item = table.items[i];
    if (item.kind == kvItemSeparator) {
      menu->AppendSeparator();
      continue;
    }
    wxMenuItem *added = menu->Append(item.id, itemLabel(item.label), kvApplication::GetText(item.help),
                                     item.kind == kvItemCheck ? wxITEM_CHECK : wxITEM_NORMAL);
    if (item.kind == kvItemCheck) added->Check(kvCommandChecked(item.id) != 0);
    if (!kvCommandEnabledAtBuild(item.id, vlDefaultLanguage)) added->Enable(false);
  }
}

// The help documents: the "*.pdf" files directly in the folder named by
// interface text 444 beside the executable, in the listing's order, as items
// 1100, 1101, ... labelled with the file's name without its extension.
static void appendHelpDocuments(wxMenu *menu) {
  wxString folder = kvApplication::GetProgramFolder() + "/" + kvApplication::GetText(444) + "/";
  if (!wxDir::Exists(folder)) return;
  wxDir dir(folder);
  if (!dir.IsOpened()) return;
  wxString name;
  int found = 0;
  for (bool more = dir.GetFirst(&name, "*.pdf", wxDIR_FILES); more; more = dir.GetNext(&name)) {
    wxString title = wxFileName(name).GetName();
    menu->Append(kvHelpDocumentId + found, title, title);
    found++;
  }
  if (found) menu->AppendSeparator();
}

void kvDesk::BuildMenus() {
  wxMenuBar *bar = new wxMenuBar();
  for (int m = 0; m < kvMenuCount; m++) {
    wxMenu *menu = new wxMenu();
    if (m == kvMenuCount - 1) appendHelpDocuments(menu);
    appendItems(menu, kvMenus[m]);
    bar->Append(menu, kvApplication::GetText(kvMenus[m].title));
  }
  SetMenuBar(bar);

  SetAcceleratorTable(wxNullAcceleratorTable);
  std::vector<wxAcceleratorEntry> entries;
  for (const kvAccelerator &a : kvAccelerators)
    entries.emplace_back(a.modifiers, int(kvAcceleratorKey(a, vlDefaultLanguage)), a.command);
  SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}
