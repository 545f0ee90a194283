// The creation points of the analysis pages that are not built yet. Each is
// one function, defined for now in pages/placeholder_pages.cpp as an empty
// panel named after its page class; the issue that builds a page removes its
// placeholder there and defines the same function in the page's own file.
#pragma once

class wxWindow;

wxWindow *kvNewCompositePage(wxWindow *parent, int id);
wxWindow *kvNewCriteriaCanvas(wxWindow *parent, int id);
wxWindow *kvNewKnowledgePage(wxWindow *parent, int id);
wxWindow *kvNewGroupPage(wxWindow *parent, int id);
wxWindow *kvNewMaskPage(wxWindow *parent, int id);
wxWindow *kvNewOptimalPage(wxWindow *parent, int id);
wxWindow *kvNewPhaseShiftPage(wxWindow *parent, int id);
wxWindow *kvNewPresentationCanvas(wxWindow *parent, int id);
wxWindow *kvNewPsychrometerPage(wxWindow *parent, int id);
wxWindow *kvNewResourcePage(wxWindow *parent, int id);
wxWindow *kvNewStressPage(wxWindow *parent, int id);
wxWindow *kvNewScheduleCanvas(wxWindow *parent, int id);
