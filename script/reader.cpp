// Reader: one pass over the wide text at knBufferPos, one datum per call.
// Letters are classified under a fixed UTF-8 character type, so Latin,
// accented and Arabic names read the same whatever the process locale; numbers
// always read with a dot. List tails are read in a loop, and nesting is
// bounded so that no text can exhaust the C stack.
#include "script/reader.h"

#include <locale.h>

#include <charconv>
#include <cwctype>

#include "app/bridge.h"
#include "script/cells.h"
#include "script/evaluator.h"
#include "script/printer.h"

// Longest symbol or string (characters) and longest number text (bytes).
static const int kTextLimit = 999;
static const int kNumberLimit = 255;
// Deepest nesting of lists and quotes the reader accepts.
static const int kReadDepthLimit = 10000;

static int read_depth;

static locale_t character_locale() {
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    return l ? l : newlocale(LC_CTYPE_MASK, "C", (locale_t)0);
  }();
  return locale;
}

static long position() { return static_cast<long>(knBufferPos - knBuffer); }

bool is_blank(wchar_t c) { return c != 0 && iswspace_l(static_cast<wint_t>(c), character_locale()); }

bool is_delimiter(wchar_t c) {
  return c == 0 || is_blank(c) || c == L'(' || c == L')' || c == L'"' || c == L';' || c == 0x061B;
}

// Decimal digits of scripts other than Latin start no symbol.
static bool is_foreign_digit(wchar_t c) {
  return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9) || (c >= 0x07C0 && c <= 0x07C9) ||
         (c >= 0x0966 && c <= 0x096F) || (c >= 0x09E6 && c <= 0x09EF) || (c >= 0xFF10 && c <= 0xFF19);
}

bool is_symbol_character(wchar_t c) {
  switch (c) {
    case L'!': case L'%': case L'*': case L'/': case L'<': case L'=': case L'>': case L'?':
    case 0x061F: case L'_':
      return true;
    default:
      return c > 0 && !is_foreign_digit(c) && iswalpha_l(static_cast<wint_t>(c), character_locale());
  }
}

static bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

static void skip_blanks() {
  for (;;) {
    wchar_t c = *knBufferPos;
    if (is_blank(c)) {
      knBufferPos++;
    } else if (c == L';' || c == 0x061B) {
      while (*knBufferPos && *knBufferPos != L'\n') knBufferPos++;
    } else {
      return;
    }
  }
}

bool reader_at_end() {
  if (!knBufferPos) return true;
  skip_blanks();
  return *knBufferPos == 0;
}

static Cell *read_number() {
  double sign = 1;
  if (*knBufferPos == L'-') {
    sign = -1;
    knBufferPos++;
  }
  char text[kNumberLimit + 1];
  int length = 0;
  while (is_digit(*knBufferPos) || *knBufferPos == L'.') {
    if (length == kNumberLimit) {  // longer than any number can be written
      write_note(kNoteNumberDelimiter);
      return nullptr;
    }
    text[length++] = static_cast<char>(*knBufferPos++);
  }
  if (!is_delimiter(*knBufferPos)) {
    write_note(kNoteNumberDelimiter);
    return nullptr;
  }
  // The longest valid prefix, as strtod reads it, but always with a dot.
  double value = 0;
  std::from_chars(text, text + length, value, std::chars_format::fixed);
  return make_number(sign * value);
}

static Cell *read_symbol() {
  wchar_t name[kTextLimit + 1];
  int length = 0;
  for (;;) {
    wchar_t c = *knBufferPos;
    if (!(is_symbol_character(c) || is_digit(c) || c == L'+' || c == L'-')) break;
    if (length == kTextLimit) {
      write_note(kNoteSymbolTooLong);
      return nil_cell;
    }
    name[length++] = c;
    knBufferPos++;
  }
  if (!is_delimiter(*knBufferPos)) {
    write_note(kNoteSymbolDelimiter);
    return nil_cell;
  }
  name[length] = 0;
  return intern_symbol(name);
}

static Cell *read_string() {
  wchar_t text[kTextLimit + 1];
  int length = 0;
  knBufferPos++;  // the opening quote
  for (;;) {
    wchar_t c = *knBufferPos;
    if (c == L'"') break;
    if (c == L'\\') {
      if (knBufferPos[1] == 0) {
        knBufferPos++;
        write_note(kNoteUnterminatedString);
        return nil_cell;
      }
      c = knBufferPos[1] == L'n' ? L'\n' : knBufferPos[1];
      if (length == kTextLimit) {
        write_note(kNoteStringTooLong);
        return nil_cell;
      }
      knBufferPos += 2;
    } else if (c == 0) {
      write_note(kNoteUnterminatedString);
      return nil_cell;
    } else {
      if (length == kTextLimit) {
        write_note(kNoteStringTooLong);
        return nil_cell;
      }
      knBufferPos++;
    }
    text[length++] = c;
  }
  knBufferPos++;  // the closing quote
  text[length] = 0;
  return make_string(text);
}

// After "#\": a character, or one of the names newline and space.
static Cell *read_character() {
  wchar_t c = *knBufferPos;
  if (c == 0) {
    write_note(kNoteIncompleteCharacter);
    return nil_cell;
  }
  int code = c;
  const wchar_t *name = nullptr;
  if (c == L'n' && knBufferPos[1] == L'e') {
    name = L"newline";
    code = 10;
  } else if (c == L's' && knBufferPos[1] == L'p') {
    name = L"space";
    code = 32;
  }
  if (name) {
    // Move over as many characters as the name has, never past the end.
    for (; *name; name++) {
      if (*knBufferPos == 0) {
        write_note(kNoteIncompleteCharacter);
        break;
      }
      if (*knBufferPos != *name) write_note(kNoteUnexpectedCharacter);
      knBufferPos++;
    }
  } else {
    knBufferPos++;
  }
  if (!is_delimiter(*knBufferPos)) write_note(kNoteCharacterDelimiter);
  return make_character(code);
}

// Counts one level of nesting for as long as it lives.
struct ReadNesting {
  bool too_deep;
  ReadNesting() : too_deep(++read_depth > kReadDepthLimit || stack_nearly_full()) {
    if (too_deep) write_note(kNoteTooDeep);
  }
  ~ReadNesting() { read_depth--; }
};

Cell *read_expression() {
  skip_blanks();
  wchar_t c = *knBufferPos;
  wchar_t next = c ? knBufferPos[1] : 0;
  if (c == L'#') {
    knBufferPos++;
    if (next == L'\\') {
      knBufferPos++;
      return read_character();
    }
    if (next == 0x0635) {
      knBufferPos++;
      return true_cell;
    }
    if (next == 0x062E) {
      knBufferPos++;
      return false_cell;
    }
    write_note(kNoteUnknownLiteral);
    return nil_cell;
  }
  if (is_digit(c) || (c == L'-' && is_digit(next))) return read_number();
  if (is_symbol_character(c)) return read_symbol();
  if ((c == L'+' || c == L'-') && is_delimiter(next)) return read_symbol();
  if (c == L'"') return read_string();
  if (c == L'(') {
    ReadNesting nesting;
    if (nesting.too_deep) return nullptr;
    knBufferPos++;
    return read_list_tail();
  }
  if (c == L'\'') {
    ReadNesting nesting;
    if (nesting.too_deep) return nullptr;
    knBufferPos++;
    Cell *datum = read_expression();
    if (!datum) return nullptr;
    return cons(quote_symbol, cons(datum, nil_cell));
  }
  if (c == 0) {
    write_note(kNoteIncomplete);
    kvShowScriptPosition(position());
    return nullptr;
  }
  write_note(kNoteBadInput);
  kvShowScriptPosition(position());
  return nullptr;
}

// The elements are read in a loop; the pairs are made afterwards, last first,
// so that every pair of the list records the offset past its ")".
Cell *read_list_tail() {
  Cell *elements = nil_cell;  // read so far, newest first
  Cell *tail = nil_cell;
  for (;;) {
    skip_blanks();
    if (*knBufferPos == L')') {
      knBufferPos++;
      break;
    }
    Cell *element = read_expression();
    if (!element) return nullptr;
    skip_blanks();
    if (*knBufferPos == L'.') {
      // After a malformed dotted tail the list keeps the elements before it.
      if (!is_delimiter(knBufferPos[1])) {
        write_note(kNoteDotDelimiter);
        break;
      }
      knBufferPos++;
      Cell *rest = read_expression();
      if (!rest) return nullptr;
      skip_blanks();
      if (*knBufferPos != L')') {
        write_note(kNoteNoClosingParenthesis);
        break;
      }
      knBufferPos++;
      elements = cons(element, elements);
      tail = rest;
      break;
    }
    elements = cons(element, elements);
  }
  Cell *list = tail;
  while (is_pair(elements)) {
    Cell *next = elements->pair.cdr;
    elements->pair.cdr = list;  // reuse the pair, stamped with the current offset
    elements->offset = knBuffer && knBufferPos ? static_cast<int32_t>(knBufferPos - knBuffer) : 0;
    list = elements;
    elements = next;
  }
  return list;
}
