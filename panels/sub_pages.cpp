// The boolean, palette, stipple and variable-slider pages. See
// panels/sub_pages.h.
#include "panels/sub_pages.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <vector>

#include "model/palette.h"
#include "model/settings.h"
#include "panels/topics/sub_page_rules.h"
#include "panels/topics/topic.h"

namespace {

// The picture of a page, mirrored in the Arabic interface.
wxBitmap finish(wxBitmap &picture) {
  if (vlDefaultLanguage != 1) return picture;
  return wxBitmap(picture.ConvertToImage().Mirror(true));
}

wxBitmap paletteBitmap() {
  wxBitmap picture(kvPaletteWidth, kvPaletteHeight);
  {
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(0, 0, 21, 15);
    dc.DrawLine(0, 15, 21, 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 1; i < 250; i++) {
      unsigned char r = 0, g = 0, b = 0;
      vlPaletteColour(i, &r, &g, &b);
      dc.SetBrush(wxBrush(wxColour(r, g, b)));
      dc.DrawRectangle(22 * (i % 10), 16 * (i / 10), 21, 15);
    }
  }
  return finish(picture);
}

wxBitmap stippleBitmap() {
  static wxDash dashes[6][6] = {{}, {2, 3}, {8, 3}, {16, 3}, {16, 3, 8, 3}, {8, 3, 8, 3, 2, 3}};
  static const int counts[6] = {0, 2, 2, 2, 4, 6};
  wxBitmap picture(kvPaletteWidth, kvPaletteHeight);
  {
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    for (int k = 0; k < 6; k++) {
      wxPen pen(*wxBLACK, 1, k == 0 ? wxPENSTYLE_SOLID : wxPENSTYLE_USER_DASH);
      if (k > 0) pen.SetDashes(counts[k], dashes[k]);
      dc.SetPen(pen);
      dc.DrawLine(20, 10 + 20 * k, 200, 10 + 20 * k);
    }
  }
  return finish(picture);
}

// The colour, fill and stipple pages.
class PickerPage : public wxPanel {
 public:
  PickerPage(wxWindow *parent, wxWindowID id, kvPalettePage kind)
      : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
        kind_(kind),
        picture_(kind == kvPalettePage::Stipple ? stippleBitmap() : paletteBitmap()),
        current_(kvPaletteShownIndex(kind, false)) {
    Bind(wxEVT_PAINT, &PickerPage::OnPaint, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                      wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                      wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
      Bind(type, &PickerPage::OnMouse, this);
  }
  bool Show(bool show = true) override {
    current_ = kvPaletteShownIndex(kind_, show);
    wxPanel::Show(show);
    return show;
  }

 private:
  void OnPaint(wxPaintEvent &) {
    wxPaintDC dc(this);
    dc.DrawBitmap(picture_, 0, 0, true);
    if (kind_ == kvPalettePage::Stipple) return;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(22 * (current_ % 10) - 1, 16 * (current_ / 10) - 1, 23, 17);
  }
  void OnMouse(wxMouseEvent &event) {
    const wxPoint p = event.GetPosition();
    const bool stipple = kind_ == kvPalettePage::Stipple;
    const int index = stipple ? kvStippleIndexAt(p.x, p.y) : kvPaletteIndexAt(p.x, p.y);
    if (index < 0) {
      // The colour page keeps its last tooltip outside the palette.
      if (kind_ != kvPalettePage::Colour) SetToolTip(wxString());
      return;
    }
    if (event.LeftDown()) {
      current_ = index;
      Refresh(true);
      kvPalettePick(kind_, index);
    }
    // Each page has its own tooltip.
    if (!stipple) SetToolTip(wxString(kvPaletteTooltip(index)));
  }

  kvPalettePage kind_;
  wxBitmap picture_;
  int current_;
};

// One 64 x 64 picture of a boolean operation: two overlapping discs, the
// result in grey.
wxBitmap booleanPicture(int operation) {
  wxImage image(64, 64);
  image.InitAlpha();
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      const bool a = (x - 24) * (x - 24) + (y - 32) * (y - 32) <= 18 * 18;
      const bool b = (x - 40) * (x - 40) + (y - 32) * (y - 32) <= 18 * 18;
      const bool in = operation == 0 ? a && b : operation == 1 ? a && !b : operation == 2 ? a || b : a != b;
      const bool edge = a != ((x - 23) * (x - 23) + (y - 32) * (y - 32) <= 18 * 18) ||
                        b != ((x - 41) * (x - 41) + (y - 32) * (y - 32) <= 18 * 18);
      const unsigned char grey = edge ? 0 : in ? 128 : 255;
      image.SetRGB(x, y, grey, grey, grey);
      image.SetAlpha(x, y, edge || in ? 255 : 0);
    }
  return wxBitmap(image);
}

class BooleanPage : public wxPanel {
 public:
  BooleanPage(wxWindow *parent, wxWindowID id)
      : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    list_ = new wxListCtrl(this, 36, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_SINGLE_SEL,
                           wxDefaultValidator, "listCtrl");
    images_ = new wxImageList(64, 64, true, 1);
    const int labels[4] = {698, 801, 825, 667};
    for (int i = 0; i < 4; i++) {
      images_->Add(booleanPicture(i));
      list_->InsertItem(i, wxString(kvText(labels[i])), i);
    }
    list_->AssignImageList(images_, wxIMAGE_LIST_NORMAL);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [](wxListEvent &event) { vlDefaultBoolean = (int32_t)event.GetIndex(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent &) {
      const wxSize size = GetClientSize();
      list_->SetSize(0, 0, size.x, size.y);
    });
  }
  bool Show(bool show = true) override {
    if (vlDefaultBoolean >= 0 && vlDefaultBoolean < 4) {
      list_->SetItemState(vlDefaultBoolean, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      list_->EnsureVisible(vlDefaultBoolean);
    }
    wxPanel::Show(show);
    return show;
  }

 private:
  wxListCtrl *list_ = nullptr;
  wxImageList *images_ = nullptr;
};

// The script variables: a label, a slider 0..100 and a text field per variable.
class VariationPage : public wxScrolledWindow {
 public:
  VariationPage(wxWindow *parent, wxWindowID id)
      : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
        timer_(this) {
    for (int i = 0; i < vlDefaultVariableCount; i++) {
      const double v = vlDefaultVariable ? vlDefaultVariable[i] : 0;
      labels_.push_back(new wxStaticText(this, wxID_ANY, wxString(kvText(830)) + wxString::Format(" %d", i + 1),
                                         wxDefaultPosition, wxDefaultSize, 0, "staticText"));
      lines_.push_back(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                                        "staticLine"));
      sliders_.push_back(new wxSlider(this, kvVariableFirstId + i, kvVariableSliderPosition(v), 0, 100,
                                      wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL, wxDefaultValidator,
                                      "slider"));
      texts_.push_back(new wxTextCtrl(this, kvVariableFirstId + i, wxString(kvVariableText(v)), wxDefaultPosition,
                                      wxDefaultSize, wxTE_PROCESS_ENTER, wxDefaultValidator, "text"));
    }
    Bind(wxEVT_SIZE, &VariationPage::OnSize, this);
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                      wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      Bind(type, &VariationPage::OnScroll, this);
    Bind(wxEVT_TEXT_ENTER, &VariationPage::OnTextEnter, this);
    // While a thumb is dragged the model follows a few times a second.
    Bind(wxEVT_TIMER, [this](wxTimerEvent &) {
      if (!sliders.Flush()) timer_.Stop();
    });
  }
  bool Show(bool show = true) override {
    for (size_t i = 0; i < sliders_.size() && vlDefaultVariable && (int)i < vlDefaultVariableCount; i++) {
      sliders_[i]->SetValue(kvVariableSliderPosition(vlDefaultVariable[i]));
      texts_[i]->ChangeValue(wxString(kvVariableText(vlDefaultVariable[i])));
    }
    wxScrolledWindow::Show(show);
    return show;
  }

 private:
  void OnSize(wxSizeEvent &) {
    const int w = GetClientSize().x;
    const int label = vlDefaultLanguage == 1 ? 50 : 75, text = 35;
    SetScrollRate(10, 10);
    SetVirtualSize(w, 40 * (int)sliders_.size());
    for (size_t i = 0; i < sliders_.size(); i++) {
      const int y = 40 * (int)i;
      labels_[i]->SetSize(5, y + 5, label, 20);
      lines_[i]->SetSize(0, y + 30, w, 2);
      sliders_[i]->SetSize(label + 5, y + 5, w - label - text - 10, 20);
      texts_[i]->SetSize(w - text - 5, y + 5, text, 20);
    }
    Layout();
  }
  void OnScroll(wxScrollEvent &event) {
    const bool track = event.GetEventType() == wxEVT_SCROLL_THUMBTRACK;
    const int i = kvVariableSliders::VariableOfId(event.GetId());
    if (i >= 0 && (size_t)i < texts_.size() && sliders.Move(event.GetId(), event.GetPosition(), track)) {
      texts_[(size_t)i]->ChangeValue(wxString(kvVariableText(vlDefaultVariable[i])));
      if (track && !timer_.IsRunning()) timer_.Start(150);
    }
    event.Skip();
  }
  void OnTextEnter(wxCommandEvent &event) {
    const int i = kvVariableSliders::VariableOfId(event.GetId());
    if (i < 0 || (size_t)i >= texts_.size()) return;
    const double value = sliders.Enter(event.GetId(), texts_[(size_t)i]->GetValue().ToStdWstring());
    sliders_[(size_t)i]->SetValue(kvVariableSliderPosition(value));
    texts_[(size_t)i]->ChangeValue(wxString(kvVariableText(value)));
  }

  kvVariableSliders sliders;
  wxTimer timer_;
  std::vector<wxStaticText *> labels_;
  std::vector<wxStaticLine *> lines_;
  std::vector<wxSlider *> sliders_;
  std::vector<wxTextCtrl *> texts_;
};

}  // namespace

wxPanel *kvMakeSubPage(wxWindow *parent, int slot, wxWindowID id) {
  wxPanel *page = nullptr;
  switch (slot) {
    case 0: page = new BooleanPage(parent, id); break;
    case 1: page = new PickerPage(parent, id, kvPalettePage::Colour); break;
    case 2: page = new PickerPage(parent, id, kvPalettePage::Fill); break;
    case 3: page = new PickerPage(parent, id, kvPalettePage::Stipple); break;
    case 4: page = kvNewLegendPage(parent, id); break;
    case 5: page = new VariationPage(parent, id); break;
    default: page = new wxPanel(parent, id); break;
  }
  page->Hide();
  return page;
}
