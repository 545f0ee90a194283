// Lists: doubly linked lists of untyped items, and the allocation layer with
// its fault-injection hook. Exports the mm* functions of list.h; a list owns
// its nodes, and its items only through List.free.
#include "geometry/list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

// ---- Allocation ------------------------------------------------------------

// Per thread, like the kept blocks below: the regeneration builds walls on
// several threads, and a failure asked for by one thread is that thread's.
static thread_local uint64_t allocations = 0;
static thread_local uint64_t failAt = 0;  // allocation number that fails; 0 = none

// Released small blocks are kept, per thread, for the next allocation of
// their size: the kernel makes and frees faces, coordinates and list nodes
// by the hundred thousand in bursts (a boolean frees one solid and builds
// the next), which the C library's own cache is too small to absorb. Blocks
// are filed by the size the C library gave them (a multiple of 16 bytes,
// less 8), so any block it made may be filed, and every block of a class
// holds any request of that class. The sanitizer builds keep no blocks, so
// that they still see every use after release.
#if defined(__SANITIZE_ADDRESS__)
static constexpr bool kKeepBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
static constexpr bool kKeepBlocks = false;
#else
static constexpr bool kKeepBlocks = true;
#endif
#else
static constexpr bool kKeepBlocks = true;
#endif
static constexpr size_t kClasses = 17;  // block sizes up to 16 * 16 - 8 bytes
// Few per class: a cache holding thousands of blocks leaves the rest of
// the C library's heap free at its top, which it then gives back to the
// system and takes again (page faults) on every large operation.
static constexpr uint32_t kKeptPerClass = 512;

namespace {
struct KeptBlocks {
  void* first[kClasses] = {};
  uint32_t count[kClasses] = {};
  ~KeptBlocks() {
    for (void* block : first)
      while (block) {
        void* next = *static_cast<void**>(block);
        free(block);
        block = next;
      }
  }
};
thread_local KeptBlocks kept;
}  // namespace

void* mmAllocate(size_t size) {
  ++allocations;
  if (failAt != 0 && allocations == failAt) {
    failAt = 0;
    return nullptr;
  }
  if (size == 0) size = 1;
  if (kKeepBlocks) {
    // The class of the block the C library would make: size plus its
    // 8-byte header, rounded up to 16, at least 32.
    const size_t k = (size + 8 <= 32 ? 32 : (size + 8 + 15) & ~size_t{15}) / 16;
    if (k < kClasses && kept.first[k]) {
      void* block = kept.first[k];
      kept.first[k] = *static_cast<void**>(block);
      --kept.count[k];
      memset(block, 0, size);
      return block;
    }
  }
  return calloc(1, size);
}

void mmRelease(void* block) {
  if (!block) return;
  if (kKeepBlocks) {
    const size_t k = (malloc_usable_size(block) + 8) / 16;
    if (k < kClasses && kept.count[k] < kKeptPerClass) {
      *static_cast<void**>(block) = kept.first[k];
      kept.first[k] = block;
      ++kept.count[k];
      return;
    }
  }
  free(block);
}

void mmFailAllocation(uint32_t n) { failAt = n == 0 ? 0 : allocations + n; }

uint64_t mmAllocationCount() { return allocations; }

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
  mmClearList(list);
  mmDelete(list);
}

void mmClearList(List* list) {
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

// ---- Removal --------------------------------------------------------------------

void mmRemoveFirst(List* list) {
  ListNode* node = list->first;
  if (!node) return;
  list->first = node->next;
  mmFreeNode(node);
  list->count--;
  if (list->count == 0) list->first = list->last = nullptr;
}

void mmRemoveLast(List* list) {
  ListNode* node = list->last;
  if (!node) return;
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
    mmFreeNode(node);
    list->count--;
  }
}

void mmRemoveItem(List* list, const void* key) {
  int32_t index;
  ListNode* node = findNode(list, key, &index);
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
