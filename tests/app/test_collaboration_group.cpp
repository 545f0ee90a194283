// Three real application processes edit one document through a relay on
// loopback. The test writes the starting document, starts the relay and three
// copies of this program as clients (each opens the document, connects and
// greets), and lets them go once all three have greeted. Each client then
// makes its share of 200 shared edits, chosen by a seeded generator from what
// its own document holds at that moment (undo, redo, deletions of one or two
// elements, vertex removals, floor switches), so the edits cross and often
// name what another client has just deleted. Each ends with a marker and
// saves its document once every marker has come back: the three files must
// be the same bytes.
//   KV_GROUP_SEED=<n> picks another sequence.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/string.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "editing/journal.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/floor.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/wall.h"
#include "panels/topics/topic.h"
#include "tests/app/app_test.h"
#include "tests/app/relay_peer.h"

using namespace apptest;

namespace {

constexpr int kClients = 3;
constexpr int kCommands = 200;
const char *const kStart = "(ابدأ)";

std::string env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

std::wstring widen(const std::string &utf8) { return wxString::FromUTF8(utf8).ToStdWstring(); }

std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string marker(int client) { return "(انتهى " + std::to_string(client) + ")"; }

// ---- The starting document -------------------------------------------------

Polyline *outline(const std::vector<std::pair<double, double>> &points, bool open) {
  Polyline *line = kwNewPolyline();
  if (!line) return nullptr;
  line->open = open ? 1 : 0;
  for (auto [x, y] : points) {
    Vector v{x, y, 0, 1};
    kwAppendPolylinePoint(line, &v);
  }
  return line;
}

// Walls, slabs of six vertices and paths of five on `floor`, shifted by `dx`.
bool furnish(Floor *floor, double dx) {
  Document *d = vlVelor;
  for (int i = 0; i < 5; i++) {
    Wall *w = vlCopyWall(d->prototypes.wall);
    if (!w) return false;
    w->floor = floor;
    Vector a{dx + 4.0 * i, 0, 0, 1}, b{dx + 4.0 * i + 3, 0, 0, 1};
    vlPlaceWall(w, &a, &b);
    if (!vlLinkWall(w)) return false;
    vlJoinWall(w);
  }
  for (int i = 0; i < 2; i++) {
    Slab *s = vlCopySlab(d->prototypes.slab);
    if (!s) return false;
    s->floor = floor;
    kwFreeRegion(s->region);
    s->region = kwNewRegion();
    const double x = dx + 8.0 * i;
    Polyline *line = outline({{x, 5}, {x + 2, 5}, {x + 4, 5}, {x + 4, 8}, {x + 2, 9}, {x, 8}}, false);
    if (!s->region || !line || !mmAppendItem(s->region->polylines, line) || !vlLinkSlab(s)) return false;
  }
  for (int i = 0; i < 2; i++) {
    Path *p = vlCopyPath(d->prototypes.path);
    if (!p) return false;
    p->floor = floor;
    kwFreePolyline(p->polyline);
    const double y = 12.0 + 3 * i;
    p->polyline = outline({{dx, y}, {dx + 2, y + 1}, {dx + 4, y}, {dx + 6, y + 1}, {dx + 8, y}}, true);
    if (!p->polyline || !vlLinkPath(p)) return false;
  }
  return true;
}

// Three floors of walls, slabs and paths, written to `path`.
bool writeStartingDocument(const std::string &path) {
  desk()->ResetToNew();
  Document *d = vlVelor;
  if (!d || !d->currentFloor || !furnish(d->currentFloor, 0)) return false;
  for (int level = 1; level <= 2; level++) {
    Floor *floor = vlCopyFloor(d->prototypes.floor);
    if (!floor) return false;
    floor->level = 3.0 * level;
    if (!vlLinkFloor(floor) || !furnish(floor, 40.0 * level)) return false;
  }
  return vlWriteDocument(widen(path).c_str()) == 1;
}

// ---- One client's edits ------------------------------------------------------

template <typename F>
void eachFloor(F visit) {
  for (ListNode *n = vlVelor->floors ? vlVelor->floors->first : nullptr; n; n = n->next)
    visit(static_cast<Floor *>(n->item));
}

// Every element a deletion may name: floors, walls, slabs and paths. The
// current floor is left out: the delete tool keeps it and sends nothing.
std::vector<ObjectHeader *> deletable() {
  std::vector<ObjectHeader *> out;
  eachFloor([&](Floor *f) {
    if (f != vlVelor->currentFloor) out.push_back(f);
    for (List *list : {f->walls, f->slabs, f->paths})
      for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
        out.push_back(static_cast<ObjectHeader *>(n->item));
  });
  return out;
}

// Slabs and paths with the number of vertices of their outline.
std::vector<std::pair<ObjectHeader *, uint32_t>> outlined() {
  std::vector<std::pair<ObjectHeader *, uint32_t>> out;
  eachFloor([&](Floor *f) {
    for (ListNode *n = f->slabs ? f->slabs->first : nullptr; n; n = n->next) {
      Slab *s = static_cast<Slab *>(n->item);
      const Polyline *line = s->region ? static_cast<Polyline *>(mmNthItem(s->region->polylines, 0)) : nullptr;
      if (line) out.push_back({s, line->coordinates->count});
    }
    for (ListNode *n = f->paths ? f->paths->first : nullptr; n; n = n->next) {
      Path *p = static_cast<Path *>(n->item);
      if (p->polyline) out.push_back({p, p->polyline->coordinates->count});
    }
  });
  return out;
}

void menu(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  desk()->GetEventHandler()->ProcessEvent(event);
}

// One shared edit, as a user would start it: through the menu, the delete
// tool on a selection, the geometral tool, or the vertex command the vertex
// tool sends for a pressed vertex.
void shareOneEdit(std::mt19937 &rng) {
  Document *d = vlVelor;
  // Every edit sends one command: with nothing left to delete, or no
  // outline left, the client undoes instead.
  unsigned kind = rng() % 10;
  if ((kind >= 4 && kind < 7 && deletable().empty()) || (kind >= 7 && kind < 9 && outlined().empty())) kind = 0;
  if (kind < 2) {
    menu(3);  // Undo
  } else if (kind < 4) {
    menu(2);  // Redo
  } else if (kind < 7) {
    std::vector<ObjectHeader *> candidates = deletable();
    vlUnselectAll();
    for (unsigned k = 0, count = 1 + rng() % 2; k < count; k++) candidates[rng() % candidates.size()]->selected = 1;
    kvFireAction(45);
    vlUnselectAll();
  } else if (kind < 9) {
    auto candidates = outlined();
    auto [element, count] = candidates[rng() % candidates.size()];
    // Now and then an index past the end, which every client refuses alike.
    kvSendRemoteCommand(vlVertexRemovalCommand(element->id, static_cast<int>(rng() % (count + 1))).c_str());
  } else {
    std::vector<Floor *> floors;
    eachFloor([&](Floor *f) { floors.push_back(f); });
    if (floors.empty() || !d->currentFloor) return;
    std::snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "0 128 %d %d", floors[rng() % floors.size()]->id,
                  d->currentFloor->id);
    kvFireAction(4);
  }
  if (vlVelor) vlVelor->currentAction = 50;
}

bool consoleHolds(const std::string &text) { return consoleTranscript().find(text) != std::string::npos; }

// ---- The clients ---------------------------------------------------------------

// A client process, started by the group test below (its ctest leaves it out).
TEST(CollaborationGroup, Client) {
  ASSERT_FALSE(env("KV_GROUP_CLIENT").empty()) << "started by CollaborationGroup.ThreeClientsEndWithTheSameDocument";
  const int index = std::stoi(env("KV_GROUP_CLIENT"));
  const int commands = kCommands / kClients + (index < kCommands % kClients ? 1 : 0);
  Document *d = vlVelor;
  ASSERT_TRUE(d && d->currentUser);
  ASSERT_FALSE(d->transactions && d->transactions->count) << "the starting document opens without edits";

  vlRenameUser(d, d->currentUser, ("client" + std::to_string(index)).c_str());
  kvRelayPort = std::stoi(env("KV_GROUP_PORT"));
  std::strcpy(vlDefaultServerIP, "127.0.0.1");
  menu(1021);
  ASSERT_TRUE(pumpUntil([] { return vlVelor && vlVelor->connected == 1; }, 10000));
  ASSERT_TRUE(pumpUntil([] { return consoleHolds(kStart); }, 60000)) << "no start from the test";

  std::mt19937 rng(static_cast<unsigned>(std::stoul(env("KV_GROUP_SEED"))) + 7919u * index);
  for (int k = 0; k < commands; k++) {
    shareOneEdit(rng);
    pump(static_cast<int>(rng() % 12));
    ASSERT_EQ(vlVelor->connected, 1) << "connection lost after " << k << " edits";
  }
  kvSendRemoteCommand(widen(marker(index)).c_str());
  // Every client's edits come before its marker, in the relay's one order.
  ASSERT_TRUE(pumpUntil(
      [] {
        for (int c = 0; c < kClients; c++)
          if (!consoleHolds(marker(c))) return false;
        return true;
      },
      180000));

  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  // Selection, the user's name and the other users (the relay tells each
  // client of the others in the order they greeted it) are this client's own;
  // the rest is shared.
  vlUnselectAll();
  while (vlVelor->users->count > 1) vlRemoveUser(vlVelor, static_cast<User *>(vlVelor->users->last->item));
  vlRenameUser(vlVelor, vlVelor->currentUser, "group");
  ASSERT_EQ(vlWriteDocument(widen(env("KV_GROUP_OUT")).c_str()), 1);
}

TEST(CollaborationGroup, ThreeClientsEndWithTheSameDocument) {
  const std::string seed = env("KV_GROUP_SEED").empty() ? "20261212" : env("KV_GROUP_SEED");
  SCOPED_TRACE("KV_GROUP_SEED=" + seed);
  char folder[] = "/tmp/kv_groupXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string start = std::string(folder) + "/start.vlf";
  ASSERT_TRUE(writeStartingDocument(start));

  Relay relay;
  ASSERT_TRUE(relay.Start());
  ASSERT_TRUE(relay.ConnectPeer());
  std::vector<std::string> outputs;
  std::vector<pid_t> clients;
  for (int c = 0; c < kClients; c++) {
    outputs.push_back(std::string(folder) + "/client" + std::to_string(c) + ".vlf");
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("KV_GROUP_CLIENT", std::to_string(c).c_str(), 1);
      setenv("KV_GROUP_PORT", std::to_string(relay.port()).c_str(), 1);
      setenv("KV_GROUP_SEED", seed.c_str(), 1);
      setenv("KV_GROUP_OUT", outputs.back().c_str(), 1);
      execl("/proc/self/exe", "velor_app_collaboration_group_tests", "--gtest_filter=CollaborationGroup.Client",
            start.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    clients.push_back(pid);
  }

  auto greeted = [&] {
    std::istringstream log(relay.Log());
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.rfind("190 ", 0) == 0;
    return count;
  };
  EXPECT_TRUE(pumpUntil([&] { return greeted() == kClients; }, 60000)) << relay.Log();
  ASSERT_TRUE(relay.SendCommand(kStart));

  // Wait for the clients (their own tests check their side).
  std::vector<int> statuses(kClients, -1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  for (int left = kClients; left > 0 && std::chrono::steady_clock::now() < deadline;) {
    for (int c = 0; c < kClients; c++) {
      int status = 0;
      if (statuses[c] == -1 && waitpid(clients[c], &status, WNOHANG) == clients[c]) {
        statuses[c] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        left--;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int c = 0; c < kClients; c++) {
    if (statuses[c] == -1) {
      kill(clients[c], SIGKILL);
      waitpid(clients[c], nullptr, 0);
    }
    EXPECT_EQ(statuses[c], 0) << "client " << c;
  }

  // Every edit went through the relay, and the documents are the same bytes.
  std::istringstream log(relay.Log());
  int frames = 0;
  for (std::string line; std::getline(log, line);) frames += line.rfind("191 ", 0) == 0;
  EXPECT_EQ(frames, kCommands + kClients + 1);
  const std::string first = fileBytes(outputs[0]);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, fileBytes(start)) << "the edits changed nothing";
  for (int c = 1; c < kClients; c++) EXPECT_TRUE(fileBytes(outputs[c]) == first) << "client " << c << " differs";

  for (const std::string &path : outputs) std::remove(path.c_str());
  std::remove(start.c_str());
  rmdir(folder);
}

}  // namespace
