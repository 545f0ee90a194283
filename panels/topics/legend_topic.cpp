// The legend topic (14): the colour key of the legend prototype, one row per
// line "index<tab>label". The lines come from scripts and files: an index
// outside the palette paints no swatch rather than reading past it.
#include <cmath>

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/legend.h"
#include "model/object.h"
#include "model/palette.h"
#include "model/text_conversion.h"
#include "panels/topics/topic.h"

// The palette index of the text before a line's tab: its leading integer, 0
// when it has none; -1 outside the palette.
static int swatchOf(const std::wstring &part) {
  double index = 0;
  if (!kvParseNumber(part, -1e9, 1e9, &index)) return -1;
  index = std::trunc(index);
  return index >= 0 && index < vlPaletteSize ? (int)index : -1;
}

ObjectHeader *kvBuildLegendTopic(kvTopic &topic, const kvChoiceLists &) {
  Document *d = vlVelor;
  topic.labelWidth = 25;
  ObjectHeader *picked = d->picked;
  if (picked && vlObjectType(picked) == vlTypeLegend && picked->selected && vlObjectById(picked->id) == picked)
    d->currentAction = 50;
  const Legend *legend = d->prototypes.legend;
  for (ListNode *n = legend && legend->labels ? legend->labels->first : nullptr; n; n = n->next) {
    std::wstring line;
    if (n->item) kvUtf8ToWide(static_cast<const char *>(n->item), line);
    const size_t tab = line.find(L'\t');
    kvTopicRow row;
    row.kind = kvCellKind::Text;
    row.swatch = swatchOf(tab == std::wstring::npos ? line : line.substr(0, tab));
    row.value = tab == std::wstring::npos ? line : line.substr(tab + 1);
    topic.rows.push_back(row);
  }
  return nullptr;
}
