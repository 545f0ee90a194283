// The creation points of the analysis pages: one function each, defined in
// the page's own file, so the host needs none of the pages' headers.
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
