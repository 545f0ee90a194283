// The bridge: the plain functions through which the core (geometry, model,
// editing, script, engineering) reaches the interface. Nothing is registered at
// run time: the application links the real definitions, the core's tests link
// the recording stand-in in tests/support. This header is wx-free and GL-free.
#pragma once

#include <cstddef>

// kvWideToUtf8, which the core calls with the bridge, is one of the text
// conversions that need no window: it is defined with them.
#include "model/text_conversion.h"

struct Vector;
struct Raster;
struct ObjectHeader;

// ---- Application shell --------------------------------------------------

// Shows interface text `text` in the current language, a blank and `detail`
// (UTF-8, may be empty) in field 1 of the status bar. Does nothing before the
// main window exists.
void kvShowStatus(int text, const char *detail);

// Status-bar read-out of a model point for the current view kind.
void kvShowPointerInfo(const Vector *point);

// Shows the scale of the current plan or elevation view matrix in field 4.
void kvShowScale();

// Regenerates and repaints after a model change. `mask` names views and pages
// (1 plan, 2 elevation, 4 3-D, ...), `flags` says what to regenerate
// (1 repaint only, 2 building solids, 4 the script's model procedure, 8 reset).
void kvRefreshViews(int mask, int flags);

// Repaints the window of the document's current view kind.
void kvRefreshCurrentView();

// Client size of the window of the current view kind; OUT values untouched for
// a view kind without a window.
void kvGetViewSize(int *width, int *height);

// Refills the model browser's branches named by ObjectType bits (mode 1).
void kvUpdateBrowser(int branches, int mode);

// Rebuilds the property grid for the current action or selected element.
void kvUpdateParameters();

// Sends one script command to the collaboration relay while connected.
void kvSendRemoteCommand(const wchar_t *text);

// Evaluates a UTF-8 script text in the global environment, expression by
// expression, printing each value when `echo` is 1. Re-entrant: a nested call
// leaves the outer text going on with its next expression.
void kvEvaluateText(const char *text, int echo);

// Appends interface text `text`, the wide text and a line break to the console.
void kvWriteConsole(int text, const wchar_t *line);

// Marks the character offset of a script error in the script editor.
void kvShowScriptPosition(long offset);

// When the script editor page is shown, finds the wide text in the script
// from the editor's caret on, wrapping once to the start, and selects it;
// otherwise nothing.
void kvFindInScript(const wchar_t *text);

// 1 while the key is held: 0 Ctrl, 1 Escape, 2 Shift.
int kvIsKeyDown(int key);

// Sets the progress gauge to 0..100 and lets the window update.
void kvSetProgress(int percent);

// Loads the image file named by the raster into its pixel buffers.
void kvLoadRaster(Raster *raster);

// Fits a raster's image to the plan from its anchors.
void kvPlaceRaster(Raster *raster);

// Runs main-window command `id` as if its menu item were chosen: nothing
// without a menu bar, nor for a disabled item or a checked radio item; a check
// item is toggled first.
void kvRunCommand(int id);

// Files `entry` under `topic` in the browser's topic branch (UTF-8 texts).
void kvAddTopic(const char *topic, const char *entry);

// 1 when the UTF-8 name is one of the built-in group names in the current language.
int kvIsReservedGroup(const char *name);

// ---- Model views --------------------------------------------------------

// The model point under window point (x, y) (y from the bottom) under the
// current view's matrices; with readDepth 1 the depth buffer gives the depth.
void vlUnprojectPoint(Vector *out, int x, int y, int readDepth);

// The window point of a model point under the current view's matrices.
void vlProjectPoint(int *x, int *y, const Vector *point);

// Multiply the current view's GL matrix by a translation or a scale.
void vlGlTranslate(double x, double y, double z);
void vlGlScale(double x, double y, double z);

// Snap marker at a model point (kinds 0..5, 4 repeats the remembered kind);
// remembers point and kind in the document.
void kvDrawSnapMarker(const Vector *point, int kind);

// Rubber band rectangle between two model points.
void kvDrawRubberBand(const Vector *a, const Vector *b);

// 3-D view camera state.
extern double dCameraZoom;
extern double dCameraRotationX;
extern double dCameraRotationY;

// ---- Reports ------------------------------------------------------------

// Posts the element's information request to the server and shows the reply.
void kvShowObjectInformation(ObjectHeader *element);

// The server exchange of the property grid on the report view: -1 shows the
// banner text 28; 0 brings the report page forward (kvShowServerReply, in
// app/shell/form_post.h, shows a reply); a text number n > 0 shows message n
// with caption text 3.
void kvShowServerState(int state);
