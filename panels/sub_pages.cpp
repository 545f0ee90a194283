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

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/gtk_calls.h"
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
    // The inner block ends the memory DC before finish() reads the bitmap, because a bitmap must
    // not stay selected in a DC while it is converted or drawn elsewhere.
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    // Cell 0 has no colour of its own: it gets a cross, and the loop below starts at 1.
    dc.DrawLine(0, 0, 21, 15);
    dc.DrawLine(0, 15, 21, 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 1; i < 250; i++) {
      unsigned char r = 0, g = 0, b = 0;
      vlPaletteColour(i, &r, &g, &b);
      dc.SetBrush(wxBrush(wxColour(r, g, b)));
      // Ten cells to a row. Index 37 is column 7 of row 3, so it starts at (154, 48); steps of 22
      // x 16 for cells of 21 x 15 leave a one-pixel gap.
      dc.DrawRectangle(22 * (i % 10), 16 * (i / 10), 21, 15);
    }
  }
  return finish(picture);
}

wxBitmap stippleBitmap() {
  // wxPen keeps the pointer given to SetDashes and makes no copy, so the array is static and
  // outlives the pens. Row 0 is empty because the first line uses a solid pen.
  static wxDash dashes[6][6] = {{}, {2, 3}, {8, 3}, {16, 3}, {16, 3, 8, 3}, {8, 3, 8, 3, 2, 3}};
  // How many entries of each dash row are in use; the rest of a row is zero padding. Row 4 uses
  // four: 16 on, 3 off, 8 on, 3 off.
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
  // The picture is drawn once here and reused by each paint; only the frame around the current
  // cell changes afterwards. kind_ is declared first, so it is set before the other members.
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
  // Asks again for the index to mark whenever the page is shown or hidden, so the frame doesn't
  // rely on the last click here. The result is the argument, not wxPanel's answer to whether the
  // visibility changed.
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
    // The frame starts one pixel outside the cell and is two pixels larger each way, so it lies in
    // the gap and covers no colour. For index 37 it starts at (153, 47).
    dc.DrawRectangle(22 * (current_ % 10) - 1, 16 * (current_ / 10) - 1, 23, 17);
  }
  // Receives motion as well as buttons, so the tooltip follows the pointer, while a pick happens
  // on a left press only. A negative index means that the pointer is on no cell or line.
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
      // Refresh only queues a repaint, so the new frame appears after the pick has returned.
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
  // The alpha channel must exist before SetAlpha is called in the loop.
  image.InitAlpha();
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      // Both discs have radius 18 and their centres are 16 pixels apart, at x 24 and x 40, so they
      // overlap in the middle.
      const bool a = (x - 24) * (x - 24) + (y - 32) * (y - 32) <= 18 * 18;
      const bool b = (x - 40) * (x - 40) + (y - 32) * (y - 32) <= 18 * 18;
      // 0 is the intersection, 1 the first disc without the second, 2 the union, and any other
      // value the parts covered by one disc only. Pixel (32, 32) lies in both discs, so it is grey
      // for 0 and 2 but not for 1 and 3.
      const bool in = operation == 0 ? a && b : operation == 1 ? a && !b : operation == 2 ? a || b : a != b;
      // Moving a centre by one pixel tests the neighbouring pixel: the right one for the first
      // disc, the left one for the second. Where the two answers differ the outline passes. On row
      // 32, x = 42 is inside the first disc (18 from its centre) and 43 is outside, so 42 is
      // black.
      const bool edge = a != ((x - 23) * (x - 23) + (y - 32) * (y - 32) <= 18 * 18) ||
                        b != ((x - 41) * (x - 41) + (y - 32) * (y - 32) <= 18 * 18);
      const unsigned char grey = edge ? 0 : in ? 128 : 255;
      image.SetRGB(x, y, grey, grey, grey);
      // Outside the outline and the result the pixel is transparent, so its white never shows.
      image.SetAlpha(x, y, edge || in ? 255 : 0);
    }
  return wxBitmap(image);
}

class BooleanPage : public wxPanel {
 public:
  // Position in the list, picture number and the value of vlDefaultBoolean are one and the same
  // index, 0 to 3. A change to the order of the labels has to be matched in booleanPicture.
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
    // AssignImageList hands the image list to the control, which deletes it; images_ must not be
    // deleted here. SetImageList would leave the ownership with the page.
    list_->AssignImageList(images_, wxIMAGE_LIST_NORMAL);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [](wxListEvent &event) { vlDefaultBoolean = (int32_t)event.GetIndex(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent &) {
      const wxSize size = GetClientSize();
      list_->SetSize(0, 0, size.x, size.y);
    });
  }
  // Brings the selection in line with the setting. A setting outside 0 to 3 leaves the selection
  // as it stands. If selecting raises the selection event, the handler stores the same value
  // again.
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

// The width a one-line field needs to show `text` whole: the text in the
// field's own font and the field's padding and border as the theme gives
// them (wx's estimate leaves out most of GTK 3's padding, and the field then
// scrolls its text out of sight).
int fieldWidth(wxTextCtrl *field, const std::wstring &text) {
  // Each lookup runs once, on the first call. The results are tested before use, and the text
  // width and the inset fall back separately, so one missing function spoils only its own half.
  static auto *styleOf = kvGtkFunction<void *(void *)>("gtk_widget_get_style_context");
  static auto *stateOf = kvGtkFunction<int(void *)>("gtk_style_context_get_state");
  static auto *padding = kvGtkFunction<void(void *, int, int16_t *)>("gtk_style_context_get_padding");
  static auto *border = kvGtkFunction<void(void *, int, int16_t *)>("gtk_style_context_get_border");
  static auto *layoutOf = kvGtkFunction<void *(void *, const char *)>("gtk_widget_create_pango_layout");
  static auto *pixelSize = kvGtkFunction<void(void *, int *, int *)>("pango_layout_get_pixel_size");
  static auto *release = kvGtkFunction<void(void *)>("g_object_unref");
  void *widget = field->GetHandle();
  // Starting values for when the GTK functions can't be used: wx's own text width, and 2 x (8 + 1)
  // = 18 for the inset.
  int width = field->GetTextExtent(wxString(text)).x, inset = 18;  // Adwaita: 8 px padding, 1 px border a side
  if (widget && layoutOf && pixelSize && release) {
    void *layout = layoutOf(widget, wxString(text).utf8_str());
    int height = 0;
    pixelSize(layout, &width, &height);
    // gtk_widget_create_pango_layout returns a new reference owned by the caller, so it has to be
    // released here.
    release(layout);
  }
  if (widget && styleOf && stateOf && padding && border) {
    void *style = styleOf(widget);
    int16_t p[4] = {}, b[4] = {};  // GtkBorder: left, right, top, bottom
    padding(style, stateOf(style), p);
    border(style, stateOf(style), b);
    inset = p[0] + p[1] + b[0] + b[1];
  }
  return width + inset + 2;  // and the cursor after the text
}

// The script variables: a label, a slider 0..100 and a text field per variable.
class VariationPage : public wxScrolledWindow {
 public:
  // Builds one row per variable; the number of rows is fixed from here on. Slider and field of a
  // row share one id, from which the handlers work out the variable. Without an array of values
  // the rows start at 0.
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
    // Scroll events of a slider are command events and travel up to the page, so one binding
    // serves all rows. Scrolling the page itself raises wxScrollWinEvent types, which don't arrive
    // here.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                      wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      Bind(type, &VariationPage::OnScroll, this);
    Bind(wxEVT_TEXT_ENTER, &VariationPage::OnTextEnter, this);
    // While a thumb is dragged the model follows a few times a second.
    Bind(wxEVT_TIMER, [this](wxTimerEvent &) {
      // The timer runs only while Flush reports something to do; the next drag starts it again.
      if (!sliders.Flush()) timer_.Stop();
    });
  }
  bool Show(bool show = true) override {
    // Bounded by the rows built and by the present number of variables, since that number may have
    // changed after construction. ChangeValue raises no text event.
    for (size_t i = 0; i < sliders_.size() && vlDefaultVariable && (int)i < vlDefaultVariableCount; i++) {
      sliders_[i]->SetValue(kvVariableSliderPosition(vlDefaultVariable[i]));
      texts_[i]->ChangeValue(wxString(kvVariableText(vlDefaultVariable[i])));
    }
    wxScrolledWindow::Show(show);
    return show;
  }

 private:
  // The sizes of one row: labels 75 px wide (50 in Arabic), fields 35 px,
  // controls 20 px high, rows 40 px apart, each grown to what the toolkit
  // needs to draw its control whole: GTK 3 draws no trough nor thumb in a
  // scale lower than its minimum height (34 px with the default theme), and a
  // 35 px entry shows three characters of "0.00".
  struct RowSizes {
    int label, text, textHeight, height, pitch, slider;
  };
  RowSizes rowSizes() const {
    RowSizes s{vlDefaultLanguage == 1 ? 50 : 75, 35, 20, 20, 40, 20};
    // Without rows there is no first slider or field to measure.
    if (sliders_.empty()) return s;
    for (wxStaticText *label : labels_) s.label = std::max(s.label, label->GetBestSize().x);
    // Measures the texts of both ends of the range in the first field and keeps the wider; the
    // fields are created alike, so one stands for all.
    for (double v : {0.0, 1.0}) s.text = std::max(s.text, fieldWidth(texts_[0], kvVariableText(v)));
    s.textHeight = std::max(s.textHeight, texts_[0]->GetBestSize().y);
    s.height = std::max({s.height, sliders_[0]->GetBestSize().y, s.textHeight});
    // The 20 px hold the margin above the controls and the separator line. With a 34 px slider and
    // a lower field, the height is 34 and the pitch 54.
    s.pitch = s.height + 20;
    s.slider = s.height;  // at least room for the thumb
    return s;
  }
  void OnSize(wxSizeEvent &) {
    const RowSizes s = rowSizes();
    // Below this width the page scrolls sideways instead of squeezing the slider. With label 75,
    // field 50 and height 34 the least width is 169, which leaves the slider 169 - 75 - 50 - 10 =
    // 34.
    const int w = std::max(GetClientSize().x, s.label + s.text + 10 + s.slider);
    SetScrollRate(10, 10);
    SetVirtualSize(w, s.pitch * (int)sliders_.size());
    for (size_t i = 0; i < sliders_.size(); i++) {
      const int y = s.pitch * (int)i;
      // Labels are 20 px high and centred against the row's height; the fields below are centred
      // the same way with their own height.
      labels_[i]->SetSize(5, y + 5 + (s.height - 20) / 2, s.label, 20);
      lines_[i]->SetSize(0, y + s.height + 10, w, 2);
      sliders_[i]->SetSize(s.label + 5, y + 5, w - s.label - s.text - 10, s.height);
      texts_[i]->SetSize(w - s.text - 5, y + 5 + (s.height - s.textHeight) / 2, s.text, s.textHeight);
    }
    Layout();
  }
  void OnScroll(wxScrollEvent &event) {
    const bool track = event.GetEventType() == wxEVT_SCROLL_THUMBTRACK;
    const int i = kvVariableSliders::VariableOfId(event.GetId());
    // The id is checked against the rows before anything is indexed, and the field is rewritten
    // only if Move returns true.
    if (i >= 0 && (size_t)i < texts_.size() && sliders.Move(event.GetId(), event.GetPosition(), track)) {
      texts_[(size_t)i]->ChangeValue(wxString(kvVariableText(vlDefaultVariable[i])));
      // A running timer is left alone: restarting it at each thumb event would push the tick back
      // for as long as the drag goes on.
      if (track && !timer_.IsRunning()) timer_.Start(150);
    }
    event.Skip();
  }
  void OnTextEnter(wxCommandEvent &event) {
    const int i = kvVariableSliders::VariableOfId(event.GetId());
    if (i < 0 || (size_t)i >= texts_.size()) return;
    // Slider and field are both rewritten from the value Enter returns, so they agree with each
    // other whatever was typed.
    const double value = sliders.Enter(event.GetId(), texts_[(size_t)i]->GetValue().ToStdWstring());
    sliders_[(size_t)i]->SetValue(kvVariableSliderPosition(value));
    texts_[(size_t)i]->ChangeValue(wxString(kvVariableText(value)));
  }

  kvVariableSliders sliders;
  wxTimer timer_;
  // The four vectors run in parallel: entry i belongs to variable i. The controls are children of
  // the page, which destroys them, so the pointers own nothing.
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
  // Hide calls the virtual Show(false), so the page's own Show already runs once here and loads
  // the current settings. It has to come after construction, when the derived override is in
  // place.
  page->Hide();
  return page;
}
