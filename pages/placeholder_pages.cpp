// Placeholders for the analysis pages still to be built: an empty white panel
// named after the page's class and showing that name, so the host can create,
// size, show and switch every page already.
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "pages/analysis_pages.h"

static wxWindow *placeholder(wxWindow *parent, int id, const char *name) {
  wxPanel *panel = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name);
  panel->SetBackgroundColour(*wxWHITE);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(panel, wxID_ANY, name), 0, wxALL, 8);
  panel->SetSizer(sizer);
  return panel;
}

wxWindow *kvNewCriteriaCanvas(wxWindow *parent, int id) { return placeholder(parent, id, "kvCriteriaCanvas"); }
wxWindow *kvNewKnowledgePage(wxWindow *parent, int id) { return placeholder(parent, id, "kvKnowledgePage"); }
wxWindow *kvNewGroupPage(wxWindow *parent, int id) { return placeholder(parent, id, "kvGroupPage"); }
wxWindow *kvNewOptimalPage(wxWindow *parent, int id) { return placeholder(parent, id, "kvOptimalPage"); }
wxWindow *kvNewResourcePage(wxWindow *parent, int id) { return placeholder(parent, id, "kvResourcePage"); }
wxWindow *kvNewScheduleCanvas(wxWindow *parent, int id) { return placeholder(parent, id, "kvScheduleCanvas"); }
