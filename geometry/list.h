// Lists: the one collection type of the system, a doubly linked list of
// untyped item pointers with a compare and a free function, plus the small
// allocation layer (mmAllocate, mmNew) that every core record goes through so
// that tests can make the Nth allocation fail.
// A list owns its nodes; it owns its items only through its free function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// compare(item, key): 0 when the item matches the key; 1 / -1 for ordering.
typedef int32_t (*ListCompare)(const void* item, const void* key);
// free(item): releases one item and everything it owns.
typedef void (*ListFree)(void* item);

struct ListNode {
  ListNode* next = nullptr;      // following node; null at the end
  ListNode* previous = nullptr;  // preceding node; null at the front
  void* item = nullptr;          // the item; null is a legal item
};

struct ListIndex;

// Walked directly by code everywhere: first along next, last along previous.
//
// A long list that compares by address gets an index from item to node at
// its first removal by item, so that taking an element out of the middle of a
// group's records or a floor's walls costs no walk; every list function keeps
// it up to date from then on. A list marked by mmKeepIndex (the model's lists
// of elements) has it from its mmIndexFrom-th item on (a file read makes it at
// its end, list_deferred_index.h), so that no search pays for making it (the
// first deletion after 100,000 walls are read would index every list it leaves).
// Code that changes nodes directly keeps working: an indexed node is trusted
// only while it still holds its item, and an item the index does not know is
// looked for by a walk. A node of an indexed list must leave it through the
// list functions (not mmFreeNode alone).
struct List {
  ListNode* first = nullptr;   // null when empty
  ListNode* last = nullptr;    // null when empty
  uint32_t count = 0;          // number of nodes
  bool keepIndex = false;      // set by mmKeepIndex: indexed as soon as long
  // Set by the owner of nodes it linked by hand (kwFillSolid links a solid's
  // lists in its block of records); cleared by every list function that
  // links or unlinks a node. While set, the list holds just the nodes its
  // owner linked, so that the owner may release them without a walk. Code
  // that links, unlinks or replaces nodes or items by hand must clear it.
  bool untouched = false;
  ListCompare compare = nullptr;  // may be null: searches then match nothing
  ListFree free = nullptr;        // may be null: the list never frees items
  ListIndex* index = nullptr;     // made and kept by the list functions only
};

// ---- Allocation ------------------------------------------------------------

// Zero-filled block of the given size; null when memory is exhausted or when
// an injected failure fires. Release with mmRelease.
void* mmAllocate(size_t size);
// Releases a block of mmAllocate; null is ignored.
void mmRelease(void* block);
// Fault injection for tests: the n-th allocation from now (1 = the next one)
// fails, once. 0 disables. Returns nothing; mmAllocationCount tells how many
// allocations have been made since the start of the process.
void mmFailAllocation(uint32_t n);
uint64_t mmAllocationCount();
// Bytes of the small-block pool (list.cpp) taken from the system so far, in
// use or free for reuse; the rest of the blocks come from the C library. 0
// in the sanitizer builds, which use the C library only.
uint64_t mmPoolBytes();

// A block for many records made at once (a solid's coordinates, faces and
// list nodes), carved by its owner, who writes every record in it: it is not
// zero-filled (a wall's solid made again at each window fills a block of
// that size each time, and a zeroed one would be written twice). Null on
// failure (one allocation for mmFailAllocation). A record inside it is released with the
// block by mmReleaseBlock: mmRelease of such a record does nothing, so that
// the free functions of its lists (which release records one by one) stay
// safe on it. Null is ignored by mmReleaseBlock.
void* mmAllocateBlock(size_t size);
void mmReleaseBlock(void* block);

// A new default-initialised T in a block of mmAllocate; null on failure.
// Release with mmDelete. T must be a plain record (trivially destructible
// members are assumed; the destructor is still run).
template <class T>
T* mmNew() {
  void* block = mmAllocate(sizeof(T));
  return block ? new (block) T() : nullptr;
}
template <class T>
void mmDelete(T* record) {
  if (record) {
    record->~T();
    mmRelease(record);
  }
}

// ---- Construction and release ----------------------------------------------

// An empty list with the two functions (either may be null); null on failure.
List* mmNewList(ListCompare compare, ListFree free);
// mmClearList, then releases the list record. Takes void* so that a list of
// lists can use it as its free function. Null is ignored.
void mmFreeList(void* list);
// Frees every non-null item through List.free (front to back, each before its
// node) and removes every node; the list stays usable.
void mmClearList(List* list);
// A node with next, previous and item null; null on failure.
ListNode* mmNewNode();
// Joins the node's neighbours to each other and releases the node; the List
// record (first, last, count) is not touched.
void mmFreeNode(ListNode* node);

// ---- Insertion (each returns the new node, null when none was made) --------
// When a node cannot be allocated the list is left exactly as it was.

ListNode* mmAppendItem(List* list, void* item);
ListNode* mmPrependItem(List* list, void* item);
// The item gets the 0-based index; index == count appends; index > count does
// nothing and returns null.
ListNode* mmInsertItem(List* list, void* item, uint32_t index);
// Links a node already made (by mmNewNode, so that a caller can allocate every
// node before it changes anything) into the list before `at`, or at the end
// when `at` is null; the count grows by one.
void mmLinkNodeBefore(List* list, ListNode* at, ListNode* node);

// ---- Access (indexes are unsigned: -1 is a huge index) ---------------------

ListNode* mmNthNode(const List* list, uint32_t index);  // null when index >= count
void* mmNthItem(const List* list, uint32_t index);      // null when index >= count
// Index of the first item that List.compare matches with the key; -1 when
// none does, the list is empty or it has no compare function.
int32_t mmIndexOf(const List* list, const void* key);
// The item of that first match; null in the same cases.
void* mmFindItem(const List* list, const void* key);
// The node of that first match; null in the same cases. A long list that
// compares by address is indexed on the way, so that later searches cost no
// walk (hence the list is not const).
ListNode* mmFindNode(List* list, const void* key);
// The last node holding exactly this address (the newest of an item held
// twice), whatever the compare function; null when none does. Answered from
// the index as mmFindNode is for a list that compares by address.
ListNode* mmFindLastNode(List* list, const void* key);
// Lists of at least this many nodes get an index at their first search by
// mmFindNode or mmRemoveItem, or as soon as they have that many when marked
// by mmKeepIndex.
inline constexpr uint32_t mmIndexFrom = 64;
// Marks a list that compares by address as one searched by item: its index is
// kept from mmIndexFrom nodes on (made at once when the list is that long
// already, and again at the next insertion when it had to be given up), so
// its cost is paid in proportion as the list is filled. Lists that are only
// walked (a solid's faces and points) are left unmarked and have no index to
// keep. Nothing for a list with another compare function.
void mmKeepIndex(List* list);

// ---- Removal (no item is ever freed) ---------------------------------------

void mmRemoveFirst(List* list);
void mmRemoveLast(List* list);
// The node must belong to the list.
void mmRemoveNode(List* list, ListNode* node);
// Removes the first node whose item matches the key; nothing when none does or
// when the list has no compare function.
void mmRemoveItem(List* list, const void* key);
// Nothing when index >= count.
void mmRemoveAt(List* list, uint32_t index);

// ---- Reordering -------------------------------------------------------------

void mmReverseList(List* list);
// Move a node of the list to the front / back; returns the node.
ListNode* mmMoveToFront(List* list, ListNode* node);
ListNode* mmMoveToBack(List* list, ListNode* node);
// Only when 0 < n < count: item i moves to index (i - n) mod count (left) or
// (i + n) mod count (right).
void mmRotateLeft(List* list, uint32_t n);
void mmRotateRight(List* list, uint32_t n);

// ---- Diagnostics ------------------------------------------------------------

// Checks the invariants: count equals the nodes reachable from first, first
// and last both null or both set, every next/previous pair agrees, the ends'
// outer links are null and the walk backwards from last meets the same nodes.
// Returns 1 when the list is sound, 0 otherwise (also for a null list).
int mmCheckList(const List* list);
// Writes the count, first and last items, then one line per node, each item
// printed with the caller's printf format. Nothing for a null list.
void mmPrintList(const List* list, const char* itemFormat);

// ---- Compare functions ------------------------------------------------------

int32_t mmCompareAddresses(const void* a, const void* b);  // the pointers themselves
int32_t mmCompareIntegers(const void* a, const void* b);   // int32 pointed to; 0 with a null
int32_t mmCompareDoubles(const void* a, const void* b);    // 0 with a null or unordered
int32_t mmCompareStrings(const void* a, const void* b);    // strcmp; 0 with a null
int32_t mmCompareAny(const void* a, const void* b);        // always 0
