/*
 * Posts forms and fetches pages as HTTP/1.0 over a plain IPv4 socket, reading the reply into a
 * fixed buffer until the server closes. A request builder makes the bytes, vlExchangeWith then
 * looks up the host, connects, writes and reads in that order under one Clocked, and what happened
 * stays in the vlExchange, from which vlExchangeText picks a status number. vlPostForm and
 * vlGetPage run this synchronously and copy the reply out, and vlRequestObjectInformation stores
 * such a reply as the report. The remaining functions build form bodies from the document and take
 * record lines and replies apart.
 */
#include "app/shell/form_post.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <memory>
#include <thread>

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/object.h"
#include "model/report_buffer.h"
#include "model/settings.h"
#include "model/user.h"

int vlFormPostPort = 80;
int vlFormPostTimeout = 10;
// Read once, when an exchange builds its Clocked, whereas vlFormPostTimeout is read anew at each
// wait.
int vlFormPostDeadline = 30;

namespace {

using Clock = std::chrono::steady_clock;

// Tries of a name lookup that fails for a passing reason (EAI_AGAIN), and the
// pause between them.
constexpr int kLookupTries = 3;
// With three tries there are at most two pauses, so they take up to 10 s of the exchange's
// deadline.
constexpr int kLookupPauseMs = 5000;

// How a wait on the socket ended.
enum Wait { kReady, kIdle, kLate, kFailed, kCancelled };

// Longest single poll: a cancelled exchange ends within it.
constexpr int kSliceMs = 100;

// One exchange's clock: every wait is bounded by the time-out and by what is
// left before the deadline, and ends early when the exchange is cancelled.
struct Clocked {
  vlExchange &x;
  // Starts running when Clocked{x} is built, before the name lookup, so lookup, connection,
  // writing and reading share one allowance.
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(vlFormPostDeadline);
  // writeAll returns just true or false; this flag lets vlExchangeWith tell Late from BrokeOff
  // afterwards.
  bool late = false;  // the deadline ended a wait

  // Whole milliseconds, cut toward zero, and negative once the deadline has passed; wait treats 0
  // and below as late.
  long long leftMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  }

  // Sleeps `ms` in slices; false when cancelled meanwhile.
  bool pause(long long ms) {
    // Looks at `cancel` between slices, so a pause of 5000 ms wakes about 50 times. The deadline
    // is not looked at here: the caller checks beforehand that more than the pause is left.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      if (x.cancel.load()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(kSliceMs, ms)));
    }
    return !x.cancel.load();
  }

  // Waits until the socket is ready for `events`.
  Wait wait(int fd, short events) {
    // The idle limit starts afresh at each call, while the deadline is common to all calls. With a
    // time-out of 0 or less the wait ends as kIdle without polling.
    const Clock::time_point idle = Clock::now() + std::chrono::seconds(std::max(0, vlFormPostTimeout));
    for (;;) {
      if (x.cancel.load()) return kCancelled;
      const long long left = leftMs();
      // Tested before the idle limit, so when both have run out the wait counts as late, not as
      // idle.
      if (left <= 0) {
        late = true;
        return kLate;
      }
      const long long idleLeft =
          std::chrono::duration_cast<std::chrono::milliseconds>(idle - Clock::now()).count();
      if (idleLeft <= 0) return kIdle;
      pollfd p{fd, events, 0};
      // The shortest of the three limits wins: with 10000 ms idle and 30000 ms overall left, it
      // polls for 100 ms. A poll that returns 0 has only used up its slice, and the loop goes
      // round to test `cancel` and both limits again.
      const int n = poll(&p, 1, static_cast<int>(std::min({idleLeft, left, (long long)kSliceMs})));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return kFailed;
      // An error or hang-up on the socket also counts as ready; the send, recv or getsockopt that
      // follows reports it.
      if (n > 0) return kReady;
    }
  }

  // The socket is made non-blocking so that the system's own connect time-out cannot outlast
  // wait's limits. It stays so, which is why writeAll and readReply must cope with EAGAIN.
  bool connect(int fd, const sockaddr_in &address) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0) {
      if (errno != EINPROGRESS || wait(fd, POLLOUT) != kReady) return false;
      // Becoming writable only says that the attempt is over; SO_ERROR tells whether it succeeded,
      // for instance 0 for a connection and ECONNREFUSED for a refusal.
      int error = 0;
      socklen_t length = sizeof error;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0) return false;
    }
    return true;
  }

  // send may take only part of the bytes: if it takes 4 of 10, the next round sends 6 from offset
  // 4. False covers a failure, a time-out, the deadline and a cancel alike.
  bool writeAll(int fd, const std::string &bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      if (wait(fd, POLLOUT) != kReady) return false;
      // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE,
      // which by default ends the process.
      ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // Reads until the server closes (Whole) or the buffer is full; then one
  // more byte tells a reply that fits exactly (Whole) from a longer one
  // (TooLarge, the rest cut). A failed or idle read (BrokeOff), the deadline
  // (Late) or a cancel end the reading too; what came until then stays in
  // the reply.
  vlReplyEnd readReply(int fd) {
    char *reply = x.reply.get();
    size_t received = 0;
    reply[0] = 0;
    for (;;) {
      const Wait w = wait(fd, POLLIN);
      if (w == kCancelled) return vlReplyEnd::Cancelled;
      if (w == kLate) return vlReplyEnd::Late;
      if (w != kReady) return vlReplyEnd::BrokeOff;
      char extra;
      // Full at 2097151 bytes, since the last of the 2097152 is kept for the NUL. From then on one
      // byte is read into `extra`, because a recv of length 0 would return 0 and look like the
      // server's close.
      const bool full = received >= vlReplySize - 1;
      ssize_t n = full ? recv(fd, &extra, 1, 0) : recv(fd, reply + received, vlReplySize - 1 - received, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n < 0) return vlReplyEnd::BrokeOff;
      if (n == 0) return vlReplyEnd::Whole;
      if (full) return vlReplyEnd::TooLarge;
      received += static_cast<size_t>(n);
      // Ended after each piece, so the buffer is a proper string whichever way the loop is left.
      reply[received] = 0;
      x.received.store(received);
    }
  }
};

// Owns the descriptor and closes it on each return path of vlExchangeWith; a negative one, from a
// failed socket call, is left alone.
struct Socket {
  int fd;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

// The path as it goes on the request line: control bytes, blanks and DEL
// percent-encoded, every other byte as it is.
std::string requestPath(const char *path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Bytes are taken as unsigned, so those from 0x80 up neither compare as negative nor index
  // outside `hex`. A "%" passes unchanged, which keeps an encoded path from being encoded twice:
  // "a b%20c" becomes "a%20b%20c".
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(path); *p; p++) {
    if (*p <= 0x20 || *p == 0x7F) {
      out += '%';
      out += hex[*p >> 4];
      out += hex[*p & 15];
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out;
}

}  // namespace

std::string vlFormRequest(const char *host, const char *path, const std::string &body) {
  return std::string("POST ") + requestPath(path) + " HTTP/1.0\r\nHost: " + host +
         "\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// A failed allocation leaves `reply` null instead of throwing, and vlExchangeWith tests for it.
// Only the first byte is set; the rest stays uninitialised until it is read into.
vlExchange::vlExchange() : reply(new (std::nothrow) char[vlReplySize]) {
  if (reply) reply[0] = 0;
}

// Resets the outcome fields of an earlier run but not `cancel`: one set before the start still
// ends the exchange, at its first wait.
int vlExchangeWith(vlExchange &x, const char *host, const std::string &request) {
  x.result = 0;
  x.connected = false;
  x.end = vlReplyEnd::Whole;
  x.received = 0;
  if (!x.reply) {
    std::fputs("Not enough memory for the reply", stderr);
    return 0;
  }
  Clocked clock{x};
  char *reply = x.reply.get();
  reply[0] = 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo *found = nullptr;
  int status = getaddrinfo(host, nullptr, &hints, &found);
  // Only EAI_AGAIN is worth another try, and only while more time is left than the pause takes.
  // Leaving during a pause frees nothing, because a failed lookup has given no list.
  for (int i = 1; i < kLookupTries && status == EAI_AGAIN && clock.leftMs() > kLookupPauseMs; i++) {
    if (!clock.pause(kLookupPauseMs)) return 0;
    status = getaddrinfo(host, nullptr, &hints, &found);
  }
  if (status != 0) {
    std::fprintf(stderr, " gethostbyname error for host: %s: %s", host, gai_strerror(status));
    return 0;
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo *)> entries(found, freeaddrinfo);
  if (!found || found->ai_family != AF_INET || !found->ai_addr) {
    std::fputs("Error call inet_ntop \n", stderr);
    return 0;
  }
  // A copy, because the lookup was given no service and so leaves the port open. Only the first
  // address found is tried.
  sockaddr_in address;
  std::memcpy(&address, found->ai_addr, sizeof address);
  address.sin_port = htons(static_cast<uint16_t>(vlFormPostPort));

  Socket socket_{socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  if (socket_.fd < 0) {
    std::fputs("Can't create TCP socket", stderr);
    return 0;
  }
  if (!clock.connect(socket_.fd, address)) {
    std::fputs("Could not connect", stderr);
    return 0;
  }
  // Set before the request is written, so that vlExchangeText can tell a server that was reached
  // from one that was not.
  x.connected = true;
  if (!clock.writeAll(socket_.fd, request)) {
    // Nothing was read: the server took the connection and no request.
    x.end = clock.late ? vlReplyEnd::Late : vlReplyEnd::BrokeOff;
    std::fputs("Could not send the request", stderr);
    return 0;
  }
  x.end = clock.readReply(socket_.fd);
  // A close before the length the reply announced is a reply cut short, as a
  // reset there is, not a whole one.
  if (x.end == vlReplyEnd::Whole && vlReplyFallsShort(reply, std::strlen(reply))) x.end = vlReplyEnd::BrokeOff;
  // A late, broken or oversized reply goes on to the header test below and can still give result
  // 1; `end` then carries the reason. Only a cancel returns at once.
  switch (x.end) {
    case vlReplyEnd::Late: std::fputs("The reply took longer than the deadline", stderr); break;
    case vlReplyEnd::BrokeOff: std::fputs("The reply broke off", stderr); break;
    case vlReplyEnd::TooLarge: std::fputs("The reply is larger than the buffer; the rest is cut", stderr); break;
    case vlReplyEnd::Cancelled: return 0;
    case vlReplyEnd::Whole: break;
  }
  // The header end is all that result 1 asks for. The server's status code is not looked at, so an
  // error page counts as a reply too.
  if (!std::strstr(reply, "\r\n\r\n")) {
    std::fputs("Reply without a header end", stderr);
    return 0;
  }
  x.result = 1;
  return 1;
}

bool vlReplyFallsShort(const char *reply, size_t length) {
  const char *end = static_cast<const char *>(memmem(reply, length, "\r\n\r\n", 4));
  if (!end) return false;
  // Bytes after the header end: with 120 received and the header end at offset 96, the header
  // takes 100 and the body 20.
  const size_t body = length - static_cast<size_t>(end + 4 - reply);
  // The header lines after the status line, each ended by CR LF.
  static const char name[] = "content-length:";
  // `line` stands on the CR LF before the field looked at, which skips the status line. The CR LF
  // that opens the header end is `end` itself and stops the loop after the last field.
  for (const char *line = std::strstr(reply, "\r\n"); line && line < end; line = std::strstr(line + 2, "\r\n")) {
    const char *field = line + 2;
    // The colon is part of the 15 characters compared, so a longer field name that merely starts
    // the same does not match.
    if (strncasecmp(field, name, sizeof name - 1) != 0) continue;
    const char *digit = field + sizeof name - 1;
    while (*digit == ' ' || *digit == '\t') digit++;
    unsigned long long announced = 0;
    bool any = false;
    for (; *digit >= '0' && *digit <= '9'; digit++, any = true) {
      // Leaves room for the step below: up to this limit, ten times the value plus 9 still fits in
      // 64 bits.
      if (announced > (~0ULL - 9) / 10) return false;  // beyond any reply: not a length
      announced = announced * 10 + static_cast<unsigned>(*digit - '0');
    }
    while (*digit == ' ' || *digit == '\t') digit++;
    // A value that is not one number says nothing.
    if (!any || (digit[0] != '\r' || digit[1] != '\n')) return false;
    // The first Content-Length line decides. 7 bytes against 10 announced fall short; as many as
    // announced, or more, do not.
    return body < announced;
  }
  return false;
}

int vlExchangeText(const vlExchange &x) {
  if (x.result) {
    switch (x.end) {
      case vlReplyEnd::TooLarge: return 1131;
      case vlReplyEnd::Late: return 1117;
      case vlReplyEnd::BrokeOff: return 1118;
      default: return 0;
    }
  }
  if (!x.connected || x.end == vlReplyEnd::Cancelled) return 0;
  // Forty bytes without a header end give 1129, none at all 1128.
  return x.received.load() == 0 ? 1128 : 1129;
}

namespace {

// The synchronous exchange of vlPostForm and vlGetPage: the reply copied to
// the caller's buffer, the status shown.
int exchange(const char *host, const std::string &request, char *reply) {
  vlExchange x;
  const int result = vlExchangeWith(x, host, request);
  // Copied after a failure too, so the caller sees whatever came. The caller's buffer must hold
  // vlReplySize bytes, since the reply with its NUL can fill it.
  if (x.reply) std::memcpy(reply, x.reply.get(), std::strlen(x.reply.get()) + 1);
  else reply[0] = 0;
  if (const int text = vlExchangeText(x)) kvShowStatus(text, "");
  return result;
}

}  // namespace

int vlPostForm(const char *host, const char *path, const std::string &body, char *reply) {
  return exchange(host, vlFormRequest(host, path, body), reply);
}

std::string vlPageRequest(const char *host, const char *path) {
  return std::string("GET ") + requestPath(path) + " HTTP/1.0\r\nHost: " + host +
         "\r\nContent-type: text/html; charset=utf-8\r\nUser-agent: Kettam\r\n\r\n";
}

int vlGetPage(const char *host, const char *path, char *reply) {
  return exchange(host, vlPageRequest(host, path), reply);
}

// "a b&c" becomes "a%20b%26c". A plus becomes %2B, which matters because form decoding reads a
// bare plus as a blank.
std::string vlEscapeValue(const std::string &value) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (!unreserved) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string vlInformationForm(const ObjectHeader *element) {
  // A missing user, element, group or attribute leaves its field empty, but the six fields are all
  // still written.
  std::string user = vlVelor && vlVelor->currentUser ? vlVelor->currentUser->name : "";
  std::string group = element && element->group ? element->group->name : "";
  std::string value;
  if (element && element->attributes && element->attributes->count >= 2 && element->attributes->first->item)
    value = static_cast<const char *>(element->attributes->first->item);
  return "__0=1" + user + "&__1=0&__2=0&__3=" + group + "&__4=" + value + "&__5=" +
         std::to_string(vlDefaultLanguage);
}

// Later tabs stay in the value: "a\tb\tc" gives "a" and "b\tc".
std::pair<std::string, std::string> vlSplitRecordLine(const char *line) {
  if (!line) return {};
  const char *tab = std::strchr(line, '\t');
  if (!tab) return {line, ""};
  return {std::string(line, tab), std::string(tab + 1)};
}

std::string vlRecordForm(const std::vector<std::string> &shown) {
  std::string user = vlVelor && vlVelor->currentUser ? vlVelor->currentUser->name : "";
  const List *lines = vlVelor ? vlVelor->recordLines : nullptr;
  std::pair<std::string, std::string> first;
  if (lines && lines->first && lines->first->item) first = vlSplitRecordLine(static_cast<const char *>(lines->first->item));
  std::string form = "__0=1" + vlEscapeValue(user) + "&__1=0&__2=1&__3=" + vlEscapeValue(first.first) +
                     "&__4=" + vlEscapeValue(first.second) + "&__5=" + std::to_string(vlDefaultLanguage);
  // Line i belongs to grid row i. The first line, row 0, has already gone into __3 and __4, so
  // counting starts at 1.
  size_t i = 1;
  for (ListNode *n = lines && lines->first ? lines->first->next : nullptr; n; n = n->next, i++) {
    // The grid's value wins over the stored one. With three lines and two rows shown, _1 takes
    // shown[1] and _2 the third line's own value; a null item gives an empty value.
    std::string value = i < shown.size() ? shown[i] : n->item ? vlSplitRecordLine(static_cast<const char *>(n->item)).second : "";
    form += "&_" + std::to_string(i) + "=" + vlEscapeValue(value);
  }
  return form;
}

// Points into `reply`, so it is valid only as long as that buffer is.
const char *vlReplyBody(const char *reply) {
  const char *end = std::strstr(reply, "\r\n\r\n");
  return end ? end + 4 : "";
}

int vlRequestObjectInformation(const ObjectHeader *element) {
  if (vlDefaultBrowser == 0) return -1;
  // On the heap because of its 2 MB; the vlExchange inside vlPostForm holds a second buffer of
  // that size meanwhile.
  std::unique_ptr<char[]> reply(new (std::nothrow) char[vlReplySize]);
  if (!reply) return 0;
  reply[0] = 0;
  if (!vlPostForm(vlDefaultServerIP, vlDefaultServerPage, vlInformationForm(element), reply.get())) return 0;
  return vlReplaceReport(reply.get(), std::strlen(reply.get()));
}
