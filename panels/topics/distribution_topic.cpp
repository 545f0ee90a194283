// The distribution topic: texts, sizes and style of the overlay's legend and
// its intervals. Every change repaints the plan and presentation views.
#include "panels/topics/distribution_topic.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/text_conversion.h"
#include "panels/topics/settings_topics.h"
#include "panels/topics/topic.h"

// Turns the global distribution settings into editable rows. Text edits swap a heap string through
// replaceText, size edits write through a pointer to the setting, and both are followed by
// refresh. The interval text and the tag text belong together: editing the intervals rewrites the
// tags as blank labels, and the builder then splits both texts to make one label row per interval.
int32_t vlDefaultDistributionWidth = 16;
int32_t vlDefaultDistributionHeight = 100;
int32_t vlDefaultDistributionRadius = 50;
int32_t vlDefaultDistributionOffset = 1;
int32_t vlDefaultDistributionStyle = 0;

std::vector<std::wstring> kvSplitKeepingEmpty(const std::wstring &text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    // The rest of the text is pushed even when it is empty, so the result has at least one piece
    // and callers may subtract 1 from its size.
    if (end == std::wstring::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

int kvDistributionBounds(const std::wstring &intervals) {
  if (intervals.empty()) return -1;
  // The dash is the separator, so a bound cannot carry a minus sign: "-5-10" splits into "", "5"
  // and "10" and fails on the empty piece. "0-50-100" gives 3, and "0-50-50" gives -1 because the
  // bounds must rise.
  const std::vector<std::wstring> pieces = kvSplitKeepingEmpty(intervals, L'-');
  double previous = -DBL_MAX;
  bool valid = true;
  for (const std::wstring &piece : pieces) {
    const std::wstring bound = kvStrip(piece);
    double v = 0;
    // A piece that is no finite number is no bound.
    if (bound.empty() || !kvParseNumber(bound, -DBL_MAX, DBL_MAX, &v) || !(v > previous)) valid = false;
    previous = v;
  }
  return valid ? (int)pieces.size() : -1;
}

namespace {

std::wstring wide(const char *utf8) {
  std::wstring out;
  if (utf8) kvUtf8ToWide(utf8, out);
  return out;
}

// Replaces a heap text setting with a copy of `text`, sized from the text.
bool replaceText(char **setting, const std::wstring &text) {
  const std::string utf8 = kvWideToUtf8String(text);
  char *copy = static_cast<char *>(mmAllocate(utf8.size() + 1));
  // Leaving before the release keeps the old text in place when memory runs out.
  if (!copy) return false;
  std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
  mmRelease(*setting);
  *setting = copy;
  return true;
}

void refresh() { kvRefreshViews(0x201, 1); }

kvTopicRow textRow(int label, char **setting) {
  kvTopicRow row;
  row.label = kvText(label);
  row.kind = kvCellKind::Text;
  row.value = wide(*setting);
  // Captures the address of the setting, not its text, because replaceText puts a new pointer
  // there on each successful edit.
  row.apply = [setting](const std::wstring &typed) {
    const bool stored = replaceText(setting, typed);
    refresh();
    return stored ? kvEditApplied : kvEditRefused;
  };
  return row;
}

kvTopicRow sizeRow(int label, int32_t *setting, int minimum, int maximum) {
  return kvIntegerRow(kvText(label), *setting, minimum, maximum, [setting](int v) { *setting = v; }, refresh);
}

}  // namespace

ObjectHeader *kvBuildDistributionTopic(kvTopic &topic, const kvChoiceLists &) {
  // Shown by the distribution toggle while another tool is current, the
  // topic stays after every change: the change cycle leaves action 11.
  topic.restoreAction = 11;
  auto &rows = topic.rows;
  rows.push_back(textRow(821, &vlDefaultDistributionTitle));
  rows.push_back(textRow(790, &vlDefaultDistributionSource));
  rows.push_back(sizeRow(837, &vlDefaultDistributionWidth, 10, 100));
  rows.push_back(sizeRow(688, &vlDefaultDistributionHeight, 50, 1000));
  rows.push_back(sizeRow(758, &vlDefaultDistributionRadius, 50, 1000));
  rows.push_back(sizeRow(727, &vlDefaultDistributionOffset, 0, 10));

  // The integer row supplies the storing and the refresh; the lines below only turn it into a
  // chooser whose entries are the style numbers themselves.
  kvTopicRow style = sizeRow(799, &vlDefaultDistributionStyle, INT32_MIN, INT32_MAX);
  style.kind = kvCellKind::IconChoice;
  auto styles = std::make_shared<std::vector<std::wstring>>();
  for (int i = 0; i < kvDistributionStyleCount; i++) styles->push_back(kvFormatInteger(i));
  style.choices = styles;
  style.pictures = kvDistributionStylePicture;
  style.height = 48;
  rows.push_back(style);

  kvTopicRow intervals;
  intervals.label = kvText(699);
  intervals.kind = kvCellKind::Text;
  intervals.value = wide(vlDefaultDistributionIntervals);
  intervals.apply = [](const std::wstring &typed) {
    const std::wstring text = kvStrip(typed);
    const int bounds = kvDistributionBounds(text);
    // Stored as typed, valid or not; only a valid text gets its labels.
    bool stored = replaceText(&vlDefaultDistributionIntervals, text);
    // The call stands before "&& stored" so that the tags are replaced even if storing the
    // intervals failed. "0-50-100" has 3 bounds and gets two tabs, one per interval; an invalid
    // text or a single bound gets empty tags.
    stored = replaceText(&vlDefaultDistributionIntervalTags,
                         bounds > 1 ? std::wstring((size_t)bounds - 1, L'\t') : std::wstring()) && stored;
    refresh();
    return stored ? kvEditApplied : kvEditRefused;
  };
  rows.push_back(intervals);

  const std::wstring tags = wide(vlDefaultDistributionIntervalTags);
  // Empty tags mean there are no intervals to label, so the topic ends with the interval row.
  if (tags.empty()) return nullptr;
  const std::vector<std::wstring> bounds = kvSplitKeepingEmpty(wide(vlDefaultDistributionIntervals), L'-');
  const std::vector<std::wstring> labels = kvSplitKeepingEmpty(tags, L'\t');
  const bool arabic = vlDefaultLanguage == 1;
  // One row per interval; every label is read back from the rows on a change.
  const size_t count = bounds.size() - 1;
  auto shown = std::make_shared<std::vector<std::wstring>>();
  // Missing labels become empty, and the empty piece after the final tab is dropped: "low\thigh\t"
  // splits into three pieces, but count is 2.
  for (size_t i = 0; i < count; i++) shown->push_back(i < labels.size() ? labels[i] : L"");
  for (size_t i = 0; i < count; i++) {
    kvTopicRow row;
    // Bounds 0 and 50 read "[0-50[", or "]0-50]" when the language is 1.
    row.label = (arabic ? L"]" : L"[") + bounds[i] + L"-" + bounds[i + 1] + (arabic ? L"]" : L"[");
    row.kind = kvCellKind::Text;
    row.value = (*shown)[i];
    row.apply = [shown, i](const std::wstring &typed) {
      std::wstring joined;
      // Each label is followed by a tab, the last one too, so the text is not empty even when all
      // labels are blank; otherwise the label rows would vanish at the next build. Changing the
      // second of "low" and "high" to "top" stores "low\ttop\t".
      for (size_t j = 0; j < shown->size(); j++) joined += (j == i ? kvStrip(typed) : kvStrip((*shown)[j])) + L"\t";
      const bool stored = replaceText(&vlDefaultDistributionIntervalTags, joined);
      refresh();
      return stored ? kvEditApplied : kvEditRefused;
    };
    rows.push_back(row);
  }
  return nullptr;
}
