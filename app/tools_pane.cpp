// The tools pane: the editing tools as labelled picture buttons in four
// groups, each under a toggle that folds and unfolds it.
#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "app/application.h"
#include "app/desk.h"
#include "app/icons.h"
#include "app/shell/command_table.h"
#include "model/settings.h"

wxPanel *kvDesk::BuildToolsPane() {
  wxPanel *panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  panel->SetBackgroundColour(*wxLIGHT_GREY);
  panel->SetAutoLayout(true);
  toolsSizer = new wxBoxSizer(wxVERTICAL);
  panel->SetSizer(toolsSizer);
  for (int g = 0; g < kvToolGroupCount; g++) {
    const kvToolGroup &group = kvToolGroups[g];
    wxToggleButton *toggle = new wxToggleButton(panel, group.id, kvApplication::GetText(group.label),
                                                wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    toggle->SetValue(true);
    toolsSizer->Add(toggle, 0, wxEXPAND, 0);
    wxBoxSizer *buttons = new wxBoxSizer(wxVERTICAL);
    buttons->SetMinSize(kvToolButtonWidth(), 50);
    for (int b = 0; b < group.count; b++) {
      const kvToolButton &tool = group.buttons[b];
      const wxBitmap picture = kvMakeLabelledBitmap(kvPanePicture(tool.id, vlDefaultLanguage),
                                                    kvApplication::GetText(tool.label));
      buttons->Add(new wxBitmapButton(panel, tool.id, picture, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                                      wxDefaultValidator, "button"),
                   0, wxEXPAND, 0);
    }
    toolsSizer->Add(buttons, 0, wxEXPAND, 0);
    toolGroupToggles[g] = toggle;
    toolGroupSizers[g] = buttons;
  }
  return panel;
}

void kvDesk::OnToolGroup(wxCommandEvent &event) {
  for (int g = 0; g < kvToolGroupCount; g++) {
    if (kvToolGroups[g].id != event.GetId() || !toolGroupSizers[g] || !toolsSizer) continue;
    toolsSizer->Show(toolGroupSizers[g], event.IsChecked(), true);
    toolsSizer->Layout();
  }
}
