// Cells, symbols and environments: the constructors, the symbol table, the
// frames of variables and values and init_interpreter. Cells and texts come
// from the conservative collector's heap; cells are taken from a pool that is
// refilled a batch at a time.
#include "script/cells.h"

#include <gc/gc.h>
#include <gc/gc_inline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <unordered_map>

#include "app/bridge.h"
#include "script/primitives.h"
#include "script/printer.h"

Cell *nil_cell;
Cell *true_cell;
Cell *false_cell;
Cell *eof_cell;
Cell *ok_symbol;
Cell *symbol_table;
Cell *the_empty_environment;
Cell *the_global_environment;

Cell *quote_symbol, *set_symbol, *define_symbol, *if_symbol, *lambda_symbol, *begin_symbol, *cond_symbol,
    *let_symbol, *and_symbol, *or_symbol, *else_symbol;
Cell *quote_en_symbol, *set_en_symbol, *define_en_symbol, *if_en_symbol, *lambda_en_symbol, *begin_en_symbol,
    *cond_en_symbol, *let_en_symbol, *and_en_symbol, *or_en_symbol, *else_en_symbol;
Cell *quote_fr_symbol, *set_fr_symbol, *define_fr_symbol, *if_fr_symbol, *lambda_fr_symbol, *begin_fr_symbol,
    *cond_fr_symbol, *let_fr_symbol, *and_fr_symbol, *or_fr_symbol, *else_fr_symbol;
Cell *quote_sp_symbol, *set_sp_symbol, *define_sp_symbol, *if_sp_symbol, *lambda_sp_symbol, *begin_sp_symbol,
    *cond_sp_symbol, *let_sp_symbol, *and_sp_symbol, *or_sp_symbol, *else_sp_symbol;

wchar_t *knBuffer;
wchar_t *knBufferPos;

static const size_t kInitialHeap = 32 * 1024 * 1024;

// Free cells handed out by GC_generic_malloc_many, linked through their first
// word. Reachable from this global, so the collector keeps them until they are
// used (the pool of pointer-free cells below cannot be kept that way).
static void *cell_pool;

// The frame whose bindings are indexed from the symbols (the global frame).
static Cell *indexed_frame;

// Name -> symbol, beside symbol_table (which keeps the symbols reachable).
static std::unordered_map<std::wstring, Cell *> &symbol_index() {
  static std::unordered_map<std::wstring, Cell *> index;
  return index;
}

static std::size_t heap_limit;

static std::size_t default_heap_limit() {
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  std::size_t half = pages > 0 && page > 0 ? static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(page) : 0;
  const std::size_t most = std::size_t{4} << 30, least = std::size_t{256} << 20;
  return half == 0 || half > most ? most : (half < least ? least : half);
}

void set_cell_heap_limit(std::size_t bytes) {
  heap_limit = bytes ? bytes : default_heap_limit();
  GC_set_max_heap_size(heap_limit);
}

std::size_t cell_heap_limit() { return heap_limit; }

// At its size limit the collector may answer null without collecting first
// (it collects on a schedule of bytes allocated): one full collection, then
// one more try, before memory counts as exhausted.
template <class Allocate>
static void *allocate_or_throw(Allocate allocate) {
  void *p = allocate();
  if (!p) {
    GC_gcollect();
    p = allocate();
  }
  if (!p) throw std::bad_alloc();
  return p;
}

// Paces the collections by what is in use. The collector's own pace (a
// collection after allocating a third of the scanned heap) marks the whole
// live data again and again while a long list grows: building 10^6 elements
// took 18 full collections. After each collection the next one is put off
// until as many bytes were allocated as are in use (at least 8 MB), so
// growing data is marked a bounded number of times over and the work stays
// linear in the cells made; the heap then stays about twice what is in use.
static void pace_collections() {
  static GC_word seen;
  GC_word now = GC_get_gc_no();
  if (now == seen) return;
  seen = now;
  GC_word heap = 0, free_bytes = 0, unmapped = 0, since = 0, total = 0;
  GC_get_heap_usage_safe(&heap, &free_bytes, &unmapped, &since, &total);
  GC_word used = heap > free_bytes + unmapped ? heap - free_bytes - unmapped : 0;
  const GC_word least = GC_word{8} << 20;
  GC_set_min_bytes_allocd(used > least ? used : least);
}

// Cells come a page-full at a time from the collector's free lists (one lock
// and one call per batch instead of per cell).
static void refill(void *&pool, int kind) {
  pace_collections();
  pool = allocate_or_throw([kind] {
    void *list = nullptr;
    GC_generic_malloc_many(sizeof(Cell), kind, &list);
    return list;
  });
}

static Cell *pop(void *&pool) {
  Cell *c = static_cast<Cell *>(pool);
  pool = GC_NEXT(pool);
  std::memset(static_cast<void *>(c), 0, sizeof(Cell));
  c->offset = (knBuffer && knBufferPos) ? static_cast<int32_t>(knBufferPos - knBuffer) : 0;
  return c;
}

Cell *new_cell() {
  if (!cell_pool) refill(cell_pool, GC_I_NORMAL);
  return pop(cell_pool);
}

// Numbers and characters hold no pointers: they come from the collector's
// pointer-free kind, which it neither clears nor scans. It does not trace the
// links of such a batch either, so a collection takes back every cell of the
// batch not yet handed out (and may give them to another allocation, a short
// text): a batch is dropped as soon as a collection has run since it was made.
static void *atomic_pool;
static GC_word atomic_pool_collection;

static Cell *new_atomic_cell() {
  if (atomic_pool && GC_get_gc_no() != atomic_pool_collection) atomic_pool = nullptr;
  if (!atomic_pool) {
    refill(atomic_pool, GC_I_PTRFREE);
    atomic_pool_collection = GC_get_gc_no();
  }
  return pop(atomic_pool);
}

wchar_t *new_text(std::size_t length) {
  if (length > (SIZE_MAX / sizeof(wchar_t)) - 1) throw std::bad_alloc();
  auto *text = static_cast<wchar_t *>(
      allocate_or_throw([length] { return GC_MALLOC_ATOMIC((length + 1) * sizeof(wchar_t)); }));
  text[length] = 0;
  return text;
}

Cell *make_number(double value) {
  Cell *c = new_atomic_cell();
  c->tag = kNumber;
  c->number = value;
  return c;
}

Cell *make_character(int code) {
  Cell *c = new_atomic_cell();
  c->tag = kCharacter;
  c->character = code;
  return c;
}

Cell *make_string(const wchar_t *text) {
  std::size_t length = std::wcslen(text);
  wchar_t *copy = new_text(length);
  std::wmemcpy(copy, text, length);
  Cell *c = new_cell();
  c->tag = kString;
  c->string = copy;
  return c;
}

Cell *cons(Cell *head, Cell *tail) {
  Cell *c = new_cell();
  c->tag = kPair;
  c->pair.car = head;
  c->pair.cdr = tail;
  return c;
}

Cell *make_primitive(PrimitiveFunction function) {
  Cell *c = new_cell();
  c->tag = kPrimitive;
  c->primitive = function;
  return c;
}

Cell *make_procedure(Cell *parameters, Cell *body, Cell *environment) {
  Cell *c = new_cell();
  c->tag = kProcedure;
  c->procedure.parameters = parameters;
  c->procedure.body = body;
  c->procedure.environment = environment;
  return c;
}

Cell *make_if(Cell *predicate, Cell *consequent, Cell *alternative) {
  return cons(if_symbol, cons(predicate, cons(consequent, cons(alternative, nil_cell))));
}

Cell *make_begin(Cell *sequence) { return cons(begin_symbol, sequence); }

Cell *make_lambda(Cell *parameters, Cell *body) { return cons(lambda_symbol, cons(parameters, body)); }

Cell *intern_symbol(const wchar_t *name) {
  auto &index = symbol_index();
  auto found = index.find(name);
  if (found != index.end()) return found->second;
  std::size_t length = std::wcslen(name);
  wchar_t *copy = new_text(length);
  std::wmemcpy(copy, name, length);
  Cell *c = new_cell();
  c->tag = kSymbol;
  c->symbol.name = copy;
  symbol_table = cons(c, symbol_table);
  index.emplace(copy, c);
  return c;
}

bool is_circular(Cell *list) {
  ListWalk walk(list);
  while (walk.more()) walk.next();
  return walk.came_round;
}

// ---- Environments -------------------------------------------------------

Cell *lookup_variable_value(Cell *variable, Cell *environment) {
  for (Cell *env = environment; is_pair(env); env = env->pair.cdr) {
    Cell *frame = env->pair.car;
    if (frame == indexed_frame && variable->tag == kSymbol)
      return variable->symbol.global ? variable->symbol.global->pair.car : nil_cell;
    Cell *vars = car(frame), *vals = cdr(frame);
    for (; is_pair(vars); vars = vars->pair.cdr, vals = vals->pair.cdr) {
      // Fewer arguments than parameters: the lookup ends in this frame.
      if (!is_pair(vals)) return nil_cell;
      if (vars->pair.car == variable) return vals->pair.car;
    }
  }
  return nil_cell;
}

void set_variable_value(Cell *variable, Cell *value, Cell *environment) {
  for (Cell *env = environment; is_pair(env); env = env->pair.cdr) {
    Cell *frame = env->pair.car;
    if (frame == indexed_frame && variable->tag == kSymbol) {
      if (variable->symbol.global) {
        variable->symbol.global->pair.car = value;
        return;
      }
      break;
    }
    Cell *vars = car(frame), *vals = cdr(frame);
    bool cut = false;
    for (; is_pair(vars); vars = vars->pair.cdr, vals = vals->pair.cdr) {
      if (!is_pair(vals)) {
        cut = true;  // a parameter without argument has no place for a value
        break;
      }
      if (vars->pair.car == variable) {
        vals->pair.car = value;
        return;
      }
    }
    if (cut) break;
  }
  write_note(kNoteUnboundVariable);
  kvWriteConsole(kTextEmpty, variable->tag == kSymbol ? variable->symbol.name : L"");
}

void add_binding_to_frame(Cell *variable, Cell *value, Cell *frame) {
  if (!is_pair(frame)) return;
  frame->pair.car = cons(variable, frame->pair.car);
  frame->pair.cdr = cons(value, frame->pair.cdr);
  if (frame == indexed_frame && variable->tag == kSymbol) variable->symbol.global = frame->pair.cdr;
}

void define_variable(Cell *variable, Cell *value, Cell *environment) {
  Cell *frame = car(environment);
  if (frame == indexed_frame && variable->tag == kSymbol) {
    if (variable->symbol.global)
      variable->symbol.global->pair.car = value;
    else
      add_binding_to_frame(variable, value, frame);
    return;
  }
  Cell *vars = car(frame), *vals = cdr(frame);
  for (; is_pair(vars) && is_pair(vals); vars = vars->pair.cdr, vals = vals->pair.cdr)
    if (vars->pair.car == variable) {
      vals->pair.car = value;
      return;
    }
  add_binding_to_frame(variable, value, frame);
}

Cell *extend_environment(Cell *variables, Cell *values, Cell *base) {
  return cons(cons(variables, values), base);
}

Cell *make_empty_frame_environment() { return extend_environment(nil_cell, nil_cell, the_empty_environment); }

Cell *setup_environment() {
  Cell *environment = make_empty_frame_environment();
  indexed_frame = environment->pair.car;
  register_primitives(environment);
  return environment;
}

// ---- Start-up -----------------------------------------------------------

static Cell *make_singleton(int32_t tag, int32_t value) {
  Cell *c = new_cell();
  c->tag = tag;
  c->boolean = value;
  return c;
}

static Cell *intern_keyword(const wchar_t *name, SpecialForm form) {
  Cell *c = intern_symbol(name);
  c->symbol.form = form;
  return c;
}

static Cell *start_interpreter();

Cell *init_interpreter() {
  if (the_global_environment) return the_global_environment;
  // Start-up itself cannot do without its cells.
  try {
    return start_interpreter();
  } catch (const std::bad_alloc &) {
    std::fputs("out of memory\n", stderr);
    std::exit(1);
  }
}

static Cell *start_interpreter() {
  GC_INIT();
  set_cell_heap_limit(0);
  // A heap of a few megabytes to start with: a collection costs about the
  // same whatever the heap's size (the roots and the live cells are few), so
  // a larger heap means fewer collections for the short-lived cells of calls.
  GC_expand_hp(kInitialHeap);
  nil_cell = make_singleton(kEmptyList, 0);
  false_cell = make_singleton(kBoolean, 0);
  true_cell = make_singleton(kBoolean, 1);
  eof_cell = make_singleton(kEndOfFile, 0);
  symbol_table = nil_cell;

  struct Keyword {
    Cell **cell;
    const wchar_t *name;
    SpecialForm form;
  };
  static const Keyword keywords[] = {
      {&quote_symbol, L"ثابت", kQuoteForm},        {&set_symbol, L"غير", kSetForm},
      {&define_symbol, L"عرف", kDefineForm},       {&if_symbol, L"إذا", kIfForm},
      {&lambda_symbol, L"دالة", kLambdaForm},      {&begin_symbol, L"جمع", kBeginForm},
      {&cond_symbol, L"شرط", kCondForm},           {&let_symbol, L"إجعل", kLetForm},
      {&and_symbol, L"و", kAndForm},               {&or_symbol, L"أو", kOrForm},
      {&else_symbol, L"وإلا", kElseForm},

      {&quote_en_symbol, L"constant", kQuoteForm}, {&set_en_symbol, L"change", kSetForm},
      {&define_en_symbol, L"state", kDefineForm},  {&if_en_symbol, L"if", kIfForm},
      {&lambda_en_symbol, L"function", kLambdaForm}, {&begin_en_symbol, L"gather", kBeginForm},
      {&cond_en_symbol, L"condition", kCondForm},  {&let_en_symbol, L"allow", kLetForm},
      {&and_en_symbol, L"and", kAndForm},          {&or_en_symbol, L"or", kOrForm},
      {&else_en_symbol, L"else", kElseForm},

      {&quote_fr_symbol, L"constante", kQuoteForm}, {&set_fr_symbol, L"changes", kSetForm},
      {&define_fr_symbol, L"retiens", kDefineForm}, {&if_fr_symbol, L"si", kIfForm},
      {&lambda_fr_symbol, L"fonction", kLambdaForm}, {&begin_fr_symbol, L"associes", kBeginForm},
      {&cond_fr_symbol, L"condition", kCondForm},  {&let_fr_symbol, L"permets", kLetForm},
      {&and_fr_symbol, L"et", kAndForm},           {&or_fr_symbol, L"ou", kOrForm},
      {&else_fr_symbol, L"sinon", kElseForm},

      {&quote_sp_symbol, L"constante", kQuoteForm}, {&set_sp_symbol, L"cambio", kSetForm},
      {&define_sp_symbol, L"reten", kDefineForm},  {&if_sp_symbol, L"sí", kIfForm},
      {&lambda_sp_symbol, L"función", kLambdaForm}, {&begin_sp_symbol, L"asocia", kBeginForm},
      {&cond_sp_symbol, L"condición", kCondForm},  {&let_sp_symbol, L"permitir", kLetForm},
      {&and_sp_symbol, L"y", kAndForm},            {&or_sp_symbol, L"o", kOrForm},
      {&else_sp_symbol, L"sino", kElseForm},
  };
  for (const Keyword &k : keywords) *k.cell = intern_keyword(k.name, k.form);
  ok_symbol = intern_symbol(L"\u221A");
  the_empty_environment = nil_cell;
  the_global_environment = setup_environment();
  return the_global_environment;
}
