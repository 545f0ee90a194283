// The wall topic (30) and the opening topic (16): the prototype of the tool or
// the selected picked element, its editable rows, which write into the kind's
// prototype and fire its setter, and its read-only quantities.
#include <cmath>

#include "app/bridge.h"
#include "geometry/vector.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/wall.h"
#include "panels/topics/topic.h"

// Lengths typed into the grid: metres, within a building's reach.
static constexpr double kMaxLength = 10000;

static std::wstring metres(int text) { return kvText(text) + kvText(581); }
static std::wstring degrees(int text) { return kvText(text) + kvText(572); }

// Rows show the element kvShownElement picked, but every edit writes to the prototype. The store
// lambdas capture nothing and look the prototype up through vlVelor when they run, so no pointer
// to the shown wall outlives the build.
ObjectHeader *kvBuildWallTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Wall *wall = static_cast<Wall *>(kvShownElement(d, vlTypeWall, d->prototypes.wall));
  // With neither a selected wall nor a prototype the topic gets no rows, and null tells the caller
  // that no attribute section follows.
  if (!wall) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, wall));
  topic.rows.push_back(kvTaskRow(lists, wall));
  topic.rows.push_back(kvCompositeRow(kvText(1158) + L" (" + kvText(964) + L")", lists, wall->composite, 1, 1));
  topic.rows.push_back(kvNumberRow(metres(688), wall->height, 3, 0, kMaxLength, 96,
                                   [](double v) { vlVelor->prototypes.wall->height = v; }));
  // A slope of a right angle or more makes no solid: the bound stays inside it.
  topic.rows.push_back(kvNumberRow(degrees(785), wall->inclination, 3, -89.99, 89.99, 97,
                                   [](double v) { vlVelor->prototypes.wall->inclination = v; }));
  // This length, taken between the wall's two end points, also feeds the two products below.
  const double length = kwDistance(&wall->start, &wall->end);
  topic.rows.push_back(kvLabelRow(metres(705), kvFormatReal(length)));
  topic.rows.push_back(kvLabelRow(metres(837), kvFormatReal(vlCompositeThickness(wall->composite))));
  // Composite width times height times length: 0.3 wide, 2.5 high and 4 long shows 3.
  topic.rows.push_back(kvLabelRow(kvText(834) + kvText(585),
                                  kvFormatReal(vlCompositeWidth(wall->composite) * wall->height * length)));
  // The composite's weight counts per unit of wall face: 400 on a face 2.5 high and 4 long shows
  // 4000.
  topic.rows.push_back(kvLabelRow(kvText(836) + kvText(590),
                                  kvFormatReal(vlCompositeWeight(wall->composite) * wall->height * length)));
  topic.rows.push_back(kvTransmittanceRow(wall, vlCompositeUValue(wall->composite, 0)));
  return wall;
}

// The cell shows a list entry by index; an edit goes the other way, matching the typed text to
// find the index to store.
static kvTopicRow hingeRow(const kvChoiceLists &lists, const Opening *opening) {
  kvTopicRow row;
  row.label = kvText(1149);
  row.kind = kvCellKind::Choice;
  row.choices = lists.hinges;
  // An index outside the list leaves the cell empty. The sign test must come first, as the cast
  // would turn a negative index into a huge one.
  if (opening->hinge >= 0 && (size_t)opening->hinge < lists.hinges->size())
    row.value = (*lists.hinges)[(size_t)opening->hinge];
  row.apply = [](const std::wstring &typed) {
    // The order must match lists.hinges, since the position found here is stored and later used as
    // the index there: a match with text 507 stores 1.
    const std::wstring hinges[3] = {kvText(503), kvText(507), kvText(658)};
    for (int32_t i = 0; i < 3; i++)
      if (hinges[i] == typed) {
        // Stored before the action fires, so action 80 already finds the new hinge in the
        // prototype.
        vlVelor->prototypes.opening->hinge = i;
        kvFireAction(80);
        return kvEditApplied;
      }
    // Reached only when no text matched exactly; the prototype is unchanged and no action fires.
    kvShowStatus(1105, "");
    return kvEditRefused;
  };
  return row;
}

ObjectHeader *kvBuildOpeningTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Opening *opening = static_cast<Opening *>(kvShownElement(d, vlTypeOpening, d->prototypes.opening));
  if (!opening) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, opening));
  topic.rows.push_back(kvTaskRow(lists, opening));
  // The frame passes mask 2 and the glazing mask 4, separate bits, so the two composite choices
  // stay apart.
  topic.rows.push_back(
      kvCompositeRow(kvText(1094) + L" (" + kvText(964) + L")", lists, opening->frameComposite, 2, 2));
  topic.rows.push_back(
      kvCompositeRow(kvText(1159) + L" (" + kvText(964) + L")", lists, opening->glazingComposite, 4, 1));
  topic.rows.push_back(kvNumberRow(metres(688), opening->height, 3, 0, kMaxLength, 77,
                                   [](double v) { vlVelor->prototypes.opening->height = v; }));
  // Unlike the height, the apron may be negative.
  topic.rows.push_back(kvNumberRow(metres(612), opening->apron, 3, -kMaxLength, kMaxLength, 76,
                                   [](double v) { vlVelor->prototypes.opening->apron = v; }));
  topic.rows.push_back(kvNumberRow(degrees(610), opening->angle, 3, -360, 360, 78,
                                   [](double v) { vlVelor->prototypes.opening->angle = v; }));
  topic.rows.push_back(
      kvStyleRow(opening->style, kvOpeningStylePicture, kvOpeningStyleCount, 64,
                 [](int32_t v) { vlVelor->prototypes.opening->style = v; }, 79));
  topic.rows.push_back(hingeRow(lists, opening));
  // Start and end are plain numbers here, so the length is their difference: 1.2 to 2.1 shows 0.9.
  topic.rows.push_back(kvLabelRow(metres(705), kvFormatReal(opening->end - opening->start)));
  topic.rows.push_back(kvTransmittanceRow(opening, vlOpeningUValue(opening, 0)));
  return opening;
}
