// The icon chooser: a grid-cell editor and renderer for cells whose value is
// one of a short list of labels, each standing for a small picture. The
// renderer shows the picture of the cell's label; the editor opens a list of
// all pictures below the cell and writes the chosen picture's label back.
#pragma once

#include <wx/bitmap.h>
#include <wx/grid.h>

#include <vector>

class wxListCtrl;

class kvIconChooserEditor : public wxGridCellEditor {
 public:
  kvIconChooserEditor() = default;
  // Appends an item: its label and its picture (item i has label i and picture i).
  void Add(const wxString &label, const wxBitmap &picture);

  void Create(wxWindow *parent, wxWindowID id, wxEvtHandler *evtHandler) override;
  // The list covers the cells below: the cell's left, top and width, 150 high.
  void SetSize(const wxRect &rect) override;
  void BeginEdit(int row, int col, wxGrid *grid) override;
  // True when a picture other than the starting one is chosen; newval is its label.
  bool EndEdit(int row, int col, const wxGrid *grid, const wxString &oldval, wxString *newval) override;
  void ApplyEdit(int row, int col, wxGrid *grid) override;
  void Reset() override;
  // A new editor without items.
  wxGridCellEditor *Clone() const override;
  // The label of the chosen item, of the first item when none is chosen, and
  // empty for an editor without items.
  wxString GetValue() const override;

  // The index of label among the items; -1 when it is none of them.
  int IndexOf(const wxString &label) const;
  const wxBitmap *Picture(int index) const;
  size_t Count() const { return labels.size(); }

 private:
  wxListCtrl *List() const;
  int Chosen() const;
  void Choose(const wxString &label);
  std::vector<wxString> labels;
  std::vector<wxBitmap> icons;
  wxString startValue, endValue;
};

// A new chooser over a table of XPM pictures: `count` items labelled "0",
// "1", ... with pictures picture(0), picture(1), ... The bitmaps of a table
// are made once and shared by every chooser over it.
kvIconChooserEditor *kvNewIconChooser(const char *const *(*picture)(int), int count);

class kvIconChooserRenderer : public wxGridCellRenderer {
 public:
  // The picture of the cell's label, centred across the cell and touching its
  // top. A label without a picture (a value read from a file outside the
  // list) is shown as its text on the white cell.
  void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
            bool isSelected) override;
  wxSize GetBestSize(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col) override;
  wxGridCellRenderer *Clone() const override { return new kvIconChooserRenderer; }
};
