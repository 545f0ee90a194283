#include "app/shell/form_post.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/object.h"
#include "model/report_buffer.h"
#include "model/settings.h"
#include "model/user.h"

int vlFormPostPort = 80;
int vlFormPostTimeout = 10;

namespace {

// Tries of a name lookup that fails for a passing reason (EAI_AGAIN).
constexpr int kLookupTries = 3;

// Waits until the socket is ready for `events`; false on a time-out or error.
bool ready(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, vlFormPostTimeout * 1000);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

bool connect_with_timeout(int fd, const sockaddr_in &address) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0) {
    if (errno != EINPROGRESS || !ready(fd, POLLOUT)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0) return false;
  }
  return true;
}

bool write_all(int fd, const std::string &bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (!ready(fd, POLLOUT)) return false;
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads until the server closes or the buffer is full (the rest of a longer
// reply is cut); false on a failed read or a time-out.
bool read_reply(int fd, char *reply) {
  size_t received = 0;
  while (received < vlReplySize - 1) {
    if (!ready(fd, POLLIN)) return false;
    ssize_t n = recv(fd, reply + received, vlReplySize - 1 - received, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return false;
    if (n == 0) break;
    received += static_cast<size_t>(n);
    reply[received] = 0;
  }
  return true;
}

struct Socket {
  int fd;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::string vlFormRequest(const char *host, const char *path, const std::string &body) {
  return std::string("POST ") + path + " HTTP/1.0\r\nHost: " + host +
         "\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

namespace {

// Sends the request bytes to port vlFormPostPort of `host` and reads the
// reply (see vlPostForm).
int exchange(const char *host, const std::string &request, char *reply) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo *found = nullptr;
  int status = EAI_AGAIN;
  for (int i = 0; i < kLookupTries && status == EAI_AGAIN; i++) status = getaddrinfo(host, nullptr, &hints, &found);
  if (status != 0) {
    std::fprintf(stderr, " gethostbyname error for host: %s: %s", host, gai_strerror(status));
    return 0;
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo *)> entries(found, freeaddrinfo);
  if (!found || found->ai_family != AF_INET || !found->ai_addr) {
    std::fputs("Error call inet_ntop \n", stderr);
    return 0;
  }
  sockaddr_in address;
  std::memcpy(&address, found->ai_addr, sizeof address);
  address.sin_port = htons(static_cast<uint16_t>(vlFormPostPort));

  Socket socket_{socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  if (socket_.fd < 0) {
    std::fputs("Can't create TCP socket", stderr);
    return 0;
  }
  if (!connect_with_timeout(socket_.fd, address)) {
    std::fputs("Could not connect", stderr);
    return 0;
  }
  if (!write_all(socket_.fd, request)) {
    std::fputs("Could not send the request", stderr);
    return 0;
  }
  reply[0] = 0;
  if (!read_reply(socket_.fd, reply)) {
    std::fputs("No complete reply", stderr);
    return 0;
  }
  if (!std::strstr(reply, "\r\n\r\n")) {
    std::fputs("Reply without a header end", stderr);
    return 0;
  }
  return 1;
}

}  // namespace

int vlPostForm(const char *host, const char *path, const std::string &body, char *reply) {
  return exchange(host, vlFormRequest(host, path, body), reply);
}

std::string vlPageRequest(const char *host, const char *path) {
  return std::string("GET ") + path + " HTTP/1.0\r\nHost: " + host +
         "\r\nContent-type: text/html; charset=utf-8\r\nUser-agent: Kettam\r\n\r\n";
}

int vlGetPage(const char *host, const char *path, char *reply) {
  return exchange(host, vlPageRequest(host, path), reply);
}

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
  std::string user = vlVelor && vlVelor->currentUser ? vlVelor->currentUser->name : "";
  std::string group = element && element->group ? element->group->name : "";
  std::string value;
  if (element && element->attributes && element->attributes->count >= 2 && element->attributes->first->item)
    value = static_cast<const char *>(element->attributes->first->item);
  return "__0=1" + user + "&__1=0&__2=0&__3=" + group + "&__4=" + value + "&__5=" +
         std::to_string(vlDefaultLanguage);
}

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
  size_t i = 1;
  for (ListNode *n = lines && lines->first ? lines->first->next : nullptr; n; n = n->next, i++) {
    std::string value = i < shown.size() ? shown[i] : n->item ? vlSplitRecordLine(static_cast<const char *>(n->item)).second : "";
    form += "&_" + std::to_string(i) + "=" + vlEscapeValue(value);
  }
  return form;
}

const char *vlReplyBody(const char *reply) {
  const char *end = std::strstr(reply, "\r\n\r\n");
  return end ? end + 4 : "";
}

int vlRequestObjectInformation(const ObjectHeader *element) {
  if (vlDefaultBrowser == 0) return -1;
  std::unique_ptr<char[]> reply(new (std::nothrow) char[vlReplySize]);
  if (!reply) return 0;
  reply[0] = 0;
  if (!vlPostForm(vlDefaultServerIP, vlDefaultServerPage, vlInformationForm(element), reply.get())) return 0;
  return vlReplaceReport(reply.get(), std::strlen(reply.get()));
}
