// The pointer rules, tooltips and picks of the palette and stipple pages and
// the values of the variable sliders. See panels/topics/sub_page_rules.h.
#include "panels/topics/sub_page_rules.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "app/bridge.h"
#include "editing/action.h"
#include "model/document.h"
#include "model/object.h"
#include "model/palette.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "panels/topics/topic.h"

// Turns a pointer position into a cell index, a picked index into a stored default or prototype
// setting, and a slider position or typed text into a variable between 0 and 1. The hit tests give
// -1 outside their page, a value kvPalettePick drops by its own range checks. Picks and slider
// moves write the shared setting first, and then send a release event or a view refresh. Dragging
// only sets pending_, and a later Flush does the one refresh that the drag left out.
int kvPaletteIndexAt(int x, int y) {
  if (x < 0 || y < 0 || x > kvPaletteWidth || y > kvPaletteHeight - 1) return -1;
  return x / 22 + 10 * (y / 16);
}

int kvStippleIndexAt(int x, int y) {
  if (x < 0 || y < 0 || x > kvPaletteWidth || y > kvStippleHeight - 1) return -1;
  // Six rows of 20 pixels: y 119 gives 5, the last pattern.
  return y / 20;
}

std::wstring kvPaletteTooltip(int index) {
  if (index == 0) return L"0 [-]";
  unsigned char red = 0, green = 0, blue = 0;
  vlPaletteColour(index, &red, &green, &blue);
  wchar_t text[64];
  std::swprintf(text, 64, L"%d [%d-%d-%d]", index, red, green, blue);
  return text;
}

void kvPalettePick(kvPalettePage page, int index) {
  Document *d = vlVelor;
  if (!d) return;
  if (page == kvPalettePage::Stipple) {
    if (index < 0 || index > 5) return;
    vlDefaultLineStipple = index;
  } else {
    if (index < 0 || index > 249) return;
    if (page == kvPalettePage::Colour) {
      vlDefaultLineBrush = index;
    } else {
      if (d->prototypes.slab) vlSetObjectFlooding(d->prototypes.slab, index);
      if (d->prototypes.sign) vlSetObjectFlooding(d->prototypes.sign, index);
    }
  }
  // The action current while the page shows is the tool that showed it.
  vlPointerEvent(0, 0, vlPhaseRelease);
}

int kvPaletteShownIndex(kvPalettePage page, bool showing) {
  Document *d = vlVelor;
  if (!d) return 0;
  // Without `showing` the picked element is left out of the choice.
  const ObjectHeader *picked = showing ? d->picked : nullptr;
  const int32_t type = picked ? vlObjectType(picked) : 0;
  switch (page) {
    case kvPalettePage::Colour:
      if (type == vlTypePath) return vlGetObjectLineBrush(picked);
      return d->prototypes.path ? vlGetObjectLineBrush(d->prototypes.path) : 0;
    case kvPalettePage::Fill:
      if (type == vlTypeSlab) return static_cast<const Slab *>(picked)->fillColour;
      return d->prototypes.slab ? d->prototypes.slab->fillColour : 0;
    case kvPalettePage::Stipple:
      if (type == vlTypeSlab) return static_cast<const Slab *>(picked)->stipple;
      return d->prototypes.slab ? d->prototypes.slab->stipple : 0;
  }
  return 0;
}

// ---- Variable sliders -----------------------------------------------------------------

double kvVariableFromText(const std::wstring &text) {
  double value = 0;
  if (!kvParseNumber(text, -HUGE_VAL, HUGE_VAL, &value)) {
    // Not a finite decimal number: an infinity spelled out or a number beyond
    // a double ("inf", "1e999") reads as its signed infinity, which the clamp
    // below makes 1 or 0; anything else (NaN, hex) reads 0.
    const double spelled = std::wcstod(kvStrip(text).c_str(), nullptr);
    value = std::isinf(spelled) ? spelled : 0;
  }
  // Both infinities end here: the negative one becomes 0, the positive one 1.
  if (value < 0) value = 0;
  if (value > 1) value = 1;
  return value;
}

// Truncation can land one step low: 0.29 * 100 is 28.999999999999996 as a double, so the slider
// stands at 28.
int kvVariableSliderPosition(double value) { return (int)std::trunc(value * 100); }

std::wstring kvVariableText(double value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.2f", value);
  return text;
}

int kvVariableSliders::VariableOfId(int id) {
  const int i = id - kvVariableFirstId;
  // A missing variable table also gives -1, so Move and Enter index the table without a check of
  // their own.
  return i >= 0 && i < vlDefaultVariableCount && vlDefaultVariable ? i : -1;
}

bool kvVariableSliders::Move(int id, int position, bool thumbTrack) {
  const int i = VariableOfId(id);
  if (i < 0) return false;
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  vlDefaultVariable[i] = position / 100.0;
  if (thumbTrack) {
    pending_ = true;
  } else {
    // The refresh below covers any drag moves still waiting, so a later Flush has nothing to do.
    pending_ = false;
    kvRefreshViews(0x4207, 6);
  }
  return true;
}

bool kvVariableSliders::Flush() {
  if (!pending_) return false;
  pending_ = false;
  kvRefreshViews(0x4207, 6);
  return true;
}

double kvVariableSliders::Enter(int id, const std::wstring &text) {
  const int i = VariableOfId(id);
  // Stored values lie in [0, 1], so -1 cannot be mistaken for one.
  if (i < 0) return -1;
  const double value = kvVariableFromText(text);
  vlDefaultVariable[i] = value;
  // pending_ is left alone here, so a waiting drag still gets its own refresh from Flush.
  kvRefreshViews(0x4207, 4);
  return value;
}
