// How the model's costs grow with its size: a building of n walls on 10
// floors with one window per two walls (kvBuildBenchmarkBuilding), saved to a
// native file, at n = 1,000, 10,000 and 100,000:
//   Open            opening the file
//   Regenerate      the first regeneration of every building solid and the
//                   cut at the elevation (what the application does after
//                   opening), with all_cpu_ms, the CPU time of all threads
//   MoveWall        one wall moved by the displacement road, with the refresh
//                   its performer asks for
//   UndoMove        the undo of that move, with its refresh
//   WallHeight      one wall's height set by the field setter's transaction,
//                   with its refresh
//   UndoInsertion   the undo of one wall's insertion, with its refresh
//   WindowInModel   a window put in one wall and its undo, with their refreshes
//   WindowInBareWall the same in a wall without windows
//   WindowsOneByOne k windows put one by one into one long wall of the model
//                   (each with its refresh; the total), k = 20, 80, 320
//                   (and 640 on the 1,000 walls):
//                   the cost should grow with k, not with the model;
//                   `holes` and `parts` are the holes cut and the frames and
//                   glazings made per insertion
//   ScriptWalls     a script text that inserts n walls one by one (10 floors),
//                   joined end to end in rows of ten, or separate (a metre apart)
//   ScriptWallInModel one wall made by a script text and undone by another
//   RemoveWalls     one removal naming every wall of the model (n ids), with
//                   its refresh, and without it (the primitive and the deletion)
//   RemoveUnknown   one removal of n ids that name nothing
//   Steps...        on the rows of walls and on the rooms: one wall (at a
//                   cross on the rooms) moved by a transaction, deleted,
//                   turned a quarter about its start, its height set as the
//                   property grid sets it; each edit, its undo and its redo
//                   timed apart (do_ms, undo_ms, redo_ms: CPU of the thread,
//                   each with its refresh), with `whole` as for the rooms;
//                   on the rooms also the table pages' edits of that wall,
//                   each fired as its page fires it (the records they
//                   change made before the timing by the pages' own
//                   actions): the wall, selected, given another
//                   construction (it leaves the building's construction,
//                   which every wall and window uses); a layer's thickness
//                   changed in a construction made for the row, whose only
//                   user is the wall (so the cost is that of one element,
//                   not of the few walls a construction usually has); the
//                   colour of a material made for the row, of which only
//                   that construction has a layer; a group made for the
//                   row, which holds the wall alone, hidden (and shown by
//                   the undo); the wall, selected, given that group (it
//                   leaves the primary group, which holds every element)
//                   and given a task made for the row (it leaves the task
//                   every wall has). No counter of the elements made again
//                   exists: `whole` 0 says none regenerated every element
//   FirstDelete...  on the rows of walls and on the rooms: that wall deleted
//                   and the deletion undone right after the file is opened
//                   and its solids made (untimed, again at each iteration),
//                   the first edit the model's lists see: do_ms and undo_ms
//                   as for the steps
//   Drag...         that wall moved by the displacement tool's gesture
//                   (press, one drag, release and its refresh)
//   OpenRooms, WindowInRooms  as Open and WindowInModel, on the rooms
//   CommitInALongHistory one wall's height set (with its refresh) after n
//                   such edits in the history, on the building of 1,000 walls:
//                   the cost should not grow with the history
//   Rooms...        on walls around a grid of 4 m rooms (corners, T and cross
//                   junctions): the first regeneration (on 1 and 8 threads,
//                   the second argument), and one wall at a
//                   cross moved, deleted and turned, each with its undo (the
//                   pair timed), with the count of whole regenerations they
//                   made (`whole`, 0 when each regenerated what it touched);
//                   the deletion and undo of another wall each time, from
//                   the middle of the lists it leaves (which it searches);
//                   the same after one deletion and its undo made before
//                   the timing (`...Indexed`; the model's long lists have
//                   their index from the reading of the file on, see
//                   FirstDelete);
//                   a copy of that wall as the duplication tool's press makes
//                   it, on its source (the symmetry's press makes the same),
//                   with its undo; that wall selected and unselected again,
//                   each with the select tool's refresh; the current camera
//                   made current again by the geometral edit (as the relay's
//                   command does), with its undo; that wall given a task of
//                   its own and deleted together with the task, with its undo
// Openings on one wall alone are measured by bench_openings.
// Every refresh runs the application's refresh without windows (regeneration
// and cut), as the performers ask for it. Each case reports peak_MB, the
// process's peak resident memory while the case ran (VmHWM, reset before it),
// and rss_MB, the resident memory after it, with heap_MB and free_MB, the
// C library heap's blocks in use and free, and pool_MB, the small-block pool
// that holds the meshes' records (in use or free); the first regenerations
// also count the faces and coordinates of the shown solids. Run by hand, one size per process
// so that the peaks do not mix:
//   build/bench/bench_model_scale --benchmark_filter='/1000$'
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/refresh.h"
#include "editing/action.h"
#include "editing/displacement.h"
#include "editing/selection.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/opening_solids.h"
#include "model/settings.h"
#include "model/solid_generation.h"
#include "model/task.h"
#include "model/wall.h"
#include "script/cells.h"
#include "script/evaluator.h"
#include "app/shell/headless/recording_bridge.h"

// The benchmark building (bench/benchmark_building.cpp).
void kvBuildBenchmarkBuilding(int floors, int walls, int openings, bool rooms);

// The benchmarks' shared edits (bench/benchmark_edits.cpp).
void kvMoveBenchmarkWall(Wall *wall, double dx);

namespace {

// ---- Memory ------------------------------------------------------------------------

// A field of /proc/self/status in megabytes (0 when it cannot be read).
double statusMegabytes(const char *field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::stod(line.substr(n + 1)) / 1024.0;
  return 0;
}

// Starts a new peak: the kernel sets the high-water mark to the present size.
void resetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

// Also what the C library's heap holds in use (heap_MB) and free in its
// arenas (free_MB), memory kept by the allocator but used by nothing, and
// what the small-block pool took (pool_MB, its blocks in use or free).
void reportMemory(benchmark::State &state) {
  state.counters["peak_MB"] = statusMegabytes("VmHWM:");
  state.counters["rss_MB"] = statusMegabytes("VmRSS:");
  const struct mallinfo2 heap = mallinfo2();
  state.counters["heap_MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
  state.counters["free_MB"] = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
  state.counters["pool_MB"] = static_cast<double>(mmPoolBytes()) / (1024.0 * 1024.0);
}

// The faces and coordinates of the shown solids (faces, coordinates): with
// the solids, most of what the pool holds.
void countMeshRecords(benchmark::State &state) {
  double faces = 0, coordinates = 0;
  for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
    const Solid *s = static_cast<const Solid *>(n->item);
    faces += s && s->faces ? s->faces->count : 0;
    coordinates += s && s->coordinates ? s->coordinates->count : 0;
  }
  state.counters["faces"] = faces;
  state.counters["coordinates"] = coordinates;
}

// ---- The model ---------------------------------------------------------------------

// Every refresh a performer asks for runs as in the application (without
// windows): the regeneration and the cut.
void refreshAsTheApplication() {
  bridge().reset();
  bridge().refresh = [](int mask, int flags) { kvRefreshViewsWith(mask, flags, kvRefreshWindows{}); };
}

std::string modelPath(int walls, bool rooms) {
  return "/tmp/kv_scale_" + std::to_string(getpid()) + "_" + std::to_string(walls) + (rooms ? "_rooms" : "") +
         ".vlf";
}

std::wstring wide(const std::string &s) { return std::wstring(s.begin(), s.end()); }

// The files written, removed when the process ends.
struct WrittenFiles : std::vector<std::pair<int, std::string>> {
  ~WrittenFiles() {
    for (auto &w : *this) unlink(w.second.c_str());
  }
};

// The file of the building of `walls` walls (in rows, or around rooms),
// written once per process.
const std::string &modelFile(int walls, bool rooms = false) {
  static WrittenFiles written;
  const int key = 2 * walls + rooms;
  for (auto &w : written)
    if (w.first == key) return w.second;
  if (!vlVelor) vlCreateDocument(0);
  kvBuildBenchmarkBuilding(10, walls / 10, walls / 20, rooms);
  std::string path = modelPath(walls, rooms);
  if (!vlWriteDocument(wide(path).c_str())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  vlInitDocument();
  written.emplace_back(key, path);
  return written.back().second;
}

// Opens the building of `walls` walls with its top floor current (every floor
// generates) and no solids yet.
void openModel(int walls, bool rooms = false) {
  const std::string &path = modelFile(walls, rooms);
  vlForgetCachedSolids();
  vlReadDocument(wide(path).c_str(), 0);
  vlSetCurrentFloor(static_cast<Floor *>(vlVelor->floors->last->item));
}

void regenerate() {
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
}

void closeModel() {
  bridge().reset();
  vlForgetCachedSolids();
  vlInitDocument();
}

// Every wall of the model, floor by floor.
std::vector<Wall *> allWalls() {
  std::vector<Wall *> walls;
  for (ListNode *f = vlVelor->floors->first; f; f = f->next)
    for (ListNode *w = static_cast<Floor *>(f->item)->walls->first; w; w = w->next)
      walls.push_back(static_cast<Wall *>(w->item));
  return walls;
}

// Opens the case's model and makes its solids, as the application does before
// the user edits it; the refreshes the edits ask for then run as its own.
void openForEdits(const benchmark::State &state, bool rooms = false) {
  openModel(static_cast<int>(state.range(0)), rooms);
  regenerate();
  refreshAsTheApplication();
}

// Moves the wall by (dx, 0) as the displacement tool records it at the release.
void moveWall(Wall *wall, double dx) { kvMoveBenchmarkWall(wall, dx); }

// A wall of the middle floor with a window and neighbours.
Wall *middleWall() {
  Floor *floor = static_cast<Floor *>(mmNthItem(vlVelor->floors, 5));
  return static_cast<Wall *>(floor->walls->first->item);
}

void evaluateWide(const std::wstring &text) {
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(0);
  evaluate_buffer(buffer.data(), 0);
}

// ---- The cases ---------------------------------------------------------------------

void Open(benchmark::State &state) {
  const int walls = static_cast<int>(state.range(0));
  const std::string &path = modelFile(walls);
  resetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(vlReadDocument(wide(path).c_str(), 0));
  reportMemory(state);
  closeModel();
}

// The CPU time of every thread of the process so far, in milliseconds.
double processCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Times the regeneration of every solid from nothing, as after opening the
// file: the cache and the solids of the iteration before are freed untimed.
// `all_cpu_ms` is the CPU time of all the threads per regeneration, which
// against the time shows how many cores it kept busy.
void timeFirstRegenerations(benchmark::State &state) {
  resetPeak();
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vlForgetCachedSolids();
    mmClearList(vlVelor->solids);
    const double before = processCpuMilliseconds();
    state.ResumeTiming();
    regenerate();
    cpu += processCpuMilliseconds() - before;
  }
  state.counters["solids"] = vlVelor->solids->count;
  countMeshRecords(state);
  state.counters["all_cpu_ms"] = cpu / static_cast<double>(state.iterations());
  reportMemory(state);
  closeModel();
}

void Regenerate(benchmark::State &state) {
  openModel(static_cast<int>(state.range(0)));
  timeFirstRegenerations(state);
}

void MoveWall(benchmark::State &state) {
  openForEdits(state);
  Wall *wall = middleWall();
  double dx = 0.5;
  resetPeak();
  for (auto _ : state) {
    moveWall(wall, dx);
    dx = -dx;
  }
  reportMemory(state);
  closeModel();
}

void UndoMove(benchmark::State &state) {
  openForEdits(state);
  Wall *wall = middleWall();
  resetPeak();
  for (auto _ : state) {
    state.PauseTiming();
    moveWall(wall, 0.5);
    state.ResumeTiming();
    vlUndo();
  }
  reportMemory(state);
  closeModel();
}

// Sets the wall's height as the property grid's setter records it: the old
// value and the wall, then the new value.
void setWallHeight(Wall *wall, double height) {
  Transaction *t = vlNewTransaction();
  double *old = static_cast<double *>(mmAllocate(sizeof(double)));
  double *value = static_cast<double *>(mmAllocate(sizeof(double)));
  *old = wall->height;
  *value = height;
  t->type = 96;
  mmAppendItem(t->objects, old);
  mmAppendItem(t->objects, wall);
  mmAppendItem(t->values, value);
  vlCommitTransaction(t);
}

void WallHeight(benchmark::State &state) {
  openForEdits(state);
  Wall *wall = middleWall();
  const double height = wall->height;
  bool higher = true;
  resetPeak();
  for (auto _ : state) {
    setWallHeight(wall, higher ? height + 0.5 : height);
    higher = !higher;
  }
  reportMemory(state);
  closeModel();
}

// A wall from a to b on the floor, committed as the wall tool commits it.
Wall *commitNewWall(Floor *floor, Vector a, Vector b) {
  Wall *w = vlCopyWall(vlVelor->prototypes.wall);
  w->floor = floor;
  vlPlaceWall(w, &a, &b);
  Transaction *t = vlNewTransaction();
  t->type = 30;
  mmAppendItem(t->objects, w);
  vlCommitTransaction(t);
  return w;
}

// A window 1.2 m high on a 0.9 m apron from `start` to `end` metres along the
// wall's axis, committed as the opening tool commits it.
void commitNewWindow(Wall *wall, double start, double end) {
  Opening *o = vlCopyOpening(vlVelor->prototypes.opening);
  o->wall = wall;
  o->start = start;
  o->end = end;
  o->apron = 0.9;
  o->height = 1.2;
  Transaction *t = vlNewTransaction();
  t->type = 16;
  mmAppendItem(t->objects, o);
  vlCommitTransaction(t);
}

// A wall of 2 m inserted on the current floor, beyond the building, as the
// wall tool commits it (untimed), then the undo of the insertion.
void UndoInsertion(benchmark::State &state) {
  openForEdits(state);
  resetPeak();
  for (auto _ : state) {
    state.PauseTiming();
    commitNewWall(vlVelor->currentFloor, Vector{-10, -10, 0, 1}, Vector{-8, -10, 0, 1});
    state.ResumeTiming();
    vlUndo();
  }
  reportMemory(state);
  closeModel();
}

// (جدار group floor justification composite height '(x1 y1 x2 y2)) per wall,
// after nine floors made by the floor primitive; the last floor primitive
// names an existing level, which makes the top floor current. Walls `pitch`
// metres apart along a row: 4 joins each to the next, 5 leaves a gap.
std::wstring scriptOfWalls(int walls, int pitch) {
  std::wstring text;
  for (int f = 1; f < 10; f++) text += L"(طابق 0 " + std::to_wstring(3 * f) + L" 1 100)\n";
  text += L"(طابق 0 27 1 100)\n";
  const int perFloor = walls / 10;
  for (int i = 0; i < walls; i++) {
    int floor = i / perFloor, k = i % perFloor;
    int x = pitch * (k % 10), y = 4 * (k / 10);
    text += L"(جدار 0 " + std::to_wstring(floor) + L" 1 0 3 '(" + std::to_wstring(x) + L" " +
            std::to_wstring(y) + L" " + std::to_wstring(x + 4) + L" " + std::to_wstring(y) + L"))\n";
  }
  return text;
}

void ScriptWalls(benchmark::State &state, int pitch) {
  const int walls = static_cast<int>(state.range(0));
  init_interpreter();
  const std::wstring text = scriptOfWalls(walls, pitch);
  if (!vlVelor) vlCreateDocument(0);
  resetPeak();
  for (auto _ : state) {
    state.PauseTiming();
    closeModel();
    refreshAsTheApplication();
    state.ResumeTiming();
    evaluateWide(text);
  }
  state.counters["walls"] = static_cast<double>(allWalls().size());
  reportMemory(state);
  closeModel();
}

// One wall made by a script text in a model of n walls, and its undo by
// another: each text's cost should be that of the one wall.
void ScriptWallInModel(benchmark::State &state) {
  openModel(static_cast<int>(state.range(0)));
  init_interpreter();
  regenerate();
  refreshAsTheApplication();
  resetPeak();
  for (auto _ : state) {
    evaluateWide(L"(جدار 0 9 1 0 3 '(-40 -40 -36 -40))");
    evaluateWide(L"(إلغاء)");
  }
  reportMemory(state);
  closeModel();
}

std::wstring removalOf(const std::vector<int> &ids) {
  std::wstring text = L"(حذف";
  for (int id : ids) text += L" " + std::to_wstring(id);
  return text + L")";
}

// With the refresh that the deletion asks for, or the primitive and the
// deletion alone (the model's part, without the regeneration of the views).
void RemoveWalls(benchmark::State &state, bool refresh) {
  openModel(static_cast<int>(state.range(0)));
  init_interpreter();
  bridge().reset();
  if (refresh) {
    regenerate();
    refreshAsTheApplication();
  }
  std::vector<int> ids;
  for (Wall *w : allWalls()) ids.push_back(w->id);
  const std::wstring text = removalOf(ids);
  resetPeak();
  for (auto _ : state) {
    evaluateWide(text);
    state.PauseTiming();
    vlUndo();
    state.ResumeTiming();
  }
  state.counters["ids"] = static_cast<double>(ids.size());
  reportMemory(state);
  closeModel();
}

void RemoveUnknown(benchmark::State &state) {
  openModel(1000);
  init_interpreter();
  refreshAsTheApplication();
  std::vector<int> ids;
  for (int i = 0; i < state.range(0); i++) ids.push_back(20000000 + i);
  const std::wstring text = removalOf(ids);
  resetPeak();
  for (auto _ : state) evaluateWide(text);
  reportMemory(state);
  closeModel();
}

// A window of 1.2 x 1.2 m put in the wall as the opening tool commits it,
// with its refresh, then its undo with its refresh (the pair timed).
void windowPutInAndUndone(benchmark::State &state, Wall *wall) {
  resetPeak();
  for (auto _ : state) {
    commitNewWindow(wall, 0.1, 0.5);
    vlUndo();
  }
  reportMemory(state);
  closeModel();
}

// In the middle wall, which has a window already.
void WindowInModel(benchmark::State &state) {
  openForEdits(state);
  windowPutInAndUndone(state, middleWall());
}

// In the last wall of the middle floor, which has none: its glazing goes
// among the other transparent solids, after the nearest windowed wall's.
void WindowInBareWall(benchmark::State &state) {
  openForEdits(state);
  Floor *floor = static_cast<Floor *>(mmNthItem(vlVelor->floors, 5));
  windowPutInAndUndone(state, static_cast<Wall *>(floor->walls->last->item));
}

// A wall of 1.25 k metres on the middle floor, beyond the building, as the
// wall tool commits it; then k windows of 0.6 m, 1.25 m apart, each put in
// as the opening tool commits it with its refresh (timed), and their undos
// and the wall's (untimed).
void WindowsOneByOne(benchmark::State &state) {
  openForEdits(state);
  const int k = static_cast<int>(state.range(1));
  const double length = 1.25 * k;
  Floor *floor = static_cast<Floor *>(mmNthItem(vlVelor->floors, 5));
  resetPeak();
  uint64_t holes = 0, parts = 0;  // cut and made by the insertions
  for (auto _ : state) {
    state.PauseTiming();
    Wall *w = commitNewWall(floor, Vector{-20, -20, 0, 1}, Vector{-20 + length, -20, 0, 1});
    const uint64_t cut = vlHolesCut(), made = vlOpeningPartsMade();
    state.ResumeTiming();
    for (int i = 0; i < k; i++) commitNewWindow(w, 1.25 * i + 0.3, 1.25 * i + 0.9);
    state.PauseTiming();
    holes += vlHolesCut() - cut;
    parts += vlOpeningPartsMade() - made;
    for (int i = 0; i <= k; i++) vlUndo();
    state.ResumeTiming();
  }
  state.counters["k"] = k;
  // The holes each insertion cut, on average.
  state.counters["holes"] = static_cast<double>(holes) / static_cast<double>(state.iterations()) / k;
  // The frames and glazings each insertion made, on average (2: its own).
  state.counters["parts"] = static_cast<double>(parts) / static_cast<double>(state.iterations()) / k;
  reportMemory(state);
  closeModel();
}

// ---- Rooms: corners, T and cross junctions ------------------------------------------

// On one thread and on eight.
void RoomsRegenerate(benchmark::State &state) {
  openModel(static_cast<int>(state.range(0)), true);
  vlSetRegenerationThreads(static_cast<int>(state.range(1)));
  timeFirstRegenerations(state);
  vlSetRegenerationThreads(0);
}

// A wall in the middle of the middle floor's grid: its ends are at crosses.
Wall *wallAtACross() {
  Floor *floor = static_cast<Floor *>(mmNthItem(vlVelor->floors, 5));
  return static_cast<Wall *>(mmNthItem(floor->walls, floor->walls->count / 2 & ~1u));
}

// The edits as their tools commit them.
void deleteWall(Wall *wall) {
  Transaction *t = vlNewTransaction();
  t->type = 45;
  mmAppendItem(t->objects, wall);
  vlCommitTransaction(t);
}

// A quarter turn about the wall's start as the rotation tool records it.
void turnWall(Wall *wall) {
  Transaction *t = vlNewTransaction();
  t->type = 47;
  mmAppendItem(t->objects, wall);
  for (double angle : {kwPi / 2, -kwPi / 2}) {
    Matrix to, turn, back, half, *m = kwNewMatrix();
    kwTranslationMatrix(&to, -wall->start.x, -wall->start.y, 0);
    kwRotationMatrix(&turn, 0, 0, angle);
    kwTranslationMatrix(&back, wall->start.x, wall->start.y, 0);
    kwMultiplyMatrices(&half, &to, &turn);
    kwMultiplyMatrices(m, &half, &back);
    mmAppendItem(t->values, m);
  }
  vlCommitTransaction(t);
}

// Times `edit` followed by the undo, on the rooms, counting whole regenerations.
template <class Edit>
void roomsEditAndUndo(benchmark::State &state, Edit edit) {
  openForEdits(state, true);
  Wall *wall = wallAtACross();
  const uint64_t whole = vlWholeRegenerations();
  resetPeak();
  for (auto _ : state) {
    edit(wall);
    vlUndo();
  }
  state.counters["whole"] = static_cast<double>(vlWholeRegenerations() - whole);
  reportMemory(state);
  closeModel();
}

void RoomsMoveAndUndo(benchmark::State &state) {
  roomsEditAndUndo(state, [](Wall *wall) { moveWall(wall, 0.5); });
}

// The deletion as the delete tool, the removal primitive and the relay commit it.
void RoomsDeleteAndUndo(benchmark::State &state) { roomsEditAndUndo(state, deleteWall); }

void RoomsTurnAndUndo(benchmark::State &state) { roomsEditAndUndo(state, turnWall); }

// Each time another wall of the middle floor, from the middle of its lists;
// the undo puts it back in the same places.
void deleteInTheMiddleAndUndo(benchmark::State &state, bool indexed) {
  openForEdits(state, true);
  Floor *floor = static_cast<Floor *>(mmNthItem(vlVelor->floors, 5));
  std::vector<Wall *> walls;
  for (ListNode *n = mmNthNode(floor->walls, floor->walls->count / 4); n; n = n->next)
    walls.push_back(static_cast<Wall *>(n->item));
  size_t next = 0;
  if (indexed && !walls.empty()) {
    deleteWall(walls[next++]);
    vlUndo();
  }
  const uint64_t whole = vlWholeRegenerations();
  resetPeak();
  for (auto _ : state) {
    if (next == walls.size()) {
      state.SkipWithError("no wall left in the middle of the list");
      break;
    }
    deleteWall(walls[next++]);
    vlUndo();
  }
  state.counters["whole"] = static_cast<double>(vlWholeRegenerations() - whole);
  reportMemory(state);
  closeModel();
}

void RoomsDeleteInTheMiddleAndUndo(benchmark::State &state) { deleteInTheMiddleAndUndo(state, false); }
void RoomsDeleteInTheMiddleAndUndoIndexed(benchmark::State &state) { deleteInTheMiddleAndUndo(state, true); }

void RoomsCopyAndUndo(benchmark::State &state) {
  roomsEditAndUndo(state, [](Wall *wall) {
    List *sources = mmNewList(mmCompareAddresses, nullptr);
    mmAppendItem(sources, wall);
    vlCommitCopies(sources, 39);
    mmFreeList(sources);
  });
}

// The geometral edit of the current camera, as the geometral tool and the
// relay's command commit it: user 0, kind camera, the camera as the new and
// the previous item.
void RoomsCameraAndUndo(benchmark::State &state) {
  roomsEditAndUndo(state, [](Wall *) {
    if (!vlVelor->currentCamera) return;
    Transaction *t = vlNewTransaction();
    t->type = 4;
    const int32_t numbers[4] = {0, vlTypeCamera, vlVelor->currentCamera->id, vlVelor->currentCamera->id};
    for (int i = 0; i < 4; i++) {
      int32_t *n = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
      *n = numbers[i];
      mmAppendItem(i < 2 ? t->objects : t->values, n);
    }
    vlCommitTransaction(t);
  });
}

// The wall in a task of its own, deleted with the task in one deletion.
void RoomsDeleteWithTaskAndUndo(benchmark::State &state) {
  Task *task = nullptr;
  roomsEditAndUndo(state, [&task](Wall *wall) {
    if (!task) {
      task = vlNewTask();
      vlRegisterObject(task);
      vlLinkTask(task);
      mmRemoveItem(vlGetObjectTask(wall)->elements, wall);
      vlSetObjectTask(wall, task);
      mmAppendItem(task->elements, wall);
    }
    Transaction *t = vlNewTransaction();
    t->type = 45;
    mmAppendItem(t->objects, task);
    mmAppendItem(t->objects, wall);
    vlCommitTransaction(t);
  });
}

// Selects or unselects the wall alone, with the select tool's refresh.
void selectWall(Wall *wall, int32_t selected) {
  const SelectionChange change;
  wall->selected = selected;
  change.refresh(0x824317, 2);
}

void RoomsSelectAndUnselect(benchmark::State &state) {
  openForEdits(state, true);
  Wall *wall = wallAtACross();
  const uint64_t whole = vlWholeRegenerations();
  resetPeak();
  for (auto _ : state)
    for (int32_t selected : {1, 0}) selectWall(wall, selected);
  state.counters["whole"] = static_cast<double>(vlWholeRegenerations() - whole);
  reportMemory(state);
  closeModel();
}

// ---- Each step of an edit apart: the edit, its undo, its redo -----------------------

// The CPU time of this thread so far, in milliseconds (the steps run on it).
double threadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// The wall the steps edit: the middle wall of the rows, one at a cross of the rooms.
Wall *editedWall(bool rooms) { return rooms ? wallAtACross() : middleWall(); }

// The edits of the plan, then those of the table pages (each on one wall:
// see prepareTableEdits).
enum class Step { move, remove, turn, height, construction, thickness, material, visibility, group, task };

// Fires the table page's action as the page does: a release at the grid
// column x and row y, with the query text and the value the page passes.
int fireTableAction(int action, int x = 0, int y = 0, const char *query = nullptr, double value = 0) {
  if (query) std::snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "%s", query);
  vlDefaultSelectValue = value;
  vlVelor->currentAction = action;
  return vlPointerEvent(x, y, vlPhaseRelease);
}

// The row of `item` in the table of `list`, or -1.
int rowOf(const List *list, const void *item) {
  int row = 0;
  for (ListNode *n = list->first; n; n = n->next, row++)
    if (n->item == item) return row;
  return -1;
}

// The records the table pages' edits change, made by the pages' own actions
// before the timing (each with its refresh): a material of the row, a
// construction of the row (the catalogue's first layer, and one of that
// material) and a group of the row, which the wall joins. The wall then
// has the row's construction, of which it is the only user (the cost is
// that of one element), and is unselected; for the change of construction
// it keeps the building's construction, which every wall uses, and stays
// selected, the row's construction being the current one. False when an
// action refused.
bool prepareTableEdits(Step step, Wall *wall) {
  if (!fireTableAction(126, 0, 0, "row material") || !fireTableAction(118, 0, 0, "row construction") ||
      !fireTableAction(122, 0, 0, "row material") || !fireTableAction(98, 0, 0, "row group"))
    return false;
  selectWall(wall, 1);
  if (step == Step::group) return wall->group != vlVelor->currentGroup;
  if (step == Step::task) {
    // Tasks are made in the schedule, not on a page: linked as a file links one.
    Task *task = vlCopyTask(vlVelor->prototypes.task);
    if (!task) return false;
    task->parent = wall->task;
    if (vlLinkTask(task) != 1) return false;
    vlSetCurrentTask(task);
    return true;
  }
  if (!fireTableAction(101)) return false;
  if (step == Step::construction) return true;
  if (!fireTableAction(121, 0, 0, nullptr, 1)) return false;
  selectWall(wall, 0);
  return wall->composite == vlVelor->currentComposite && vlVelor->currentComposite->users->count == 1;
}

void commitStep(Step step, Wall *wall) {
  Document *d = vlVelor;
  switch (step) {
    case Step::move: moveWall(wall, 0.5); break;
    case Step::remove: deleteWall(wall); break;
    case Step::turn: turnWall(wall); break;
    case Step::height: setWallHeight(wall, wall->height + 0.5); break;
    // The selected wall given the current construction (that of the row).
    case Step::construction: fireTableAction(121, 0, 0, nullptr, 1); break;
    // The second layer of the row's construction (the current one) made 0.3 m thick.
    case Step::thickness: fireTableAction(124, 0, 1, "0.3"); break;
    // The row material's colour (column 8) set.
    case Step::material: fireTableAction(128, 8, rowOf(d->materials, d->materials->last->item), nullptr, 17); break;
    // The row's group hidden.
    case Step::visibility: fireTableAction(103, 0, rowOf(d->groups, d->currentGroup), nullptr, 0); break;
    // The selected wall given the current group (that of the row).
    case Step::group: fireTableAction(101); break;
    // The selected wall given the current task (that of the row).
    case Step::task: fireTableAction(108); break;
  }
}

// The edit, its undo and its redo each timed on their own; an untimed undo
// then leaves the model as it was for the next iteration.
void Steps(benchmark::State &state, bool rooms, Step step) {
  openForEdits(state, rooms);
  Wall *wall = editedWall(rooms);
  if (step >= Step::construction && !prepareTableEdits(step, wall)) {
    state.SkipWithError("a table page's action refused");
    closeModel();
    return;
  }
  const uint64_t whole = vlWholeRegenerations();
  double times[3] = {0, 0, 0};
  resetPeak();
  for (auto _ : state) {
    double t = threadCpuMilliseconds();
    for (int k = 0; k < 3; k++) {
      if (k == 0) commitStep(step, wall);
      else if (k == 1) vlUndo();
      else vlRedo();
      const double now = threadCpuMilliseconds();
      times[k] += now - t;
      t = now;
    }
    state.PauseTiming();
    vlUndo();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["do_ms"] = times[0] / n;
  state.counters["undo_ms"] = times[1] / n;
  state.counters["redo_ms"] = times[2] / n;
  state.counters["whole"] = static_cast<double>(vlWholeRegenerations() - whole);
  reportMemory(state);
  closeModel();
}

// The first deletion after opening and its undo, each timed on its own; the
// model is opened again and its solids made, untimed, before each.
void FirstDelete(benchmark::State &state, bool rooms) {
  double times[2] = {0, 0};
  uint64_t whole = 0;
  for (auto _ : state) {
    state.PauseTiming();
    openForEdits(state, rooms);
    Wall *wall = editedWall(rooms);
    const uint64_t wholeBefore = vlWholeRegenerations();
    state.ResumeTiming();
    double t = threadCpuMilliseconds();
    for (int k = 0; k < 2; k++) {
      if (k == 0) deleteWall(wall);
      else vlUndo();
      const double now = threadCpuMilliseconds();
      times[k] += now - t;
      t = now;
    }
    state.PauseTiming();
    whole += vlWholeRegenerations() - wholeBefore;
    closeModel();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["do_ms"] = times[0] / n;
  state.counters["undo_ms"] = times[1] / n;
  state.counters["whole"] = static_cast<double>(whole);
}

// The displacement tool's gesture on the selected wall in the plan: press,
// one drag of half a metre (back and forth), release with its refresh. The
// tool moves what is selected on the current floor, the top one: the wall is
// the first of its list on the rows, one in the middle of its grid on the rooms.
void Drag(benchmark::State &state, bool rooms) {
  openForEdits(state, rooms);
  List *walls = vlVelor->currentFloor->walls;
  Wall *wall = static_cast<Wall *>(rooms ? mmNthItem(walls, walls->count / 2 & ~1u) : walls->first->item);
  wall->selected = 1;
  Document *d = vlVelor;
  d->viewKind = 1;
  d->currentAction = 38;
  const uint64_t whole = vlWholeRegenerations();
  double step = 0.5;
  resetPeak();
  for (auto _ : state) {
    d->pointer = Vector{wall->start.x, wall->start.y, 0, 1};
    d->startPoint = d->pointer;
    d->drag = Vector();  // as the pointer's dispatcher sets them
    d->phase = vlPhasePress;
    vlDisplaceTool();
    d->pointer.x += step;
    step = -step;
    kwSubtractVectors(&d->drag, &d->pointer, &d->startPoint);
    d->phase = vlPhaseDrag;
    vlDisplaceTool();
    d->phase = vlPhaseRelease;
    vlDisplaceTool();
    if (d->drag.x == 0) {
      state.SkipWithError("the gesture moved nothing");
      break;
    }
  }
  d->phase = vlPhaseHover;
  state.counters["whole"] = static_cast<double>(vlWholeRegenerations() - whole);
  reportMemory(state);
  closeModel();
}

void OpenRooms(benchmark::State &state) {
  const std::string &path = modelFile(static_cast<int>(state.range(0)), true);
  resetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(vlReadDocument(wide(path).c_str(), 0));
  reportMemory(state);
  closeModel();
}

void WindowInRooms(benchmark::State &state) {
  openForEdits(state, true);
  windowPutInAndUndone(state, wallAtACross());
}

void CommitInALongHistory(benchmark::State &state) {
  openModel(1000);
  regenerate();
  refreshAsTheApplication();
  Wall *wall = middleWall();
  const double height = wall->height;
  for (int64_t i = 0; i < state.range(0); i++) setWallHeight(wall, height + (i % 2 ? 0.5 : 0));
  bool higher = true;
  resetPeak();
  for (auto _ : state) {
    setWallHeight(wall, higher ? height + 0.5 : height);
    higher = !higher;
  }
  state.counters["history"] = static_cast<double>(vlVelor->transactions->count);
  reportMemory(state);
  closeModel();
}

void sizes(benchmark::internal::Benchmark *b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Open)->Apply(sizes);
BENCHMARK(Regenerate)->Apply(sizes);
BENCHMARK(MoveWall)->Apply(sizes);
BENCHMARK(UndoMove)->Apply(sizes);
BENCHMARK(WallHeight)->Apply(sizes);
// A fixed count: the untimed insertion before each undo would otherwise run
// for every one of the many iterations a fast undo asks for.
BENCHMARK(UndoInsertion)->Apply(sizes)->Iterations(200);
BENCHMARK(WindowInModel)->Apply(sizes);
BENCHMARK(WindowInBareWall)->Apply(sizes);
BENCHMARK(WindowsOneByOne)->ArgsProduct({{1000, 100000}, {20, 80, 320}})->Unit(benchmark::kMillisecond);
BENCHMARK(WindowsOneByOne)->Args({1000, 640})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScriptWalls, Joined, 4)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScriptWalls, Separate, 5)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptWallInModel)->Apply(sizes);
BENCHMARK_CAPTURE(RemoveWalls, WithRefresh, true)->Apply(sizes);
BENCHMARK_CAPTURE(RemoveWalls, WithoutRefresh, false)->Apply(sizes);
BENCHMARK(RoomsRegenerate)->ArgsProduct({{1000, 10000, 100000}, {1, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(RoomsMoveAndUndo)->Apply(sizes);
BENCHMARK(RoomsDeleteAndUndo)->Apply(sizes);
BENCHMARK(RoomsTurnAndUndo)->Apply(sizes);
BENCHMARK(RoomsDeleteInTheMiddleAndUndo)->Apply(sizes)->Iterations(50);
BENCHMARK(RoomsDeleteInTheMiddleAndUndoIndexed)->Apply(sizes)->Iterations(50);
BENCHMARK(RoomsCopyAndUndo)->Apply(sizes);
BENCHMARK(RoomsSelectAndUnselect)->Apply(sizes);
BENCHMARK(RoomsCameraAndUndo)->Apply(sizes);
BENCHMARK(RoomsDeleteWithTaskAndUndo)->Apply(sizes);
BENCHMARK(RemoveUnknown)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Steps, RowsMove, false, Step::move)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RowsDelete, false, Step::remove)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RowsTurn, false, Step::turn)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RowsHeight, false, Step::height)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsMove, true, Step::move)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsDelete, true, Step::remove)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsTurn, true, Step::turn)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsHeight, true, Step::height)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsConstruction, true, Step::construction)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsLayerThickness, true, Step::thickness)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsMaterial, true, Step::material)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsGroupVisibility, true, Step::visibility)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsGroup, true, Step::group)->Apply(sizes);
BENCHMARK_CAPTURE(Steps, RoomsTask, true, Step::task)->Apply(sizes);
BENCHMARK_CAPTURE(FirstDelete, Rows, false)->Apply(sizes)->Iterations(3);
BENCHMARK_CAPTURE(FirstDelete, Rooms, true)->Apply(sizes)->Iterations(3);
BENCHMARK_CAPTURE(Drag, Rows, false)->Apply(sizes);
BENCHMARK_CAPTURE(Drag, Rooms, true)->Apply(sizes);
BENCHMARK(OpenRooms)->Apply(sizes);
BENCHMARK(WindowInRooms)->Apply(sizes);
BENCHMARK(CommitInALongHistory)->Apply(sizes);

}  // namespace
