// The icon chooser's editor and renderer (see icon_chooser.h).
#include "pages/icon_chooser.h"

#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <map>

// Ties cell labels to pictures by position: image i, list row i and label i belong together from
// Add onwards. Items have to be added before Create, which fills the list control once. BeginEdit
// selects the row of the cell's label, EndEdit compares the chosen label with the starting one,
// and ApplyEdit writes the label EndEdit kept. The renderer looks its picture up in the editor set
// on the same cell, so a cell needs both to show pictures.
void kvIconChooserEditor::Add(const wxString &label, const wxBitmap &picture) {
  labels.push_back(label);
  icons.push_back(picture);
}

// Null until Create has made the list, which is why Chosen and Choose test the result.
wxListCtrl *kvIconChooserEditor::List() const { return static_cast<wxListCtrl *>(m_control); }

void kvIconChooserEditor::Create(wxWindow *parent, wxWindowID id, wxEvtHandler *evtHandler) {
  wxListCtrl *list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxLC_ICON | wxLC_ALIGN_TOP | wxLC_SINGLE_SEL | wxBORDER_SIMPLE,
                                    wxDefaultValidator, "listCtrl");
  // The images take the size of the first picture (16 x 16 without one).
  const wxSize size = !icons.empty() && icons[0].IsOk() ? icons[0].GetSize() : wxSize(16, 16);
  wxImageList *images = new wxImageList(size.x, size.y, true, 1);
  for (const wxBitmap &icon : icons) {
    if (icon.IsOk() && icon.GetSize() == size) {
      images->Add(icon);
    } else {
      // A picture of another size is scaled so that image i stays picture i.
      wxImage image = icon.IsOk() ? icon.ConvertToImage() : wxImage(size.x, size.y);
      images->Add(wxBitmap(image.Rescale(size.x, size.y)));
    }
  }
  // AssignImageList hands the image list over to the control, which deletes it; it must not be
  // deleted here.
  list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
  for (size_t i = 0; i < labels.size(); ++i) list->InsertItem(long(i), wxEmptyString, int(i));
  // The control has to be set before the base Create runs, since that pushes the grid's event
  // handler onto it.
  SetControl(list);
  wxGridCellEditor::Create(parent, id, evtHandler);
}

void kvIconChooserEditor::SetSize(const wxRect &rect) {
  if (GetControl()) GetControl()->SetSize(rect.x, rect.y, rect.width, 150, wxSIZE_ALLOW_MINUS_ONE);
}

// With duplicate labels the first one wins.
int kvIconChooserEditor::IndexOf(const wxString &label) const {
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == label) return int(i);
  return -1;
}

// Takes the -1 of IndexOf without a check by the caller. The pointer leads into icons, so a later
// Add can invalidate it.
const wxBitmap *kvIconChooserEditor::Picture(int index) const {
  if (index < 0 || size_t(index) >= icons.size() || !icons[index].IsOk()) return nullptr;
  return &icons[index];
}

int kvIconChooserEditor::Chosen() const {
  wxListCtrl *list = List();
  return list ? int(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

void kvIconChooserEditor::Choose(const wxString &label) {
  wxListCtrl *list = List();
  if (!list) return;
  const int index = IndexOf(label);
  const long chosen = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // The old selection is cleared even when the label is unknown. Nothing is then selected, and
  // EndEdit leaves a value from outside the list as it was.
  if (chosen >= 0) list->SetItemState(chosen, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  if (index >= 0) {
    list->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->EnsureVisible(index);
  }
  list->SetFocus();
}

void kvIconChooserEditor::BeginEdit(int row, int col, wxGrid *grid) {
  if (!GetControl()) return;
  startValue = grid->GetTable()->GetValue(row, col);
  Choose(startValue);
}

bool kvIconChooserEditor::EndEdit(int, int, const wxGrid *, const wxString &, wxString *newval) {
  const int chosen = Chosen();
  if (chosen < 0 || size_t(chosen) >= labels.size()) return false;
  if (labels[chosen] == startValue) return false;
  // Kept in a member because ApplyEdit is not given the new value.
  endValue = labels[chosen];
  if (newval) *newval = endValue;
  return true;
}

void kvIconChooserEditor::ApplyEdit(int row, int col, wxGrid *grid) { grid->GetTable()->SetValue(row, col, endValue); }

void kvIconChooserEditor::Reset() { Choose(startValue); }

wxGridCellEditor *kvIconChooserEditor::Clone() const { return new kvIconChooserEditor; }

wxString kvIconChooserEditor::GetValue() const {
  const int chosen = Chosen();
  if (chosen >= 0 && size_t(chosen) < labels.size()) return labels[chosen];
  return labels.empty() ? wxString() : labels[0];
}

kvIconChooserEditor *kvNewIconChooser(const char *const *(*picture)(int), int count) {
  // Keyed by the table's function and kept for the whole run, so the number of pictures is settled
  // by the first call that fills the entry.
  static std::map<const char *const *(*)(int), std::vector<wxBitmap>> made;
  std::vector<wxBitmap> &bitmaps = made[picture];
  if (bitmaps.empty())
    for (int i = 0; i < count; ++i) {
      const char *const *xpm = picture(i);
      // A missing picture still takes a place, so that the labels after it keep their numbers.
      bitmaps.push_back(xpm ? wxBitmap(xpm) : wxBitmap());
    }
  kvIconChooserEditor *editor = new kvIconChooserEditor;
  for (int i = 0; i < count && size_t(i) < bitmaps.size(); ++i) editor->Add(wxString::Format("%d", i), bitmaps[i]);
  return editor;
}

void kvIconChooserRenderer::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row,
                                 int col, bool) {
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(rect);
  const wxString label = grid.GetCellValue(row, col);
  // GetCellEditor returns a counted reference, which the DecRef at the end gives back.
  wxGridCellEditor *editor = grid.GetCellEditor(row, col);
  const kvIconChooserEditor *chooser = dynamic_cast<const kvIconChooserEditor *>(editor);
  const wxBitmap *picture = chooser ? chooser->Picture(chooser->IndexOf(label)) : nullptr;
  if (picture) {
    // A picture 32 wide in a cell 60 wide starts (60 - 32) / 2 = 14 pixels from the cell's left.
    dc.DrawBitmap(*picture, rect.x + (rect.width - picture->GetWidth()) / 2, rect.y, true);
  } else if (!label.empty()) {
    dc.SetTextForeground(attr.GetTextColour());
    dc.SetFont(attr.GetFont());
    dc.DrawText(label, rect.x + 2, rect.y + (rect.height - dc.GetCharHeight()) / 2);
  }
  if (editor) editor->DecRef();
}

// Answers with the present size, so that fitting the grid to its contents leaves these cells as
// they are.
wxSize kvIconChooserRenderer::GetBestSize(wxGrid &grid, wxGridCellAttr &, wxDC &, int row, int col) {
  return wxSize(grid.GetColSize(col), grid.GetRowSize(row));
}
