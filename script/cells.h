// Cells, symbols and environments: every value of the script language is a
// Cell. Exports the constructors, the interned symbol table with the keyword
// symbols of the four languages, the environment operations and
// init_interpreter. Cells live in the garbage-collected heap (libgc): nobody
// frees them, and cells no longer reachable from a global, a C stack or another
// reachable cell are reclaimed.
//
// Cell tags:
//   0 empty list (only nil_cell)        6 pair: car, cdr
//   1 boolean (only true_cell and       7 primitive procedure: C function of
//     false_cell): 1 true, 0 false        the evaluated argument list
//   2 symbol: interned name             8 compound procedure: parameters,
//   3 number: double                      body, environment (a closure)
//   4 character: code point             9, 10 input and output port (none made)
//   5 string: its own wide text         11 end of file (only eof_cell)
//
// Cells must only be kept where the collector looks: globals, local variables
// and other cells. A cell kept only in memory from malloc or new (a std::vector,
// a heap-allocated object) is invisible to the collector and may be reclaimed.
#pragma once

#include <cstdint>

enum CellTag : int32_t {
  kEmptyList = 0,
  kBoolean = 1,
  kSymbol = 2,
  kNumber = 3,
  kCharacter = 4,
  kString = 5,
  kPair = 6,
  kPrimitive = 7,
  kProcedure = 8,
  kInputPort = 9,
  kOutputPort = 10,
  kEndOfFile = 11,
};

struct Cell;
typedef Cell *(*PrimitiveFunction)(Cell *arguments);

// Special forms, as recognised in operator position (0: not a keyword).
enum SpecialForm : int32_t {
  kNoForm = 0,
  kQuoteForm,
  kSetForm,
  kDefineForm,
  kIfForm,
  kLambdaForm,
  kBeginForm,
  kCondForm,
  kLetForm,
  kAndForm,
  kOrForm,
  kElseForm,
};

struct Cell {
  int32_t tag;
  // Characters of the text being read that lie before the reader position when
  // the cell was made (0 outside an evaluation); the script editor marks it.
  // Kept before the payload so that a cell takes 32 bytes.
  int32_t offset;
  union {
    int32_t boolean;
    double number;
    int32_t character;
    wchar_t *string;
    struct {
      wchar_t *name;
      // The pair of the global frame's value list that holds this symbol's
      // global value, or null while it has none: global lookup in one step.
      Cell *global;
      int32_t form;  // SpecialForm of a keyword symbol
    } symbol;
    struct {
      Cell *car;
      Cell *cdr;
    } pair;
    PrimitiveFunction primitive;
    struct {
      Cell *parameters;
      Cell *body;
      Cell *environment;
    } procedure;
  };
};

// ---- Interpreter state --------------------------------------------------

extern Cell *nil_cell;
extern Cell *true_cell;
extern Cell *false_cell;
extern Cell *eof_cell;
extern Cell *ok_symbol;  // √, the value of set! and define
extern Cell *symbol_table;  // list of every symbol made, newest first
extern Cell *the_empty_environment;
extern Cell *the_global_environment;

// Keyword symbols, Arabic then English, French and Spanish.
extern Cell *quote_symbol, *set_symbol, *define_symbol, *if_symbol, *lambda_symbol, *begin_symbol,
    *cond_symbol, *let_symbol, *and_symbol, *or_symbol, *else_symbol;
extern Cell *quote_en_symbol, *set_en_symbol, *define_en_symbol, *if_en_symbol, *lambda_en_symbol,
    *begin_en_symbol, *cond_en_symbol, *let_en_symbol, *and_en_symbol, *or_en_symbol, *else_en_symbol;
extern Cell *quote_fr_symbol, *set_fr_symbol, *define_fr_symbol, *if_fr_symbol, *lambda_fr_symbol,
    *begin_fr_symbol, *cond_fr_symbol, *let_fr_symbol, *and_fr_symbol, *or_fr_symbol, *else_fr_symbol;
extern Cell *quote_sp_symbol, *set_sp_symbol, *define_sp_symbol, *if_sp_symbol, *lambda_sp_symbol,
    *begin_sp_symbol, *cond_sp_symbol, *let_sp_symbol, *and_sp_symbol, *or_sp_symbol, *else_sp_symbol;

// The text being evaluated (NUL-terminated wide text) and the reader's position
// in it; both null between evaluations. Owned by the evaluation driver, which
// saves and restores them around a nested evaluation.
extern wchar_t *knBuffer;
extern wchar_t *knBufferPos;

// ---- Constructors -------------------------------------------------------

// A cell with its source offset set; the caller fills tag and payload.
// Throws std::bad_alloc when the collected heap is full and cannot grow (past
// cell_heap_limit): the evaluation driver abandons the expression being
// evaluated with a note, and the process goes on.
Cell *new_cell();
Cell *make_number(double value);
Cell *make_character(int code);
Cell *make_string(const wchar_t *text);  // copies the text
Cell *cons(Cell *car, Cell *cdr);
Cell *make_primitive(PrimitiveFunction function);
Cell *make_procedure(Cell *parameters, Cell *body, Cell *environment);
// (if predicate consequent alternative), (begin . sequence) and
// (lambda parameters . body), always with the Arabic keywords.
Cell *make_if(Cell *predicate, Cell *consequent, Cell *alternative);
Cell *make_begin(Cell *sequence);
Cell *make_lambda(Cell *parameters, Cell *body);
// The one symbol cell of that name; made and pushed on symbol_table when new.
Cell *intern_symbol(const wchar_t *name);

// A wide text of `length` characters plus a terminator in the collected heap
// (holds no pointers, so the collector does not scan it). Throws
// std::bad_alloc as new_cell does.
wchar_t *new_text(std::size_t length);

// The most bytes the collected heap may grow to. By default half the physical
// memory, at most 4 GiB: a script that keeps everything it allocates (a
// runaway loop) then meets the limit and is stopped with a note, long before
// the system would end the process. set_cell_heap_limit(0) restores the
// default; tests set a small limit.
void set_cell_heap_limit(std::size_t bytes);
std::size_t cell_heap_limit();

// ---- Accessors that never read the payload of a non-pair ----------------

inline bool is_pair(const Cell *c) { return c->tag == kPair; }
inline Cell *car(Cell *c) { return c->tag == kPair ? c->pair.car : nil_cell; }
inline Cell *cdr(Cell *c) { return c->tag == kPair ? c->pair.cdr : nil_cell; }
inline Cell *cadr(Cell *c) { return car(cdr(c)); }
inline Cell *cddr(Cell *c) { return cdr(cdr(c)); }
inline Cell *boolean_cell(bool value) { return value ? true_cell : false_cell; }

// Builds a new proper list by appending at its end (a local variable: the
// collector sees the list through it).
struct ListBuilder {
  Cell *head = nil_cell;
  Cell *last = nullptr;
  void add(Cell *element) {
    Cell *pair = cons(element, nil_cell);
    if (last)
      last->pair.cdr = pair;
    else
      head = pair;
    last = pair;
  }
};

// Visits the elements of a list with a walk that always ends: at the list's
// end, at a tail that is not a pair, or once a list made circular with
// set-cdr! is found to come round (after visiting at most twice as many pairs
// as it has); `came_round` then tells so.
struct ListWalk {
  Cell *at, *slow;
  bool step = false;
  bool came_round = false;
  explicit ListWalk(Cell *list) : at(list), slow(list) {}
  bool more() const { return at && is_pair(at); }
  Cell *next() {
    Cell *element = at->pair.car;
    at = at->pair.cdr;
    if (step) slow = slow->pair.cdr;
    step = !step;
    if (at == slow && is_pair(at)) {
      at = nullptr;
      came_round = true;
    }
    return element;
  }
};

// True when the list comes round on itself, so that no walk along its cdrs
// reaches an end.
bool is_circular(Cell *list);

// ---- Environments -------------------------------------------------------

// The value bound to the variable, innermost frame first; nil_cell when unbound.
Cell *lookup_variable_value(Cell *variable, Cell *environment);
// Replaces an existing binding; an unbound variable writes note 1085 and its name.
void set_variable_value(Cell *variable, Cell *value, Cell *environment);
// Binds in the first frame, replacing a binding of the same variable there.
void define_variable(Cell *variable, Cell *value, Cell *environment);
void add_binding_to_frame(Cell *variable, Cell *value, Cell *frame);
// The frame (variables . values) in front of base; the counts are not compared.
Cell *extend_environment(Cell *variables, Cell *values, Cell *base);
Cell *make_empty_frame_environment();
// An empty-frame environment filled with the primitive bindings.
Cell *setup_environment();

// Makes the singletons, the keyword symbols and the global environment and
// returns the global environment. Later calls return the same environment.
Cell *init_interpreter();
