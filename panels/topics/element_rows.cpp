// Row builders shared by several element topics.
#include <cstring>
#include <vector>

#include "app/bridge.h"
#include "app/shell/console.h"
#include "model/document.h"
#include "panels/topics/topic.h"

kvTopicRow kvTextFieldRow(const std::wstring &label, const char *value, size_t size,
                          std::function<char *()> prototypeField, int32_t action) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Text;
  // A text read from a file may lack its terminator: show what the field
  // holds with one, its first size - 1 bytes.
  std::vector<char> copy(value, value + (size ? size - 1 : 0));
  copy.push_back(0);
  kvUtf8ToWide(copy.data(), row.value);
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
