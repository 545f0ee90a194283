// The form post against a real server page on loopback (a small Python
// server started by the test): the exact request bytes, the reply stored
// whole, and the failures (no answer within the time-out, a refused
// connection, a reply without a header end, an unknown host).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/form_post.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/group.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/user.h"
#include "model/wall.h"
#include "panels/topics/server_topics.h"
#include "panels/topics/topic.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

class FormPost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/kv_form_XXXXXX";
    directory = mkdtemp(pattern);
    std::string command = "python3 " KV_TEST_DATA "/form_server.py " + directory + "/request";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = fork();
    if (server == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The port, one line; the pipe is closed only after the whole line.
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    port = std::atoi(line.c_str());
    ASSERT_GT(port, 0) << "the test server did not start";
  }
  static void TearDownTestSuite() {
    if (server > 0) kill(server, SIGTERM);
    std::system(("rm -rf " + directory).c_str());
  }
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
    vlFormPostPort = port;
    vlFormPostTimeout = 2;
    reply.reset(new char[vlReplySize]);
    reply[0] = 0;
  }
  void TearDown() override {
    vlFormPostPort = 80;
    vlFormPostTimeout = 10;
    vlFormPostDeadline = 30;
    vlDestroyDocument();
  }
  // The request bytes the server recorded for its n-th connection.
  static std::string request(int n) {
    std::ifstream in(directory + "/request." + std::to_string(n), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static int connections;
  // A loopback port nobody listens on (0 when none could be had).
  static int unusedPort() {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    close(probe);
    return port;
  }

  static std::string directory;
  static pid_t server;
  static int port;
  std::unique_ptr<char[]> reply;
};
std::string FormPost::directory;
pid_t FormPost::server = -1;
int FormPost::port = 0;
int FormPost::connections = 0;

TEST_F(FormPost, ExactRequestAndWholeReply) {
  std::string body = "__0=1سامي&__1=0";
  ASSERT_EQ(vlPostForm("127.0.0.1", "/page", body, reply.get()), 1);
  EXPECT_EQ(request(connections++),
            "POST /page HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-type: application/x-www-form-urlencoded\r\n"
            "Content-length: 19\r\n\r\n__0=1سامي&__1=0");
  std::string text = reply.get();
  EXPECT_EQ(text.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\n\r\n<html><body>Wall جدار "), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 14), "</body></html>");
  EXPECT_EQ(std::string(vlReplyBody(reply.get())).rfind("<html>", 0), 0u);
}

TEST_F(FormPost, InformationRequestStoresTheReply) {
  Wall *wall = vlNewWall();
  ASSERT_NE(wall, nullptr);
  vlRenameUser(vlVelor, vlVelor->currentUser, "Ann");
  std::strcpy(vlDefaultServerIP, "localhost");
  std::strcpy(vlDefaultServerPage, "/page");
  vlDefaultLanguage = 1;

  vlDefaultBrowser = 0;
  EXPECT_EQ(vlRequestObjectInformation(wall), -1);

  vlDefaultBrowser = 1;
  const std::string form = vlInformationForm(wall);
  EXPECT_EQ(form.rfind("__0=1Ann&__1=0&__2=0&__3=" + std::string(wall->group ? wall->group->name : "") + "&__4=", 0), 0u);
  EXPECT_EQ(vlRequestObjectInformation(wall), 1);
  std::string sent = request(connections++);
  EXPECT_NE(sent.find("Host: localhost\r\n"), std::string::npos);
  EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), form);
  EXPECT_NE(std::string(vlDefaultReport).find("Wall جدار"), std::string::npos);
  vlFreeWall(wall);
}

TEST_F(FormPost, FormFieldsAsTheServerReadsThem) {
  ObjectHeader bare;
  vlDefaultLanguage = 4;
  vlRenameUser(vlVelor, vlVelor->currentUser, "Ann");
  EXPECT_EQ(vlInformationForm(&bare), "__0=1Ann&__1=0&__2=0&__3=&__4=&__5=4");
  // One attribute value is not sent; with two the first is, in Arabic
  // letters of two bytes each, however long: the body is sized from the data.
  Group group{};
  std::strcpy(group.name, "Group");
  bare.group = &group;
  bare.attributes = mmNewList(mmCompareAddresses, nullptr);
  static char first[256], second[256] = "x";
  std::string name;
  for (int i = 0; i < 120; i++) name += "ج";
  std::strcpy(first, name.c_str());
  mmAppendItem(bare.attributes, first);
  EXPECT_EQ(vlInformationForm(&bare), "__0=1Ann&__1=0&__2=0&__3=Group&__4=&__5=4");
  mmAppendItem(bare.attributes, second);
  std::string form = vlInformationForm(&bare);
  EXPECT_EQ(form, "__0=1Ann&__1=0&__2=0&__3=Group&__4=" + name + "&__5=4");
  EXPECT_GT(form.size(), 256u);
  EXPECT_NE(vlFormRequest("h", "/p", form).find("Content-length: " + std::to_string(form.size()) + "\r\n"),
            std::string::npos);
  mmFreeList(bare.attributes);
}

TEST_F(FormPost, RecordForm) {
  vlRenameUser(vlVelor, vlVelor->currentUser, "Ann");
  vlDefaultLanguage = 2;
  EXPECT_EQ(vlRecordForm({}), "__0=1Ann&__1=0&__2=1&__3=&__4=&__5=2");
  for (const char *line : {"room\t12", "area\t30", "use\toffice"}) {
    char *copy = static_cast<char *>(mmAllocate(std::strlen(line) + 1));
    std::strcpy(copy, line);
    mmAppendItem(vlVelor->recordLines, copy);
  }
  EXPECT_EQ(vlRecordForm({"12", "31"}), "__0=1Ann&__1=0&__2=1&__3=room&__4=12&__5=2&_1=31&_2=office");
  // Every byte outside the unreserved letters, digits and - . _ ~ is
  // percent-encoded, in every field: UTF-8 byte by byte, separators, '+'.
  vlRenameUser(vlVelor, vlVelor->currentUser, "Zoë A&B");
  std::strcpy(static_cast<char *>(vlVelor->recordLines->first->item), "r=1	A+B");
  EXPECT_EQ(vlRecordForm({"", "café/1", "a-b.c_d~e"}),
            "__0=1Zo%C3%AB%20A%26B&__1=0&__2=1&__3=r%3D1&__4=A%2BB&__5=2&_1=caf%C3%A9%2F1&_2=a-b.c_d~e");
}

TEST_F(FormPost, Failures) {
  std::string before = vlDefaultReport;
  // A reply without a header end.
  EXPECT_EQ(vlPostForm("127.0.0.1", "/headless", "a=1", reply.get()), 0);
  connections++;
  // A server that keeps the socket open and never answers.
  EXPECT_EQ(vlPostForm("127.0.0.1", "/silent", "a=1", reply.get()), 0);
  connections++;
  // A refused connection: a port nobody listens on.
  vlFormPostPort = unusedPort();
  ASSERT_GT(vlFormPostPort, 0);
  EXPECT_EQ(vlPostForm("127.0.0.1", "/page", "a=1", reply.get()), 0);
  // A name that cannot be resolved.
  EXPECT_EQ(vlPostForm("no-such-host.invalid", "/page", "a=1", reply.get()), 0);
  // The information request leaves the report as it was.
  vlDefaultBrowser = 1;
  std::strcpy(vlDefaultServerIP, "127.0.0.1");
  EXPECT_EQ(vlRequestObjectInformation(nullptr), 0);
  EXPECT_EQ(before, vlDefaultReport);
}

// A reply cut short keeps what came, and the status says why: a reply larger
// than the buffer, a server that stops sending (each read may wait 2 s here)
// or one that sends a byte now and then, each within the time-out, until the
// exchange's deadline (3 s here). A server that takes the connection and
// answers nothing, or nothing that holds a page, is no reply, and says so.
TEST_F(FormPost, RepliesCutShortKeepWhatCame) {
  vlFormPostDeadline = 3;
  const struct {
    const char *path;
    int result;
    const char *body;  // what the kept body begins with
    vlReplyEnd end;
    int text;
  } cases[] = {
      {"/page", 1, "<html><body>Wall جدار ", vlReplyEnd::Whole, 0},
      {"/big", 1, "xxxx", vlReplyEnd::TooLarge, 1131},
      {"/stall", 1, "<html><body>Wall ج", vlReplyEnd::BrokeOff, 1118},
      {"/drip", 1, "d", vlReplyEnd::Late, 1117},
      {"/silent", 0, "", vlReplyEnd::BrokeOff, 1128},
      {"/headless", 0, "", vlReplyEnd::Whole, 1129},
      // A reply shorter than its Content-Length is cut whether the server
      // closes cleanly or resets; one that holds it all is whole.
      {"/cut", 1, "0123456789", vlReplyEnd::BrokeOff, 1118},
      {"/reset", 1, "0123456789", vlReplyEnd::BrokeOff, 1118},
      {"/sized", 1, "<html><body>sized</body></html>", vlReplyEnd::Whole, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    bridge().reset();
    vlExchange x;
    EXPECT_EQ(vlExchangeWith(x, "127.0.0.1", vlFormRequest("127.0.0.1", c.path, "a=1")), c.result);
    connections++;
    EXPECT_TRUE(x.connected);
    EXPECT_EQ(std::string(vlReplyBody(x.reply.get())).rfind(c.body, 0), 0u) << x.reply.get();
    EXPECT_EQ(x.end, c.end);
    EXPECT_EQ(vlExchangeText(x), c.text);
    EXPECT_EQ(x.received.load(), std::strlen(x.reply.get()));
    EXPECT_TRUE(bridge().statusTexts().empty()) << "the exchange itself shows nothing";
    // The synchronous post shows the same text.
    std::strcpy(reply.get(), "old");
    EXPECT_EQ(vlPostForm("127.0.0.1", c.path, "a=1", reply.get()), c.result);
    connections++;
    // The same bytes, as far as both came: how far a dripping reply comes
    // before the deadline depends on the machine's load.
    const size_t common = std::min(std::strlen(reply.get()), std::strlen(x.reply.get()));
    EXPECT_EQ(std::string(reply.get(), common), std::string(x.reply.get(), common));
    EXPECT_EQ(bridge().statusTexts(), c.text ? std::vector<int>{c.text} : std::vector<int>{});
  }
  // A reply larger than the buffer is cut at its size.
  vlExchange big;
  ASSERT_EQ(vlExchangeWith(big, "127.0.0.1", vlPageRequest("127.0.0.1", "/big")), 1);
  connections++;
  EXPECT_EQ(std::strlen(big.reply.get()), vlReplySize - 1);
  // The dripping page (200 bytes over a minute) was given up after a few.
  ASSERT_EQ(vlGetPage("127.0.0.1", "/drip", reply.get()), 1);
  connections++;
  const size_t kept = std::strlen(vlReplyBody(reply.get()));
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 200u);
  // A server that cannot be reached is no connection: the caller's message
  // says so, not a status.
  vlExchange refused;
  vlFormPostPort = unusedPort();
  EXPECT_EQ(vlExchangeWith(refused, "127.0.0.1", vlPageRequest("127.0.0.1", "/page")), 0);
  EXPECT_FALSE(refused.connected);
  EXPECT_EQ(vlExchangeText(refused), 0);
}

// What a reply's Content-Length says about the bytes that came: the name in
// any case, blanks around the value; no such header, or a value that is not
// one number, says nothing.
TEST(ReplyLength, FallsShortOnlyOfANumberItAnnounces) {
  const struct {
    const char *reply;
    bool cut;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\n0123456789", true},
      {"HTTP/1.0 200 OK\r\nServer: x\r\nCONTENT-LENGTH:\t100000 \r\n\r\n0123456789", true},
      {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n0123456789", false},
      {"HTTP/1.0 200 OK\r\n\r\n0123456789", false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 1e9\r\n\r\n0123456789", false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n01", false},
      {"HTTP/1.0 200 OK\r\nX-Content-Length: 100\r\n\r\n01", false},
      {"HTTP/1.0 200 OK\r\n\r\nContent-Length: 100\r\n\r\n", false},  // in the body
      {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n", false},              // no header end
  };
  for (const auto &c : cases) EXPECT_EQ(vlReplyFallsShort(c.reply, std::strlen(c.reply)), c.cut) << c.reply;
}

// An exchange cancelled from another thread ends at its next wait, long
// before its time-out, with nothing to show.
TEST_F(FormPost, CancelledExchangeEndsAtOnce) {
  vlFormPostTimeout = 30;
  vlExchange x;
  std::thread canceller([&x] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.cancel = true;
  });
  EXPECT_EQ(vlExchangeWith(x, "127.0.0.1", vlPageRequest("127.0.0.1", "/silent")), 0);
  connections++;
  canceller.join();
  EXPECT_TRUE(x.connected);
  EXPECT_EQ(x.end, vlReplyEnd::Cancelled);
  EXPECT_EQ(vlExchangeText(x), 0);
}

// A path cannot break the request line nor add a header.
TEST(FormRequest, PathIsKeptOnTheRequestLine) {
  EXPECT_EQ(vlPageRequest("h", "/a b\r\nX: y?q=é").substr(0, 38), "GET /a%20b%0D%0AX:%20y?q=é HTTP/1.0\r\n");
  EXPECT_EQ(vlFormRequest("h", "/p\tq", "").rfind("POST /p%09q HTTP/1.0\r\n", 0), 0u);
}

// ---- The information and record topics over the same server ------------------

// Record lines "key\tvalue" as the record primitive stores them.
void setRecordLines(std::initializer_list<const char *> lines) {
  mmClearList(vlVelor->recordLines);
  for (const char *line : lines) {
    char *copy = static_cast<char *>(mmAllocate(std::strlen(line) + 1));
    std::strcpy(copy, line);
    mmAppendItem(vlVelor->recordLines, copy);
  }
}

kvTopic topicOf(int32_t action) {
  vlVelor->currentAction = action;
  return kvBuildTopic();
}

std::vector<std::wstring> labels(const kvTopic &topic) {
  std::vector<std::wstring> out;
  for (const kvTopicRow &row : topic.rows) out.push_back(row.label);
  return out;
}

TEST_F(FormPost, ServerTopicRows) {
  const struct {
    const char *fields;
    std::vector<std::wstring> rows;
  } information[] = {
      {"", {}},
      {"Name-City", {L"Name", L"City"}},
      {"A--B-", {L"A", L"", L"B", L""}},
      {"-", {L"", L""}},
  };
  for (const auto &c : information) {
    std::strcpy(vlDefaultServerFields, c.fields);
    const kvTopic topic = topicOf(55);
    EXPECT_EQ(topic.number, 55);
    EXPECT_EQ(topic.title, kvText(189));
    EXPECT_EQ(labels(topic), c.rows) << c.fields;
    for (const kvTopicRow &row : topic.rows) {
      EXPECT_EQ(row.kind, kvCellKind::Empty);
      EXPECT_TRUE(row.value.empty());
    }
  }
  // The record topic: one row per line after the first.
  setRecordLines({});
  EXPECT_TRUE(topicOf(56).rows.empty());
  setRecordLines({"form\t7"});
  EXPECT_TRUE(topicOf(56).rows.empty());
  setRecordLines({"form\t7", "Name\tAnn", "Age\t30"});
  const kvTopic record = topicOf(56);
  EXPECT_EQ(record.number, 56);
  EXPECT_EQ(record.title, kvText(761));
  ASSERT_EQ(labels(record), (std::vector<std::wstring>{L"Name", L"Age"}));
  EXPECT_EQ(record.rows[0].value, L"Ann");
  EXPECT_EQ(record.rows[1].value, L"30");
  EXPECT_EQ(record.rows[1].kind, kvCellKind::Text);
  EXPECT_EQ(vlDefaultSelectValue, -1.0);
}

TEST_F(FormPost, InformationTopicGetsThePage) {
  std::strcpy(vlDefaultServerIP, "127.0.0.1");
  std::strcpy(vlDefaultServerPage, "/page");
  std::strcpy(vlDefaultServerFields, "Name-City");
  vlDefaultLanguage = 3;
  const std::string report = vlDefaultReport;
  kvTopic topic = topicOf(55);
  ASSERT_EQ(topic.rows.size(), 2u);
  EXPECT_EQ(topic.rows[1].apply(L"  Paris "), kvEditApplied);
  EXPECT_EQ(request(connections++),
            "GET /page?_0=1001&_2=3&_3=Paris HTTP/1.0\r\nHost: 127.0.0.1\r\n"
            "Content-type: text/html; charset=utf-8\r\nUser-agent: Kettam\r\n\r\n");
  // The banner, then the page: the reply is shown, not stored.
  EXPECT_EQ(bridge().serverStates, (std::vector<int>{-1}));
  ASSERT_EQ(bridge().serverReplies.size(), 1u);
  EXPECT_NE(bridge().serverReplies[0].find("\r\n\r\n<html><body>Wall جدار "), std::string::npos);
  EXPECT_EQ(std::string(vlDefaultReport), report);
  // A value cannot break the request line nor add a header.
  EXPECT_EQ(topic.rows[0].apply(L"a b&c=d+e%f#\r\nX: y?ج"), kvEditApplied);
  std::string sent = request(connections++);
  EXPECT_EQ(sent.substr(0, sent.find("\r\n")),
            "GET /page?_0=1001&_2=3&_3=a%20b%26c%3Dd%2Be%25f%23%0D%0AX%3A%20y%3F%D8%AC HTTP/1.0");
  EXPECT_EQ(sent.find("\r\nX:"), std::string::npos);
  // The form stays with its labels and empty values.
  EXPECT_EQ(labels(topicOf(55)), (std::vector<std::wstring>{L"Name", L"City"}));
  // A reply larger than the buffer is shown cut, and the status says so.
  std::strcpy(vlDefaultServerPage, "/big");
  bridge().reset();
  EXPECT_EQ(topicOf(55).rows[0].apply(L"x"), kvEditApplied);
  connections++;
  ASSERT_EQ(bridge().serverReplies.size(), 1u);
  EXPECT_EQ(bridge().serverReplies[0].size(), vlReplySize - 1);
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{1131});
}

TEST_F(FormPost, RecordTopicPostsTheForm) {
  vlRenameUser(vlVelor, vlVelor->currentUser, "Ann");
  std::strcpy(vlDefaultServerIP, "127.0.0.1");
  std::strcpy(vlDefaultServerPage, "/page");
  vlDefaultLanguage = 1;
  setRecordLines({"form\t7", "Name\tAnn Lee&co", "Age\t30"});
  EXPECT_EQ(topicOf(56).rows[1].apply(L" 31 "), kvEditApplied);
  std::string sent = request(connections++);
  EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), "__0=1Ann&__1=0&__2=1&__3=form&__4=7&__5=1&_1=Ann%20Lee%26co&_2=31");
  // The whole reply is the report and the shown page; the edited line is
  // renamed after its row.
  EXPECT_TRUE(bridge().serverStates.empty());
  EXPECT_EQ(std::string(vlDefaultReport).rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
  EXPECT_EQ(bridge().serverReplies, std::vector<std::string>{vlDefaultReport});
  EXPECT_EQ(bridge().parameterUpdates, 1) << "the grid shows the renamed line";
  const kvTopic after = topicOf(56);
  ASSERT_EQ(labels(after), (std::vector<std::wstring>{L"Name", L"_2"}));
  EXPECT_EQ(after.rows[1].value, L"31");
  // A value longer than a 256-byte line fits: the line is sized from it.
  std::wstring longValue(300, L'ج');
  EXPECT_EQ(after.rows[0].apply(longValue), kvEditApplied);
  sent = request(connections++);
  std::string encoded;
  for (int i = 0; i < 300; i++) encoded += "%D8%AC";
  EXPECT_NE(sent.find("&_1=" + encoded + "&_2=31"), std::string::npos);
  EXPECT_EQ(topicOf(56).rows[0].value, longValue);
}

TEST_F(FormPost, ServerTopicFailures) {
  std::strcpy(vlDefaultServerIP, "127.0.0.1");
  std::strcpy(vlDefaultServerFields, "City");
  vlRenameUser(vlVelor, vlVelor->currentUser, "Ann");
  setRecordLines({"form\t7", "Age\t30"});
  const std::string before = vlDefaultReport;
  // A reply without a header end and a server that never answers: the
  // status says which, and no message claims the host cannot be reached.
  const struct {
    const char *page;
    int text;
  } unanswered[] = {{"/headless", 1129}, {"/silent", 1128}};
  for (const auto &c : unanswered) {
    bridge().reset();
    std::strcpy(vlDefaultServerPage, c.page);
    EXPECT_EQ(topicOf(55).rows[0].apply(L"Paris"), kvEditApplied) << c.page;
    connections++;
    EXPECT_EQ(bridge().serverStates, (std::vector<int>{-1})) << c.page;
    EXPECT_EQ(bridge().statusTexts(), std::vector<int>{c.text}) << c.page;
    EXPECT_TRUE(bridge().serverReplies.empty());
  }
  // A refused connection.
  vlFormPostPort = unusedPort();
  ASSERT_GT(vlFormPostPort, 0);
  std::strcpy(vlDefaultServerPage, "/page");
  bridge().reset();
  EXPECT_EQ(topicOf(55).rows[0].apply(L"Paris"), kvEditApplied);
  EXPECT_EQ(bridge().serverStates, (std::vector<int>{-1, 29}));
  // A name that never resolves gives up after a bounded number of tries.
  std::strcpy(vlDefaultServerIP, "no-such-host.invalid");
  bridge().reset();
  EXPECT_EQ(topicOf(55).rows[0].apply(L"Paris"), kvEditApplied);
  EXPECT_EQ(bridge().serverStates, (std::vector<int>{-1, 29}));
  // The record form's failed post says text 8; the grid shows the lines as
  // they were.
  bridge().reset();
  EXPECT_EQ(topicOf(56).rows[0].apply(L"31"), kvEditApplied);
  EXPECT_EQ(bridge().serverStates, (std::vector<int>{8}));
  const kvTopic record = topicOf(56);
  EXPECT_EQ(labels(record), (std::vector<std::wstring>{L"Age"}));
  EXPECT_EQ(record.rows[0].value, L"30");
  EXPECT_EQ(before, vlDefaultReport);
}

}  // namespace
