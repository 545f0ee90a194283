// The row model of the property grid, without a window: a topic is a table of
// rows (label, cell kind, shown value, editor precision, choice entries, the
// grey-or-red condition) and, per editable row, the edit it applies to the
// typed text. kvBuildTopic makes the topic of Document.currentAction from the
// document; kvApplyTopicEdit runs the change cycle for one edited cell. The
// grid window (panels/parameter_page.cpp) only shows the rows and passes the
// typed texts back. Topics keep no pointer into the model between a build and
// an edit: an edit reads the document afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panels/topics/style_pictures.h"

struct Document;
struct ObjectHeader;
struct Vector;

// What the value cell of a row is.
enum class kvCellKind {
  Label,          // read-only computed value, light-grey text
  LabelFlagged,   // as Label, red while the row's alarm holds
  Text,           // free text
  Number,         // floating-point editor of the row's precision
  Choice,         // one of the row's entries
  IconChoice,     // one of the row's pictures, labelled "0", "1", ...
  Empty,          // editable, shows nothing
  AttributeTitle, // the "Attribute" row spanning both columns
  Attribute,      // an attribute value, editable
  AttributeFixed, // an attribute value given by a zone, read-only
  AttributeFile,  // a File attribute: chosen through a dialog, read-only text
  Blank,          // an attribute row left empty (field names and values differ in count)
};

// The outcome of one edit.
enum kvEditResult {
  kvEditIgnored = 0,  // the row has no change case
  kvEditApplied = 1,  // the value was stored and its action fired
  kvEditRefused = 2,  // the text was refused with a status text; nothing stored
};

typedef std::shared_ptr<const std::vector<std::wstring>> kvChoiceList;

struct kvTopicRow {
  std::wstring label;
  kvCellKind kind = kvCellKind::Label;
  std::wstring value;       // the text the value cell shows
  int precision = 0;        // Number: the editor's decimals (0, 1 or 3)
  kvChoiceList choices;     // Choice and IconChoice entries
  kvPictureTable pictures = nullptr;  // IconChoice: the picture of entry i is pictures(i)
  bool alarm = false;       // LabelFlagged: true shows the value in red
  bool reserved = false;    // attribute label in blue (a built-in group name)
  int height = 0;           // row height in pixels; 0 for the default
  int swatch = -1;          // palette index painted behind the label cell; -1 none
  // The edit of the value cell; empty for read-only rows and rows without a
  // change case.
  std::function<kvEditResult(const std::wstring &typed)> apply;
};

// A topic as the grid shows it: row 0 is the title, grid row i + 1 is rows[i].
struct kvTopic {
  int32_t number = 0;        // ParameterTopic; -1 when a sub-page replaces the grid
  std::wstring title;
  std::vector<kvTopicRow> rows;
  int32_t shownId = -1;      // id of the selected element whose attributes follow, else -1
  int32_t attributeCount = 0;
  int32_t firstAttributeRow = -1;  // grid row of the first attribute value, -1 without
  int32_t labelWidth = 100;  // column 0 in pixels (25 for the legend)
  // The action an edit leaves current; -1 for the one current before it. A
  // topic shown by a display toggle under another tool stays shown this way.
  int32_t restoreAction = -1;
};

// ---- The shared choice lists, built at every rebuild --------------------------------

struct kvChoiceLists {
  kvChoiceList groups, tasks, formats, kinds, limitStates, taskKinds, levels, papers, orientations,
      barDiameters, composites, hinges;
};
kvChoiceLists kvBuildChoiceLists(const Document *d);

// ---- Building and applying ----------------------------------------------------------

// Rebuilds the topic of Document.currentAction (with the Selection redirect
// and the attribute section); writes Document.parameterTopic (kept for a
// sub-page action), Document.currentAction (50 when an element topic shows a
// selected picked element) and vlDefaultSelectValue.
kvTopic kvBuildTopic();

// The change cycle of grid row `row` with the typed text: saves the current
// action, applies the attribute or topic edit, restores the action. The
// caller rebuilds afterwards unless the row was an attribute row (the
// function then returns with `rebuild` false).
kvEditResult kvApplyTopicEdit(const kvTopic &topic, int row, const std::wstring &typed, bool *rebuild);

// ---- Helpers for the topic builders -----------------------------------------------------

// The text of interface text n in the current language.
std::wstring kvText(int n);
// A real value with vlDefaultPrecision decimals; an integer with "%d".
std::wstring kvFormatReal(double value);
std::wstring kvFormatInteger(long long value);
// Blanks stripped at both ends.
std::wstring kvStrip(const std::wstring &text);

// The leading decimal number of a typed text. A text without one reads 0.
// Refused (false, `value` untouched): infinities and NaN spelled out, hex,
// numbers too large for a double and values outside [minimum, maximum].
bool kvParseNumber(const std::wstring &typed, double minimum, double maximum, double *value);

// The element an element topic shows: Document.picked when it is a selected
// element of `type` (the current action then becomes 50), else `prototype`.
ObjectHeader *kvShownElement(Document *d, int32_t type, ObjectHeader *prototype);

// Fires action N as a panel does: current action N, vlPointerEvent(0, 0, 2).
void kvFireAction(int32_t action);

// Row builders of the apply forms. A prototype number row writes the parsed
// value through `store` and fires the setter `action`; out of range it shows
// the refusal (text 1105 and the range) and stores nothing.
kvTopicRow kvNumberRow(const std::wstring &label, double value, int precision, double minimum,
                       double maximum, int32_t action, std::function<void(double)> store);
kvTopicRow kvLabelRow(const std::wstring &label, const std::wstring &value);
kvTopicRow kvGroupRow(const kvChoiceLists &lists, const ObjectHeader *element);
kvTopicRow kvTaskRow(const kvChoiceLists &lists, const ObjectHeader *element);
// The composite choice with the prototype mask and the selector of the row.
kvTopicRow kvCompositeRow(const std::wstring &label, const kvChoiceLists &lists, const void *composite,
                          int32_t mask, int32_t selector);
// The U value row: grey while the zone's thermal resistance exceeds U.
kvTopicRow kvTransmittanceRow(const ObjectHeader *element, double u);

// A text row over a `size`-byte UTF-8 field: shows `value` (cut at `size`
// bytes when unterminated); the stripped typed text goes into the field
// `prototypeField` returns, then `action` fires. A text that does not fit
// with its terminator is refused with text 1106, nothing written.
kvTopicRow kvTextFieldRow(const std::wstring &label, const char *value, size_t size,
                          std::function<char *()> prototypeField, int32_t action);

// The style row (text 799): `count` pictures of `pictures` labelled "0",
// "1", ...; a chosen index among them goes through `store`, then `action`
// fires; anything else is refused with text 1105 and the range.
kvTopicRow kvStyleRow(int32_t value, kvPictureTable pictures, int count, int height,
                      std::function<void(int32_t)> store, int32_t action);

// ---- File attributes -------------------------------------------------------------------

// Starts the external viewer on `path`: refused with status text 17 and the
// path when no file is there; otherwise `launch` gets the argument vector
// {viewer, path} (no shell ever reads it). Returns 1 when launched.
int kvOpenInViewer(const char *viewer, const std::string &path,
                   const std::function<bool(const std::vector<std::string> &)> &launch);

// Applies a chosen file path to the attribute row as an attribute edit.
kvEditResult kvApplyAttributeText(const kvTopic &topic, int row, const std::wstring &text);

// ---- The topics ---------------------------------------------------------------------------
// Each appends its rows to `topic` and returns the element whose attribute
// section follows (null for none).
ObjectHeader *kvBuildWallTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildOpeningTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildSlabTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildPathTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildSymbolTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildTextTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildDimensionTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildBeamTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildPostTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildCameraTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildLampTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildAnchorTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildRasterTopic(kvTopic &topic, const kvChoiceLists &lists);
// The legend topic (14): one read-only row per line of the legend
// prototype, a palette swatch beside its label. Records no shown element.
ObjectHeader *kvBuildLegendTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildFloorTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildElevationTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildSpaceTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildTaskTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildDependencyTopic(kvTopic &topic, const kvChoiceLists &lists);
// The calendar date `base` (year, month, day) plus `offset` whole days, as
// "%Y-%m-%d"; empty for values no plan holds (not finite, beyond 10^7).
std::wstring kvFormatTaskDate(const Vector &base, double offset);
