// Tab-separated exchange of attribute tables. See model/table_exchange.h.
#include "model/table_exchange.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/exchange_import.h"
#include "model/file_output.h"
#include "model/group.h"
#include "model/object.h"
#include "model/text_conversion.h"

// Values are joined by tabs and the last one is closed by a line feed. A null value still writes
// its separator, so later columns keep their place; an empty list adds nothing, not even a line
// feed.
static void appendLine(std::string *text, const List *values) {
  for (ListNode *node = values->first; node; node = node->next) {
    const char *value = static_cast<const char *>(node->item);
    if (value) text->append(value);
    text->push_back(node->next ? '\t' : '\n');
  }
}

// The field names form the first row, then each record with an attribute list gives one row. A
// null group gives empty text.
static std::string tableText(const Group *group) {
  std::string text;
  if (!group) return text;
  if (group->fieldNames) appendLine(&text, group->fieldNames);
  if (group->records)
    for (ListNode *node = group->records->first; node; node = node->next) {
      const ObjectHeader *element = static_cast<const ObjectHeader *>(node->item);
      if (element && element->attributes) appendLine(&text, element->attributes);
    }
  return text;
}

// The buffer comes from malloc and passes to the caller. Its closing zero is not counted in the
// size, so an empty table still gives a one-byte block and null means that memory ran out.
void vlFormatTsv(const Group *group, char **out, size_t *size) {
  const std::string text = tableText(group);
  *out = static_cast<char *>(malloc(text.size() + 1));
  *size = 0;
  if (!*out) return;
  memcpy(*out, text.data(), text.size());
  (*out)[text.size()] = 0;
  *size = text.size();
}

int vlExportTsv(const wchar_t *path) {
  const Document *d = vlVelor;
  const std::string text = tableText(d ? d->currentGroup : nullptr);
  if (!vlSaveBytes(path, reinterpret_cast<const unsigned char *>(text.data()), text.size())) {
    kvShowStatus(26, "");
    return 0;
  }
  return 1;
}

// A new cell buffer holding bytes [begin, end) cut to 255 bytes at the start
// of a UTF-8 character (OUT `cut` then true); null when memory runs out.
static char *newCell(const char *begin, const char *end, bool *cut) {
  const size_t whole = static_cast<size_t>(end - begin);
  *cut = whole > vlTableCellSize - 1;
  // A two-byte character at bytes 254 and 255 would be split by the limit, so 254 bytes are kept.
  const size_t length = kvUtf8CutLength(begin, whole, vlTableCellSize - 1);
  // The zero fill also ends the string, as at most vlTableCellSize - 1 bytes are copied.
  char *cell = static_cast<char *>(calloc(vlTableCellSize, 1));
  if (cell && length) memcpy(cell, begin, length);
  return cell;
}

static int32_t compareCells(const void *a, const void *b) {
  return strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

static void freeCell(void *cell) { free(cell); }

// One row of cells from the bytes of a line without its line feed; cut
// cells are counted in `notes` with the first one's row `number` and column
// (both from 1).
static bool readRow(const char *line, const char *end, List *rows, long number, ImportNotes *notes) {
  List *row = mmNewList(compareCells, freeCell);
  if (!row) return false;
  const char *cell = line;
  // The loop ends only after a cell with no tab behind it: "a", tab, tab, "b" gives three cells,
  // and an empty line gives one empty cell.
  for (;;) {
    const char *tab = static_cast<const char *>(memchr(cell, '\t', static_cast<size_t>(end - cell)));
    const char *cellEnd = tab ? tab : end;
    bool cut = false;
    char *buffer = newCell(cell, cellEnd, &cut);
    // The cell is not yet in the row, hence the + 1 for its column.
    if (cut && notes->cutCells++ == 0) {
      notes->firstCutRow = number;
      notes->firstCutColumn = static_cast<long>(row->count) + 1;
    }
    if (!buffer || !mmAppendItem(row, buffer)) {
      // The buffer does not belong to the row yet, so freeing the row would miss it.
      free(buffer);
      mmFreeList(row);
      return false;
    }
    if (!tab) break;
    cell = tab + 1;
  }
  if (!mmAppendItem(rows, row)) {
    mmFreeList(row);
    return false;
  }
  return true;
}

int vlReadTsvBytes(const char *data, size_t size, List *rows, ImportNotes *notes) {
  if (!rows) return 0;
  ImportNotes own;
  if (!notes) notes = &own;
  // The list may already hold rows; row numbers in the notes count from the first one read here.
  const uint32_t before = rows->count;
  const char *p = data, *end = data + size;
  // A final line feed adds no row, and empty input succeeds with none.
  while (p < end) {
    const char *feed = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char *lineEnd = feed ? feed : end;
    if (!readRow(p, lineEnd, rows, static_cast<long>(rows->count - before) + 1, notes)) {
      kvShowStatus(17, "");
      // Rows read before the failure stay in the list.
      return 0;
    }
    p = feed ? feed + 1 : end;
  }
  return 1;
}

int vlReadTsv(const wchar_t *path, List *rows) {
  std::string bytes;
  if (!vlLoadBytes(path, &bytes)) {
    kvShowStatus(17, "");
    return 0;
  }
  ImportNotes notes;
  const int result = vlReadTsvBytes(bytes.data(), bytes.size(), rows, &notes);
  if (result) vlShowImportNotes(path, notes, false, 0);
  return result;
}
