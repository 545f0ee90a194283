// The wx-free part of the view refresh: which solids are regenerated and in
// which order the windows named by a ViewMask are brought up to date. The
// application hands in its windows as callbacks (kvRefreshWindows); tests hand
// in recorders. Also the display switches that the refresh and the views read.
#pragma once

#include <functional>

// Display switches flipped by the display commands, read by the views and the
// refresh: 1 at start for the grid and the heliodon, 0 for the rest.
extern int vlDefaultGrid;
extern int vlDefaultHeliodon;
extern int vlDefaultOrthographic;
extern int vlDefaultInspection;
extern int iThermalDisplay;
extern int iRayTraceDisplay;
extern int iAnimation;
extern int iFlowSimulation;

// What the refresh does to windows. Every callback may be empty.
struct kvRefreshWindows {
  bool present = false;                    // false: no main window, only regeneration
  std::function<void()> resetModelView;    // 3-D view reset (mask 4, flags 1 and 8)
  std::function<void()> updateThermal;     // plan thermal hook
  std::function<void()> runFlowSimulation; // elevation, while the simulation toggle is on
  std::function<void()> rayTrace;          // 3-D view, while the render toggle is on
  // Brings the window or page of one ViewMask bit up to date: 1, 2 and 4 are
  // always repainted, the pages only when shown (the callback knows).
  std::function<void(int bit)> update;
};

// Frees the solids the flags name and makes them again: flag 4 the script's
// solids (the model procedure of the interface language, placed at the current
// user's origin), flag 2 the building solids (vlBuildSolids); with either, the
// solids are cut at the current elevation.
void kvRegenerateSolids(int flags);

// Gives every face of every solid its sun-exposure class, setting the gauge
// once per solid and to 0 at the end. An empty solid list sets the gauge to 0.
void kvClassifyRadiation();

// The whole refresh (kvRefreshViews). While a refresh runs, a nested request
// (a model procedure or an element's procedure that asks for one) does not
// recurse: its windows join the running refresh's mask, and a regeneration
// that the running refresh has not yet reached joins its flags; one that it
// has already started is not run again, nor one asked for while the windows
// are being updated. While a script text is evaluated, a request is held
// and joins the others of the text, to run once at its end or where the
// script needs the solids current (script/held_refresh.h).
void kvRefreshViewsWith(int mask, int flags, const kvRefreshWindows &windows);

// True while a refresh (its regeneration or its window updates) is running.
bool kvRefreshRunning();

// The text of the model procedure's call in the interface language.
const wchar_t *kvModelCall(int language);
