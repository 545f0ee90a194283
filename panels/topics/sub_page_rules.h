// What the palette, stipple and variable-slider sub-pages of the property
// panel do, without a window: which cell a pointer position picks, the
// tooltip of a cell, the setting a pick writes and the action it fires, the
// cell marked when a page is shown, and the variable sliders' values with
// thumb-track moves coalesced into one model regeneration.
#pragma once

#include <cstdint>
#include <string>

// The palette: 250 cells of 21 x 15 pixels at a 22 x 16 pitch, ten columns.
constexpr int kvPaletteWidth = 219;
constexpr int kvPaletteHeight = 400;
// The stipple patterns: six rows of 20 pixels.
constexpr int kvStippleHeight = 120;

// The palette index under page point (x, y), or -1 outside the palette
// (negative coordinates are outside too). A one-pixel gap belongs to the cell
// to its left or above.
int kvPaletteIndexAt(int x, int y);
// The stipple pattern under (x, y), or -1 outside the patterns.
int kvStippleIndexAt(int x, int y);

// "0 [-]" for cell 0, else "index [red-green-blue]" of the palette colour.
std::wstring kvPaletteTooltip(int index);

enum class kvPalettePage { Colour, Fill, Stipple };

// A left-button pick of `index` on a page: writes the page's setting (the line
// colour; the slab and symbol prototypes' fill; the stipple) and fires the
// current action with a release at (0, 0). Out-of-range indexes do nothing.
void kvPalettePick(kvPalettePage page, int index);

// The index a page marks when it is shown: the picked path's colour (colour
// page) or the picked slab's fill or stipple, else the prototype's.
int kvPaletteShownIndex(kvPalettePage page, bool showing);

// ---- Variable sliders ---------------------------------------------------------------

// The id of variable i's slider and text field.
constexpr int kvVariableFirstId = 3501;

// A typed value: its leading number (0 without one) clamped to [0, 1]; an
// infinity or a number beyond a double gives 0 or 1 by its sign.
double kvVariableFromText(const std::wstring &text);
// The slider position of a value: value x 100 truncated toward zero.
int kvVariableSliderPosition(double value);
// "%.2f" of a value.
std::wstring kvVariableText(double value);

// The slider moves of the page. A move stores the variable at once; a
// thumb-track move (the thumb being dragged) only marks the model stale, and
// the page calls Flush from a short timer and when the drag ends, so a drag
// regenerates the model a few times a second instead of at every event. Any
// other move regenerates at once. The end state is that of a regeneration
// after every move.
class kvVariableSliders {
 public:
  // Variable number of an event id, or -1.
  static int VariableOfId(int id);
  // Returns true when the variable was stored.
  bool Move(int id, int position, bool thumbTrack);
  // Regenerates once when a thumb-track move is pending; true when it did.
  bool Flush();
  bool Pending() const { return pending_; }
  // Enter in text field `id`: stores the clamped value, regenerates the
  // script-made solids. Returns the stored value, or -1 for an id of no variable.
  double Enter(int id, const std::wstring &text);

 private:
  bool pending_ = false;
};
