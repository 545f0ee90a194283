// The construction and structure pages in the running application: the
// composite page's grids edited as a user types into their cells (the
// document after the edit, the status text, the cell after a refusal), the
// marks left by hiding it, the icon chooser's editor; the beam stress page and
// the phase-shift page painted at their size and read under the pointer.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <cstring>
#include <string>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/view_export.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/settings.h"
#include "pages/analysis_canvas.h"
#include "pages/beams/beam_chart.h"
#include "pages/chart_page.h"
#include "pages/composite_page.h"
#include "pages/construction/pictures.h"
#include "pages/icon_chooser.h"
#include "pages/phase_shift_page.h"
#include "pages/stress_page.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

kvAnalysisCanvas *host() { return desk()->GetAnalysisHost(); }
kvCompositePage *compositePage() {
  return static_cast<kvCompositePage *>(host()->GetPage(kvAnalysisCanvas::compositePage));
}

// Types text into a cell through its editor, as a user would, and ends the edit.
void typeInto(wxGrid *grid, int row, int col, const wxString &text) {
  grid->SetGridCursor(row, col);
  grid->EnableCellEditControl();
  ASSERT_TRUE(grid->IsCellEditControlEnabled());
  wxGridCellEditor *editor = grid->GetCellEditor(row, col);
  if (wxTextCtrl *field = wxDynamicCast(editor->GetControl(), wxTextCtrl)) field->SetValue(text);
  else if (wxComboBox *choice = wxDynamicCast(editor->GetControl(), wxComboBox)) choice->SetValue(text);
  editor->DecRef();
  grid->DisableCellEditControl();
  pump(30);
}

Material *material(int index) {
  ListNode *node = vlVelor->materials->first;
  for (int i = 0; node && i < index; ++i) node = node->next;
  return node ? static_cast<Material *>(node->item) : nullptr;
}

std::string cell(wxGrid *grid, int row, int col) { return std::string(grid->GetCellValue(row, col).utf8_str()); }

}  // namespace

TEST(CompositePage, EditsBecomeActionsAndRefusalsRestoreTheCell) {
  kvRunCommand(1076);
  pump(200);
  kvCompositePage *page = compositePage();
  ASSERT_TRUE(page->IsShown());
  wxGrid *materials = page->GetMaterialGrid();
  const int n = int(vlVelor->materials->count);
  ASSERT_GE(n, 1);
  ASSERT_EQ(materials->GetNumberRows(), n + 2);
  EXPECT_EQ(cell(materials, n + 1, 0), "...");

  // A new material through the "..." row, then the same name again.
  typeInto(materials, n + 1, 0, "  Brick ");
  ASSERT_EQ(int(vlVelor->materials->count), n + 1);
  EXPECT_STREQ(material(n)->name, "Brick");
  EXPECT_EQ(cell(materials, n + 1, 0), "Brick");
  typeInto(materials, n + 2, 0, "Brick");
  EXPECT_EQ(int(vlVelor->materials->count), n + 1);
  EXPECT_EQ(cell(materials, n + 2, 0), "...");
  EXPECT_NE(statusText(1).find(std::string(kvApplication::GetText(995).utf8_str())), std::string::npos);

  // Parameters: a number is stored, a negative one refused, text is 0.
  typeInto(materials, n + 1, 2, "0.77");
  EXPECT_DOUBLE_EQ(material(n)->conductivity, 0.77);
  typeInto(materials, n + 1, 2, "-1");
  EXPECT_DOUBLE_EQ(material(n)->conductivity, 0.77);
  EXPECT_NE(cell(materials, n + 1, 2).find("0.77"), std::string::npos);
  typeInto(materials, n + 1, 1, "abc");
  EXPECT_DOUBLE_EQ(material(n)->density, 0);

  // The first material (air) and a material in use are not removed.
  const std::string air = material(0)->name;
  typeInto(materials, 1, 0, "");
  EXPECT_EQ(int(vlVelor->materials->count), n + 1);
  EXPECT_EQ(cell(materials, 1, 0), air);
  EXPECT_NE(statusText(1).find(std::string(kvApplication::GetText(1004).utf8_str())), std::string::npos);
  // An unused one is.
  typeInto(materials, n + 1, 0, "");
  EXPECT_EQ(int(vlVelor->materials->count), n);

  // A composite renamed to a name it already has (its own, once stripped).
  wxGrid *composites = page->GetCompositeGrid();
  const std::string name = cell(composites, 1, 0);
  typeInto(composites, 1, 0, wxString::FromUTF8(name.c_str()) + " ");
  EXPECT_EQ(cell(composites, 1, 0), name);
  EXPECT_NE(statusText(1).find(std::string(kvApplication::GetText(970).utf8_str())), std::string::npos);

  // Layers: a thickness that is no number is refused and the cell restored;
  // a number becomes the thickness, undoably.
  wxGrid *layers = page->GetLayerGrid();
  Composite *current = vlVelor->currentComposite;
  ASSERT_NE(current, nullptr);
  ASSERT_GE(int(current->layers->count), 1);
  Layer *first = static_cast<Layer *>(current->layers->first->item);
  const double thickness = first->thickness;
  const std::string before = cell(layers, 1, 1);
  typeInto(layers, 1, 1, "thick");
  EXPECT_DOUBLE_EQ(first->thickness, thickness);
  EXPECT_EQ(cell(layers, 1, 1), before);
  typeInto(layers, 1, 1, "0.3");
  EXPECT_DOUBLE_EQ(first->thickness, 0.3);
  vlUndo();
  EXPECT_DOUBLE_EQ(first->thickness, thickness);
  pump(30);
  EXPECT_EQ(cell(layers, 1, 1), before);
  // Emptying the only layer's thickness is refused.
  typeInto(layers, 1, 1, "");
  EXPECT_EQ(int(current->layers->count), 1);

  // Left clicks on the profile turn it: horizontal, upward, downward, horizontal.
  kvCompositeDetail *detail = page->GetDetail();
  ASSERT_EQ(detail->GetDirection(), 0);
  for (int expected : {1, 2, 0}) {
    mouse(detail, wxEVT_LEFT_DOWN, 20, 20, true);
    EXPECT_EQ(detail->GetDirection(), expected);
  }
  mouse(detail, wxEVT_RIGHT_DOWN, 20, 20, false);
  EXPECT_EQ(detail->GetDirection(), 0);
}

TEST(CompositePage, HidingMarksTheSelectedRowsForThePhaseShiftChart) {
  kvRunCommand(1076);
  pump(100);
  kvCompositePage *page = compositePage();
  wxGrid *composites = page->GetCompositeGrid();
  composites->SelectBlock(1, 0, 1, 0);
  // A thickness still being typed when the page hides is committed first.
  wxGrid *layers = page->GetLayerGrid();
  Layer *layer = static_cast<Layer *>(vlVelor->currentComposite->layers->first->item);
  const double thickness = layer->thickness;
  layers->SetGridCursor(1, 1);
  layers->EnableCellEditControl();
  wxGridCellEditor *editor = layers->GetCellEditor(1, 1);
  wxDynamicCast(editor->GetControl(), wxTextCtrl)->SetValue("0.4");
  editor->DecRef();
  kvRunCommand(1077);  // the phase-shift page
  pump(100);
  EXPECT_DOUBLE_EQ(layer->thickness, 0.4);
  vlUndo();
  EXPECT_DOUBLE_EQ(layer->thickness, thickness);
  Composite *first = static_cast<Composite *>(vlVelor->composites->first->item);
  EXPECT_EQ(first->selected, 1);
  // The chart draws the marked composite: its square in the composite colour.
  wxWindow *phase = host()->GetPage(kvAnalysisCanvas::phaseShiftPage);
  ASSERT_TRUE(phase->IsShown());
  const wxSize size = phase->GetClientSize();
  const wxImage image = kvChartImage(size.x, size.y, kvDrawPhaseShiftChart);
  ASSERT_TRUE(image.IsOk());
  // The composite's square (palette 73, green) is on the chart.
  int green = 0;
  for (int y = 30; y < size.y - 30; ++y)
    for (int x = 30; x < size.x - 30; ++x)
      green += image.GetGreen(x, y) > 180 && image.GetRed(x, y) > 80 && image.GetRed(x, y) < 130 &&
               image.GetBlue(x, y) < 40;
  EXPECT_GT(green, 10);
  // The pointer over the plot: thickness, then hours:minutes, read through
  // the scale of 900 minutes over the plot's height.
  const int y = size.y / 2;
  mouse(phase, wxEVT_MOTION, size.x / 2, y, false);
  pump(50);
  ASSERT_NE(phase->GetToolTip(), nullptr);
  const std::string tip(phase->GetToolTip()->GetTip().utf8_str());
  EXPECT_EQ(tip.rfind(std::string(kvApplication::GetText(818).utf8_str()), 0), 0u) << tip;
  const double minutes = (size.y - 30 - y) * 900.0 / (size.y - 60);
  const std::string time = std::string(wxString::Format(": %d:%02.0f", int(minutes / 60), minutes - 60 * int(minutes / 60)).utf8_str());
  EXPECT_NE(tip.find(time), std::string::npos) << tip << " / " << time;
  wxToolTip::Enable(true);
}

TEST(IconChooser, ChoosingAPictureWritesItsLabel) {
  kvRunCommand(1076);
  pump(100);
  wxGrid *materials = compositePage()->GetMaterialGrid();
  ASSERT_GE(materials->GetNumberRows(), 3);
  wxGridCellEditor *editor = materials->GetCellEditor(1, 6);
  kvIconChooserEditor *chooser = dynamic_cast<kvIconChooserEditor *>(editor);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Count(), size_t(kvHatchPictureCount));
  materials->SetGridCursor(1, 6);
  materials->EnableCellEditControl();
  wxListCtrl *list = wxDynamicCast(chooser->GetControl(), wxListCtrl);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemCount(), kvHatchPictureCount);
  EXPECT_EQ(list->GetSize().y, 150);
  const wxString start = materials->GetCellValue(1, 6);
  wxString value;
  // The picture already chosen ends the edit without a change.
  EXPECT_FALSE(chooser->EndEdit(1, 6, materials, start, &value));
  for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  // Nothing chosen: no change either, and the value is the first label.
  EXPECT_FALSE(chooser->EndEdit(1, 6, materials, start, &value));
  EXPECT_EQ(chooser->GetValue(), "0");
  list->SetItemState(7, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_TRUE(chooser->EndEdit(1, 6, materials, start, &value));
  EXPECT_EQ(value, "7");
  materials->DisableCellEditControl();
  pump(30);
  EXPECT_DOUBLE_EQ(material(0)->hatch, 7);
  // A clone has no items, and an empty chooser's value is empty.
  wxGridCellEditor *clone = chooser->Clone();
  EXPECT_EQ(static_cast<kvIconChooserEditor *>(clone)->Count(), 0u);
  EXPECT_EQ(clone->GetValue(), wxString());
  clone->DecRef();
  editor->DecRef();  // the reload after the edit gave the cell a new one
}

TEST(StressPage, DrawsTheSelectedBeamAndReadsItUnderThePointer) {
  Beam *beam = vlCopyBeam(vlVelor->prototypes.beam);
  ASSERT_NE(beam, nullptr);
  ASSERT_NE(vlVelor->currentFloor, nullptr);
  beam->floor = vlVelor->currentFloor;
  const Vector a{0, 20, 0, 1}, b{4, 20, 0, 1};
  vlPlaceBeam(beam, &a, &b);
  ASSERT_EQ(vlLinkBeam(beam), 1);
  vlConnectBeam(beam);
  beam->selected = 1;
  kvForgetBeamAnalysis();
  kvRunCommand(1084);
  pump(200);
  wxWindow *page = host()->GetPage(kvAnalysisCanvas::stressPage);
  ASSERT_TRUE(page->IsShown());
  const wxSize size = page->GetClientSize();
  const wxImage image = kvChartImage(size.x, size.y, kvDrawBeamDiagrams);
  ASSERT_TRUE(image.IsOk());
  // The image export draws the same diagrams at the page's size.
  const wxString stem = wxFileName::CreateTempFileName("kvstress");
  const wxString path = stem + ".png";
  EXPECT_TRUE(kvSaveViewPng(8, path));
  wxImage saved;
  EXPECT_TRUE(saved.LoadFile(path, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(saved.GetSize(), size);
  wxRemoveFile(path);
  wxRemoveFile(stem);
  // The moment curve (palette 13, red) is drawn.
  int red = 0;
  for (int y = 30; y < size.y - 30; ++y)
    for (int x = 30; x < size.x - 30; x += 3)
      red += image.GetRed(x, y) > 180 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
  EXPECT_GT(red, 20);
  // The pointer over the plot: five lines, the length first.
  mouse(page, wxEVT_MOTION, size.x / 2, size.y / 2, false);
  pump(50);
  ASSERT_NE(page->GetToolTip(), nullptr);
  const std::string tip(page->GetToolTip()->GetTip().utf8_str());
  int lines = 1;
  for (char c : tip) lines += c == '\n';
  EXPECT_EQ(lines, 5) << tip;
  EXPECT_EQ(tip.rfind(std::string(kvApplication::GetText(705).utf8_str()), 0), 0u) << tip;
  EXPECT_FALSE(statusText(2).empty());
  // With the Arabic interface the exponent marker of the tool tip is a blank
  // and alef with hamza above; the status read-out keeps the Latin e.
  const int32_t language = vlDefaultLanguage;
  vlDefaultLanguage = 1;
  mouse(page, wxEVT_MOTION, size.x / 2, size.y / 2 + 5, false);
  pump(50);
  vlDefaultLanguage = language;
  const wxString arabic = page->GetToolTip()->GetTip();
  EXPECT_EQ(arabic.Find('e'), wxNOT_FOUND) << arabic.utf8_str();
  EXPECT_NE(arabic.Find(wxString(L" \u0623")), wxNOT_FOUND) << arabic.utf8_str();
  EXPECT_NE(statusText(2).find('e'), std::string::npos) << statusText(2);
  // Outside the plot nothing changes.
  const std::string status = statusText(2);
  mouse(page, wxEVT_MOTION, 29, size.y / 2, false);
  pump(50);
  EXPECT_EQ(statusText(2), status);
  wxToolTip::Enable(true);
  beam->selected = 0;
}
