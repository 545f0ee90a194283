// The command vocabulary of the main window: menus, accelerators, toolbars,
// tools pane and tool commands as tables, and the small rules the command
// handlers share (build-time states, the rubber line, the save prompt).
#include "app/shell/command_table.h"

#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "app/shell/refresh.h"
#include "model/settings.h"

namespace {

// One-letter names keep the table rows short. They stand in the last column of the menu and
// toolbar rows; a menu row reads command identifier, label text number, help text number, kind.
constexpr kvItemKind N = kvItemNormal, C = kvItemCheck, S = kvItemSeparator;
// appendItems tests the kind before it reads anything else, so the three zeros are never looked up
// as texts or appended as a command.
constexpr kvMenuItem separator{0, 0, 0, S};

constexpr kvMenuItem fileItems[] = {
    {5002, 11, 13, N}, {5000, 14, 16, N}, {1020, 18, 19, N}, {5003, 21, 24, N}, {5004, 23, 24, N},
    separator,
    {1021, 27, 28, N}, {1022, 32, 33, N},
    separator,
    {1024, 34, 35, N}, {1025, 37, 38, N},
    separator,
    {5011, 40, 41, N}, {5013, 42, 43, N}, {5010, 44, 45, N},
    separator,
    {5006, 46, 47, N},
};

constexpr kvMenuItem modificationItems[] = {
    {3, 49, 51, N}, {2, 53, 55, N},
    separator,
    {50, 60, 61, N}, {37, 66, 67, N}, {38, 72, 73, N}, {47, 78, 79, N}, {49, 92, 93, N}, {48, 84, 85, N},
    {36, 98, 99, N}, {39, 105, 106, N}, {42, 117, 118, N}, {43, 123, 124, N}, {44, 129, 130, N},
    separator,
    {45, 135, 136, N},
};

// A row of kind C gets its tick from kvCommandChecked each time the menus are built, so a new
// check item also needs a case there; without one it would come up unticked. Where label and help
// are the same number, as in 679, 679, one text serves as both.
constexpr kvMenuItem displayItems[] = {
    {1031, 151, 152, N}, {1032, 153, 154, N}, {1033, 155, 156, N}, {1034, 161, 162, N},
    separator,
    {1037, 201, 202, N}, {1038, 203, 204, N},
    separator,
    {51, 168, 169, N}, {52, 173, 174, N}, {53, 176, 177, N}, {54, 179, 180, N},
    separator,
    {33, 185, 186, N}, {55, 190, 191, N}, {14, 195, 196, N},
    separator,
    {1040, 679, 679, C}, {1041, 689, 689, C}, {1042, 731, 731, C}, {1043, 835, 835, C}, {1044, 757, 757, C},
    {1045, 812, 812, C}, {1046, 779, 779, C}, {1048, 674, 674, C}, {1050, 657, 657, C}, {1049, 696, 696, C},
    separator,
    {1047, 650, 650, N},
};

constexpr kvMenuItem insertionItems[] = {
    {19, 207, 208, N}, {30, 214, 215, N}, {16, 226, 227, N}, {6, 257, 258, N}, {8, 269, 270, N},
    {23, 305, 306, N},
    separator,
    {22, 294, 295, N}, {10, 284, 285, N},
    separator,
    {25, 331, 332, N}, {9, 355, 356, N}, {24, 318, 319, N}, {26, 365, 366, N}, {17, 245, 246, N},
    {27, 252, 253, N},
    separator,
    {21, 377, 378, N}, {5, 385, 386, N}, {15, 397, 398, N}, {7, 406, 407, N},
    separator,
    {13, 418, 419, N}, {12, 429, 430, N},
    separator,
    {29, 437, 438, N},
};

// Identifiers 1087 to 1090 build reports; 1070 to 1080 and 1084 switch the analysis page.
// kvDesk::BindPageCommands ties both sets to their handlers by number, so renumbering a row here
// means renumbering it there.
constexpr kvMenuItem analysisItems[] = {
    {1074, 903, 903, N},
    separator,
    {1071, 157, 158, N}, {1080, 938, 938, N}, {1070, 159, 160, N},
    separator,
    {1076, 964, 964, N}, {1075, 718, 718, N}, {1077, 739, 739, N}, {1079, 755, 755, N}, {1084, 797, 797, N},
    {1073, 701, 701, N},
    separator,
    {1081, 769, 769, C}, {1082, 611, 611, C}, {1091, 782, 782, C}, {1092, 648, 648, C}, {1078, 743, 743, N},
    separator,
    {1087, 661, 661, N}, {1088, 633, 633, N}, {1089, 807, 807, N}, {1090, 814, 814, N},
    separator,
    {1072, 165, 166, N},
};

// BuildMenus appends the PDF documents and a separator ahead of these rows, when there are
// documents. 1093 to 1096 stand for languages 1 to 4, a relation kvCommandEnabledAtBuild computes
// with.
constexpr kvMenuItem helpItems[] = {
    {1093, 565, 565, N}, {1094, 566, 566, N}, {1095, 567, 567, N}, {1096, 568, 568, N},
    separator,
    {5014, 451, 452, N},
};

// The row count is deduced from the array, so adding a row needs no second edit. Only a pointer to
// the rows is kept, which is why the item arrays have to be static data.
template <size_t n>
constexpr kvMenu menu(int title, const kvMenuItem (&items)[n]) {
  return kvMenu{title, items, int(n)};
}

constexpr kvToolbarTool toolSeparator{0, nullptr, 0, S};

// Deduces the button count the same way as menu() above, and likewise points into the static
// array.
template <size_t n>
constexpr kvToolGroup group(int id, int label, const kvToolButton (&buttons)[n]) {
  return kvToolGroup{id, label, buttons, int(n)};
}

constexpr kvToolButton insertionButtons[] = {
    {19, 206}, {30, 213}, {16, 225}, {6, 256}, {8, 268}, {23, 304}, {22, 293},
    {10, 283}, {25, 330}, {9, 354}, {24, 317}, {26, 364}, {17, 244}, {27, 251},
};
constexpr kvToolButton modificationButtons[] = {
    {50, 59}, {37, 65}, {38, 71}, {47, 77}, {49, 91}, {48, 83},
    {36, 97}, {39, 104}, {42, 116}, {43, 122}, {44, 128}, {45, 134},
};
// The pane's grouping does not follow the menus: 21, 5, 7, 12, 13, 15 and 29 are items of the
// insertion menu but have their buttons here.
constexpr kvToolButton displayButtons[] = {
    {21, 376}, {5, 384}, {7, 405}, {12, 428}, {13, 417}, {15, 396}, {51, 167},
    {52, 172}, {53, 175}, {54, 178}, {55, 189}, {14, 194}, {29, 436},
};
// 32 and 34 are in no menu, so these buttons and their rows in kvToolCommands are their only
// entries in the tables.
constexpr kvToolButton optionButtons[] = {{33, 184}, {32, 624}, {34, 798}};

}  // namespace

// The order is that of the menu bar. The help menu has to stay last, because BuildMenus puts the
// help documents into whichever menu has index kvMenuCount - 1.
const kvMenu kvMenus[kvMenuCount] = {
    menu(10, fileItems),      menu(48, modificationItems), menu(150, displayItems),
    menu(205, insertionItems), menu(161, analysisItems),   menu(444, helpItems),
};

// Ctrl+C is Connection here, not a copy command. The Arabic set gives Anchor
// Ctrl+Alt+H, the one letter of its Ctrl+Alt row that no other entry uses and
// that the other set uses for Anchor too.
const kvAccelerator kvAccelerators[kvAcceleratorCount] = {
    {5002, 2, 'D', 'N'}, {5000, 2, 'T', 'O'}, {5003, 2, 'P', 'S'}, {1021, 2, 'W', 'C'},
    {1022, 2, 'G', 'D'}, {5010, 2, 'F', 'I'}, {5006, 2, 'I', 'Q'}, {3, 2, 'Y', 'Z'},
    {2, 2, 'U', 'Y'},    {50, 2, 'R', 'T'},   {51, 2, 'K', 'P'},   {54, 2, 'A', 'A'},
    {38, 1, 'P', 'D'},   {47, 1, 'V', 'R'},   {48, 1, 'L', 'S'},   {36, 1, 'A', 'F'},
    {39, 1, 'O', 'U'},   {42, 1, 'G', 'C'},   {43, 1, 'F', 'I'},   {55, 1, 'U', 'N'},
    {14, 1, 'T', 'K'},   {1047, 2, 'J', 'E'}, {19, 3, 'L', 'P'},   {30, 3, 'V', 'W'},
    {16, 3, 'T', 'O'},   {8, 3, 'U', 'C'},    {23, 3, 'F', 'S'},   {25, 3, 'I', 'T'},
    {9, 3, 'J', 'D'},    {21, 3, 'R', 'R'},   {5, 3, 'H', 'H'},    {15, 3, 'P', 'L'},
    {7, 3, 'M', 'M'},    {6, 3, 'Z', 'B'},
};

// Language 1 takes the Arabic column and every other language shares the second one: New, {5002,
// 2, 'D', 'N'}, is Ctrl+D in Arabic and Ctrl+N elsewhere. Both the menu hints and the accelerator
// table ask here, so the key shown is the key bound.
char kvAcceleratorKey(const kvAccelerator &a, int language) { return language == 1 ? a.arabicKey : a.otherKey; }

// The modifiers must be Ctrl alone, so Ctrl+Alt+C still runs command 8 while a field has the
// focus. Of the bound keys this holds back A, C and Z (commands 54, 1021 and 3) in the non-Arabic
// set, and only A in the Arabic one. Keys are compared as capitals, as the accelerator table
// writes them.
bool kvIsTextEditingKey(int modifiers, char key) {
  return modifiers == kvAccelCtrl && (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z');
}

const kvToolbarTool kvGenericTools[kvGenericToolCount] = {
    {5002, "New", 12, N}, {5000, "Open", 15, N}, {5003, "Save", 22, N}, {1020, "Merge", 18, N},
    toolSeparator,
    {1078, "Presentation", 743, N},
    toolSeparator,
    {3, "Undo", 50, N}, {2, "Redo", 54, N},
    toolSeparator,
    {5014, "About", 451, N},
};

// The rows of kind C are the same fourteen commands that are check items in the menus and have a
// case in kvCommandChecked; the three places have to be kept in step.
const kvToolbarTool kvDisplayTools[kvDisplayToolCount] = {
    {1040, "Grid", 679, C}, {1041, "Heliodon", 689, C}, {1042, "Orthographic", 731, C}, {1043, "Walk", 835, C},
    {1044, "Radiation", 757, C}, {1045, "Thermal", 812, C}, {1046, "Sequence", 779, C},
    {1048, "Georeference", 674, C}, {1050, "Distribution", 657, C}, {1049, "Inspection", 696, C},
    toolSeparator,
    {1047, "Description", 650, N},
    toolSeparator,
    {1093, "Arabic", 565, N}, {1094, "English", 566, N}, {1095, "French", 567, N}, {1096, "Spanish", 568, N},
    toolSeparator,
    {1074, "Group", 903, N},
    toolSeparator,
    {1071, "Schedule", 157, N}, {1080, "Resource", 938, N}, {1070, "Criteria", 159, N},
    toolSeparator,
    {1076, "Composite", 964, N}, {1075, "Mask", 718, N}, {1077, "PhaseShift", 739, N},
    {1079, "Psychrometer", 755, N}, {1081, "Render", 769, C}, {1082, "Animation", 611, C},
    {1084, "Stress", 797, N}, {1091, "Simulation", 782, C}, {1092, "Demo", 648, C},
    toolSeparator,
    {1073, "Knowledge", 701, N},
    toolSeparator,
    {1072, "Configuration", 165, N},
};

// The first three groups reuse the title texts of the insertion, modification and display menus
// (205, 48, 150), so a change to one of those texts shows in both places.
const kvToolGroup kvToolGroups[kvToolGroupCount] = {
    group(1060, 205, insertionButtons),
    group(1061, 48, modificationButtons),
    group(1062, 150, displayButtons),
    group(1063, 729, optionButtons),
};

// The second column repeats the label text number of the command's menu item, where it has one. A
// sub-page is named exactly in the rows of kind kvToolSubPage. The rows are in ascending order for
// reading only; the lookup does not rely on it.
const kvToolCommand kvToolCommands[kvToolCommandCount] = {
    {5, 385, kvToolPlain, kvNoSubPage},         {6, 257, kvToolCtrlInsert, kvNoSubPage},
    {7, 406, kvToolPlain, kvNoSubPage},         {8, 269, kvToolCtrlInsert, kvNoSubPage},
    {9, 355, kvToolPlain, kvNoSubPage},         {10, 284, kvToolPlain, kvNoSubPage},
    {12, 429, kvToolPlain, kvNoSubPage},        {13, 418, kvToolPlain, kvNoSubPage},
    {14, 195, kvToolPlain, kvNoSubPage},        {15, 397, kvToolPlain, kvNoSubPage},
    {16, 226, kvToolCtrlInsert, kvNoSubPage},   {17, 245, kvToolOptimal, kvNoSubPage},
    {19, 207, kvToolCtrlInsert, kvNoSubPage},   {21, 377, kvToolRaster, kvNoSubPage},
    {22, 294, kvToolCtrlInsert, kvNoSubPage},   {23, 305, kvToolPlain, kvNoSubPage},
    {24, 318, kvToolPlain, kvNoSubPage},        {25, 331, kvToolPlain, kvNoSubPage},
    {26, 365, kvToolPlain, kvNoSubPage},        {27, 252, kvToolSubPage, kvVariationPage},
    {29, 437, kvToolPlain, kvNoSubPage},        {30, 214, kvToolCtrlInsert, kvNoSubPage},
    {32, 624, kvToolPlain, kvNoSubPage},        {33, 185, kvToolPlain, kvNoSubPage},
    {34, 798, kvToolPlain, kvNoSubPage},        {36, 98, kvToolSubPage, kvBooleanPage},
    {37, 66, kvToolPlain, kvNoSubPage},         {38, 72, kvToolCtrlMove, kvNoSubPage},
    {39, 105, kvToolPlain, kvNoSubPage},        {42, 117, kvToolSubPage, kvBrushPage},
    {43, 123, kvToolSubPage, kvFillPage},       {44, 129, kvToolSubPage, kvStipplePage},
    {45, 135, kvToolDeletion, kvNoSubPage},     {47, 78, kvToolCtrlMove, kvNoSubPage},
    {48, 84, kvToolPlain, kvNoSubPage},         {49, 92, kvToolPlain, kvNoSubPage},
    {50, 60, kvToolPlain, kvNoSubPage},         {51, 168, kvToolPlain, kvNoSubPage},
    {52, 173, kvToolNavigation, kvNoSubPage},   {53, 176, kvToolNavigation, kvNoSubPage},
    {54, 179, kvToolNavigation, kvNoSubPage},
};

// Returns a pointer into the static table, not to be freed. Callers have to expect null even for
// small identifiers: 2, 3 and 55 are menu commands without a row.
const kvToolCommand *kvFindToolCommand(int id) {
  // The loop variable must stay a reference: the address of a copy would dangle after the return.
  for (const kvToolCommand &c : kvToolCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// Reads the live settings and reduces each to 0 or 1, so menus rebuilt after a change of language
// come up with the current ticks.
int kvCommandChecked(int id) {
  switch (id) {
    case 1040: return vlDefaultGrid != 0;
    case 1041: return vlDefaultHeliodon != 0;
    case 1042: return vlDefaultOrthographic != 0;
    case 1043: return vlDefaultWalk != 0;
    case 1044: return vlDefaultRadiation != 0;
    case 1045: return iThermalDisplay != 0;
    case 1046: return vlDefaultSequence != 0;
    case 1048: return vlDefaultGeoreference != 0;
    case 1049: return vlDefaultInspection != 0;
    case 1050: return vlDefaultDistribution != 0;
    case 1081: return iRayTraceDisplay != 0;
    case 1082: return iAnimation != 0;
    case 1091: return iFlowSimulation != 0;
    case 1092: return vlDefaultTimer != 0;
    // Commands without an on/off state, and unknown identifiers, count as unticked.
    default: return 0;
  }
}

// Gives the state an item has right after a build; appendItems greys the item when this is false.
bool kvCommandEnabledAtBuild(int id, int language) {
  if (id == 1022) return false;  // Disconnection, whatever the connection state
  // The current language cannot be chosen again: with language 2, 1094 - 1092 = 2 greys item 1094
  // and leaves the other three enabled. A language outside 1 to 4 greys none.
  if (id >= 1093 && id <= 1096) return id - 1092 != language;
  return true;
}

// The angle is in radians from the x axis, and the height of p0 is kept. From (2, 3) with length 4
// and angle pi/2 the end is (2, 7). The result is complete before it is assigned, so p1 may point
// to p0 itself.
void kvRubberLineEnd(const Vector &p0, double length, double angle, Vector *p1) {
  *p1 = Vector{p0.x + length * std::cos(angle), p0.y + length * std::sin(angle), p0.z, 1};
}

// Counts the symbols along a line with one at both ends: subdivision 4 gives 5, and 0 or less is
// taken as 1 and gives 2.
int kvSymbolCount(double length, int subdivision) {
  // Written as a negated comparison because every comparison with NaN is false; `length <
  // kwEpsilon` would let NaN through.
  if (!(length >= kwEpsilon)) return 1;  // also a NaN length
  return (subdivision < 1 ? 1 : subdivision) + 1;
}

// Places symbol i, counted from 0 to kvSymbolCount - 1. With length 10, angle 0 and subdivision 4,
// symbol 1 lies 2.5 from p0 and symbol 4 at the end that kvRubberLineEnd gives.
void kvSymbolPosition(const Vector &p0, double length, double angle, int subdivision, int i, double *x,
                      double *y) {
  // The same lower bound as in kvSymbolCount: it prevents a division by zero and makes the last
  // index equal n, so the two must change together.
  const int n = subdivision < 1 ? 1 : subdivision;
  // Converted before dividing: in integers, every symbol but the last would fall on p0.
  const double t = double(i) / n;
  *x = p0.x + std::cos(angle) * (length * t);
  *y = p0.y + std::sin(angle) * (length * t);
}

// Tells whether the action that discards the document may proceed. `saved` counts only after Yes,
// so a failed save stops the action instead of losing the work.
bool kvDiscardGoesOn(kvSaveAnswer answer, bool saved) {
  switch (answer) {
    case kvAnswerNo: return true;
    case kvAnswerYes: return saved;
    // Any other answer, such as a cancelled prompt, keeps the document.
    default: return false;
  }
}

// Stores the path as UTF-8 and returns 1, or returns 0 with the field untouched. The conversion
// goes to a scratch buffer first, so a failure cannot leave half a path in place of the old one.
int kvStorePath(char *field, int size, const wchar_t *path) {
  if (!field || size < 1 || !path) return 0;
  char scratch[1024];
  // A field larger than the scratch buffer is refused outright, however short the path.
  if (size > int(sizeof scratch)) return 0;
  // The limit passed is the field's size, not the scratch buffer's, so the result is held to what
  // the field can take.
  if (!kvWideToUtf8(scratch, size_t(size), path)) return 0;
  // Copies the text and its terminating zero; bytes of the field beyond that keep their former
  // values.
  std::memcpy(field, scratch, std::strlen(scratch) + 1);
  return 1;
}
