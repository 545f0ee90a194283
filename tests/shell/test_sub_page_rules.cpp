// The palette, stipple and variable-slider pages' rules, headless: pointer
// positions to cells (the edges, and negative positions outside), tooltips,
// picks writing their setting and firing the current tool, the marked cell
// on show, typed variable values, and a slider drag coalesced into few
// regenerations with the same end state.
#include <gtest/gtest.h>

#include "model/document.h"
#include "model/object.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "panels/topics/sub_page_rules.h"
#include "tests/editing/editing_fixture.h"

namespace {

class SubPageTest : public EditingTest {
 protected:
  int regenerations(int flags) const {
    int n = 0;
    for (const auto &r : bridge().refreshes)
      if (r.mask == 0x4207 && r.flags == flags) n++;
    return n;
  }
};

TEST_F(SubPageTest, PointerPositionsPickCells) {
  const struct {
    int x, y, palette, stipple;
  } cases[] = {{0, 0, 0, 0},       {219, 399, 249, -1}, {220, 0, -1, -1},   {0, 400, -1, -1},
               {21, 15, 0, 0},     {22, 16, 11, 0},     {-1, 5, -1, -1},    {5, -1, -1, -1},
               {-22, -16, -1, -1}, {10, 119, 70, 5},    {10, 120, 70, -1},  {219, 0, 9, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(kvPaletteIndexAt(c.x, c.y), c.palette) << c.x << "," << c.y;
    EXPECT_EQ(kvStippleIndexAt(c.x, c.y), c.stipple) << c.x << "," << c.y;
  }
  EXPECT_EQ(kvPaletteTooltip(0), L"0 [-]");
  unsigned char r = 0, g = 0, b = 0;
  vlPaletteColour(1, &r, &g, &b);
  EXPECT_EQ(kvPaletteTooltip(1), L"1 [" + std::to_wstring(r) + L"-" + std::to_wstring(g) + L"-" +
                                     std::to_wstring(b) + L"]");
}

TEST_F(SubPageTest, PicksWriteTheirSettingAndFireTheTool) {
  draw(23, 10, 10, 20, 20);  // a slab
  ObjectHeader *slab = static_cast<ObjectHeader *>(floor()->slabs->first->item);
  vlUnselectAll();
  slab->selected = 1;
  doc()->currentAction = 43;
  kvPalettePick(kvPalettePage::Fill, 37);
  EXPECT_EQ(doc()->prototypes.slab->fillColour, 37);
  EXPECT_EQ(vlGetObjectFlooding(doc()->prototypes.sign), 37);
  EXPECT_EQ(doc()->currentAction, 43);

  // Showing the fill page with the slab picked marks its own fill.
  doc()->prototypes.slab->fillColour = 5;
  vlSetObjectFlooding(slab, 37);
  doc()->picked = slab;
  EXPECT_EQ(kvPaletteShownIndex(kvPalettePage::Fill, true), 37);
  EXPECT_EQ(kvPaletteShownIndex(kvPalettePage::Fill, false), 5);

  const int32_t brush = vlDefaultLineBrush, stipple = vlDefaultLineStipple;
  doc()->currentAction = 42;
  kvPalettePick(kvPalettePage::Colour, 250);  // no such cell: nothing
  EXPECT_EQ(vlDefaultLineBrush, brush);
  kvPalettePick(kvPalettePage::Colour, 12);
  EXPECT_EQ(vlDefaultLineBrush, 12);
  doc()->currentAction = 44;
  kvPalettePick(kvPalettePage::Stipple, 5);
  EXPECT_EQ(vlDefaultLineStipple, 5);
  EXPECT_EQ(doc()->currentAction, 44);
  vlDefaultLineBrush = brush, vlDefaultLineStipple = stipple;
}

TEST_F(SubPageTest, TypedVariablesAreClamped) {
  const struct {
    const wchar_t *typed;
    double value;
    int position;
    const wchar_t *text;
  } cases[] = {{L"0.5", 0.5, 50, L"0.50"}, {L"2", 1, 100, L"1.00"}, {L"-1", 0, 0, L"0.00"},
               {L"abc", 0, 0, L"0.00"},    {L"0.29", 0.29, 28, L"0.29"}, {L"inf", 1, 100, L"1.00"},
               {L"1e999", 1, 100, L"1.00"}, {L" Infinity", 1, 100, L"1.00"}, {L"-inf", 0, 0, L"0.00"},
               {L"-1e999x", 0, 0, L"0.00"}, {L"nan", 0, 0, L"0.00"}, {L"1e-999", 0, 0, L"0.00"}};
  for (const auto &c : cases) {
    const double v = kvVariableFromText(c.typed);
    EXPECT_DOUBLE_EQ(v, c.value) << c.typed;
    EXPECT_EQ(kvVariableSliderPosition(v), c.position) << c.typed;
    EXPECT_EQ(kvVariableText(v), c.text) << c.typed;
  }
  kvVariableSliders sliders;
  bridge().refreshes.clear();
  EXPECT_DOUBLE_EQ(sliders.Enter(kvVariableFirstId + 2, L"0.5"), 0.5);
  EXPECT_DOUBLE_EQ(vlDefaultVariable[2], 0.5);
  EXPECT_EQ(regenerations(4), 1);
  EXPECT_EQ(sliders.Enter(kvVariableFirstId - 1, L"0.5"), -1);
  EXPECT_EQ(sliders.Enter(kvVariableFirstId + vlDefaultVariableCount, L"0.5"), -1);
}

TEST_F(SubPageTest, SliderDragIsCoalescedWithTheSameEndState) {
  kvVariableSliders sliders;
  bridge().refreshes.clear();
  // A drag of 60 thumb-track events, with the page's timer firing every 20th.
  for (int position = 1; position <= 60; position++) {
    EXPECT_TRUE(sliders.Move(kvVariableFirstId, position, true));
    EXPECT_DOUBLE_EQ(vlDefaultVariable[0], position / 100.0);  // stored at once
    if (position % 20 == 0) EXPECT_TRUE(sliders.Flush());
  }
  EXPECT_EQ(regenerations(6), 3);
  EXPECT_FALSE(sliders.Pending());
  EXPECT_FALSE(sliders.Flush());  // nothing new: no regeneration
  // The drag ends on a position not yet regenerated; the release regenerates.
  EXPECT_TRUE(sliders.Move(kvVariableFirstId, 37, true));
  EXPECT_TRUE(sliders.Pending());
  EXPECT_TRUE(sliders.Move(kvVariableFirstId, 37, false));
  EXPECT_FALSE(sliders.Pending());
  EXPECT_EQ(regenerations(6), 4);
  EXPECT_DOUBLE_EQ(vlDefaultVariable[0], 0.37);
  // Ids of no variable are ignored.
  EXPECT_FALSE(sliders.Move(kvVariableFirstId - 1, 10, false));
  EXPECT_FALSE(sliders.Move(kvVariableFirstId + vlDefaultVariableCount, 10, false));
  EXPECT_EQ(regenerations(6), 4);
}

}  // namespace
