// The symbol topic (22), the text topic (26) and the dimension topic (10):
// annotation elements whose prototype rows go through their setters.
#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/text.h"
#include "panels/topics/topic.h"

// Builds the property rows of a sign, a text or a dimension. Each builder asks kvShownElement for
// the picked element of its kind or else the prototype, and returns null without adding rows when
// there is neither. The row values are read from the element shown, but the store callbacks write
// to the prototype, and kvNumberRow then fires the action given with the row. Callbacks reach the
// prototype through vlVelor when they run, so they hold no pointer to the shown element.
static constexpr double kMaxLength = 10000;

ObjectHeader *kvBuildSymbolTopic(kvTopic &topic, const kvChoiceLists &lists) {
  // A document must be open: d is used at once, and kvBuildTopic returns before calling a builder
  // without one.
  Document *d = vlVelor;
  Sign *sign = static_cast<Sign *>(kvShownElement(d, vlTypeSign, d->prototypes.sign));
  if (!sign) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, sign));
  topic.rows.push_back(kvTaskRow(lists, sign));
  topic.rows.push_back(kvNumberRow(kvText(688), sign->position.z, 3, -kMaxLength, kMaxLength, 81,
                                   [](double v) { vlVelor->prototypes.sign->position.z = v; }));
  topic.rows.push_back(
      kvStyleRow(sign->style, kvSymbolStyleIcons, kvSymbolStyleCount, 26,
                 [](int32_t v) { vlVelor->prototypes.sign->style = v; }, 82));
  return sign;
}

ObjectHeader *kvBuildTextTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Text *text = static_cast<Text *>(kvShownElement(d, vlTypeText, d->prototypes.text));
  if (!text) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, text));
  topic.rows.push_back(kvTaskRow(lists, text));
  topic.rows.push_back(kvNumberRow(kvText(688), text->height, 3, 0, kMaxLength, 93,
                                   [](double v) { vlVelor->prototypes.text->height = v; }));
  // Both ends are allowed; an angle such as 400 is refused, not wrapped to 40.
  topic.rows.push_back(kvNumberRow(kvText(610), text->angle, 3, -360, 360, 94,
                                   [](double v) { vlVelor->prototypes.text->angle = v; }));
  topic.rows.push_back(kvTextFieldRow(kvText(804), text->string, sizeof text->string,
                                      [] { return vlVelor->prototypes.text->string; }, 95));
  return text;
}

ObjectHeader *kvBuildDimensionTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Dimension *dimension =
      static_cast<Dimension *>(kvShownElement(d, vlTypeDimension, d->prototypes.dimension));
  if (!dimension) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, dimension));
  topic.rows.push_back(kvNumberRow(kvText(727) + kvText(581), dimension->offset, 3, -kMaxLength, kMaxLength, 69,
                                   [](double v) { vlVelor->prototypes.dimension->offset = v; }));
  return dimension;
}
