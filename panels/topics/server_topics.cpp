// The information and record topics: the grid as a form of the server page.
#include "panels/topics/server_topics.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/bridge.h"
#include "app/shell/form_post.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/report_buffer.h"
#include "model/settings.h"
#include "model/text_conversion.h"
#include "panels/topics/topic.h"

namespace {

std::wstring wideOf(const std::string &utf8) {
  std::wstring out;
  kvUtf8ToWide(utf8.c_str(), out);
  return out;
}

// The text of a 256-byte setting field (cut at its size when unterminated).
std::string fixedText(const char *field) { return std::string(field, strnlen(field, vlSettingTextSize)); }

}  // namespace

std::string kvInformationPath(const char *page, const std::string &value) {
  return std::string(page) + "?_0=" + std::to_string(1001) + "&_2=" + std::to_string(vlDefaultLanguage) +
         "&_3=" + vlEscapeValue(value);
}

int kvStoreReply(const char *text, size_t length) {
  if (length > static_cast<size_t>(vlReportSize) - 1) length = vlReportSize - 1;
  return vlReplaceReport(text, length);
}

ObjectHeader *kvBuildInformationTopic(kvTopic &topic, const kvChoiceLists &) {
  const std::string fields = fixedText(vlDefaultServerFields);
  if (fields.empty()) return nullptr;
  size_t start = 0;
  for (;;) {
    const size_t dash = fields.find('-', start);
    kvTopicRow row;
    row.label = wideOf(fields.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    row.kind = kvCellKind::Empty;
    row.apply = [](const std::wstring &typed) {
      kvShowServerState(-1);
      std::unique_ptr<char[]> reply(new (std::nothrow) char[vlReplySize]);
      if (!reply) {
        kvShowServerState(29);
        return kvEditRefused;
      }
      reply[0] = 0;
      const std::string host = fixedText(vlDefaultServerIP);
      const std::string path = kvInformationPath(fixedText(vlDefaultServerPage).c_str(),
                                                 kvWideToUtf8String(kvStrip(typed)));
      // A failed exchange (no name after a few tries, a refused connection, a
      // time-out, a reply without a header end) never shows as an empty page.
      if (!vlGetPage(host.c_str(), path.c_str(), reply.get())) {
        kvShowServerState(29);
        return kvEditRefused;
      }
      const char *body = vlReplyBody(reply.get());
      kvStoreReply(body, std::strlen(body));
      kvShowServerState(0);
      return kvEditApplied;
    };
    topic.rows.push_back(row);
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return nullptr;
}

namespace {

// The record edit of grid row r: the line after the first numbered r becomes
// "_r\tvalue"; the whole form goes to the server page.
kvEditResult applyRecord(int r, const std::wstring &typed) {
  Document *d = vlVelor;
  if (!d || !d->recordLines) return kvEditIgnored;
  const std::string value = kvWideToUtf8String(kvStrip(typed));
  // The values the grid shows: the lines' own values with the edited one.
  std::vector<std::string> shown(1);
  ListNode *edited = nullptr;
  int i = 1;
  for (ListNode *n = d->recordLines->first ? d->recordLines->first->next : nullptr; n; n = n->next, i++) {
    if (i == r) edited = n;
    shown.push_back(i == r ? value : vlSplitRecordLine(static_cast<const char *>(n->item)).second);
  }
  if (!edited) return kvEditIgnored;
  // The rewritten line is sized from its text.
  const std::string line = "_" + std::to_string(r) + "\t" + value;
  char *copy = static_cast<char *>(mmAllocate(line.size() + 1));
  if (!copy) return kvEditRefused;
  std::memcpy(copy, line.c_str(), line.size() + 1);
  std::unique_ptr<char[]> reply(new (std::nothrow) char[vlReplySize]);
  if (!reply) {
    mmRelease(copy);
    return kvEditRefused;
  }
  reply[0] = 0;
  void *old = edited->item;
  edited->item = copy;
  const std::string host = fixedText(vlDefaultServerIP), page = fixedText(vlDefaultServerPage);
  if (!vlPostForm(host.c_str(), page.c_str(), vlRecordForm(shown), reply.get())) {
    // The form did not reach the server: the grid shows the lines as before.
    edited->item = old;
    mmRelease(copy);
    kvShowServerState(8);
    return kvEditRefused;
  }
  mmRelease(old);
  kvStoreReply(reply.get(), std::strlen(reply.get()));
  kvShowServerState(0);
  return kvEditApplied;
}

}  // namespace

ObjectHeader *kvBuildRecordTopic(kvTopic &topic, const kvChoiceLists &) {
  const Document *d = vlVelor;
  if (!d || !d->recordLines || !d->recordLines->first) return nullptr;
  int i = 1;
  for (ListNode *n = d->recordLines->first->next; n; n = n->next, i++) {
    const auto line = vlSplitRecordLine(static_cast<const char *>(n->item));
    kvTopicRow row;
    row.label = wideOf(line.first);
    row.kind = kvCellKind::Text;
    row.value = wideOf(line.second);
    row.apply = [i](const std::wstring &typed) { return applyRecord(i, typed); };
    topic.rows.push_back(row);
  }
  return nullptr;
}
