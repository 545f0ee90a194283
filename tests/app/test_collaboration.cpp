// The collaboration client in the running application against a real relay on
// loopback (tests/app/relay_server.py): the greeting, shared edits going out
// and applied when they come back, local refusals while connected, a hostile
// or broken peer, and a lost relay. The test itself plays the second
// participant over a plain socket.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/console.h"
#include "app/shell/relay.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/transaction.h"
#include "model/user.h"
#include "panels/browser_page.h"
#include "tests/app/app_test.h"
#include "tests/app/relay_peer.h"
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
  vlRenameUser(d, d->currentUser, "ali");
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

  // An insertion tool while connected inserts nothing and says so.
  drawWall(x1, x2, y + 40);
  pump(300);
  EXPECT_EQ(currentFloorWalls(), before + 1);
  EXPECT_EQ(statusText(1), text(220) + " ");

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
  EXPECT_EQ(statusText(1), text(1116) + " ");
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

// A 191 frame's header with the length `n`, followed by `payload` as it is.
std::string frame(int32_t n, const std::string &payload) {
  std::string bytes(1, static_cast<char>(kvRelayCommand));
  for (int i = 0; i < 4; i++) bytes += static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xff);
  return bytes + payload;
}

// A fresh connected document holding one wall drawn before the connection,
// as the shared starting point.
void connectWithOneWall(Relay &relay) {
  desk()->ResetToNew();
  ASSERT_TRUE(connectTo(relay));
  const wxSize size = floorCanvas()->GetClientSize();
  vlVelor->connected = 0;
  drawWall(size.x * 3 / 10, size.x * 7 / 10, size.y / 2);
  vlVelor->connected = 1;
  ASSERT_EQ(currentFloorWalls(), 1);
  ASSERT_EQ(vlVelor->transactions->count, 1u);
}

TEST(Collaboration, DamagedFramesKeepTheStreamOrDropItWithAMessage) {
  vlRenameUser(vlVelor, vlVelor->currentUser, "ali");
  Relay relay;
  ASSERT_TRUE(relay.Start());
  ASSERT_TRUE(relay.ConnectPeer());
  const std::string undo = "(إلغاء)", redo = "(إعادة)";

  // Frames that can still be read: the next frame starts where the length
  // says, whatever the payload holds.
  connectWithOneWall(relay);
  // No terminating NUL: the payload ends at its length (the undo is
  // applied) and the next frame is read from there (the redo too).
  ASSERT_TRUE(relay.SendRaw(frame(static_cast<int32_t>(undo.size()), undo)));
  EXPECT_TRUE(pumpUntil([] { return currentFloorWalls() == 0; }, 5000));
  ASSERT_TRUE(relay.SendCommand(redo));
  EXPECT_TRUE(pumpUntil([] { return currentFloorWalls() == 1; }, 5000));
  // Text after a NUL inside the payload is not part of the command: the undo
  // runs and nothing else is read, nor refused.
  const std::string cut = undo + std::string(1, '\0') + "(نهاية)";
  std::string before = consoleTranscript();
  ASSERT_TRUE(relay.SendRaw(frame(static_cast<int32_t>(cut.size()), cut)));
  EXPECT_TRUE(pumpUntil([] { return currentFloorWalls() == 0; }, 5000));
  EXPECT_EQ(consoleTranscript(), before);
  // Bytes that are not UTF-8 are refused like any other foreign command.
  ASSERT_TRUE(relay.SendRaw(kvEncodeFrame(kvRelayCommand, "(\xff\xfe)")));
  EXPECT_TRUE(pumpUntil([&] { return consoleTranscript().size() > before.size(); }, 5000));
  EXPECT_EQ(vlVelor->connected, 1);
  EXPECT_EQ(currentFloorWalls(), 0);
  EXPECT_EQ(vlVelor->transactions->count, 1u);

  // Frames that cannot be followed drop the connection with a message, and
  // the document stays as it was: no wall lost, nothing undone, no new
  // document.
  const struct {
    const char *name;
    std::string bytes;
    int waitMs;
  } dropped[] = {
      {"zero length", frame(0, ""), 5000},
      {"length over 1 MB", frame(kvRelayMaxPayload + 1, undo + std::string(1, '\0')), 5000},
      {"negative length", frame(-13, undo + std::string(1, '\0')), 5000},
      // The relay stops in the middle of a frame: given up after
      // kvRelayFrameWait seconds without the rest.
      {"truncated frame", frame(100, undo), (kvRelayFrameWait + 5) * 1000},
  };
  for (const auto &c : dropped) {
    SCOPED_TRACE(c.name);
    connectWithOneWall(relay);
    Document *d = vlVelor;
    ASSERT_TRUE(relay.SendRaw(c.bytes));
    EXPECT_TRUE(pumpUntil([] { return vlVelor->connected == 0; }, c.waitMs));
    EXPECT_EQ(statusText(1), text(1116) + " ");
    EXPECT_EQ(vlVelor, d);
    EXPECT_EQ(currentFloorWalls(), 1);
    EXPECT_EQ(vlVelor->transactions->count, 1u);
    EXPECT_TRUE(menuEnabled(1021));
    EXPECT_FALSE(menuEnabled(1022));
  }
  desk()->ResetToNew();
}

// The items of the browser's Collaboration branch: label and picture.
std::vector<std::pair<std::string, int>> browserUsers() {
  wxTreeCtrl *tree = desk()->GetBrowserPage()->GetTree();
  wxTreeItemIdValue cookie;
  wxTreeItemId branch = tree->GetFirstChild(tree->GetRootItem(), cookie);
  for (int i = 0; i < 2 && branch.IsOk(); i++) branch = tree->GetNextChild(tree->GetRootItem(), cookie);
  std::vector<std::pair<std::string, int>> users;
  if (!branch.IsOk() || tree->GetItemText(branch) != kvApplication::GetText(628)) return users;
  for (wxTreeItemId item = tree->GetFirstChild(branch, cookie); item.IsOk(); item = tree->GetNextChild(branch, cookie))
    users.emplace_back(std::string(tree->GetItemText(item).utf8_str()), tree->GetItemImage(item));
  return users;
}

// A fresh document connected to the relay, once the relay has taken the
// greeting: from then on it forwards frames to this client too.
void connectGreeted(Relay &relay) {
  desk()->ResetToNew();
  ASSERT_TRUE(connectTo(relay));
  ASSERT_TRUE(pumpUntil([&] { return relay.Log().find("190 ") != std::string::npos; }, 5000));
}

// Another participant announces users through the relay: the attach and
// update commands are evaluated, with their arguments checked, and the
// browser's Collaboration branch shows the users; a frame that carries
// anything more is refused and changes nothing.
TEST(Collaboration, PeersAnnounceUsersInTheBrowser) {
  Relay relay;
  ASSERT_TRUE(relay.Start());
  ASSERT_TRUE(relay.ConnectPeer());
  connectGreeted(relay);
  auto users = browserUsers();
  const size_t bob = users.size();

  ASSERT_TRUE(relay.SendCommand("(ربط_مستخدم \"Bob\" 0 0 0 0)"));
  users.emplace_back("Bob", 21);
  EXPECT_TRUE(pumpUntil([&] { return browserUsers() == users; }, 5000)) << browserUsers().size();
  // Its state set: the picture of a user with a state.
  ASSERT_TRUE(relay.SendCommand("(تحديث_مستخدم " + std::to_string(bob) + " 1)"));
  users.back().second = 22;
  EXPECT_TRUE(pumpUntil([&] { return browserUsers() == users; }, 5000));

  // A name taken already, and a frame with more in it: no new user.
  const std::string before = consoleTranscript();
  ASSERT_TRUE(relay.SendCommand("(ربط_مستخدم \"Bob\" 0 0 0 0)"));
  ASSERT_TRUE(relay.SendCommand("(ربط_مستخدم \"Eve\" 0 0 0 0)(أمر 5002)"));
  EXPECT_TRUE(pumpUntil([&] { return consoleTranscript().find(text(1115), before.size()) != std::string::npos; }, 5000));
  pump(200);
  EXPECT_EQ(browserUsers(), users);
  EXPECT_EQ(vlVelor->connected, 1);
  desk()->ResetToNew();
}

// A burst of frames from a peer: thousands of users announced, one of them
// updated on the way, then thousands of refused frames. The browser ends
// with every user in order and with its state; each refused frame is noted
// or counted, in order. Past its bound the console holds its last lines
// after a line saying how many went.
TEST(Collaboration, BurstsOfAnnouncementsAndRefusedFrames) {
  Relay relay;
  ASSERT_TRUE(relay.Start());
  ASSERT_TRUE(relay.ConnectPeer());
  connectGreeted(relay);
  auto users = browserUsers();
  const size_t first = users.size();
  std::string burst;
  for (int i = 0; i < 3000; i++) {
    burst += kvEncodeFrame(kvRelayCommand, "(ربط_مستخدم \"u" + std::to_string(i) + "\" 0 0 0 0)");
    users.emplace_back("u" + std::to_string(i), 21);
    if (i == 1500) burst += kvEncodeFrame(kvRelayCommand, "(تحديث_مستخدم " + std::to_string(first + 7) + " 1)");
  }
  users[first + 7].second = 22;
  ASSERT_TRUE(relay.SendRawWaiting(burst, [] { pump(5); }));
  EXPECT_TRUE(pumpUntil([&] { return browserUsers() == users; }, 60000)) << browserUsers().size();

  auto lines = [] {
    std::vector<std::string> out;
    const std::string all = consoleTranscript();
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(all.substr(start, end - start));
    return out;
  };
  // A flood of small refused frames: each is noted or counted, in order.
  size_t before = lines().size();
  const int refused = 5000;
  std::string flood;
  for (int i = 0; i < refused; i++) flood += kvEncodeFrame(kvRelayCommand, "(أمر 5002) ; " + std::to_string(i));
  flood += kvEncodeFrame(kvRelayCommand, "(ربط_مستخدم \"end\" 0 0 0 0)");
  ASSERT_TRUE(relay.SendRawWaiting(flood, [] { pump(5); }));
  users.emplace_back("end", 21);
  EXPECT_TRUE(pumpUntil([&] { return browserUsers() == users; }, 60000));
  const std::vector<std::string> all = lines();
  const std::vector<std::string> added(all.begin() + static_cast<long>(before), all.end());
  long accounted = 0, next = 0;
  for (const std::string &line : added) {
    if (line.rfind(text(1188), 0) == 0) {
      const long count = std::stol(line.substr(text(1188).size()));
      accounted += count, next += count;
    } else {
      ASSERT_EQ(line.rfind(text(1115), 0), 0u) << line;
      EXPECT_NE(line.find("; " + std::to_string(next) + " ("), std::string::npos) << "in order: " << line;
      accounted++, next++;
    }
  }
  EXPECT_EQ(accounted, refused);
  EXPECT_LT(added.size(), static_cast<size_t>(refused)) << "the flood is summed up, not listed";

  // The console keeps its last lines, after a line saying how many went.
  before = lines().size();
  const int written = static_cast<int>(kvConsoleKeptLines) * 2 + 345;
  for (int i = 0; i < written; i++) kvWriteConsole(1091, (L"line " + std::to_wstring(i)).c_str());
  const std::vector<std::string> kept = lines();
  ASSERT_GT(kept.size(), 1u);
  // The head line: the count where the text has its number.
  std::string head = text(1185);
  const size_t number = head.find("%d");
  ASSERT_NE(number, std::string::npos);
  const std::string dropped = kept[0].substr(number, kept[0].size() - (head.size() - 2));
  EXPECT_EQ(kept[0], head.replace(number, 2, dropped));
  EXPECT_EQ(std::stoul(dropped) + kept.size() - 1, before + written) << "every line is kept or counted";
  EXPECT_GE(kept.size() - 1, kvConsoleKeptLines);
  EXPECT_LE(kept.size() - 1, kvConsoleKeptLines + kvConsoleKeptLines / 10);
  for (size_t i = 1; i < kept.size(); i++)
    ASSERT_EQ(kept[i], "line " + std::to_string(written - static_cast<int>(kept.size() - i))) << i;
  EXPECT_EQ(vlVelor->connected, 1);
  desk()->ResetToNew();
}

// Two users greet the relay: each is told of the other with the user-attach
// command, whichever greeted first, so the browser shows the other user.
TEST(Collaboration, RelayAnnouncesEachGreetingToTheOthers) {
  Relay relay;
  ASSERT_TRUE(relay.Start());
  ASSERT_TRUE(relay.ConnectPeer());
  ASSERT_TRUE(relay.SendHello("Bob \"B\""));
  desk()->ResetToNew();
  vlRenameUser(vlVelor, vlVelor->currentUser, "Ana");
  ASSERT_TRUE(connectTo(relay));
  const std::pair<std::string, int> bob("Bob \"B\"", 22);
  EXPECT_TRUE(pumpUntil([&] {
    const auto users = browserUsers();
    return std::count(users.begin(), users.end(), bob) == 1;
  }, 5000)) << browserUsers().size();
  const std::string received = relay.Received([] { pump(50); });
  EXPECT_NE(received.find(kvEncodeFrame(kvRelayCommand, "(ربط_مستخدم \"Ana\" 1 -1 -1 -1)")), std::string::npos);
  EXPECT_EQ(vlVelor->connected, 1);
  desk()->ResetToNew();
}

// Resident memory of this process in MB.
long residentMB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// A peer floods the client with refused frames of 1 MB: each leaves one
// short console line (its first 80 characters and its length), the memory
// stays as it was and the connection goes on.
TEST(Collaboration, FloodOfRefusedFramesLeavesOneShortLineEach) {
  Relay relay;
  ASSERT_TRUE(relay.Start());
  ASSERT_TRUE(relay.ConnectPeer());
  connectGreeted(relay);
  const std::string prefix = "(حذف ";
  const std::string command = prefix + std::string(kvRelayMaxPayload - 1 - prefix.size(), 'x');
  const std::string frame = kvEncodeFrame(kvRelayCommand, command);
  ASSERT_EQ(frame.size(), 5u + kvRelayMaxPayload);
  const std::string before = consoleTranscript();
  const long memory = residentMB();
  const int frames = 100;
  for (int i = 0; i < frames; i++) ASSERT_TRUE(relay.SendRawWaiting(frame, [] { pump(5); })) << i;
  const std::string note = text(1115);
  auto notes = [&] {
    int count = 0;
    for (size_t at = consoleTranscript().find(note, before.size()); at != std::string::npos;
         at = consoleTranscript().find(note, at + 1))
      count++;
    return count;
  };
  EXPECT_TRUE(pumpUntil([&] { return notes() == frames; }, 60000)) << notes();
  const std::string added = consoleTranscript().substr(before.size());
  size_t lines = 0;
  for (size_t start = 0, end; (end = added.find('\n', start)) != std::string::npos; start = end + 1, lines++) {
    const std::string line = added.substr(start, end - start);
    EXPECT_EQ(line.rfind(note + prefix + std::string(80 - 5, 'x') + "\xE2\x80\xA6 (1048575 ", 0), 0u) << line.substr(0, 200);
    EXPECT_LT(line.size(), 300u);
  }
  EXPECT_EQ(lines, static_cast<size_t>(frames));
  EXPECT_LT(residentMB() - memory, 64) << "MB more after the flood";
  EXPECT_EQ(vlVelor->connected, 1);
  desk()->ResetToNew();
}

}  // namespace
