// The floor topic (13), the elevation topic (12) and the space topic (24).
#include "app/bridge.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/space.h"
#include "panels/topics/topic.h"

// Builds the grid rows for a floor, an elevation and a space. Each builder asks kvShownElement for
// the element to display and returns null without adding rows when there is none; otherwise it
// returns that element. Rows display the element's own values, but the setters write to the
// matching prototype of the document that is current when the edit happens.
static constexpr double kMaxScale = 1e9;
static constexpr double kMaxLength = 10000;
// A room programme's area: far beyond any building, still a plain number.
static constexpr double kMaxArea = 1e8;

ObjectHeader *kvBuildFloorTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Floor *floor = static_cast<Floor *>(kvShownElement(d, vlTypeFloor, d->prototypes.floor));
  if (!floor) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, floor));
  topic.rows.push_back(kvNumberRow(kvText(716), floor->minorScale, 3, 0, kMaxScale, 72,
                                   [](double v) { vlVelor->prototypes.floor->minorScale = v; }));
  topic.rows.push_back(kvNumberRow(kvText(715), floor->majorScale, 3, 0, kMaxScale, 71,
                                   [](double v) { vlVelor->prototypes.floor->majorScale = v; }));
  return floor;
}

ObjectHeader *kvBuildElevationTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Elevation *elevation =
      static_cast<Elevation *>(kvShownElement(d, vlTypeElevation, d->prototypes.elevation));
  if (!elevation) return nullptr;
  // The group moves a section plane like any other element.
  topic.rows.push_back(kvGroupRow(lists, elevation));
  return elevation;
}

ObjectHeader *kvBuildSpaceTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Space *space = static_cast<Space *>(kvShownElement(d, vlTypeSpace, d->prototypes.space));
  if (!space) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, space));
  topic.rows.push_back(kvTaskRow(lists, space));
  // Area and height take different unit texts, 583 and 581, and different upper limits, 1e8 and
  // 10000.
  topic.rows.push_back(kvNumberRow(kvText(613) + kvText(583), space->area, 3, 0, kMaxArea, 86,
                                   [](double v) { vlVelor->prototypes.space->area = v; }));
  topic.rows.push_back(kvNumberRow(kvText(688) + kvText(581), space->height, 3, 0, kMaxLength, 87,
                                   [](double v) { vlVelor->prototypes.space->height = v; }));
  // The size passed must be that of the very field the lambda returns, because kvTextFieldRow
  // copies that many bytes into it, not just the typed characters. A name that does not fit with
  // its terminator is refused, leaving the prototype's name as it was.
  topic.rows.push_back(kvTextFieldRow(kvText(804), space->name, sizeof space->name,
                                      [] { return vlVelor->prototypes.space->name; }, 88));
  return space;
}
