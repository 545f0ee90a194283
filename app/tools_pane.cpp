// The tools pane: the editing tools as labelled picture buttons in four
// groups, each under a toggle that folds and unfolds it. The pane scrolls
// when the groups are taller than the screen.
#include <wx/bmpbuttn.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <algorithm>

#include "app/application.h"
#include "app/desk.h"
#include "app/gtk_calls.h"
#include "app/icons.h"
#include "app/shell/command_table.h"
#include "model/settings.h"

// Width of the tools pane's scroll bar, measured when the pane is built.
static int scrollBarWidth = 0;

int kvToolsPaneWidth() { return kvToolButtonWidth() + scrollBarWidth; }

// Gives the pane a scroll bar the user sees (GTK would otherwise lay a thin
// indicator over the buttons that shows only under the pointer); returns its
// width, by which the pane is wider than its buttons.
static int showScrollBar(wxWindow *pane) {
  static auto *overlay = kvGtkFunction<void(void *, int)>("gtk_scrolled_window_set_overlay_scrolling");
  static auto *scrollBar = kvGtkFunction<void *(void *)>("gtk_scrolled_window_get_vscrollbar");
  static auto *preferred = kvGtkFunction<void(void *, int *, int *)>("gtk_widget_get_preferred_width");
  if (!overlay || !scrollBar || !preferred) return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, pane);
  overlay(pane->GetHandle(), 0);
  void *bar = scrollBar(pane->GetHandle());
  int minimum = 0, natural = 0;
  if (bar) preferred(bar, &minimum, &natural);
  return natural;
}

// Narrows the toolkit's side padding of a tools-pane button (some 10 pixels on
// each side in the common themes) to 2 pixels, leaving the labels that room.
static void narrowPadding(wxWindow *button) {
  static auto *newProvider = kvGtkFunction<void *()>("gtk_css_provider_new");
  static auto *load = kvGtkFunction<int(void *, const char *, long, void **)>("gtk_css_provider_load_from_data");
  static auto *styleOf = kvGtkFunction<void *(void *)>("gtk_widget_get_style_context");
  static auto *addProvider = kvGtkFunction<void(void *, void *, unsigned)>("gtk_style_context_add_provider");
  static void *provider = nullptr;
  if (!newProvider || !load || !styleOf || !addProvider) return;
  if (!provider) {
    static const char css[] = "button { padding-left: 2px; padding-right: 2px; }";
    provider = newProvider();
    if (provider) load(provider, css, -1, nullptr);
  }
  const unsigned applicationPriority = 600;
  if (provider) addProvider(styleOf(button->GetHandle()), provider, applicationPriority);
  button->InvalidateBestSize();
}

// A tools-pane button kvToolButtonWidth() wide whose picture fills the content
// area inside the toolkit's padding, so that the padding crops nothing. The
// padding is the same for every button of the pane: `padding` is measured on
// the first button (its picture made again to fit) and then given to the
// others, whose pictures are made once, at the right width.
static wxBitmapButton *toolButton(wxWindow *parent, const kvToolButton &tool, int &padding) {
  const char *const *icon = kvPanePicture(tool.id, vlDefaultLanguage);
  const wxString label = kvApplication::GetText(tool.label);
  const int width = kvToolButtonWidth();
  const bool measured = padding >= 0;
  const int inside = measured && padding > 0 && padding < width ? width - padding : width;
  const wxBitmap picture = kvMakeLabelledBitmapOfWidth(icon, label, inside);
  auto *button = new wxBitmapButton(parent, tool.id, picture, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                                    wxDefaultValidator, "button");
  narrowPadding(button);
  if (!measured) {
    padding = std::max(0, button->GetBestSize().x - picture.GetWidth());
    if (padding > 0 && padding < width) button->SetBitmap(kvMakeLabelledBitmapOfWidth(icon, label, width - padding));
  }
  button->SetMinSize(wxSize(width, -1));
  return button;
}

wxPanel *kvDesk::BuildToolsPane() {
  auto *panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL | wxBORDER_NONE | wxVSCROLL, "panel");
  panel->SetScrollRate(0, 10);  // vertical only: the buttons keep their width
  scrollBarWidth = showScrollBar(panel);
  panel->SetBackgroundColour(*wxLIGHT_GREY);
  panel->SetAutoLayout(true);
  toolsSizer = new wxBoxSizer(wxVERTICAL);
  panel->SetSizer(toolsSizer);
  int padding = -1;  // not measured yet
  for (int g = 0; g < kvToolGroupCount; g++) {
    const kvToolGroup &group = kvToolGroups[g];
    wxToggleButton *toggle = new wxToggleButton(panel, group.id, kvApplication::GetText(group.label),
                                                wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    toggle->SetValue(true);
    toolsSizer->Add(toggle, 0, wxEXPAND, 0);
    wxBoxSizer *buttons = new wxBoxSizer(wxVERTICAL);
    buttons->SetMinSize(kvToolButtonWidth(), 50);
    for (int b = 0; b < group.count; b++) buttons->Add(toolButton(panel, group.buttons[b], padding), 0, wxEXPAND, 0);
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
    if (toolsPane) toolsPane->FitInside();  // the scrolled height follows the groups shown
  }
}
