// kvParameterPage: the property grid docked as the "Parameter pane". It shows
// the topic that panels/topics builds for the current action (the tool's
// prototype, the selected element with its attributes, or settings) and hands
// every edited cell back to the topic's change cycle. The sub-pages of the
// picker tools take the grid's place.
#pragma once

#include <wx/grid.h>
#include <wx/panel.h>

#include <vector>

#include "panels/topics/topic.h"

class kvParameterPage : public wxPanel {
 public:
  kvParameterPage(wxWindow *parent, wxWindowID id);

  // Rebuilds the grid for Document.currentAction. Asked from inside the grid's
  // own change handler (the performers of an edit ask for it), the rebuild
  // runs once, after the handler.
  void UpdateParameters();

  wxGrid *GetGrid() const { return grid; }
  const kvTopic &GetTopic() const { return topic; }

  // The picker tools' pages, null until their tool first shows them.
  wxPanel *booleanPage = nullptr;
  wxPanel *brushPage = nullptr;
  wxPanel *fillPage = nullptr;
  wxPanel *stipplePage = nullptr;
  wxPanel *legendPage = nullptr;
  wxPanel *variationPage = nullptr;
  wxWindow *currentPage = nullptr;  // the sub-page last shown

 private:
  void Rebuild();
  void FillRow(int gridRow, const kvTopicRow &row);
  // Width of column 0 for the current topic: its labels whole.
  int LabelColumnWidth() const;
  // Width column 1 needs for the current topic's values whole: the widest
  // value text, choice entry or picture.
  int ValueColumnWidth() const;
  // Shares the grid's width between the columns: the values whole first,
  // the labels in what is left, a label too long for it wrapped at blanks
  // onto more lines of its row.
  void FitColumns();
  // Fits the rows whose one cell spans both columns (the title row and the
  // attribute titles) to the grid's width: the text wrapped at blanks, the
  // row as tall as its lines; a word still too long is cut with an ellipsis
  // and the whole text becomes the row's tooltip.
  void FitSpanningRows();
  void OnGridMotion(wxMouseEvent &event);
  void OnParameterChanged(wxGridEvent &event);
  void OnParameterSelected(wxGridEvent &event);
  void OnSize(wxSizeEvent &event);
  void PlaceChildren();
  // The picker page of `slot` (0 boolean, 1 colour, 2 fill, 3 stipple,
  // 4 legend, 5 variables), made hidden the first time it is asked for.
  wxPanel *SubPage(int slot);

  wxGrid *grid = nullptr;
  kvTopic topic;
  std::vector<wxString> cutTexts;  // per grid row: the whole text of a cut spanning row
  bool changing = false;        // inside OnParameterChanged
  bool rebuildPending = false;  // a deferred rebuild is queued
};
