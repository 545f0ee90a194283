// Language primitives: predicates, comparisons, list operations, arithmetic,
// trigonometry in degrees, random numbers and conversions. None touches the
// document. Unsuitable arguments give the empty list or a neutral number; no
// NaN, infinity or huge number ever reaches an integer conversion unchecked,
// and lists made circular with set-cdr! are walked a bounded number of times.
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "script/cells.h"
#include "script/primitives.h"
#include "script/printer.h"

static const double kPi = 3.14159265358979323846;
static double radians(double degrees) { return degrees * kPi / 180.0; }
static double degrees(double radians) { return radians * 180.0 / kPi; }

// ---- Argument helpers ---------------------------------------------------

Cell *argument(Cell *arguments, int index) {
  Cell *a = arguments;
  for (int i = 0; i < index && is_pair(a); i++) a = a->pair.cdr;
  return is_pair(a) ? a->pair.car : nullptr;
}

static bool is_number(Cell *c) { return c && c->tag == kNumber; }

bool integer_argument(Cell *arguments, int index, long long *out) {
  Cell *c = argument(arguments, index);
  if (!is_number(c) || std::isnan(c->number)) return false;
  // Saturated symmetrically well inside the range, so that negating is safe.
  const double bound = 9.0e18;
  double v = std::clamp(std::trunc(c->number), -bound, bound);
  *out = static_cast<long long>(v);
  return true;
}

// The first argument's number, or `fallback` when it is missing or not a number.
static double number_or(Cell *arguments, int index, double fallback) {
  Cell *c = argument(arguments, index);
  return is_number(c) ? c->number : fallback;
}

// ---- Walking lists that may be circular ---------------------------------

// Number of elements a walk visits (the length of a proper list).
static long long list_length(Cell *list) {
  long long n = 0;
  for (ListWalk walk(list); walk.more(); walk.next()) n++;
  return n;
}

// The tail after `steps` cdrs, stopping early at a tail that is not a pair. A
// circular list is walked modulo its cycle, so huge counts end at once.
static Cell *list_tail(Cell *list, long long steps) {
  Cell *at = list;
  long long taken = 0;
  Cell *slow = list;
  for (; taken < steps && is_pair(at); taken++) {
    at = at->pair.cdr;
    if (taken % 2 == 1) slow = slow->pair.cdr;
    if (at == slow && is_pair(at)) {
      // In the cycle: measure it and skip whole turns.
      long long cycle = 1;
      for (Cell *c = at->pair.cdr; c != at; c = c->pair.cdr) cycle++;
      long long left = (steps - taken - 1) % cycle;
      for (long long i = 0; i < left; i++) at = at->pair.cdr;
      return at;
    }
  }
  return at;
}

// ---- Predicates ---------------------------------------------------------

static Cell *first_has_tag(Cell *arguments, int tag) {
  Cell *c = argument(arguments, 0);
  return boolean_cell(c && c->tag == tag);
}

Cell *knIsNullProc(Cell *arguments) { return first_has_tag(arguments, kEmptyList); }
Cell *knIsBooleanProc(Cell *arguments) { return first_has_tag(arguments, kBoolean); }
Cell *knIsSymbolProc(Cell *arguments) { return first_has_tag(arguments, kSymbol); }
Cell *knIsNumberProc(Cell *arguments) { return first_has_tag(arguments, kNumber); }
Cell *knIsCharacterProc(Cell *arguments) { return first_has_tag(arguments, kCharacter); }
Cell *knIsStringProc(Cell *arguments) { return first_has_tag(arguments, kString); }
Cell *knIsPairProc(Cell *arguments) { return first_has_tag(arguments, kPair); }

Cell *knIsProcedureProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  return boolean_cell(c && (c->tag == kPrimitive || c->tag == kProcedure));
}

Cell *knIsEquivalentProc(Cell *arguments) {
  Cell *a = argument(arguments, 0), *b = argument(arguments, 1);
  if (!a || !b || a->tag != b->tag) return false_cell;
  switch (a->tag) {
    case kCharacter: return boolean_cell(a->character == b->character);
    case kString: return boolean_cell(std::wcscmp(a->string, b->string) == 0);
    case kNumber: return boolean_cell(a->number == b->number);
    default: return boolean_cell(a == b);
  }
}

// ---- Comparisons --------------------------------------------------------

Cell *knIsEqualProc(Cell *arguments) {
  Cell *first = argument(arguments, 0);
  if (!is_number(first)) return false_cell;
  for (Cell *a = arguments->pair.cdr; is_pair(a); a = a->pair.cdr)
    if (!is_number(a->pair.car) || a->pair.car->number != first->number) return false_cell;
  return true_cell;
}

// a1 op a2, a2 op a3, ...: true when every comparison holds. A missing or
// non-numeric argument makes the chain false.
template <typename Compare>
static Cell *compare_chain(Cell *arguments, Compare holds) {
  if (!is_number(argument(arguments, 0)) || !is_number(argument(arguments, 1))) return false_cell;
  for (Cell *a = arguments; is_pair(a->pair.cdr); a = a->pair.cdr) {
    Cell *left = a->pair.car, *right = a->pair.cdr->pair.car;
    if (!is_number(right) || !holds(left->number, right->number)) return false_cell;
  }
  return true_cell;
}

Cell *knIsLessProc(Cell *arguments) { return compare_chain(arguments, [](double a, double b) { return a < b; }); }
Cell *knIsGreaterProc(Cell *arguments) { return compare_chain(arguments, [](double a, double b) { return a > b; }); }
Cell *knIsLessEqualProc(Cell *arguments) {
  return compare_chain(arguments, [](double a, double b) { return a <= b; });
}
Cell *knIsGreaterEqualProc(Cell *arguments) {
  return compare_chain(arguments, [](double a, double b) { return a >= b; });
}

// ---- Lists --------------------------------------------------------------

Cell *knListProc(Cell *arguments) { return arguments; }

Cell *knConsProc(Cell *arguments) {
  Cell *a = argument(arguments, 0), *b = argument(arguments, 1);
  // Consing onto the empty list gives the empty list, not a one-element list.
  if (!a || !b || a == nil_cell || b == nil_cell) return nil_cell;
  return cons(a, b);
}

Cell *knCarProc(Cell *arguments) {
  Cell *a = argument(arguments, 0);
  return a ? car(a) : nil_cell;
}

Cell *knCdrProc(Cell *arguments) {
  Cell *list = argument(arguments, 0);
  if (!list || !is_pair(list)) return nil_cell;
  long long n = 1;
  if (integer_argument(arguments, 1, &n) && n == 0) n = 1;
  if (n < 0) {
    Cell *end = list_tail(list, LLONG_MAX);
    return is_pair(end) ? nil_cell : end;  // a circular list has no end
  }
  return list_tail(list, n);
}

Cell *knSetCarProc(Cell *arguments) {
  Cell *target = argument(arguments, 0), *value = argument(arguments, 1);
  if (target && is_pair(target)) target->pair.car = value ? value : nil_cell;
  return ok_symbol;
}

Cell *knSetCdrProc(Cell *arguments) {
  Cell *target = argument(arguments, 0), *value = argument(arguments, 1);
  if (target && is_pair(target)) target->pair.cdr = value ? value : nil_cell;
  return ok_symbol;
}

Cell *knOrderProc(Cell *arguments) {
  Cell *list = argument(arguments, 0);
  if (!list || !is_pair(list)) return nil_cell;
  if (!is_number(argument(arguments, 1))) return list->pair.car;
  long long index = 0;
  if (!integer_argument(arguments, 1, &index) || index < 0) return nil_cell;
  Cell *at = list_tail(list, index);
  return is_pair(at) ? at->pair.car : nil_cell;
}

Cell *knReverseProc(Cell *arguments) {
  Cell *list = argument(arguments, 0);
  Cell *reversed = nil_cell;
  for (ListWalk walk(list); walk.more();) reversed = cons(walk.next(), reversed);
  return reversed;
}

Cell *knAppendProc(Cell *arguments) {
  ListBuilder result;
  for (Cell *a = arguments; is_pair(a); a = a->pair.cdr)
    for (ListWalk walk(a->pair.car); walk.more();) result.add(walk.next());
  return result.head;
}

Cell *knShiftProc(Cell *arguments) {
  Cell *first = argument(arguments, 0);
  if (!first) return nil_cell;
  long long n = 0;
  Cell *list = first;
  if (is_number(first)) {
    list = argument(arguments, 1);
    if (!list || !integer_argument(arguments, 0, &n)) return nil_cell;
  }
  if (!is_pair(list)) return nil_cell;
  long long length = list_length(list);
  long long start = 0;  // index of the element that comes first
  if (n > 0 && n < length) start = n;
  if (n < 0 && -n < length) start = length + n;
  ListBuilder result;
  Cell *from = list_tail(list, start);
  for (long long i = start; i < length; i++, from = from->pair.cdr) result.add(from->pair.car);
  from = list;
  for (long long i = 0; i < start; i++, from = from->pair.cdr) result.add(from->pair.car);
  return result.head;
}

// ---- Arithmetic and mathematics -----------------------------------------

Cell *knAddProc(Cell *arguments) {
  double sum = 0;
  for (Cell *a = arguments; is_pair(a) && is_number(a->pair.car); a = a->pair.cdr) sum += a->pair.car->number;
  return make_number(sum);
}

Cell *knMultiplyProc(Cell *arguments) {
  double product = 1;
  for (Cell *a = arguments; is_pair(a) && is_number(a->pair.car); a = a->pair.cdr)
    product *= a->pair.car->number;
  return make_number(product);
}

Cell *knSubtractProc(Cell *arguments) {
  double first = number_or(arguments, 0, 0);
  if (!is_pair(cdr(arguments))) return make_number(0.0 - first);
  // A later argument that is not a number subtracts nothing.
  for (Cell *a = cdr(arguments); is_pair(a); a = a->pair.cdr)
    if (is_number(a->pair.car)) first -= a->pair.car->number;
  return make_number(first);
}

Cell *knDivideProc(Cell *arguments) {
  Cell *a = argument(arguments, 0), *b = argument(arguments, 1);
  if (!is_number(a) || !is_number(b)) return nil_cell;
  return make_number(a->number / b->number);
}

// Truncation to a 32-bit integer, saturated; false for NaN.
static bool to_int32(double value, long long *out) {
  if (std::isnan(value)) return false;
  double v = std::trunc(value);
  *out = v >= 2147483647.0 ? 2147483647LL : v <= -2147483648.0 ? -2147483648LL : static_cast<long long>(v);
  return true;
}

Cell *knRemainderProc(Cell *arguments) {
  Cell *a = argument(arguments, 0), *b = argument(arguments, 1);
  long long x, y;
  if (!is_number(a) || !is_number(b) || !to_int32(a->number, &x) || !to_int32(b->number, &y)) return nil_cell;
  if (y == 0) return nil_cell;  // no remainder by zero
  return make_number(static_cast<double>(x % y));  // 64-bit: no overflow for -2^31 % -1
}

Cell *knIntegerProc(Cell *arguments) { return make_number(std::floor(number_or(arguments, 0, 0))); }

Cell *knSqrtProc(Cell *arguments) {
  Cell *a = argument(arguments, 0);
  return make_number(is_number(a) ? std::sqrt(a->number) : 0);
}

template <typename Function>
static Cell *math_of_first(Cell *arguments, Function f) {
  Cell *a = argument(arguments, 0);
  return make_number(is_number(a) ? f(a->number) : 0);
}

Cell *knSinProc(Cell *arguments) { return math_of_first(arguments, [](double x) { return std::sin(radians(x)); }); }
Cell *knCosProc(Cell *arguments) { return math_of_first(arguments, [](double x) { return std::cos(radians(x)); }); }
Cell *knTanProc(Cell *arguments) { return math_of_first(arguments, [](double x) { return std::tan(radians(x)); }); }
Cell *knAsinProc(Cell *arguments) {
  return math_of_first(arguments, [](double x) { return degrees(std::asin(std::clamp(x, -1.0, 1.0))); });
}
Cell *knAcosProc(Cell *arguments) {
  return math_of_first(arguments, [](double x) { return degrees(std::acos(std::clamp(x, -1.0, 1.0))); });
}

Cell *knAtanProc(Cell *arguments) {
  Cell *x = argument(arguments, 0), *y = argument(arguments, 1);
  if (!is_number(x)) return make_number(0);
  if (is_number(y)) return make_number(degrees(std::atan2(y->number, x->number)));
  return make_number(degrees(std::atan(x->number)));
}

Cell *knRandomProc(Cell *) { return make_number(std::rand() / 2147483647.0); }

// ---- Conversions --------------------------------------------------------

Cell *knCharacterToNumberProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (!c || c->tag != kCharacter) return nil_cell;
  return make_number(c->character);
}

Cell *knNumberToCharacterProc(Cell *arguments) {
  long long code;
  if (!integer_argument(arguments, 0, &code) || code < 0 || code > 0x10FFFF) return nil_cell;
  return make_character(static_cast<int>(code));
}

Cell *knStringToNumberProc(Cell *arguments) {
  Cell *s = argument(arguments, 0);
  if (!s || s->tag != kString) return nil_cell;
  // Only ASCII can be part of a number; anything else ends it, like an
  // unreadable byte would in the multibyte form.
  char text[256];
  int n = 0;
  for (const wchar_t *p = s->string; *p && n < 255; p++) text[n++] = *p > 0 && *p < 0x80 ? static_cast<char>(*p) : '\x7f';
  text[n] = 0;
  static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
  return make_number(strtod_l(text, nullptr, c_locale));
}

Cell *knNumberToStringProc(Cell *arguments) {
  Cell *a = argument(arguments, 0);
  if (!is_number(a)) return nil_cell;
  wchar_t text[256];
  format_number(text, a->number, 2);
  return make_string(text);
}

Cell *knSymbolToStringProc(Cell *arguments) {
  Cell *a = argument(arguments, 0);
  if (!a || a->tag != kSymbol) return nil_cell;
  return make_string(a->symbol.name);
}

Cell *knStringToSymbolProc(Cell *arguments) {
  Cell *a = argument(arguments, 0);
  if (!a || a->tag != kString) return nil_cell;
  return intern_symbol(a->string);
}

Cell *knApplyProc(Cell *) { return nil_cell; }
