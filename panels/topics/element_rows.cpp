// Row builders shared by several element topics.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/bridge.h"
#include "model/document.h"
#include "model/text_conversion.h"
#include "panels/topics/topic.h"

kvTopicRow kvTextFieldRow(const std::wstring &label, const char *value, size_t size,
                          std::function<char *()> prototypeField, int32_t action) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Text;
  // A text read from a file may lack its terminator: show what the field
  // holds with one, its first size - 1 bytes.
  row.value = kvFieldText(value, size ? size - 1 : 0);
  row.apply = [size, prototypeField, action](const std::wstring &typed) {
    std::vector<char> text(size);
    if (!vlVelor || !kvWideToUtf8(text.data(), size, kvStrip(typed).c_str())) {
      kvShowStatus(1106, "");
      return kvEditRefused;
    }
    std::memcpy(prototypeField(), text.data(), size);
    kvFireAction(action);
    return kvEditApplied;
  };
  return row;
}

kvTopicRow kvStyleRow(int32_t value, kvPictureTable pictures, int count, int height,
                      std::function<void(int32_t)> store, int32_t action) {
  kvTopicRow row;
  row.label = kvText(799);
  row.kind = kvCellKind::IconChoice;
  auto labels = std::make_shared<std::vector<std::wstring>>();
  for (int i = 0; i < count; i++) labels->push_back(kvFormatInteger(i));
  row.choices = labels;
  row.pictures = pictures;
  // A style read from a file outside the pictures shows as it is, never as
  // an index into them.
  row.value = kvFormatInteger(value);
  row.height = height;
  row.apply = [count, store, action](const std::wstring &typed) {
    double style = 0;
    // Only the entries of the chooser are styles; anything else is refused.
    if (!kvParseNumber(typed, 0, count - 1, &style) || style != std::floor(style)) {
      char range[32];
      std::snprintf(range, sizeof range, "[0, %d]", count - 1);
      kvShowStatus(1105, range);
      return kvEditRefused;
    }
    if (!vlVelor) return kvEditIgnored;
    store((int32_t)style);
    kvFireAction(action);
    return kvEditApplied;
  };
  return row;
}
