// The main window's command vocabulary as data, free of any window: the six
// menus, the accelerator table in its two key sets, the two toolbars, the four
// groups of the tools pane, the tool commands with what each does, the
// enabled and ticked state of an item when it is built, the origin rubber line
// of the Ctrl insertions and the rule of the save prompt. The application
// builds its windows from these tables (app/menus.cpp, app/toolbars.cpp,
// app/tools_pane.cpp, app/commands.cpp); everything here is static data.
#pragma once

#include <cstdint>

#include "geometry/vector.h"

// ---- Menus -------------------------------------------------------------------------

enum kvItemKind : uint8_t {
  kvItemNormal,
  kvItemCheck,      // ticked when its setting is non-zero (kvCommandChecked)
  kvItemSeparator,
};

// One menu item: command identifier, label and help as interface-text numbers.
struct kvMenuItem {
  int id;
  int label;
  int help;
  kvItemKind kind;
};

struct kvMenu {
  int title;               // interface text of the menu's title
  const kvMenuItem *items;
  int count;
};

// The six menus in menu-bar order: File, Modification, Display, Insertion,
// Analysis, Help. The Help menu holds its fixed items only; the help documents
// come before them, followed by a separator when there is at least one.
inline constexpr int kvMenuCount = 6;
extern const kvMenu kvMenus[kvMenuCount];

// First command identifier of the help documents: the i-th is kvHelpDocumentId + i.
inline constexpr int kvHelpDocumentId = 1100;

// ---- Accelerators --------------------------------------------------------------------

// Modifier flags of an accelerator, as the toolkit numbers them.
inline constexpr int kvAccelAlt = 1;
inline constexpr int kvAccelCtrl = 2;

struct kvAccelerator {
  int command;
  int modifiers;   // kvAccelAlt, kvAccelCtrl or both
  char arabicKey;  // upper-case letter of the key set built in Arabic
  char otherKey;   // upper-case letter of the set of the other languages
};

inline constexpr int kvAcceleratorCount = 34;
extern const kvAccelerator kvAccelerators[kvAcceleratorCount];

// The key of entry `a` in the key set of `language` (1 Arabic, else the other set).
char kvAcceleratorKey(const kvAccelerator &a, int language);

// True for the keys a text field edits with (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X,
// Ctrl+Z): while a field that takes typing has the focus, an accelerator on
// such a key is left to the field.
bool kvIsTextEditingKey(int modifiers, char key);

// ---- Toolbars -----------------------------------------------------------------------

struct kvToolbarTool {
  int id;             // command identifier; 0 for a separator
  const char *label;  // English label (not displayed); null for a separator
  int tooltip;        // interface text
  kvItemKind kind;
};

inline constexpr int kvGenericToolCount = 11;
extern const kvToolbarTool kvGenericTools[kvGenericToolCount];
inline constexpr int kvDisplayToolCount = 37;
extern const kvToolbarTool kvDisplayTools[kvDisplayToolCount];

// ---- Tools pane ---------------------------------------------------------------------

struct kvToolButton {
  int id;     // command identifier (an action number)
  int label;  // interface text
};

struct kvToolGroup {
  int id;     // identifier of the group's toggle (1060 to 1063)
  int label;  // interface text of the toggle
  const kvToolButton *buttons;
  int count;
};

inline constexpr int kvToolGroupCount = 4;
extern const kvToolGroup kvToolGroups[kvToolGroupCount];

// ---- Tool commands -------------------------------------------------------------------

// What a tool command does besides making its action current.
enum kvToolBehaviour : uint8_t {
  kvToolPlain,          // the action becomes current, the property grid follows
  kvToolSubPage,        // plain, then a sub-page of the parameter page is shown
  kvToolCtrlInsert,     // plain; with Ctrl an element is inserted on the rubber line
  kvToolCtrlMove,       // plain; with Ctrl a drag along the rubber line in plan
  kvToolOptimal,        // runs the layout optimisation at once
  kvToolRaster,         // plain, then asks for the raster image
  kvToolDeletion,       // deletes the selection at once
  kvToolNavigation,     // 52, 53, 54: the action; 54 also fits the plan at once
};

// Sub-pages of the parameter page that a tool command shows.
enum kvSubPage : uint8_t { kvNoSubPage, kvVariationPage, kvBooleanPage, kvBrushPage, kvFillPage, kvStipplePage };

struct kvToolCommand {
  int id;       // the action number
  int label;    // interface text of its menu item or tools-pane button
  kvToolBehaviour behaviour;
  kvSubPage subPage;
};

inline constexpr int kvToolCommandCount = 41;
extern const kvToolCommand kvToolCommands[kvToolCommandCount];

// The tool command of identifier `id`; null when `id` is not one.
const kvToolCommand *kvFindToolCommand(int id);

// ---- Build-time state ----------------------------------------------------------------

// 1 when the setting behind a check item or check tool is non-zero (the
// display toggles, Render, Animation, Simulation and Demo); 0 for any other id.
int kvCommandChecked(int id);

// Whether the item or tool of `id` starts enabled in a build in `language`:
// Disconnection never does, a language item not when it names `language`.
bool kvCommandEnabledAtBuild(int id, int language);

// ---- Origin rubber line --------------------------------------------------------------

// The line from the origin `p0` in the plan direction `angle` (radians from
// the x axis) for `length`: OUT `p1` = (x0 + L cos a, y0 + L sin a, z0, 1).
void kvRubberLineEnd(const Vector &p0, double length, double angle, Vector *p1);

// Number of symbols the Ctrl Symbol command places: subdivision + 1, one when
// the line is shorter than the kernel's tolerance. A subdivision below 1
// counts as 1, so there is never a division by zero.
int kvSymbolCount(double length, int subdivision);

// Plan position of symbol `i` (0 .. kvSymbolCount - 1) on the line: the
// fraction i / n of the length from p0, n the subdivision (at least 1).
// OUT x, y.
void kvSymbolPosition(const Vector &p0, double length, double angle, int subdivision, int i, double *x,
                      double *y);

// ---- Save prompt ----------------------------------------------------------------------

enum kvSaveAnswer : uint8_t { kvAnswerYes, kvAnswerNo, kvAnswerCancel };

// Whether a command that discards or replaces a modified document (New,
// Open, Merge, drop, Close) goes on after the save prompt: on No; on Yes only
// when the save succeeded (a failed or cancelled save keeps the document);
// never on Cancel.
bool kvDiscardGoesOn(kvSaveAnswer answer, bool saved);

// ---- Paths -----------------------------------------------------------------------------

// Copies a wide path into a fixed UTF-8 field of `size` bytes. Returns 1 when
// the whole path fits; otherwise 0 with the field left as it was, so that a
// path that is too long never becomes the name of another file.
int kvStorePath(char *field, int size, const wchar_t *path);
