// The composite page: the construction catalogue edited in three grids
// (composites, the layers of the current composite, materials) beside the
// heat-flow profile of the current composite. Every edit is an undoable
// action of the editing engine; the rows selected when the page hides mark
// the composites and materials that the phase-shift chart draws.
#pragma once

#include <wx/grid.h>
#include <wx/panel.h>

// The heat-flow profile panel; a left click turns to the next direction
// (horizontal, upward, downward).
class kvCompositeDetail : public wxPanel {
 public:
  kvCompositeDetail(wxWindow *parent, int id);
  int GetDirection() const { return direction; }

 private:
  void OnPaint(wxPaintEvent &event);
  void OnMouse(wxMouseEvent &event);
  int direction = 0;
  wxDECLARE_EVENT_TABLE();
};

class kvCompositePage : public wxPanel {
 public:
  kvCompositePage(wxWindow *parent, int id);
  // Showing reloads the grids; hiding commits a pending edit and stores the
  // selected rows as the marks of the phase-shift chart.
  bool Show(bool show = true) override;
  void Reload();
  void ReloadLayers();
  void ReloadMaterials();
  void LayoutCompositeGrid();
  void LayoutLayerGrid();
  void LayoutMaterialGrid();

  wxGrid *GetCompositeGrid() const { return compositeGrid; }
  wxGrid *GetLayerGrid() const { return layerGrid; }
  wxGrid *GetMaterialGrid() const { return materialGrid; }
  kvCompositeDetail *GetDetail() const { return detail; }

 private:
  void OnSize(wxSizeEvent &event);
  void OnSelectCell(wxGridEvent &event);
  void OnCellChange(wxGridEvent &event);
  // The action's number and pointer for an edited cell; 0 with a status text
  // for a refusal.
  int Decide(wxGrid *grid, int row, int col, const wxString &text, int *x, int *y);
  void Fire(int action, int x, int y);
  void ReloadComposites();

  wxGrid *compositeGrid = nullptr;
  kvCompositeDetail *detail = nullptr;
  wxGrid *layerGrid = nullptr;
  wxGrid *materialGrid = nullptr;
  // While a cell change is delivered the grids are reloaded once it is over.
  bool changing = false;
  bool reloadPending = false;
  wxDECLARE_EVENT_TABLE();
};
