// Printer and interpreter messages: one console line per printed token, the
// texts of booleans, special characters and procedures in the current
// interface language. Numbers are written with a dot whatever the locale.
#include "script/printer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/bridge.h"
#include "model/settings.h"
#include "script/cells.h"
#include "script/evaluator.h"

// Nested lists deeper than this are not printed (the C stack would not hold
// them); a loop can build such a list in constant stack.
static const int kPrintDepthLimit = 10000;
static int print_depth;
static bool print_cut;

void write_note(int text) { kvWriteConsole(text, L""); }

void format_number(wchar_t *out, double value, int decimals) {
  char text[256];
  int precision = std::clamp(decimals, 0, 200);
  auto result = std::to_chars(text, text + 255, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc())  // too long for the line: the exponent form
    result = std::to_chars(text, text + 255, value, std::chars_format::scientific, std::min(precision, 17));
  std::size_t n = result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text) : 0;
  for (std::size_t i = 0; i < n; i++) out[i] = static_cast<unsigned char>(text[i]);
  out[n] = 0;
}

static void write_piece(const wchar_t *text) { kvWriteConsole(kTextEmpty, text); }

static void print_string(const wchar_t *text) {
  for (; *text; text++) {
    wchar_t c = *text;
    if (c == L'"') {
      write_piece(L"\\\"");
    } else if (c == L'\\') {
      write_piece(L"\\\\");
    } else if (c == L'\n') {
      kvWriteConsole(kTextNewLine, L"");
    } else {
      wchar_t one[2] = {c, 0};
      write_piece(one);
    }
  }
}

void print_value(Cell *port, Cell *value) {
  switch (value->tag) {
    case kEmptyList:
      write_piece(L"()");
      break;
    case kBoolean:
      kvWriteConsole(value == false_cell ? kTextFalse : kTextTrue, L"");
      break;
    case kSymbol:
      write_piece(value->symbol.name);
      break;
    case kNumber: {
      wchar_t text[256];
      format_number(text, value->number, vlDefaultPrecision);
      write_piece(text);
      break;
    }
    case kCharacter:
      if (value->character == 10) {
        kvWriteConsole(kTextNewLine, L"");
      } else if (value->character == 32) {
        kvWriteConsole(kTextSpace, L"");
      } else {
        wchar_t one[2] = {static_cast<wchar_t>(value->character), 0};
        write_piece(one);
      }
      break;
    case kString:
      print_string(value->string);
      break;
    case kPair:
      if (print_cut) break;
      if (print_depth >= kPrintDepthLimit || stack_nearly_full()) {
        write_note(kNoteTooDeep);
        print_cut = true;
        break;
      }
      {
        // Undone on every way out, also when memory runs out while printing.
        struct Nesting {
          Nesting() { print_depth++; }
          ~Nesting() {
            if (--print_depth == 0) print_cut = false;
          }
        } nesting;
        write_piece(L"(");
        print_list_tail(port, value);
        write_piece(L")");
      }
      break;
    case kPrimitive:
      kvWriteConsole(kTextPrimitive, L"");
      break;
    case kProcedure:
      kvWriteConsole(kTextCompound, L"");
      break;
    case kInputPort:
      kvWriteConsole(kTextInputPort, L"");
      break;
    case kOutputPort:
      kvWriteConsole(kTextOutputPort, L"");
      break;
    case kEndOfFile:
      kvWriteConsole(kTextEndOfFile, L"");
      break;
    default:
      write_note(kNoteUnprintable);
      break;
  }
}

void print_list_tail(Cell *port, Cell *pair) {
  print_value(port, car(pair));
  Cell *rest = cdr(pair);
  Cell *slow = pair;  // a list made circular by set-cdr! ends with " ..."
  for (bool step = false; is_pair(rest) && !print_cut; rest = rest->pair.cdr, step = !step) {
    if (step) slow = slow->pair.cdr;
    if (rest == slow) {
      write_piece(L" ...");
      return;
    }
    write_piece(L" ");
    print_value(port, rest->pair.car);
  }
  if (rest != nil_cell && !is_pair(rest)) {
    write_piece(L" . ");
    print_value(port, rest);
  }
}
