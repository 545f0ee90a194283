// What the whole build (model/solid_generation.cpp), the element cache and
// the edit's splice (model/solid_cache.cpp) and the cut at the elevation
// (model/elevation_cut.cpp) share: the cache's records of the solids each
// element made, the keys of its inputs, the edit under way, the threads the
// work runs on, and the plane of the cut.
#pragma once

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/solid_builders.h"

struct Beam;
struct Column;
struct Document;
struct Junction;
struct Opening;
struct Slab;
struct Wall;

namespace solid_generation {

// ---- Threads ---------------------------------------------------------------------------

// The threads vlSetRegenerationThreads asked for: 0 as many as the machine has cores.
extern int requestedThreads;
// The threads a regeneration may use.
unsigned regenerationThreads();

// The same for quick work on each element or solid (a key, a content
// record, a cut that most solids pass).
constexpr size_t kQuickItemsPerThread = 256;

// The worker threads: made at the first parallel run and kept waiting for
// the next one, so that a regeneration, which runs a few batches per floor,
// makes no thread per batch (a thread made and joined costs its stack's
// mapping and unmapping, which stalls every thread of the process).
// startWorkers hands `work(context)` to up to `helpers` of them; false when
// none can help (none could be made, the workers serve another caller, or
// the caller is itself inside a run): the caller then does all the work.
// finishWorkers returns once every worker that took the run is done with it;
// workers that had not started it yet no longer take it.
bool startWorkers(unsigned helpers, void (*work)(void *), void *context);
void finishWorkers();

// Runs `work(i)` for i in [0, count) on `threads` threads (the caller's
// among them), calling `progress(done)` on the caller's thread now and then.
template <class Work, class Progress>
void runParallel(size_t count, unsigned threads, Work work, Progress progress) {
  std::atomic<size_t> next{0}, done{0};
  auto loop = [&](bool caller) {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      work(i);
      size_t d = done.fetch_add(1, std::memory_order_relaxed) + 1;
      if (caller) progress(d);
    }
  };
  auto helper = [&loop] { loop(false); };
  using Helper = decltype(helper);
  const bool helped =
      threads > 1 && startWorkers(threads - 1, [](void *h) { (*static_cast<Helper *>(h))(); }, &helper);
  loop(true);
  if (helped) finishWorkers();
  progress(count);
}

// Runs `work(i)` for i in [0, count), on as many threads as the
// regeneration may use when there are at least `perThread` items for each.
template <class Work>
void parallelFor(size_t count, size_t perThread, Work work) {
  const unsigned threads =
      requestedThreads == 1
          ? 1u
          : std::max(1u, std::min<unsigned>(regenerationThreads(), static_cast<unsigned>(count / perThread)));
  if (threads == 1) {
    for (size_t i = 0; i < count; i++) work(i);
    return;
  }
  runParallel(count, threads, work, [](size_t) {});
}

// ---- The element cache -------------------------------------------------------------
// A regeneration makes again only the solids of elements whose inputs changed
// since the last one. Every cacheable element has a key: the bytes of every
// input its solids are made from (its own record, the records and thicknesses
// it reads through pointers, the floor level, and the colour its solids would
// get, found by colouring a scratch solid with the very function the builder
// uses). An element whose key equals the key of its entry keeps the solids it
// has in Document.solids; any other element is built and its entry replaced.
// Keys are taken from the model as it is at each regeneration, so undo, redo,
// scripts, files and settings need no bookkeeping: whatever puts an element
// back to an earlier state gives the key of that state, and an element the
// history brings back at another address simply has no entry yet.
// A kept solid must also be the one the entry knows, untouched: a script may
// take a document solid by its index and change or free it, so a solid is
// kept only when it is still among the building solids of the list and the
// hash of its content is the one recorded when this file last left it.
// (The faces' radiation classes are not in that hash: the radiation pass
// writes them over at every pass, from the geometry and the year table.)
// The cut at the elevation keeps the whole mesh of a cached solid aside, so
// the cut can be made again at another elevation, and skips a solid already
// cut at the current one.
// Elements with a procedure (the script may read anything) are always built.
// An element a build no longer meets (removed, or hidden) keeps its entry and
// its solids, held here out of the list, for the next kKeptBuilds builds: the
// undo of a removal then takes them back when the keys match, instead of
// building every element again. An entry is keyed by the element's address,
// which a freed element may hand on to a new one; the key holds every input
// byte, so such an entry is used only when the new element's inputs are the
// old one's, and its solids are then the ones a build would make.

// A hash of everything a solid holds but the faces' radiation classes.
uint64_t contentHash(const Solid *s);


// The bytes of an element's inputs, appended field by field.
class Key {
 public:
  explicit Key(std::string &bytes) : bytes_(bytes) { bytes_.clear(); }
  // Appends to the first `keep` bytes of `bytes` (a key written over in place).
  Key(std::string &bytes, size_t keep) : bytes_(bytes) { bytes_.resize(keep); }
  template <class T>
  void raw(const T &value) {
    bytes_.append(reinterpret_cast<const char *>(&value), sizeof value);
  }
  // The bytes of `value` with the pointers `fields` (members of it) as zeros:
  // links its solids are not made from.
  template <class T>
  void rawWithout(const T &value, std::initializer_list<const void *> fields) {
    const size_t at = bytes_.size();
    raw(value);
    for (const void *f : fields)
      std::memset(&bytes_[at + static_cast<size_t>(static_cast<const char *>(f) -
                                                   reinterpret_cast<const char *>(&value))],
                  0, sizeof(void *));
  }
  // What `colour` writes into a solid.
  template <class Colour>
  void appearance(Colour colour) {
    Solid s;
    colour(&s);
    raw(s.colour);
    raw(s.texture);
    raw(s.textureScale);
    raw(s.material);
  }
  // The bytes appearance appends.
  static constexpr size_t kAppearanceBytes =
      sizeof(Solid::colour) + sizeof(Solid::texture) + sizeof(Solid::textureScale) + sizeof(Solid::material);
  // The bytes appended so far.
  size_t size() const { return bytes_.size(); }
  const std::string &bytes() const { return bytes_; }
  // Bytes taken as they are from another key.
  void append(const char *bytes, size_t size) { bytes_.append(bytes, size); }
  void polyline(const Polyline *p) {
    raw(p);
    if (!p) return;
    raw(p->open);
    raw(p->coordinates ? p->coordinates->count : 0u);
    for (ListNode *n = p->coordinates ? p->coordinates->first : nullptr; n; n = n->next) {
      const Coordinate *c = static_cast<const Coordinate *>(n->item);
      raw(c ? c->position : Vector{});
      raw(c ? c->status : -1);
    }
  }

 private:
  std::string &bytes_;
};

// The key of each kind of element; false when its solids cannot be cached.
bool columnKey(Key &k, const Column *column, double level, const ProcedureField &field);
bool junctionKey(Key &k, const Junction *junction, double level);
bool slabKey(Key &k, const Slab *slab, double level);
bool beamKey(Key &k, const Beam *beam, double level);
// Where a wall's key holds the bytes of each opening: those of the wall
// itself come before `openingsAt`; each opening's (its address, whether it
// shows and, when it does, what its frame and glazing are made from) are
// `size` bytes at `at`, in the order of the wall's list.
struct WallKeyLayout {
  struct Section {
    const Opening *opening;
    size_t at, size;
  };
  size_t openingsAt = 0;
  std::vector<Section> sections;
};
bool wallKey(Key &k, const Wall *wall, double level, const ProcedureField &field,
             WallKeyLayout *layout = nullptr);


// ---- The order of the shown solids -------------------------------------------------
// Document.solids shows the building solids in one order, decided here
// alone: the opaque solids first, in the order of the build (elements by
// rank, each element's solids in the order it made them), then the
// transparent ones in the reverse of that order. The whole build sorts its
// list by it (orderShownSolids), an edit's splice puts each solid it makes
// where it says (placeSolids), the index of runs is keyed by it, and the
// cache's checker (model/solid_cache_check.h) holds the list to it.

// A solid counts as transparent when its colour is not fully opaque.
inline bool transparent(const Solid *s) { return s && s->colour[3] != 1.0; }

// A solid's place in the list: the smaller comes first.
struct ShownOrder {
  bool clear = false;  // transparent: after every opaque solid
  uint64_t rank = 0;   // the element's rank; complemented when transparent
  uint64_t made = 0;   // the solid's place among its element's; likewise
  auto operator<=>(const ShownOrder &) const = default;
};

// The place of a solid that `rank` (its element's place in the build) and
// `made` (its own among its element's solids) put in the build's order. A
// whole build, which meets the solids in that order, may give each its
// place in the list as rank.
inline ShownOrder shownOrder(bool clear, uint64_t rank, uint64_t made) {
  return clear ? ShownOrder{true, ~rank, ~made} : ShownOrder{false, rank, made};
}

// The place of an element's opaque (`clear` false) or transparent run: the
// runs of other elements compare with it as their solids do.
inline ShownOrder runOrder(bool clear, uint64_t rank) { return shownOrder(clear, rank, 0); }

// Puts the solids of `solids`, in build order, in the order shownOrder gives.
void orderShownSolids(List *solids);

// One solid an element made.
struct MadeSolid {
  Solid *made = nullptr;   // as built; owned here while the list shows its cut
  Solid *shown = nullptr;  // what Document.solids holds for it: `made` or its cut
  uint64_t hash = 0;       // contentHash(shown) when this file last left it; 0 not yet
  bool cut = false;        // `shown` is `made` cut at the elevation matrix `at`
  uint32_t at = 0;         // that matrix, as its place in SolidCache::cutMatrices
  ListNode *node = nullptr;  // the node of Document.solids that holds `shown`
};

// Puts a made solid at the end of `list` and records it in an element's solids.
MadeSolid *appendMade(std::vector<MadeSolid> &made, List *list, Solid *solid);


struct CachedElement {
  std::string key;
  std::vector<MadeSolid> solids;  // in the order they join the document
  uint64_t pass = 0;              // the last build that met the element
  // The element's place in the order of the last whole build, kept by the
  // edits: elements are kRankStep apart, and an element an edit adds at the
  // end of its floor list takes the next free rank after that list's last
  // (SolidCache::sections); 0 when not known.
  uint64_t rank = 0;
  uint64_t serial = 0;  // a junction's Junction.serial; 0 for other elements
  bool valid = false;
  // The element was not met by the last build: its solids are held here, in
  // no list (no node, not indexed), until a build takes them back.
  bool parked = false;
};

// The entries' runs by their place (runOrder).
using RunIndex = std::map<ShownOrder, CachedElement *>;

// The ranks of consecutive elements of a whole build, and of the start of
// each floor list: the ranks between a list's last element and the next
// list's first are free for the elements edits append to the list.
constexpr uint64_t kRankStep = uint64_t{1} << 16;

// The builds an unmet element's entry outlives (undo and redo of a removal
// usually come within a few).
constexpr uint64_t kKeptBuilds = 16;

struct SolidCache {
  std::unordered_map<const void *, CachedElement> entries;
  std::unordered_map<const Solid *, MadeSolid *> shown;  // Document.solids -> entry
  // The building solids taken out of the list for the build under way.
  std::unordered_set<const Solid *> loose;
  std::string key;  // scratch for the key being taken
  uint64_t pass = 0;
  uint64_t ranks = 0;  // the rank given last in the build under way
  // The runs of the entries' solids, each opaque and each transparent run
  // of an entry under the place shownOrder gives it (runOrder): where an
  // element's new run goes is before the first solid of the run after it
  // here. Made by each whole build (runsKnown), then kept by the edits.
  RunIndex runs;
  bool runsKnown = false;
  // Each floor list the last whole build walked: the last rank taken in it
  // and the last it may take (the next list's ranks begin after).
  struct Section {
    uint64_t last = 0, limit = 0;
  };
  std::unordered_map<const List *, Section> sections;
  // The current floor of the last whole build: the floors after it in
  // Document.floors made no solid. An edit made under another is not followed.
  const Floor *builtUpTo = nullptr;
  // Set by a build that met an element it cannot cache (a procedure) or made
  // solids no entry holds (layout spaces, task procedures).
  bool uncached = false;
  // True while Document.solids holds exactly the solids of the entries, as a
  // whole build left them (and edits since kept them): an edit may then
  // regenerate only the elements it touched.
  bool current = false;
  size_t shownCount = 0;  // solids the entries show, as the last sweep counted
  // The state of the last whole cut, for a cut that finds nothing to do.
  struct {
    bool valid = false, cutting = false;
    Matrix at;
    uint32_t count = 0;
  } cutState;
  void stale() {
    current = false;
    cutState.valid = false;
  }
  // The elevation matrices solids were cut at, each once: a made solid
  // names its matrix by its place here rather than holding a copy.
  std::vector<Matrix> cutMatrices;
  uint32_t matrixIndex(const Matrix &m) {
    for (size_t i = 0; i < cutMatrices.size(); i++)
      if (std::memcmp(&cutMatrices[i], &m, sizeof m) == 0) return static_cast<uint32_t>(i);
    cutMatrices.push_back(m);
    return static_cast<uint32_t>(cutMatrices.size() - 1);
  }

  // Forgets the entry's solids, freeing the whole meshes kept here and the
  // solids of a parked entry; the solids of the list are the list's.
  static void release(CachedElement &e) {
    for (MadeSolid &m : e.solids) {
      if (m.made != m.shown) kwFreeSolid(m.made);
      if (e.parked) kwFreeSolid(m.shown);
    }
    e.solids.clear();
    e.valid = false;
    e.parked = false;
  }
  // True when the entry's solids may serve again as they are: those in the
  // list are among the building solids the build took out, those parked are
  // held here, and each is untouched since this file last left it.
  bool intact(const CachedElement &e) const {
    for (const MadeSolid &m : e.solids)
      if (!m.shown || m.hash == 0 || (!e.parked && !loose.count(m.shown)) ||
          contentHash(m.shown) != m.hash)
        return false;
    return true;
  }
  // An entry the last build did not meet: kept, its solids taken out of the
  // build's loose ones (which the caller frees), while it is intact and young
  // enough; else false.
  bool park(CachedElement &e) {
    if (!e.valid || pass - e.pass > kKeptBuilds || (!e.parked && !intact(e))) return false;
    if (e.parked) return true;
    for (MadeSolid &m : e.solids) {
      loose.erase(m.shown);
      m.node = nullptr;
    }
    e.parked = true;
    return true;
  }
  void clear() {
    for (auto &entry : entries) release(entry.second);
    entries.clear();
    shown.clear();
    changed.clear();
    runs.clear();
    runsKnown = false;
    sections.clear();
    cutMatrices.clear();
    stale();
  }
  // Parks or frees the entries of elements the last build did not meet, and
  // indexes the solids of the others.
  void sweep() {
    shown.clear();
    shown.reserve(std::max(shownCount, entries.size()));
    changed.clear();
    shownCount = 0;
    for (auto i = entries.begin(); i != entries.end();) {
      if (i->second.pass != pass) {
        if (park(i->second)) {
          ++i;
          continue;
        }
        release(i->second);
        i = entries.erase(i);
        continue;
      }
      for (MadeSolid &m : i->second.solids) {
        if (!m.shown) continue;
        shown[m.shown] = &m;
        shownCount++;
        if (m.hash == 0) changed.push_back(&m);
      }
      ++i;
    }
  }
  // Records the content of the solids made or cut since the last call.
  void rehash();
  std::vector<MadeSolid *> changed;  // shown solids whose hash is not taken yet
  MadeSolid *find(const Solid *s) {
    auto i = shown.find(s);
    return i == shown.end() ? nullptr : i->second;
  }
};

// The cache of the building solids (never destroyed).
extern SolidCache &solidCache;
// The kept solids of an unchanged element go back into the list.
void rejoin(CachedElement &e);


// Appends the element's solids: the ones it has in the list when `makeKey`
// (which fills the key and says whether the element may be cached) gives
// the key of its entry and they are untouched, else those `build` makes,
// which then become the entry.
template <class MakeKey, class Build>
void buildCached(const void *element, MakeKey makeKey, Build build) {
  SolidCache &c = solidCache;
  Key key(c.key);
  if (!makeKey(key)) {
    c.uncached = true;
    build();
    return;
  }
  CachedElement &e = c.entries[element];
  e.pass = c.pass;
  e.rank = c.ranks += kRankStep;
  List *solids = vlVelor->solids;
  if (e.valid && e.key == c.key && c.intact(e)) {
    rejoin(e);
    return;
  }
  SolidCache::release(e);
  ListNode *tail = solids->last;
  build();
  if (!vlVelor) return;
  e.key = std::string(c.key);  // kept with the entry: no room to spare
  e.valid = true;
  size_t made = 0;
  for (ListNode *n = tail ? tail->next : vlVelor->solids->first; n; n = n->next) made++;
  e.solids.reserve(made);
  for (ListNode *n = tail ? tail->next : vlVelor->solids->first; n; n = n->next) {
    if (!n->item) continue;
    MadeSolid m;
    m.made = m.shown = static_cast<Solid *>(n->item);
    m.node = n;
    e.solids.push_back(m);
  }
}

// The index of runs a whole build of it from the entries the last build met
// gives (what indexByRank keeps; the cache's checker compares the two).
RunIndex freshRunIndex();
// Indexes the runs of the entries the whole build just met (SolidCache::runs).
void indexByRank();
// Regenerations that built (or took from the cache) every element.
extern uint64_t wholeRegenerations;

// ---- The edit under way ----------------------------------------------------------------


// The elements the edit under way touches, and the joins of its members as
// they were before it: a member moved away from a junction changes the
// solids of the members it left, and the junction it left may be gone.
struct EditScope {
  int depth = 0;
  bool known = true;  // false: an element of a kind whose solids are not followed
  bool leaving = false;  // the elements leave the model (their solids go)
  std::vector<void *> elements;
  size_t staying = 0;  // the last elements stay in the model when the others leave
  std::vector<const void *> oldJunctions;  // addresses only: they may be freed
  std::vector<void *> oldNeighbours;       // the other members of those
};

// The edit under way (vlBeginElementEdit to vlEndElementEdit).
extern EditScope editScope;
// Makes again only what the edit touched; false when a whole regeneration is needed.
bool regenerateTouched();

// ---- The cut ---------------------------------------------------------------------------

// False for the solids no building element made (the script's, id 0; imported, id -1).
bool regenerable(const Solid *s);
// The plane of the current elevation: false when there is none to cut at.
bool elevationPlane(const Document *d, Matrix *m, Matrix *mi);
// True when the last whole cut left the list as a cut now would.
bool cutIsCurrent(const Document *d, bool cutting, const Matrix &m);
// Cuts the solid of one node of Document.solids.
void cutNode(ListNode *n, const Matrix &m, const Matrix &mi);

}  // namespace solid_generation
