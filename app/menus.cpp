// The menu bar and the accelerator table of the main window, made at every
// build in the interface language of that moment from the command tables
// (app/shell/command_table.h). Labels show the key of the current language's
// accelerator table beside them; only that table binds keys.
#include <wx/accel.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/textentry.h>

#include <vector>

#include "app/application.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/key_hint.h"
#include "app/shell/command_table.h"
#include "model/settings.h"

// The hint written after a label: the menus show it beside the label (a tab
// would make the toolkit bind the hint as a key of its own). In a right-to-left
// interface a left-to-right mark keeps "~^V" in its written order.
wxString kvLabelWithKeyHint(int text, int command) {
  const wxString label = kvApplication::GetText(text).BeforeFirst('\t');
  for (const kvAccelerator &a : kvAccelerators) {
    if (a.command != command) continue;
    wxString hint = vlDefaultLanguage == 1 ? wxString(wxUniChar(0x200E)) : wxString();
    if (a.modifiers & kvAccelAlt) hint += "~";
    if (a.modifiers & kvAccelCtrl) hint += "^";
    return label + "    " + hint + kvAcceleratorKey(a, vlDefaultLanguage);
  }
  return label;
}

// wxGTK gives an item of a stock identifier (New, Open, Save, Quit, ...) the
// toolkit's own shortcut when its label names none, so Ctrl+N would run New in
// every language. The item keeps no shortcut of the toolkit. Its accelerator
// label forgets the dropped shortcut as well: a label that still follows a
// shortcut no group binds writes "-/-" beside the item.
static void dropToolkitKeys(wxMenuItem *item) {
  static auto *closures = kvGtkFunction<kvGtkList *(void *)>("gtk_widget_list_accel_closures");
  static auto *groupOf = kvGtkFunction<void *(void *)>("gtk_accel_group_from_accel_closure");
  static auto *disconnect = kvGtkFunction<int(void *, void *)>("gtk_accel_group_disconnect");
  static auto *freeList = kvGtkFunction<void(kvGtkList *)>("g_list_free");
  static auto *childOf = kvGtkFunction<void *(void *)>("gtk_bin_get_child");
  static auto *accelLabelType = kvGtkFunction<unsigned long()>("gtk_accel_label_get_type");
  static auto *isA = kvGtkFunction<int(void *, unsigned long)>("g_type_check_instance_is_a");
  static auto *setClosure = kvGtkFunction<void(void *, void *)>("gtk_accel_label_set_accel_closure");
  if (!closures || !groupOf || !disconnect || !freeList || !item->GetMenuItem()) return;
  kvGtkList *list = closures(item->GetMenuItem());
  bool dropped = false;
  for (kvGtkList *node = list; node; node = node->next)
    if (void *group = groupOf(node->data)) dropped = disconnect(group, node->data) || dropped;
  freeList(list);
  if (!dropped || !childOf || !accelLabelType || !isA || !setClosure) return;
  void *label = childOf(item->GetMenuItem());
  if (label && isA(label, accelLabelType())) setClosure(label, nullptr);
}

static void appendItems(wxMenu *menu, const kvMenu &table) {
  for (int i = 0; i < table.count; i++) {
    const kvMenuItem &item = table.items[i];
    if (item.kind == kvItemSeparator) {
      menu->AppendSeparator();
      continue;
    }
    wxMenuItem *added = menu->Append(item.id, kvLabelWithKeyHint(item.label, item.id),
                                     kvApplication::GetText(item.help),
                                     item.kind == kvItemCheck ? wxITEM_CHECK : wxITEM_NORMAL);
    dropToolkitKeys(added);
    if (item.kind == kvItemCheck) added->Check(kvCommandChecked(item.id) != 0);
    if (!kvCommandEnabledAtBuild(item.id, vlDefaultLanguage)) added->Enable(false);
  }
}

// The help documents: the "*.pdf" files directly in the folder named by
// interface text 444 beside the executable, in the listing's order, as items
// 1100, 1101, ... labelled with the file's name without its extension.
// Returns the names, the i-th for item 1100 + i.
static std::vector<wxString> appendHelpDocuments(wxMenu *menu) {
  std::vector<wxString> names;
  wxString folder = kvApplication::GetProgramFolder() + "/" + kvApplication::GetText(444) + "/";
  if (!wxDir::Exists(folder)) return names;
  wxDir dir(folder);
  if (!dir.IsOpened()) return names;
  wxString name;
  for (bool more = dir.GetFirst(&name, "*.pdf", wxDIR_FILES); more; more = dir.GetNext(&name)) {
    wxString title = wxFileName(name).GetName();
    wxString label = title;
    label.Replace("&", "&&");  // a name is shown as it is, never as a mnemonic
    menu->Append(kvHelpDocumentId + int(names.size()), label, title);
    names.push_back(title);
  }
  if (!names.empty()) menu->AppendSeparator();
  return names;
}

void kvDesk::BuildMenus() {
  wxMenuBar *bar = new wxMenuBar();
  for (int m = 0; m < kvMenuCount; m++) {
    wxMenu *menu = new wxMenu();
    if (m == kvMenuCount - 1) {
      // The documents of this language replace those of the last build.
      if (!helpDocuments.empty())
        Unbind(wxEVT_MENU, &kvDesk::OnHelpDocument, this, kvHelpDocumentId,
               kvHelpDocumentId + int(helpDocuments.size()) - 1);
      helpDocuments = appendHelpDocuments(menu);
      if (!helpDocuments.empty())
        Bind(wxEVT_MENU, &kvDesk::OnHelpDocument, this, kvHelpDocumentId,
             kvHelpDocumentId + int(helpDocuments.size()) - 1);
    }
    appendItems(menu, kvMenus[m]);
    bar->Append(menu, kvApplication::GetText(kvMenus[m].title));
  }
  SetMenuBar(bar);
  BindAcceleratorsFor(wxWindow::FindFocus(), true);
}

// The toolkit looks the window's accelerators up before the focused field
// sees the key: while a field that takes typing has the focus, the table
// leaves out the keys the field edits with (Ctrl+A selects the field's text
// instead of running Exhaustive, Ctrl+Z and Ctrl+C stay in the field instead
// of undoing an edit of the model or connecting), and every other
// accelerator keeps working.
void kvDesk::BindAcceleratorsFor(wxWindow *focus, bool rebuilt) {
  auto *entry = dynamic_cast<wxTextEntry *>(focus);
  const bool typing = entry && entry->IsEditable();
  if (!rebuilt && typing == acceleratorsLeaveTextKeys) return;
  acceleratorsLeaveTextKeys = typing;
  SetAcceleratorTable(wxNullAcceleratorTable);
  std::vector<wxAcceleratorEntry> entries;
  for (const kvAccelerator &a : kvAccelerators) {
    const char key = kvAcceleratorKey(a, vlDefaultLanguage);
    if (typing && kvIsTextEditingKey(a.modifiers, key)) continue;
    entries.emplace_back(a.modifiers, int(key), a.command);
  }
  SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}
