// The selection topic (50): a query form whose rows select the elements that
// match a name, a fill or a kind, then fit the views holding the selection.
#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "editing/selection.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/text_conversion.h"
#include "panels/topics/selection_topic.h"
#include "panels/topics/topic.h"

double vlDefaultSelectCloseness = 0;

int32_t kvKindTypeBits(const std::wstring &kind) {
  static const struct {
    int text;
    int32_t bits;
  } kinds[] = {{256, vlTypeBeam},      {405, vlTypeCamera},  {268, vlTypeColumn}, {354, vlTypeDependency},
               {283, vlTypeDimension}, {428, vlTypeElevation}, {417, vlTypeFloor}, {396, vlTypeLight},
               {225, vlTypeOpening},   {206, vlTypePath},    {376, vlTypeRaster}, {293, vlTypeSign},
               {304, vlTypeSlab},      {317, vlTypeSpace},   {330, vlTypeTask},   {364, vlTypeText},
               {213, vlTypeWall}};
  for (const auto &k : kinds)
    if (kvText(k.text) == kind) return k.bits;
  return 0x800000;  // no element type: selects nothing
}

void kvFitViewsToSelection(const SelectionChange *change) {
  Document *d = vlVelor;
  if (!d) return;
  List *list = mmNewList(nullptr, nullptr);
  if (!list) return;
  // Anchors, spaces and views are not collected.
  vlCollectSelectedOfTypes(list, 0xB7FFE);
  if (list->count == 0) {
    kvRefreshViews(1, 1);
    mmFreeList(list);
    return;
  }
  int32_t flags = 0;
  for (ListNode *n = list->first; n; n = n->next) {
    const ObjectHeader *e = static_cast<const ObjectHeader *>(n->item);
    switch (vlObjectType(e)) {
      case vlTypeBeam: case vlTypeColumn: case vlTypeDimension: case vlTypePath: case vlTypeRaster:
      case vlTypeSign: case vlTypeSlab: case vlTypeText: case vlTypeWall:
        // The first planar element's floor becomes current.
        if (flags == 0) {
          flags |= 1;
          if (Floor *floor = vlGetObjectFloor(e)) vlSetCurrentFloor(floor);
          kvUpdateBrowser(128, 0);
        }
        break;
      case vlTypeCamera: case vlTypeElevation: case vlTypeLight: flags |= 1; break;
      case vlTypeFloor: flags |= 2; break;
      case vlTypeDependency: case vlTypeTask: flags |= 0x10; break;
      default: break;
    }
  }
  if (change)
    change->refresh(0x800017, 2);
  else
    kvRefreshViews(0x800017, 2);
  const int32_t savedView = d->viewKind;
  for (int32_t view : {1, 2, 0x10})
    if (flags & view) {
      d->viewKind = view;
      kvFireAction(54);
    }
  if (vlVelor) vlVelor->viewKind = savedView;
  mmFreeList(list);
}

namespace {

// Fires a query action, then fits the views.
kvEditResult query(int32_t action) {
  kvFireAction(action);
  return kvEditApplied;
}

// A number typed into a query row: a text without one gives 0; infinities,
// NaN and hex are refused.
bool queryNumber(const std::wstring &typed, double *value) {
  if (kvParseNumber(typed, -1e300, 1e300, value)) return true;
  kvShowStatus(1105, "");
  return false;
}

kvTopicRow queryRow(int label, kvCellKind kind, const std::wstring &value,
                    std::function<kvEditResult(const std::wstring &)> run) {
  kvTopicRow row;
  row.label = kvText(label);
  row.kind = kind;
  row.value = value;
  row.apply = [run](const std::wstring &typed) {
    const SelectionChange change;
    const kvEditResult result = run(typed);
    kvFitViewsToSelection(&change);
    return result;
  };
  return row;
}

}  // namespace

ObjectHeader *kvBuildSelectionTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  topic.rows.push_back(queryRow(804, kvCellKind::Empty, L"", [](const std::wstring &typed) {
    char text[vlSettingTextSize];
    // A name longer than the query field is refused rather than cut.
    if (!kvWideToUtf8(text, sizeof text, typed.c_str())) {
      kvShowStatus(1106, "");
      return kvEditRefused;
    }
    std::memcpy(vlDefaultSelectQuery, text, sizeof text);
    const kvEditResult result = query(57);
    // The name is also looked for in the script, where it is usually defined.
    kvFindInScript(typed.c_str());
    return result;
  }));
  const int32_t fill = d && d->prototypes.slab ? d->prototypes.slab->fillColour : 0;
  topic.rows.push_back(queryRow(122, kvCellKind::Text, fill ? kvFormatInteger(fill) : L"",
                                [](const std::wstring &typed) {
                                  double v = 0;
                                  if (!queryNumber(typed, &v)) return kvEditRefused;
                                  vlDefaultSelectValue = v;
                                  return query(58);
                                }));
  topic.rows.push_back(queryRow(625, kvCellKind::Text, kvFormatReal(vlDefaultSelectCloseness),
                                [](const std::wstring &typed) {
                                  double v = 0;
                                  if (!queryNumber(typed, &v)) return kvEditRefused;
                                  vlDefaultSelectCloseness = v;
                                  return query(59);
                                }));
  kvTopicRow kind = queryRow(660, kvCellKind::Choice, L"", [](const std::wstring &typed) {
    vlDefaultSelectValue = kvKindTypeBits(typed);
    return query(60);
  });
  kind.choices = lists.kinds;
  topic.rows.push_back(kind);
  return nullptr;
}
