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

// The end of an exchange that was not a reply to show: a status that says
// what the server did, or message `unreachable` when it could not be reached.
static void reportFailure(const vlExchange &x, int unreachable) {
  if (const int text = vlExchangeText(x)) kvShowStatus(text, "");
  else kvShowServerState(unreachable);
}

// Shows a reply's body, and a status when the reply was cut short.
static void showReply(const vlExchange &x) {
  kvShowServerReply(x.reply.get());
  if (const int text = vlExchangeText(x)) kvShowStatus(text, "");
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
      const std::string host = fixedText(vlDefaultServerIP);
      const std::string path = kvInformationPath(fixedText(vlDefaultServerPage).c_str(),
                                                 kvWideToUtf8String(kvStrip(typed)));
      const std::string request = vlPageRequest(host.c_str(), path.c_str());
      // The page is shown, not stored: the report buffer keeps the report.
      // A failed exchange (no name after a few tries, a refused connection,
      // a silent server, a reply without a header end) never shows as an
      // empty page.
      kvExchangeWithServer(
          std::make_shared<vlExchange>(), [host, request](vlExchange &x) { vlExchangeWith(x, host.c_str(), request); },
          [](vlExchange &x) {
            if (x.result) showReply(x);
            else reportFailure(x, 29);
          });
      return kvEditApplied;
    };
    topic.rows.push_back(row);
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return nullptr;
}

namespace {

// The record line after the first numbered r, or null.
ListNode *recordLine(int r) {
  Document *d = vlVelor;
  int i = 1;
  for (ListNode *n = d && d->recordLines && d->recordLines->first ? d->recordLines->first->next : nullptr; n;
       n = n->next, i++)
    if (i == r) return n;
  return nullptr;
}

// The record edit of grid row r: the whole form goes to the server page;
// when the server has answered, the line after the first numbered r becomes
// "_r\tvalue", the whole reply the report and its body the shown page.
kvEditResult applyRecord(int r, const std::wstring &typed) {
  Document *d = vlVelor;
  if (!d || !d->recordLines || !recordLine(r)) return kvEditIgnored;
  const std::string value = kvWideToUtf8String(kvStrip(typed));
  // The values the grid shows: the lines' own values with the edited one.
  std::vector<std::string> shown(1);
  int i = 1;
  for (ListNode *n = d->recordLines->first->next; n; n = n->next, i++)
    shown.push_back(i == r ? value : vlSplitRecordLine(static_cast<const char *>(n->item)).second);
  const std::string host = fixedText(vlDefaultServerIP), page = fixedText(vlDefaultServerPage);
  const std::string request = vlFormRequest(host.c_str(), page.c_str(), vlRecordForm(shown));
  kvExchangeWithServer(
      std::make_shared<vlExchange>(), [host, request](vlExchange &x) { vlExchangeWith(x, host.c_str(), request); },
      [r, value](vlExchange &x) {
        // The form did not reach the server: the grid shows the lines as before.
        if (!x.result) {
          reportFailure(x, 8);
          return;
        }
        // The rewritten line is sized from its text; the lines may have been
        // replaced meanwhile, and then there is none to rewrite.
        const std::string line = "_" + std::to_string(r) + "\t" + value;
        if (ListNode *edited = recordLine(r)) {
          if (char *copy = static_cast<char *>(mmAllocate(line.size() + 1))) {
            std::memcpy(copy, line.c_str(), line.size() + 1);
            mmRelease(edited->item);
            edited->item = copy;
          }
        }
        kvStoreReply(x.reply.get(), std::strlen(x.reply.get()));
        showReply(x);
        if (vlVelor && vlVelor->parameterTopic == 56) kvUpdateParameters();
      });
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
