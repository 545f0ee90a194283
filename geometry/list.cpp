// Lists: doubly linked lists of untyped items, and the allocation layer with
// its fault-injection hook. Exports the mm* functions of list.h; a list owns
// its nodes, and its items only through List.free.
#include "geometry/list.h"
#include "geometry/list_deferred_index.h"
#include "geometry/flat_multimap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

// ---- Allocation ------------------------------------------------------------

// Per thread, like the pool's free blocks below: the regeneration builds walls on
// several threads, and a failure asked for by one thread is that thread's.
static thread_local uint64_t allocations = 0;
static thread_local uint64_t failAt = 0;  // allocation number that fails; 0 = none

// Small blocks come from a pool instead of the C library. The kernel keeps
// millions of small records of a few sizes alive at once (a face of 72
// bytes, a list node of 24, a coordinate of 48): the C library gives each an
// 8-byte header and rounds it up to 16 bytes, a third more for a list node. The pool cuts slabs of 64 KB into blocks of one size
// (a multiple of 8 bytes) and keeps no header: the slab a block lies in
// tells its size. The slabs are taken from one address range reserved at
// the first allocation, so a release tells a pool block from a C library
// block by its address alone.
//
// Each thread keeps its own free blocks per size and its own slab being cut,
// so the threads of a regeneration allocate without a lock. A thread with
// too many free blocks of a size hands a batch to the shared depot, and a
// thread that has none takes a batch from there before it cuts new slabs, so
// blocks released on one thread (a solid built on a worker, freed on the
// main thread) serve the others. A thread that ends gives all it holds to
// the depot. Slabs are never returned to the system: what a model freed
// serves the next one.
//
// The sanitizer builds use the C library only, so that they still see every
// use after release and every leak.
#if defined(__SANITIZE_ADDRESS__)
static constexpr bool kPoolBuild = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
static constexpr bool kPoolBuild = false;
#else
static constexpr bool kPoolBuild = true;
#endif
#else
static constexpr bool kPoolBuild = true;
#endif

namespace {

constexpr size_t kGrain = 8;                  // block sizes are multiples of this
constexpr size_t kLargestPooled = 576;        // larger blocks come from the C library
constexpr size_t kClasses = kLargestPooled / kGrain + 1;  // class k holds blocks of k * kGrain bytes
constexpr size_t kSlabShift = 16;             // 64 KB slabs
constexpr size_t kSlab = size_t{1} << kSlabShift;
constexpr size_t kReserve = size_t{1} << 36;  // 64 GB of addresses, backed as used
constexpr size_t kCommitStep = size_t{4} << 20;  // made usable 4 MB at a time
constexpr size_t kSlabs = kReserve / kSlab;
constexpr uint32_t kBatch = 2048;  // blocks moved to or from the depot at once

// A chain of free blocks, linked through their first word.
struct Chain {
  void* first = nullptr;
  uint32_t count = 0;
};

// Part of a slab not yet cut into blocks.
struct Range {
  char* next = nullptr;
  char* end = nullptr;
};

// What a thread holds. Plain data, so that it stays usable until the thread
// ends, also in destructors that run after the pool's own.
struct ThreadBlocks {
  Chain free[kClasses];  // taken from first; fewer than kBatch
  Chain full[kClasses];  // a whole batch kept back, or empty
  Range cut[kClasses];
};
thread_local ThreadBlocks local;

// The depot and the address range, shared by the threads.
struct Depot {
  std::mutex lock;
  std::vector<Chain> batches[kClasses];
  std::vector<Range> ranges[kClasses];  // slabs left partly cut by ended threads
  char* base = nullptr;       // the reserved range (slab-aligned); null when the pool is off
  size_t used = 0;            // bytes of it handed out as slabs
  size_t committed = 0;       // bytes of it made usable
  bool tried = false;
};
Depot& depot() {
  static Depot* d = new Depot;  // never destroyed: threads may release blocks until the very end
  return *d;
}
// The size class of each slab, set before any block of it is handed out.
uint8_t slabClass[kSlabs];
// Read without the lock by mmRelease: set once, before the first pool block exists.
std::atomic<char*> poolBase{nullptr};
// Set when the pool cannot serve (no address range, or all of it used): the
// C library then serves every allocation without asking the pool again.
std::atomic<bool> poolOff{false};

// Reserves the address range (once); false when the pool is off.
bool reserveRange(Depot& d) {
  if (d.tried) return d.base != nullptr;
  d.tried = true;
  void* at = mmap(nullptr, kReserve + kSlab, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) {
    poolOff.store(true, std::memory_order_relaxed);
    return false;
  }
  uintptr_t aligned = (reinterpret_cast<uintptr_t>(at) + kSlab - 1) & ~(kSlab - 1);
  d.base = reinterpret_cast<char*>(aligned);
  // Large pages where the system gives them on request: the slabs are cut
  // in address order, and a mesh of a million faces then costs a few
  // hundred page faults instead of tens of thousands.
  madvise(d.base, kReserve, MADV_HUGEPAGE);
  poolBase.store(d.base, std::memory_order_release);
  return true;
}

void pushChain(Chain& into, void* block) {
  *static_cast<void**>(block) = into.first;
  into.first = block;
  into.count++;
}

// Gives everything a thread holds of a class to the depot (the lock held).
void returnLocked(Depot& d, size_t k, ThreadBlocks& t) {
  for (Chain* c : {&t.free[k], &t.full[k]})
    if (c->count) d.batches[k].push_back(*c);
  if (t.cut[k].next != t.cut[k].end) d.ranges[k].push_back(t.cut[k]);
  t.free[k] = t.full[k] = Chain{};
  t.cut[k] = Range{};
}

// At the end of a thread its blocks go to the depot.
struct ThreadEnd {
  bool armed = false;
  ~ThreadEnd() {
    Depot& d = depot();
    std::lock_guard<std::mutex> hold(d.lock);
    for (size_t k = 0; k < kClasses; k++) returnLocked(d, k, local);
  }
};
thread_local ThreadEnd threadEnd;

// Refills the thread's blocks of class k: a batch from the depot, else a
// slab left by an ended thread, else a new slab. False when the pool cannot
// serve (no range, or the range is used up): the C library serves then.
bool refill(size_t k) {
  threadEnd.armed = true;  // makes sure the thread's blocks return at its end
  Depot& d = depot();
  std::lock_guard<std::mutex> hold(d.lock);
  if (!reserveRange(d)) return false;
  if (!d.batches[k].empty()) {
    local.free[k] = d.batches[k].back();  // the thread's chains are both empty
    d.batches[k].pop_back();
    return true;
  }
  if (!d.ranges[k].empty()) {
    local.cut[k] = d.ranges[k].back();
    d.ranges[k].pop_back();
    return true;
  }
  if (d.used + kSlab > d.committed) {
    if (d.committed + kCommitStep > kReserve ||
        mprotect(d.base + d.committed, kCommitStep, PROT_READ | PROT_WRITE) != 0) {
      poolOff.store(true, std::memory_order_relaxed);
      return false;
    }
    d.committed += kCommitStep;
  }
  char* slab = d.base + d.used;
  slabClass[d.used >> kSlabShift] = static_cast<uint8_t>(k);
  d.used += kSlab;
  const size_t size = k * kGrain;
  local.cut[k] = Range{slab, slab + kSlab / size * size};
  return true;
}

// A zero-filled pool block of class k, or null when the pool cannot serve.
void* poolAllocate(size_t k) {
  for (int attempt = 0; attempt < 2; attempt++) {
    Chain& free = local.free[k];
    if (!free.first && local.full[k].first) {
      free = local.full[k];
      local.full[k] = Chain{};
    }
    if (void* block = free.first) {
      free.first = *static_cast<void**>(block);
      free.count--;
      std::memset(block, 0, k * kGrain);
      return block;
    }
    Range& cut = local.cut[k];
    if (cut.next != cut.end) {  // never used since the slab was mapped: still zero
      void* block = cut.next;
      cut.next += k * kGrain;
      return block;
    }
    if (attempt == 0 && !refill(k)) return nullptr;
  }
  return nullptr;
}

// Puts a pool block back. Blocks gather in chains of kBatch: a thread keeps
// one whole chain back and hands the one before it to the depot, so a chain
// changes hands without a walk over its blocks.
void poolRelease(void* block, size_t k) {
  Chain& free = local.free[k];
  pushChain(free, block);
  if (free.count < kBatch) return;
  Chain& full = local.full[k];
  if (full.count) {
    Depot& d = depot();
    std::lock_guard<std::mutex> hold(d.lock);
    d.batches[k].push_back(full);
  }
  full = free;
  free = Chain{};
}

}  // namespace

// ---- Blocks of records ---------------------------------------------------------
//
// The blocks are few (one per solid made at once) and large, so they come
// from the C library, outside the pool's range. A record released on its own
// is first looked for among the pool's blocks (by address alone), then among
// these ranges, kept by start under a lock: only a release that is no pool
// block pays for the look-up, and none at all while no block is alive.
//
// A large block fresh from the C library is mapped page by page as it is
// first written, which costs more than filling it: a solid made again and
// again at one size (a wall's body after each window put in) would pay that
// each time. So the few last large blocks released are kept for reuse
// (outside the sanitizer builds, which must see every use after release),
// within a bound on the bytes kept, and each is made an eighth larger than
// asked, so that the next solid, a little larger, fits in it.

namespace {

struct RecordBlocks {
  struct Range {
    uintptr_t end;    // of the part given out
    size_t capacity;  // bytes the block has
  };
  struct Spare {
    void* block;
    size_t capacity;
  };
  static constexpr size_t kSpareLeast = size_t{1} << 18;  // smaller ones go back at once
  static constexpr size_t kSpareBlocks = 4;
  static constexpr size_t kSpareBytes = size_t{16} << 20;
  std::mutex lock;
  std::map<uintptr_t, Range> ranges;  // start -> each live block
  std::vector<Spare> spare;           // released, oldest first
  size_t spareBytes = 0;
};
RecordBlocks& recordBlocks() {
  static RecordBlocks* r = new RecordBlocks;  // never destroyed, as the depot
  return *r;
}
std::atomic<size_t> liveRecordBlocks{0};

// True when the address lies inside a live block.
bool insideRecordBlock(const void* record) {
  if (liveRecordBlocks.load(std::memory_order_acquire) == 0) return false;
  const uintptr_t at = reinterpret_cast<uintptr_t>(record);
  RecordBlocks& r = recordBlocks();
  std::lock_guard<std::mutex> hold(r.lock);
  auto after = r.ranges.upper_bound(at);
  if (after == r.ranges.begin()) return false;
  --after;
  return at < after->second.end;
}

}  // namespace

// Counts one allocation; true when it is the one asked to fail.
static bool failsNow() {
  ++allocations;
  if (failAt == 0 || allocations != failAt) return false;
  failAt = 0;
  return true;
}

void* mmAllocateBlock(size_t size) {
  if (failsNow()) return nullptr;
  if (size == 0) size = 1;
  RecordBlocks& r = recordBlocks();
  void* block = nullptr;
  size_t capacity = size;
  if (kPoolBuild && size >= RecordBlocks::kSpareLeast) {
    // The smallest kept block that holds it and is not more than twice its size.
    std::lock_guard<std::mutex> hold(r.lock);
    auto best = r.spare.end();
    for (auto s = r.spare.begin(); s != r.spare.end(); ++s)
      if (s->capacity >= size && s->capacity / 2 <= size && (best == r.spare.end() || s->capacity < best->capacity))
        best = s;
    if (best != r.spare.end()) {
      block = best->block;
      capacity = best->capacity;
      r.spareBytes -= capacity;
      r.spare.erase(best);
    }
  }
  if (!block) {
    // A large block gets an eighth more than it asks, so that one made a
    // little larger next time (a wall with one window more) fits in it.
    if (kPoolBuild && size >= RecordBlocks::kSpareLeast) capacity = size + size / 8;
    block = malloc(capacity);  // not zeroed: its owner writes every record it carves
  }
  if (!block) return nullptr;
  const uintptr_t at = reinterpret_cast<uintptr_t>(block);
  try {
    std::lock_guard<std::mutex> hold(r.lock);
    r.ranges.emplace(at, RecordBlocks::Range{at + size, capacity});
  } catch (const std::bad_alloc&) {
    free(block);
    return nullptr;
  }
  liveRecordBlocks.fetch_add(1, std::memory_order_release);
  return block;
}

void mmReleaseBlock(void* block) {
  if (!block) return;
  RecordBlocks& r = recordBlocks();
  std::vector<void*> gone;  // freed outside the lock
  {
    std::lock_guard<std::mutex> hold(r.lock);
    auto range = r.ranges.find(reinterpret_cast<uintptr_t>(block));
    const size_t capacity = range == r.ranges.end() ? 0 : range->second.capacity;
    if (range != r.ranges.end()) r.ranges.erase(range);
    gone.push_back(block);
    if (kPoolBuild && capacity >= RecordBlocks::kSpareLeast && capacity <= RecordBlocks::kSpareBytes) {
      try {
        r.spare.push_back({block, capacity});
        r.spareBytes += capacity;
        gone.clear();
      } catch (const std::bad_alloc&) {
      }
      while (r.spare.size() > RecordBlocks::kSpareBlocks || r.spareBytes > RecordBlocks::kSpareBytes) {
        gone.push_back(r.spare.front().block);
        r.spareBytes -= r.spare.front().capacity;
        r.spare.erase(r.spare.begin());
      }
    }
  }
  liveRecordBlocks.fetch_sub(1, std::memory_order_release);
  for (void* g : gone) free(g);
}

void* mmAllocate(size_t size) {
  if (failsNow()) return nullptr;
  if (size == 0) size = 1;
  if (kPoolBuild && size <= kLargestPooled && !poolOff.load(std::memory_order_relaxed)) {
    if (void* block = poolAllocate((size + kGrain - 1) / kGrain)) return block;
  }
  return calloc(1, size);
}

void mmRelease(void* block) {
  if (!block) return;
  if (kPoolBuild) {
    const char* base = poolBase.load(std::memory_order_acquire);
    const char* at = static_cast<const char*>(block);
    if (base && at >= base && at < base + kReserve) {
      poolRelease(block, slabClass[static_cast<size_t>(at - base) >> kSlabShift]);
      return;
    }
  }
  if (insideRecordBlock(block)) return;  // released with its block
  free(block);
}

uint64_t mmPoolBytes() {
  Depot& d = depot();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.used;
}

void mmFailAllocation(uint32_t n) { failAt = n == 0 ? 0 : allocations + n; }

uint64_t mmAllocationCount() { return allocations; }

// ---- The index of a long list ------------------------------------------------
//
// Item -> its nodes, for a list that compares by address (see List in
// list.h). Entries are added and dropped by the list functions; a node whose
// item was changed directly since it was indexed is found stale when it is
// looked up (its item differs) or when it leaves (no entry under its item):
// the first is dropped, the second drops the whole index, which the next
// search makes again. Memory for the index never fails a list operation: a
// list whose index cannot grow loses its index and is walked.
//
// An open-addressed table of (item, node) pairs (an item held by several
// nodes has several pairs). Its slots are one block, so filling it as a
// model is read costs no allocation per item.

static uint64_t addressBits(const void* item) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item)) * 0x9E3779B97F4A7C15ull;
}

struct ListIndex : FlatMultimap<const void*, ListNode*, addressBits> {};

static void dropIndex(List* list) {
  delete list->index;
  list->index = nullptr;
}

static void indexAdd(List* list, ListNode* node) {
  if (list->index && !list->index->add(node->item, node)) dropIndex(list);
}

static void indexDrop(List* list, ListNode* node) {
  // Without its pair, its item was changed directly: the pair lies elsewhere.
  if (list->index && !list->index->erase(node->item, node)) dropIndex(list);
}

static void buildIndex(List* list) {
  list->index = new (std::nothrow) ListIndex;
  if (!list->index) return;
  if (!list->index->reserve(list->count)) {
    dropIndex(list);
    return;
  }
  for (ListNode* node = list->first; node; node = node->next) list->index->place(node->item, node);
}

// While a file is read (mmDeferKeptIndexes), the kept lists that become long
// are only noted here, on the reading thread, and get their index at the end
// in one pass of the right size: an index grown item by item as the lists
// fill is rehashed at every doubling. A noted list that is freed before the
// end leaves the note.
static thread_local int deferring = 0;
static thread_local std::unordered_set<List*>* deferred = nullptr;

// Makes the index of a kept list that is long, or notes it while deferring.
static void keepLongIndex(List* list) {
  if (list->index || list->count < mmIndexFrom) return;
  if (deferring == 0) {
    buildIndex(list);
    return;
  }
  if (!deferred) deferred = new (std::nothrow) std::unordered_set<List*>;
  // No room for the note: the index is made now instead.
  try {
    if (deferred) {
      deferred->insert(list);
      return;
    }
  } catch (const std::bad_alloc&) {
  }
  buildIndex(list);
}

static void forgetDeferred(List* list) {
  if (deferred && !deferred->empty()) deferred->erase(list);
}

void mmDeferKeptIndexes() { deferring++; }

void mmMakeDeferredIndexes() {
  if (deferring > 0) deferring--;
  if (deferring > 0 || !deferred) return;
  for (List* list : *deferred) keepLongIndex(list);
  deferred->clear();
}

// After a node joined the list: into the index, or, for a kept list that
// has just become long (or gave its index up), the index made.
// While deferring, a list is noted once, as it reaches the length (not at
// every item after).
static void indexJoined(List* list, ListNode* node) {
  if (list->index)
    indexAdd(list, node);
  else if (list->keepIndex && (deferring == 0 || list->count == mmIndexFrom))
    keepLongIndex(list);
}

void mmKeepIndex(List* list) {
  if (list->compare != mmCompareAddresses) return;
  list->keepIndex = true;
  keepLongIndex(list);
}

// The first node (the last when `last`) of the list holding `key` among the
// nodes the index names, dropping the entries whose node holds another item
// now; null when none is left. An item held by several nodes: a walk toward
// that end from each at once, where a walk that meets another node of the
// item did not start at the one sought.
static ListNode* indexedEnd(List* list, const void* key, bool last) {
  ListIndex& index = *list->index;
  ListNode* only = nullptr;
  std::vector<ListNode*> found, stale;
  index.each(key, [&](ListNode* node) {
    if (node->item != key)
      stale.push_back(node);
    else if (!only)
      only = node;
    else
      found.push_back(node);
  });
  for (ListNode* node : stale) index.erase(key, node);
  if (found.empty()) return only;
  found.push_back(only);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<ListNode*> walk = found;
  size_t left = found.size();
  while (left > 1) {
    for (size_t i = 0; i < walk.size(); i++) {
      if (!walk[i]) continue;
      walk[i] = last ? walk[i]->next : walk[i]->previous;
      if (!walk[i]) return found[i];  // reached the end: this one is sought
      if (walk[i]->item == key) {
        walk[i] = nullptr;
        found[i] = nullptr;
        if (--left == 1) break;
      }
    }
  }
  for (ListNode* node : found)
    if (node) return node;
  return nullptr;
}

// ---- Construction and release ----------------------------------------------

List* mmNewList(ListCompare compare, ListFree freeItem) {
  List* list = mmNew<List>();
  if (!list) return nullptr;
  list->compare = compare;
  list->free = freeItem;
  return list;
}

void mmFreeList(void* record) {
  List* list = static_cast<List*>(record);
  if (!list) return;
  if (list->keepIndex) forgetDeferred(list);
  mmClearList(list);
  mmDelete(list);
}

void mmClearList(List* list) {
  dropIndex(list);
  while (list->first) {
    void* item = list->first->item;
    if (list->free && item) list->free(item);
    mmRemoveFirst(list);
  }
}

ListNode* mmNewNode() { return mmNew<ListNode>(); }

void mmFreeNode(ListNode* node) {
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  mmDelete(node);
}

// ---- Insertion --------------------------------------------------------------

// Links a free node between two neighbours (null previous: at the front; null
// next: at the back), repairing the ends. The count is not touched.
static void linkBetween(List* list, ListNode* previous, ListNode* next, ListNode* node) {
  list->untouched = false;
  node->previous = previous;
  node->next = next;
  if (previous)
    previous->next = node;
  else
    list->first = node;
  if (next)
    next->previous = node;
  else
    list->last = node;
}

// A new node for the item linked between the neighbours; null, the list
// untouched, when the node cannot be allocated.
static ListNode* insertBetween(List* list, ListNode* previous, ListNode* next, void* item) {
  ListNode* node = mmNewNode();
  if (!node) return nullptr;
  node->item = item;
  linkBetween(list, previous, next, node);
  list->count++;
  indexJoined(list, node);
  return node;
}

ListNode* mmAppendItem(List* list, void* item) {
  return insertBetween(list, list->last, nullptr, item);
}

ListNode* mmPrependItem(List* list, void* item) {
  return insertBetween(list, nullptr, list->first, item);
}

ListNode* mmInsertItem(List* list, void* item, uint32_t index) {
  if (index > list->count) return nullptr;
  ListNode* before = index == 0 ? nullptr : mmNthNode(list, index - 1);
  return insertBetween(list, before, before ? before->next : list->first, item);
}

// ---- Access -------------------------------------------------------------------

ListNode* mmNthNode(const List* list, uint32_t index) {
  if (index >= list->count) return nullptr;
  ListNode* node = list->first;
  for (uint32_t i = 0; i < index && node; i++) node = node->next;
  return node;
}

void* mmNthItem(const List* list, uint32_t index) {
  ListNode* node = mmNthNode(list, index);
  return node ? node->item : nullptr;
}

// The first node whose item matches the key, with its index; null when none
// does or the list cannot compare.
static ListNode* findNode(const List* list, const void* key, int32_t* index) {
  *index = -1;
  if (!list->compare) return nullptr;
  int32_t i = 0;
  for (ListNode* node = list->first; node; node = node->next, i++) {
    if (list->compare(node->item, key) == 0) {
      *index = i;
      return node;
    }
  }
  return nullptr;
}

int32_t mmIndexOf(const List* list, const void* key) {
  int32_t index;
  findNode(list, key, &index);
  return index;
}

void* mmFindItem(const List* list, const void* key) {
  int32_t index;
  ListNode* node = findNode(list, key, &index);
  return node ? node->item : nullptr;
}

ListNode* mmFindNode(List* list, const void* key) {
  int32_t index;
  if (list->compare != mmCompareAddresses) return findNode(list, key, &index);
  if (!list->index && list->count >= mmIndexFrom) buildIndex(list);
  if (!list->index) return findNode(list, key, &index);
  if (ListNode* node = indexedEnd(list, key, false)) return node;
  // Not indexed: absent, or put into a node directly.
  ListNode* node = findNode(list, key, &index);
  if (node) indexAdd(list, node);
  return node;
}

// The last node holding exactly `key`, by a walk from the back.
static ListNode* findLastExact(const List* list, const void* key) {
  for (ListNode* node = list->last; node; node = node->previous)
    if (node->item == key) return node;
  return nullptr;
}

ListNode* mmFindLastNode(List* list, const void* key) {
  if (list->compare != mmCompareAddresses) return findLastExact(list, key);
  if (!list->index && list->count >= mmIndexFrom) buildIndex(list);
  if (!list->index) return findLastExact(list, key);
  if (ListNode* node = indexedEnd(list, key, true)) return node;
  // Not indexed: absent, or put into a node directly.
  ListNode* node = findLastExact(list, key);
  if (node) indexAdd(list, node);
  return node;
}

// ---- Removal --------------------------------------------------------------------

void mmRemoveFirst(List* list) {
  ListNode* node = list->first;
  if (!node) return;
  indexDrop(list, node);
  list->untouched = false;
  list->first = node->next;
  mmFreeNode(node);
  list->count--;
  if (list->count == 0) list->first = list->last = nullptr;
}

void mmRemoveLast(List* list) {
  ListNode* node = list->last;
  if (!node) return;
  indexDrop(list, node);
  list->untouched = false;
  list->last = node->previous;
  mmFreeNode(node);
  list->count--;
  if (list->count == 0) list->first = list->last = nullptr;
}

void mmRemoveNode(List* list, ListNode* node) {
  if (node == list->first) {
    mmRemoveFirst(list);
  } else if (node == list->last) {
    mmRemoveLast(list);
  } else {
    indexDrop(list, node);
    list->untouched = false;
    mmFreeNode(node);
    list->count--;
  }
}

void mmRemoveItem(List* list, const void* key) {
  ListNode* node = mmFindNode(list, key);
  if (node) mmRemoveNode(list, node);
}

void mmRemoveAt(List* list, uint32_t index) {
  ListNode* node = mmNthNode(list, index);
  if (node) mmRemoveNode(list, node);
}

// ---- Reordering -------------------------------------------------------------------

void mmReverseList(List* list) {
  if (list->count < 2) return;
  for (ListNode* node = list->first; node;) {
    ListNode* next = node->next;
    node->next = node->previous;
    node->previous = next;
    node = next;
  }
  ListNode* first = list->first;
  list->first = list->last;
  list->last = first;
}

// Takes the node out of the chain, repairing the ends; the count is unchanged.
static void unlinkNode(List* list, ListNode* node) {
  if (node->previous)
    node->previous->next = node->next;
  else
    list->first = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    list->last = node->previous;
  node->next = node->previous = nullptr;
}

void mmLinkNodeBefore(List* list, ListNode* at, ListNode* node) {
  linkBetween(list, at ? at->previous : list->last, at, node);
  list->count++;
  indexJoined(list, node);
}

ListNode* mmMoveToFront(List* list, ListNode* node) {
  if (node == list->first) return node;
  unlinkNode(list, node);
  linkBetween(list, nullptr, list->first, node);
  return node;
}

ListNode* mmMoveToBack(List* list, ListNode* node) {
  if (node == list->last) return node;
  unlinkNode(list, node);
  linkBetween(list, list->last, nullptr, node);
  return node;
}

void mmRotateLeft(List* list, uint32_t n) {
  if (n == 0 || n >= list->count) return;
  for (uint32_t i = 0; i < n; i++) mmMoveToBack(list, list->first);
}

void mmRotateRight(List* list, uint32_t n) {
  if (n == 0 || n >= list->count) return;
  for (uint32_t i = 0; i < n; i++) mmMoveToFront(list, list->last);
}

// ---- Diagnostics --------------------------------------------------------------------

int mmCheckList(const List* list) {
  if (!list) return 0;
  if ((list->first == nullptr) != (list->last == nullptr)) return 0;
  if (list->first && list->first->previous) return 0;
  if (list->last && list->last->next) return 0;
  // Forward walk, bounded by the count so that a cycle cannot hang the check.
  uint32_t seen = 0;
  const ListNode* previous = nullptr;
  for (const ListNode* node = list->first; node; node = node->next) {
    if (seen == list->count) return 0;  // more nodes than counted (or a cycle)
    if (node->previous != previous) return 0;
    previous = node;
    seen++;
  }
  if (seen != list->count || previous != list->last) return 0;
  return 1;
}

void mmPrintList(const List* list, const char* itemFormat) {
  if (!list) return;
  void* first = list->first ? list->first->item : nullptr;
  void* last = list->last ? list->last->item : nullptr;
  printf("List of %u items, first ", list->count);
  printf(itemFormat, first);
  printf(", last ");
  printf(itemFormat, last);
  printf("\n");
  uint32_t i = 0;
  for (ListNode* node = list->first; node; node = node->next, i++) {
    printf("%u: ", i);
    printf(itemFormat, node->item);
    printf("\n");
  }
}

// ---- Compare functions ----------------------------------------------------------------

int32_t mmCompareAddresses(const void* a, const void* b) {
  uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x > y ? 1 : x < y ? -1 : 0;
}

int32_t mmCompareIntegers(const void* a, const void* b) {
  if (!a || !b) return 0;
  int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  return x > y ? 1 : x < y ? -1 : 0;
}

int32_t mmCompareDoubles(const void* a, const void* b) {
  if (!a || !b) return 0;
  double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return x > y ? 1 : x < y ? -1 : 0;  // unordered (NaN) falls through to 0
}

int32_t mmCompareStrings(const void* a, const void* b) {
  if (!a || !b) return 0;
  return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

int32_t mmCompareAny(const void*, const void*) { return 0; }
