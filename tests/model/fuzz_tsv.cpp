// Fuzz target: the tab-separated table reader on arbitrary bytes. Every cell
// must stay within its 256-byte buffer and hold a NUL-terminated text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/list.h"
#include "model/table_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  List *rows = mmNewList(mmCompareAddresses, mmFreeList);
  if (!rows) return 0;
  vlReadTsvBytes(reinterpret_cast<const char *>(data), size, rows);
  for (ListNode *r = rows->first; r; r = r->next) {
    const List *row = static_cast<const List *>(r->item);
    for (ListNode *c = row->first; c; c = c->next)
      if (strnlen(static_cast<const char *>(c->item), vlTableCellSize) >= vlTableCellSize) __builtin_trap();
  }
  mmFreeList(rows);
  return 0;
}
