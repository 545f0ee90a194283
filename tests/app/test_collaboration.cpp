// The collaboration client in the running application against a real relay on
// loopback (tests/app/relay_server.py): the greeting, shared edits going out
// and applied when they come back, local refusals while connected, a hostile
// or broken peer, and a lost relay. The test itself plays the second
// participant over a plain socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/menu.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/desk.h"
#include "app/shell/relay.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/transaction.h"
#include "model/user.h"
#include "tests/app/app_test.h"
#include "views/floor_canvas.h"

using namespace apptest;

namespace {

std::string text(int n) { return std::string(kvApplication::GetText(n).utf8_str()); }

std::string hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The relay process and the test's own participant socket.
class Relay {
 public:
  bool Start() {
    char name[] = "/tmp/kv_relay_logXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return false;
    close(fd);
    log_ = name;
    int out[2];
    if (pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execlp("python3", "python3", KV_RELAY_SCRIPT, log_.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE *reader = fdopen(out[0], "r");
    if (!reader) return false;
    port_ = 0;
    if (fscanf(reader, "%d", &port_) != 1) port_ = 0;
    fclose(reader);
    return port_ > 0;
  }
  void Stop() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~Relay() {
    Stop();
    if (!log_.empty()) std::remove(log_.c_str());
  }
  int port() const { return port_; }
  // The frames the relay has read, one "<tag> <hex>" a line.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool ConnectPeer() {
    peer_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return peer_ >= 0 && connect(peer_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  }
  // A well-formed frame, as another client would send it.
  bool SendCommand(const std::string &command) { return Write(kvEncodeFrame(kvRelayCommand, command)); }
  // Bytes the relay forwards verbatim to the other clients.
  bool SendRaw(const std::string &bytes) {
    std::string frame(1, '\xff');
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; i++) frame += static_cast<char>((n >> (8 * i)) & 0xff);
    return Write(frame + bytes);
  }

 private:
  bool Write(const std::string &bytes) {
    return peer_ >= 0 && send(peer_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  }
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
  int peer_ = -1;
};

void menu(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  desk()->GetEventHandler()->ProcessEvent(event);
}

bool menuEnabled(int id) {
  wxMenuBar *bar = desk()->GetMenuBar();
  return bar && bar->FindItem(id) && bar->IsEnabled(id);
}

void click(int x, int y) {
  mouse(wxEVT_MOTION, x, y, false);
  mouse(wxEVT_LEFT_DOWN, x, y, true);
  mouse(wxEVT_LEFT_UP, x, y, false);
  pump(100);
}

void drawWall(int x1, int x2, int y) {
  vlVelor->currentAction = 30;
  mouse(wxEVT_MOTION, x1, y, false);
  mouse(wxEVT_LEFT_DOWN, x1, y, true);
  mouse(wxEVT_MOTION, x2, y, true);
  mouse(wxEVT_LEFT_UP, x2, y, false);
  pump(100);
}

bool connectTo(Relay &relay) {
  kvRelayPort = relay.port();
  std::strcpy(vlDefaultServerIP, "127.0.0.1");
  menu(1021);
  return pumpUntil([] { return vlVelor && vlVelor->connected == 1; }, 5000);
}

TEST(Collaboration, SharedEditsTravelThroughTheRelayAndHostilePeersAreRefused) {
  Document *d = vlVelor;
  ASSERT_TRUE(d && d->currentUser);
  ASSERT_FALSE(d->transactions && d->transactions->count) << "a saved document would prompt";
  std::strcpy(d->currentUser->name, "ali");
  Relay relay;
  ASSERT_TRUE(relay.Start());

  // Connect greets with the user name: BE, length 4 (little-endian), "ali", NUL.
  ASSERT_TRUE(connectTo(relay));
  d = vlVelor;
  EXPECT_TRUE(pumpUntil([&] { return relay.Log().find("190 be04000000616c6900") != std::string::npos; }, 5000))
      << relay.Log();
  EXPECT_TRUE(menuEnabled(1022));
  EXPECT_FALSE(menuEnabled(1021));
  ASSERT_TRUE(relay.ConnectPeer());

  // The shared starting document: one wall, drawn as if before connecting.
  const wxSize size = floorCanvas()->GetClientSize();
  const int y = size.y / 2, x1 = size.x * 3 / 10, x2 = size.x * 7 / 10;
  const int before = currentFloorWalls();
  d->connected = 0;
  drawWall(x1, x2, y);
  d->connected = 1;
  ASSERT_EQ(currentFloorWalls(), before + 1);

  // A deletion leaves as a shared command and deletes when it comes back.
  d->currentAction = 50;
  click((x1 + x2) / 2, y);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DELETE;
  floorCanvas()->GetEventHandler()->ProcessEvent(key);
  EXPECT_TRUE(pumpUntil([&] { return currentFloorWalls() == before; }, 5000));
  EXPECT_NE(relay.Log().find("191 bf"), std::string::npos);
  EXPECT_NE(relay.Log().find(hex("(حذف ")), std::string::npos) << relay.Log();

  // Undo is sent too, and applied when it comes back.
  menu(3);
  EXPECT_TRUE(pumpUntil([&] { return currentFloorWalls() == before + 1; }, 5000));
  EXPECT_NE(relay.Log().find(hex("(إلغاء)")), std::string::npos) << relay.Log();

  // An insertion tool while connected inserts nothing.
  drawWall(x1, x2, y + 40);
  pump(300);
  EXPECT_EQ(currentFloorWalls(), before + 1);

  // A peer's command outside the shared edits changes nothing and is noted.
  const std::string refusedBefore = consoleTranscript();
  ASSERT_TRUE(relay.SendCommand("(نهاية)"));
  EXPECT_TRUE(pumpUntil([&] { return consoleTranscript().size() > refusedBefore.size(); }, 5000));
  EXPECT_NE(consoleTranscript().find(text(1115), refusedBefore.size() > 0 ? refusedBefore.size() - 1 : 0),
            std::string::npos)
      << consoleTranscript();
  EXPECT_EQ(d->connected, 1);
  EXPECT_EQ(currentFloorWalls(), before + 1);

  // A peer's shared edits are applied too: its redo deletes the wall again,
  // its undo brings it back.
  ASSERT_TRUE(relay.SendCommand("(إعادة)"));
  EXPECT_TRUE(pumpUntil([&] { return currentFloorWalls() == before; }, 5000));
  ASSERT_TRUE(relay.SendCommand("(إلغاء)"));
  EXPECT_TRUE(pumpUntil([&] { return currentFloorWalls() == before + 1; }, 5000));

  // A malformed frame (negative length) drops the connection; the document stays.
  ASSERT_TRUE(relay.SendRaw(std::string("\xbf\xff\xff\xff\xff", 5)));
  EXPECT_TRUE(pumpUntil([&] { return vlVelor->connected == 0; }, 5000));
  EXPECT_EQ(statusText(1), text(29) + " ");
  EXPECT_EQ(currentFloorWalls(), before + 1);
  EXPECT_TRUE(menuEnabled(1021));
  EXPECT_FALSE(menuEnabled(1022));

  // A lost relay runs the Disconnect sequence: a new document, Connect enabled.
  // (A fresh document first, so Connect does not ask where to save this one.)
  desk()->ResetToNew();
  ASSERT_TRUE(connectTo(relay));
  EXPECT_NE(relay.Log().find("190 be04000000616c6900"), std::string::npos);

  relay.Stop();
  EXPECT_TRUE(pumpUntil([] { return vlVelor && vlVelor->connected == 0; }, 5000));
  EXPECT_TRUE(menuEnabled(1021));
  EXPECT_FALSE(menuEnabled(1022));
}

}  // namespace
