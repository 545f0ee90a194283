// The form post to the office server page: HTTP/1.0 POST of a small
// url-encoded form over a plain TCP socket, the reply read until the server
// closes; the page GET of the information requests over the same exchange.
// Every exchange has an overall deadline besides the time-out of each socket
// operation. The record form and the information query percent-encode their
// values (vlEscapeValue). No wxWidgets here.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ObjectHeader;

// Size of the caller's reply buffer: at most vlReplySize - 1 bytes of reply
// and a NUL.
inline constexpr size_t vlReplySize = 0x200000;

// TCP port of the server (80). Tests point it at a server of their own.
extern int vlFormPostPort;
// Seconds every socket operation (connect, each write, each read) may wait
// (10). Tests shorten it.
extern int vlFormPostTimeout;
// Seconds a whole exchange may take, from the name lookup to the last byte of
// the reply (30): a server that sends a byte now and then, each within the
// time-out, still cannot hold the interface longer. Tests shorten it.
extern int vlFormPostDeadline;

// The request bytes: "POST path HTTP/1.0", Host, Content-type and
// Content-length (the body's UTF-8 byte count) headers, a blank line, the body.
// The path is written as in vlPageRequest.
std::string vlFormRequest(const char *host, const char *path, const std::string &body);

// How the reading of a reply ended.
enum class vlReplyEnd {
  Whole,     // the server closed the connection after the whole reply
  TooLarge,  // the buffer filled up and more came: the rest is cut
  Late,      // the exchange's deadline ended it
  BrokeOff,  // a read failed or waited vlFormPostTimeout s in vain, or the
             // server closed before the body reached its Content-Length
  Cancelled  // `cancel` was set
};

// One exchange with the server: its reply buffer and what happened. The
// exchange may run on a thread of its own; `cancel` and `received` are the
// only members another thread may touch meanwhile.
struct vlExchange {
  vlExchange();
  std::unique_ptr<char[]> reply;  // vlReplySize bytes (null when memory ran out)
  int result = 0;                 // see vlPostForm
  bool connected = false;         // the connection was made
  vlReplyEnd end = vlReplyEnd::Whole;
  std::atomic<bool> cancel{false};   // ends the exchange within a tenth of a second
  std::atomic<size_t> received{0};   // reply bytes received so far
};

// Sends the request bytes to port vlFormPostPort of `host` and reads the
// reply into `exchange` (see vlPostForm for the result and the failures).
// Calls no service of the window, so it may run on a worker thread.
int vlExchangeWith(vlExchange &exchange, const char *host, const std::string &request);

// Two bridge services of the server exchanges, defined by the application
// (reports/) and by the core tests' recording stand-in:
//
// Runs `work` (an exchange, as vlExchangeWith) away from the interface
// thread and then `done` with the same exchange on the interface thread;
// meanwhile the window answers and the gauge moves. An exchange still under
// way when another starts is cancelled and its `done` never runs. Without a
// window both run at once, one after the other.
void kvExchangeWithServer(std::shared_ptr<vlExchange> exchange, std::function<void(vlExchange &)> work,
                          std::function<void(vlExchange &)> done);
// Shows the body of a server's reply (the text after its header end, UTF-8)
// as the report page and brings the page forward.
void kvShowServerReply(const char *reply);

// True when `reply` (`length` bytes) holds a header end and a Content-Length
// header (name in any case, value one decimal number) that announces more body
// bytes than follow the header end: the server closed before the end of its
// reply. A reply without the header, or with a value that is not a number,
// is taken as whole.
bool vlReplyFallsShort(const char *reply, size_t length);

// The status text that says how a finished exchange went, 0 when there is
// nothing to say: a reply was shown whole, or the server could not be reached
// (the caller's own message says that). With a reply: 1131 cut at the
// buffer's size, 1117 cut by the deadline, 1118 broken off. Without one:
// 1128 the server took the connection but sent nothing, 1129 what came had
// no page in it.
int vlExchangeText(const vlExchange &exchange);

// Posts `body` to http://host:vlFormPostPort/path. The reply is read until the
// server closes, a read fails or waits vlFormPostTimeout s in vain, the buffer
// is full or the exchange reaches vlFormPostDeadline; `reply` then holds what
// came, NUL-terminated, cut at vlReplySize - 1 bytes. A reply cut short shows
// its status text (vlExchangeText). Runs on the calling thread: the interface
// goes through kvExchangeWithServer instead.
// Returns 1 when the whole request was written and what came holds a header
// end ("\r\n\r\n"). Returns 0 otherwise (name not found after a few tries,
// no IPv4 address, socket, connection, a short write, nothing or no header
// end received), with a message on standard error.
int vlPostForm(const char *host, const char *path, const std::string &body, char *reply);

// The request bytes of a page: "GET path HTTP/1.0", Host, Content-type
// (text/html; charset=utf-8) and User-agent (Kettam) headers, a blank line.
// Control bytes, blanks and DEL in the path are percent-encoded, so that a
// link's address cannot break the request line or add a header.
std::string vlPageRequest(const char *host, const char *path);

// Gets http://host:vlFormPostPort/path (the path carries its query) through
// the same exchange as vlPostForm, with the same result and failures.
int vlGetPage(const char *host, const char *path, char *reply);

// A field value percent-encoded for a query or a form: every byte outside
// the unreserved letters, digits and - . _ ~ becomes %XX (UTF-8 byte by byte,
// "é" as %C3%A9), so no value can end a field or the request line.
std::string vlEscapeValue(const std::string &value);

// The information form of an element: __0 the character 1 and the current
// user's name, __1 0, __2 0, __3 the name of its group, __4 its first
// attribute value when it has two or more, __5 the interface language.
// Sized from the data.
std::string vlInformationForm(const ObjectHeader *element);

// A record line "key\tvalue" split at its first tab (no tab: all key; null:
// both empty).
std::pair<std::string, std::string> vlSplitRecordLine(const char *line);

// The record form of the document's record lines ("key\tvalue"): __0 as
// above, __1 0, __2 1, __3 and __4 the key and value of the first line, __5
// the language, then for each further line i the field _i with the value
// shown in row i of the property grid (`shown[i]`; the line's own value when
// the grid shows fewer rows). Every value is percent-encoded (vlEscapeValue).
std::string vlRecordForm(const std::vector<std::string> &shown);

// The body of a reply: the text after its first "\r\n\r\n" (the empty text
// when there is none).
const char *vlReplyBody(const char *reply);

// The information request without its message box: nothing (returns -1)
// while vlDefaultBrowser is 0; otherwise posts the element's form to
// vlDefaultServerIP and vlDefaultServerPage and, on success, stores the whole
// reply in vlDefaultReport and returns 1; 0 when the post failed, the report
// then unchanged.
int vlRequestObjectInformation(const ObjectHeader *element);
