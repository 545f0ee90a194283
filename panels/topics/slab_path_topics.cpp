// The slab topic (23) and the path topic (19): outline elements. Besides the
// prototype rows fired through their setters they carry the line-style rows,
// whose values go to the width and smooth tools' settings instead of the
// prototype.
#include <cmath>
#include <cstdio>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/object.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/slab.h"
#include "panels/topics/topic.h"

static constexpr double kMaxLength = 10000;
// A subdivision finer than this draws nothing more and costs a great deal.
static constexpr double kMaxSmooth = 1000;

static std::wstring metres(int text) { return kvText(text) + kvText(581); }

// A line-style row: the element's value with "%d"; a typed value is cut to
// its integer part and kept when within [minimum, maximum], then goes to the
// tool setting and fires the tool.
static kvTopicRow lineStyleRow(const std::wstring &label, int32_t value, double minimum, double maximum,
                               int32_t *setting, int32_t action) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Number;
  row.precision = 0;
  row.value = kvFormatInteger(value);
  row.apply = [minimum, maximum, setting, action](const std::wstring &typed) {
    double parsed = 0;
    if (!kvParseNumber(typed, -1e9, 1e9, &parsed) || std::trunc(parsed) < minimum ||
        std::trunc(parsed) > maximum) {
      char range[64];
      std::snprintf(range, sizeof range, "[%g, %g]", minimum, maximum);
      kvShowStatus(1105, range);
      return kvEditRefused;
    }
    *setting = (int32_t)std::trunc(parsed);
    kvFireAction(action);
    return kvEditApplied;
  };
  return row;
}

static kvTopicRow widthRow(int32_t value) {
  return lineStyleRow(kvText(837) + kvText(570), value, 1, 10, &vlDefaultLineWidth, 40);
}
static kvTopicRow smoothRow(int32_t value) {
  return lineStyleRow(kvText(786), value, 1, kMaxSmooth, &vlDefaultLineSmooth, 41);
}

ObjectHeader *kvBuildSlabTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Slab *slab = static_cast<Slab *>(kvShownElement(d, vlTypeSlab, d->prototypes.slab));
  if (!slab) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, slab));
  topic.rows.push_back(kvTaskRow(lists, slab));
  topic.rows.push_back(kvCompositeRow(kvText(1158) + L" (" + kvText(964) + L")", lists, slab->composite, 1, 1));
  topic.rows.push_back(kvNumberRow(metres(688), slab->height, 3, -kMaxLength, kMaxLength, 83,
                                   [](double v) { vlVelor->prototypes.slab->height = v; }));
  topic.rows.push_back(kvNumberRow(metres(695), slab->influence, 3, -kMaxLength, kMaxLength, 84,
                                   [](double v) { vlVelor->prototypes.slab->influence = v; }));
  topic.rows.push_back(kvNumberRow(kvText(785) + kvText(572), slab->inclination, 3, 0, 85, 85,
                                   [](double v) { vlVelor->prototypes.slab->inclination = v; }));
  topic.rows.push_back(widthRow(slab->lineWidth));
  topic.rows.push_back(smoothRow(slab->smoothing));
  const double area = vlSlabArea(slab);
  topic.rows.push_back(kvLabelRow(kvText(613) + kvText(583), kvFormatReal(area)));
  topic.rows.push_back(kvLabelRow(metres(736), kvFormatReal(vlSlabPerimeter(slab))));
  topic.rows.push_back(
      kvLabelRow(kvText(834) + kvText(585), kvFormatReal(vlCompositeWidth(slab->composite) * area)));
  topic.rows.push_back(
      kvLabelRow(kvText(836) + kvText(590), kvFormatReal(vlCompositeWeight(slab->composite) * area)));
  topic.rows.push_back(kvLabelRow(kvText(641), kvFormatInteger(kwRegionCoordinateCount(slab->region))));
  // Heat flows up through a slab without influence, down through the others.
  const bool upward = slab->influence == 0;
  kvTopicRow u = kvTransmittanceRow(slab, vlCompositeUValue(slab->composite, upward ? 1 : 2));
  u.label = L"U" + kvText(upward ? 500 : 504) + kvText(601);
  topic.rows.push_back(u);
  return slab;
}

ObjectHeader *kvBuildPathTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Path *path = static_cast<Path *>(kvShownElement(d, vlTypePath, d->prototypes.path));
  if (!path) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, path));
  topic.rows.push_back(kvTaskRow(lists, path));
  topic.rows.push_back(widthRow(path->lineWidth));
  topic.rows.push_back(smoothRow(path->smoothing));
  topic.rows.push_back(kvLabelRow(metres(705), kvFormatReal(vlPathLength(path))));
  const List *points = path->polyline ? path->polyline->coordinates : nullptr;
  topic.rows.push_back(kvLabelRow(kvText(641), kvFormatInteger(points ? (long long)points->count : 0)));
  return path;
}
