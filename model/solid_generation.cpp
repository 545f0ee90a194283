// The whole build of the building solids: the floors' element lists walked in
// order, each element's solids taken from the cache or made by the builders
// (the walls and junctions of a floor on several threads when many are to be
// made), transparent solids put last, and the regeneration after a model
// change or a new camera.
#include "model/solid_generation.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/face.h"
#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "geometry/polyline.h"
#include "geometry/primitive.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "geometry/sweep.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/generation.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/junction.h"
#include "model/layout_domain.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/opening_solids.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/sun_exposure.h"
#include "model/task.h"
#include "model/text_conversion.h"
#include "model/wall.h"
#include "model/solid_builders.h"
#include "model/solid_generation_internal.h"

using namespace solid_generation;

namespace solid_generation {

// ---- Parallel builds -----------------------------------------------------------------
// The walls of a floor are independent of one another: each one's solids are
// made from its own record, its openings and the catalogue, which the build
// only reads; so are its junctions, made from their outlines and their first
// members. Those that must be made anew (no entry, or a changed key) are
// built by a few threads, each into the element's own list, and the lists
// then join Document.solids in the order of the floor's wall list, so the
// result is the serial build's, solid for solid. A list holding an element
// with a procedure (which evaluates script text) is built serially.

int requestedThreads = 0;  // vlSetRegenerationThreads

unsigned regenerationThreads() {
  if (requestedThreads > 0) return static_cast<unsigned>(requestedThreads);
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n > 16 ? 16 : n;
}

namespace {

// The kept worker threads and the run they serve. Never destroyed: the
// threads wait on it until the process ends.
struct Workers {
  std::mutex lock;
  std::condition_variable wake;  // a run to take
  std::condition_variable idle;  // a worker left the run
  unsigned made = 0;             // threads made so far
  uint64_t run = 0;              // the number of the latest run
  unsigned wanted = 0;           // workers the run may take
  unsigned joined = 0;           // workers that took it
  unsigned running = 0;          // workers still in it
  bool busy = false;             // a caller is between start and finish
  void (*work)(void *) = nullptr;
  void *context = nullptr;
};

Workers &workers() {
  static Workers *w = new Workers;
  return *w;
}

// Set on the worker threads, and on a caller during its run: a run started
// from there does its work alone.
thread_local bool inRun = false;

void workerMain(Workers &w) {
  inRun = true;
  uint64_t seen = 0;
  std::unique_lock<std::mutex> hold(w.lock);
  for (;;) {
    w.wake.wait(hold, [&] { return w.run != seen && w.joined < w.wanted; });
    seen = w.run;
    w.joined++;
    w.running++;
    void (*work)(void *) = w.work;
    void *context = w.context;
    hold.unlock();
    work(context);
    hold.lock();
    if (--w.running == 0) w.idle.notify_all();
  }
}

}  // namespace

bool startWorkers(unsigned helpers, void (*work)(void *), void *context) {
  if (inRun || helpers == 0) return false;
  Workers &w = workers();
  {
    std::lock_guard<std::mutex> hold(w.lock);
    if (w.busy) return false;
    for (; w.made < helpers; w.made++) {
      try {
        std::thread(workerMain, std::ref(w)).detach();
      } catch (const std::exception &) {
        break;  // no more threads: those made serve
      }
    }
    if (w.made == 0) return false;
    w.busy = true;
    w.work = work;
    w.context = context;
    w.wanted = std::min(helpers, w.made);
    w.joined = 0;
    w.run++;
  }
  inRun = true;
  w.wake.notify_all();
  return true;
}

void finishWorkers() {
  Workers &w = workers();
  std::unique_lock<std::mutex> hold(w.lock);
  w.wanted = w.joined;
  w.idle.wait(hold, [&] { return w.running == 0; });
  w.busy = false;
  inRun = false;
}

}  // namespace solid_generation

namespace {

// Fewer elements to build than this per thread are not worth a thread:
// starting one costs more than it saves.
constexpr size_t kElementsPerThread = 8;

// One element of a parallel batch.
struct Job {
  void *element = nullptr;
  std::string key;           // its key
  int keyed = 0;             // what `keyed` answered: 1 cached, 0 a procedure, -1 passed over
  bool build = false;        // made anew (else its kept solids rejoin the list)
  List *made = nullptr;      // what the build appended, in order
};

}  // namespace

void vlSetRegenerationThreads(int threads) { requestedThreads = threads < 0 ? 0 : threads; }

namespace {

// The progress of a build, shown in the gauge for large models only (a small
// model is built before a gauge could be read).
struct BuildProgress {
  size_t total = 0, done = 0;
  int shown = 0;
  static constexpr size_t kShownFrom = 2000;  // elements
  void step(size_t n = 1) {
    done += n;
    if (total < kShownFrom) return;
    int percent = static_cast<int>(done * 100 / total);
    if (percent > 99) percent = 99;
    if (percent != shown) {
      shown = percent;
      kvSetProgress(percent);
    }
  }
  void finish() {
    if (total >= kShownFrom && shown != 0) kvSetProgress(0);
  }
};

// Builds the elements of one floor list (its walls, its junctions), in
// parallel where enough are to be made; false (nothing done) when the list
// must be built serially (a procedure, or one thread asked for). `keyed(k,
// e)` takes the element's key: 1, 0 when it cannot be cached (the list is
// then built serially), -1 for an element the build passes over (hidden);
// `build(e)` appends its solids.
template <class Keyed, class Build>
bool buildInParallel(List *list, Keyed keyed, Build build, BuildProgress &progress) {
  SolidCache &c = solidCache;
  // One thread asked for: the plain serial build.
  if (requestedThreads == 1 || !list) return false;
  std::vector<Job> jobs;
  jobs.reserve(list->count);
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item) jobs.emplace_back().element = n->item;
  // The keys, and whether each element's kept solids serve, are taken on the
  // threads too: each reads its element, the catalogue and the cache only.
  std::atomic<bool> procedure{false};
  parallelFor(jobs.size(), kQuickItemsPerThread, [&](size_t i) {
    Job &job = jobs[i];
    Key key(job.key);
    job.keyed = keyed(key, job.element);
    if (job.keyed == 0) procedure.store(true, std::memory_order_relaxed);
    if (job.keyed <= 0) return;
    auto found = c.entries.find(job.element);
    const CachedElement *e = found == c.entries.end() ? nullptr : &found->second;
    job.build = !(e && e->valid && e->key == job.key && c.intact(*e));
    // The key is kept with the entry: no room to spare.
    if (job.build) job.key.shrink_to_fit();
  });
  if (procedure) return false;  // a procedure: serial
  std::vector<size_t> order;  // the jobs to build
  for (size_t i = 0; i < jobs.size(); i++)
    if (jobs[i].build) order.push_back(i);
  const unsigned threads =
      std::max(1u, std::min<unsigned>(regenerationThreads(), static_cast<unsigned>(order.size() / kElementsPerThread)));
  const size_t start = progress.done;
  // In list order: kept solids rejoin, made ones join and become the entry.
  // The caller joins the elements built so far between its own builds, so
  // that little is left to join after the last one.
  List *solids = vlVelor->solids;
  std::unique_ptr<std::atomic<bool>[]> built(new std::atomic<bool>[jobs.size()]());
  size_t joined = 0;  // the jobs joined so far: a prefix of the list
  auto join = [&](Job &job) {
    if (job.keyed < 0) return;
    if (job.build && !job.made) {
      buildCached(
          job.element, [&](Key &k) { return keyed(k, job.element) > 0; }, [&] { build(job.element); });
      return;
    }
    CachedElement &e = c.entries[job.element];
    e.pass = c.pass;
    e.rank = c.ranks += kRankStep;
    if (!job.build) {
      rejoin(e);
      return;
    }
    SolidCache::release(e);
    e.key.swap(job.key);
    e.valid = true;
    // The nodes the build made move to the end of Document.solids as they are.
    e.solids.reserve(job.made->count);
    while (ListNode *n = job.made->first) {
      job.made->first = n->next;
      if (n->next) n->next->previous = nullptr;
      n->next = nullptr;
      job.made->count--;
      if (!n->item) {
        mmFreeNode(n);
        continue;
      }
      mmLinkNodeBefore(solids, nullptr, n);
      MadeSolid m;
      m.made = m.shown = static_cast<Solid *>(n->item);
      m.node = n;
      e.solids.push_back(m);
    }
    job.made->last = nullptr;
    mmFreeList(job.made);
    job.made = nullptr;
  };
  auto joinBuilt = [&] {
    for (; joined < jobs.size(); joined++) {
      if (jobs[joined].build && !built[joined].load(std::memory_order_acquire)) break;
      join(jobs[joined]);
    }
  };
  runParallel(
      order.size(), threads,
      [&](size_t i) {
        Job &job = jobs[order[i]];
        // Without a list of its own the element is built when it is joined.
        job.made = mmNewList(nullptr, nullptr);
        if (job.made) {
          appendTarget = job.made;
          build(job.element);
          appendTarget = nullptr;
        }
        built[order[i]].store(true, std::memory_order_release);
      },
      [&](size_t done) {
        progress.done = start;
        progress.step(done);
        joinBuilt();
      });
  joinBuilt();
  progress.done = start + jobs.size();
  return true;
}

}  // namespace

void vlBuildSolids() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  // Walls of the same bytes as one cut before them take a copy of its cut.
  struct CutReuse {
    CutReuse() { beginSolidReuse(); }
    ~CutReuse() { endSolidReuse(); }
    CutReuse(const CutReuse &) = delete;
    CutReuse &operator=(const CutReuse &) = delete;
  } reuse;
  ProcedureField field;
  solidCache.pass++;
  solidCache.ranks = 0;
  solidCache.runs.clear();
  solidCache.runsKnown = false;
  solidCache.sections.clear();
  solidCache.uncached = false;
  solidCache.builtUpTo = d->currentFloor;
  solidCache.stale();
  BuildProgress progress;
  for (ListNode *fn = d->floors ? d->floors->first : nullptr; fn; fn = fn->next) {
    const Floor *floor = static_cast<const Floor *>(fn->item);
    if (!floor) continue;
    for (const List *list : {floor->signs, floor->columns, floor->junctions, floor->slabs,
                             floor->beams, floor->walls})
      progress.total += list ? list->count : 0;
    if (floor == d->currentFloor) break;
  }
  solidCache.entries.reserve(progress.total);
  for (ListNode *fn = d->floors ? d->floors->first : nullptr; fn; fn = fn->next) {
    Floor *floor = static_cast<Floor *>(fn->item);
    if (!floor) continue;
    const double level = floor->level;
    // Each list begins a step after the last rank of the one before it and
    // keeps the ranks up to the next list's beginning for appended elements.
    SolidCache &c = solidCache;
    auto walk = [&progress](List *list, auto f) {
      for (ListNode *n = list ? list->first : nullptr; n; n = n->next) {
        if (n->item) f(n->item);
        progress.step();
      }
    };
    auto endList = [&c](const List *list) {
      if (list) c.sections[list] = {c.ranks, c.ranks + kRankStep - 1};
    };
    auto each = [&](List *list, auto f) {
      c.ranks += kRankStep;
      walk(list, f);
      endList(list);
    };
    each(floor->signs, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      if (procedureOf(vlHeader(e), field)) solidCache.uncached = true;
      buildSign(static_cast<Sign *>(e), level, field);
    });
    each(floor->columns, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Column *column = static_cast<Column *>(e);
      buildCached(
          e, [&](Key &k) { return columnKey(k, column, level, field); },
          [&] { buildColumn(column, level, field); });
    });
    // Junctions, like walls, are made from their own records and their
    // members', which the build only reads.
    c.ranks += kRankStep;
    auto junctionKeyed = [level](Key &k, void *e) { return junctionKey(k, static_cast<Junction *>(e), level) ? 1 : 0; };
    if (vlVelor && !buildInParallel(floor->junctions, junctionKeyed,
                                    [level](void *e) { buildJunction(static_cast<Junction *>(e), level); },
                                    progress))
      walk(floor->junctions, [&](void *e) {
        if (!vlVelor) return;
        Junction *junction = static_cast<Junction *>(e);
        buildCached(
            e, [&](Key &k) { return junctionKey(k, junction, level); },
            [&] { buildJunction(junction, level); });
      });
    endList(floor->junctions);
    for (ListNode *n = floor->junctions ? floor->junctions->first : nullptr; n; n = n->next)
      if (n->item) c.entries[n->item].serial = static_cast<Junction *>(n->item)->serial;
    each(floor->slabs, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Slab *slab = static_cast<Slab *>(e);
      buildCached(
          e, [&](Key &k) { return slabKey(k, slab, level); }, [&] { buildSlab(slab, level); });
    });
    each(floor->beams, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Beam *beam = static_cast<Beam *>(e);
      buildCached(
          e, [&](Key &k) { return beamKey(k, beam, level); }, [&] { buildBeam(beam, level); });
    });
    c.ranks += kRankStep;
    auto wallKeyed = [&](Key &k, void *e) {
      Wall *wall = static_cast<Wall *>(e);
      return !visible(wall) ? -1 : wallKey(k, wall, level, field) ? 1 : 0;
    };
    if (vlVelor && !buildInParallel(floor->walls, wallKeyed,
                                    [&](void *e) { buildWall(static_cast<Wall *>(e), level, field); }, progress))
      walk(floor->walls, [&](void *e) {
        if (!visible(vlHeader(e)) || !vlVelor) return;
        Wall *wall = static_cast<Wall *>(e);
        buildCached(
            e, [&](Key &k) { return wallKey(k, wall, level, field); },
            [&] { buildWall(wall, level, field); });
      });
    endList(floor->walls);
    if (!vlVelor || floor == vlVelor->currentFloor) break;
  }
  progress.finish();
  solidCache.sweep();
  solidCache.rehash();
  if (!vlVelor) return;
  const uint32_t built = solidCount();
  buildLayoutSpaces();
  buildTaskProcedures(field);
  if (!vlVelor) return;
  if (solidCount() != built) solidCache.uncached = true;
  for (ListNode *n = vlVelor->tasks ? vlVelor->tasks->first : nullptr; n; n = n->next)
    if (n->item && procedureOf(static_cast<Task *>(n->item), field)) solidCache.uncached = true;
  orderShownSolids(vlVelor->solids);
  indexByRank();
}

void vlRegenerateBuildingSolids() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  if (editScope.depth > 0 && regenerateTouched()) return;
  wholeRegenerations++;
  // The building solids leave the list; the build takes back those of
  // unchanged elements and the rest is freed.
  std::unordered_set<const Solid *> &loose = solidCache.loose;
  loose.clear();
  for (ListNode *n = d->solids->first; n;) {
    ListNode *next = n->next;
    Solid *s = static_cast<Solid *>(n->item);
    if (s && regenerable(s)) {
      mmRemoveNode(d->solids, n);
      loose.insert(s);
    }
    n = next;
  }
  vlBuildSolids();
  for (const Solid *s : loose) kwFreeSolid(const_cast<Solid *>(s));
  loose.clear();
  SolidCache &c = solidCache;
  c.current = vlVelor && !c.uncached && c.shownCount == vlVelor->solids->count;
}

void vlSetCurrentCamera(Camera *camera) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentCamera = camera;
  if (d->lines) mmClearList(d->lines);
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
}
