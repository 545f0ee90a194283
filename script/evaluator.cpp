// Evaluator: one loop per call of eval; continuing with an expression in tail
// position restarts the loop instead of recursing, so tail calls run in
// constant stack. Special forms are recognised by the form number that
// init_interpreter stores in the 44 keyword symbols. cond, let and the body of
// a procedure are evaluated in place rather than rewritten into if, lambda and
// begin first: the same values, without allocating on every pass.
#include "script/evaluator.h"

#include <pthread.h>
#include <sys/resource.h>

#include <gc/gc.h>

#include <new>

#include "app/bridge.h"
#include "script/cells.h"
#include "script/held_refresh.h"
#include "script/primitives.h"
#include "script/printer.h"
#include "script/reader.h"

// ---- Nesting bound ------------------------------------------------------

// Room kept free at the low end of the stack for primitives, the printer and
// the sanitizers' own frames.
static const long kStackReserve = 1024 * 1024;
// A bound on nesting even where the stack could hold more.
static const int kEvalDepthLimit = 1000000;

static int eval_depth;
// Set when the nesting bound is reached: every eval returns the empty list at
// once until the outermost one has returned.
static bool unwinding;

static long evaluation_budget = -1;

void set_evaluation_budget(long steps) { evaluation_budget = steps; }

static thread_local char *stack_floor;
static thread_local rlim_t stack_floor_rlimit = RLIM_SAVED_MAX;
// Whether the floor stands the reserve above the stack's known end.
static thread_local bool stack_end_known;

// The lowest address nesting may reach, recomputed when the stack limit
// changed (a runner may raise it at start).
static char *compute_stack_floor() {
  struct rlimit limit {};
  getrlimit(RLIMIT_STACK, &limit);
  if (stack_floor && limit.rlim_cur == stack_floor_rlimit) return stack_floor;
  stack_floor_rlimit = limit.rlim_cur;
  pthread_attr_t attributes;
  void *address = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
  }
  char *here = static_cast<char *>(__builtin_frame_address(0));
  stack_end_known = address && size >= 2 * static_cast<size_t>(kStackReserve);
  if (!stack_end_known) {
    stack_floor = here - 4L * 1024 * 1024;  // unknown: assume a few megabytes
  } else {
    stack_floor = static_cast<char *>(address) + kStackReserve;
  }
  return stack_floor;
}

// The deepest frame nesting reached since the last scrub (see scrub_stack).
static thread_local char *deepest_frame;

bool stack_nearly_full() {
  if (!stack_floor) compute_stack_floor();
  char *here = static_cast<char *>(__builtin_frame_address(0));
  if (!deepest_frame || here < deepest_frame) deepest_frame = here;
  return here < stack_floor;
}

// Zeroes the stack from below the caller down to `target`, a block per call.
// Not instrumented by the address sanitizer: its writes go to the real stack,
// redzones included, and are not checked against frames long gone.
__attribute__((noinline, no_sanitize_address)) static void zero_stack_down_to(const char *target) {
  volatile std::uint64_t block[2048];
  for (std::size_t i = 0; i < sizeof block / sizeof block[0]; ++i) block[i] = 0;
  if (reinterpret_cast<const char *>(const_cast<std::uint64_t *>(block)) > target) zero_stack_down_to(target);
  __asm__ volatile("" : : "r"(block) : "memory");  // keeps the call from becoming a jump
}

// After an abandoned evaluation its dead frames still hold pointers to the
// cells it made. The collector scans the stack conservatively, and a later
// frame at the same depth that leaves a slot or a sanitizer redzone unwritten
// would hand it one of those words: the newest cell of a long list keeps the
// whole list. Zeroing the stack the evaluation used (and room for the
// primitives and the collector below its last eval) leaves nothing to find.
static void scrub_stack() {
  if (!deepest_frame || !stack_floor) return;
  const long room = 256 * 1024;
  const char *target = deepest_frame - room;
  const char *lowest = stack_end_known ? stack_floor - kStackReserve / 2 : stack_floor;
  zero_stack_down_to(target > lowest ? target : lowest);
  deepest_frame = nullptr;
}

namespace {
struct EvalNesting {
  bool too_deep;
  EvalNesting() {
    if (eval_depth == 0) compute_stack_floor();
    too_deep = ++eval_depth > kEvalDepthLimit || stack_nearly_full();
  }
  ~EvalNesting() {
    if (--eval_depth == 0) unwinding = false;
  }
};
}  // namespace

// ---- Helpers ------------------------------------------------------------

// eval, with the common atoms (a variable, a self-evaluating value) answered
// without a call.
static inline Cell *eval_quick(Cell *exp, Cell *env) {
  switch (exp->tag) {
    case kSymbol:
      return lookup_variable_value(exp, env);
    case kBoolean:
    case kNumber:
    case kCharacter:
    case kString:
      return exp;
    default:
      return eval(exp, env);
  }
}

static bool is_else(Cell *test) { return test->tag == kSymbol && test->symbol.form == kElseForm; }

// The actions of a cond clause as one expression: none gives the empty list.
static Cell *clause_actions(Cell *actions) {
  if (!is_pair(actions)) return nil_cell;
  if (!is_pair(actions->pair.cdr)) return actions->pair.car;
  return make_begin(actions);
}

// Index of the first else clause of a cond, or -1; writes note 1081 and
// returns the index when more clauses follow it.
static long first_else(Cell *clauses, bool *misplaced) {
  long index = 0;
  *misplaced = false;
  for (Cell *c = clauses; is_pair(c); c = c->pair.cdr, index++)
    if (is_else(car(c->pair.car))) {
      if (is_pair(c->pair.cdr)) {
        write_note(kNoteMisplacedElse);
        *misplaced = true;
      }
      return index;
    }
  return -1;
}

Cell *cond_to_if(Cell *clauses) {
  bool misplaced;
  long stop = first_else(clauses, &misplaced);
  Cell *before = nil_cell;  // the clauses before the else, last first
  Cell *c = clauses;
  for (long i = 0; is_pair(c) && i != stop; c = c->pair.cdr, i++) before = cons(c->pair.car, before);
  Cell *rest = false_cell;
  if (stop >= 0) rest = misplaced ? nil_cell : clause_actions(cdr(car(c)));
  for (; is_pair(before); before = before->pair.cdr)
    rest = make_if(car(before->pair.car), clause_actions(cdr(before->pair.car)), rest);
  return rest;
}

// A new list of one part of each binding.
template <typename Pick>
static Cell *map_bindings(Cell *bindings, Pick pick) {
  ListBuilder parts;
  for (Cell *b = bindings; is_pair(b); b = b->pair.cdr) parts.add(pick(b->pair.car));
  return parts.head;
}

Cell *let_variables(Cell *bindings) {
  return map_bindings(bindings, [](Cell *binding) { return car(binding); });
}

Cell *let_values(Cell *bindings) {
  return map_bindings(bindings, [](Cell *binding) { return cadr(binding); });
}

// Evaluates `expressions` (a list) from the last to the first; `pick` chooses
// the expression from each element. Returns the values in list order.
template <typename Pick>
static Cell *values_right_to_left(Cell *expressions, Cell *environment, Pick pick) {
  long count = 0;
  for (Cell *e = expressions; is_pair(e); e = e->pair.cdr) count++;
  // The expressions by index, so that they can be taken from the last. A long
  // operand list goes to the collected heap, where the collector sees it.
  Cell *local[16];
  Cell **items = count <= 16 ? local : static_cast<Cell **>(GC_MALLOC(count * sizeof(Cell *)));
  if (!items) return nil_cell;
  long i = 0;
  for (Cell *e = expressions; is_pair(e); e = e->pair.cdr) items[i++] = e->pair.car;
  Cell *values = nil_cell;
  for (i = count - 1; i >= 0; i--) values = cons(eval_quick(pick(items[i]), environment), values);
  return values;
}

Cell *list_of_values(Cell *operands, Cell *environment) {
  return values_right_to_left(operands, environment, [](Cell *operand) { return operand; });
}

Cell *spread_arguments(Cell *arguments) {
  ListBuilder spread;
  Cell *a = arguments;
  for (; is_pair(a) && is_pair(a->pair.cdr); a = a->pair.cdr) spread.add(a->pair.car);
  // The elements of the last argument; a list made circular stops once round.
  Cell *list = car(a);
  Cell *slow = list;
  bool step = false;
  for (Cell *e = list; is_pair(e); e = e->pair.cdr, step = !step) {
    spread.add(e->pair.car);
    if (step) slow = slow->pair.cdr;
    if (e->pair.cdr == slow) break;
  }
  return spread.head;
}

// ---- eval ---------------------------------------------------------------

Cell *eval(Cell *exp, Cell *env) {
  if (unwinding) return nil_cell;
  EvalNesting nesting;
  if (nesting.too_deep) {
    write_note(kNoteTooDeep);
    unwinding = true;
    return nil_cell;
  }
  for (;;) {
    if (unwinding) return nil_cell;
    if (evaluation_budget == 0 || (evaluation_budget > 0 && --evaluation_budget == 0)) {
      write_note(kNoteTooDeep);
      unwinding = true;
      return nil_cell;
    }
    switch (exp->tag) {
      case kBoolean:
      case kNumber:
      case kCharacter:
      case kString:
        return exp;
      case kSymbol:
        return lookup_variable_value(exp, env);
      case kPair:
        break;
      default:
        write_note(kNoteUnknownExpression);
        return nil_cell;
    }
    Cell *op = exp->pair.car;
    Cell *operands = exp->pair.cdr;
    int form = op->tag == kSymbol ? op->symbol.form : kNoForm;
    switch (form) {
      case kQuoteForm:
        return car(operands);
      case kSetForm: {
        Cell *value = eval(cadr(operands), env);
        if (unwinding) return nil_cell;
        set_variable_value(car(operands), value, env);
        return ok_symbol;
      }
      case kDefineForm: {
        Cell *target = car(operands);
        if (target->tag == kSymbol) {
          Cell *value = eval(cadr(operands), env);
          if (unwinding) return nil_cell;
          define_variable(target, value, env);
        } else if (is_pair(target) && target->pair.car->tag == kSymbol) {
          define_variable(target->pair.car, make_procedure(target->pair.cdr, cdr(operands), env), env);
        } else {
          write_note(kNoteUnknownExpression);
          return nil_cell;
        }
        return ok_symbol;
      }
      case kIfForm: {
        Cell *predicate = eval_quick(car(operands), env);
        if (predicate != false_cell) {
          exp = cadr(operands);
        } else if (is_pair(cddr(operands))) {
          exp = cddr(operands)->pair.car;
        } else {
          return false_cell;
        }
        continue;
      }
      case kLambdaForm:
        return make_procedure(car(operands), cdr(operands), env);
      case kBeginForm:
        if (!is_pair(operands)) {
          write_note(kNoteUnknownExpression);
          return nil_cell;
        }
        for (; is_pair(operands->pair.cdr); operands = operands->pair.cdr) eval(operands->pair.car, env);
        exp = operands->pair.car;
        continue;
      case kCondForm: {
        bool misplaced;
        long stop = first_else(operands, &misplaced);
        Cell *clause = operands;
        Cell *next = nullptr;
        for (long i = 0; is_pair(clause) && i != stop; clause = clause->pair.cdr, i++)
          if (eval(car(clause->pair.car), env) != false_cell) {
            next = cdr(clause->pair.car);
            break;
          }
        if (!next) {
          if (stop < 0) return false_cell;
          // A misplaced else leaves the empty list as the expression.
          next = misplaced ? nullptr : cdr(car(clause));
          if (!next) {
            exp = nil_cell;
            continue;
          }
        }
        if (!is_pair(next)) {  // a clause without actions
          exp = nil_cell;
          continue;
        }
        for (; is_pair(next->pair.cdr); next = next->pair.cdr) eval(next->pair.car, env);
        exp = next->pair.car;
        continue;
      }
      case kLetForm: {
        Cell *bindings = car(operands);
        Cell *values = values_right_to_left(bindings, env, [](Cell *binding) { return cadr(binding); });
        if (unwinding) return nil_cell;
        Cell *body = cdr(operands);
        if (!is_pair(body)) return nil_cell;
        env = extend_environment(let_variables(bindings), values, env);
        for (; is_pair(body->pair.cdr); body = body->pair.cdr) eval(body->pair.car, env);
        exp = body->pair.car;
        continue;
      }
      case kAndForm:
        if (!is_pair(operands)) return true_cell;
        for (; is_pair(operands->pair.cdr); operands = operands->pair.cdr)
          if (eval(operands->pair.car, env) == false_cell) return false_cell;
        exp = operands->pair.car;
        continue;
      case kOrForm:
        if (!is_pair(operands)) return false_cell;
        for (; is_pair(operands->pair.cdr); operands = operands->pair.cdr) {
          Cell *value = eval(operands->pair.car, env);
          if (value != false_cell) return value;
        }
        exp = operands->pair.car;
        continue;
      default:
        break;
    }

    // An application: the operator first, then the operands from the last.
    Cell *procedure = eval_quick(op, env);
    Cell *arguments = list_of_values(operands, env);
    if (unwinding) return nil_cell;
    while (procedure->tag == kPrimitive && procedure->primitive == knApplyProc) {
      procedure = car(arguments);
      arguments = spread_arguments(cdr(arguments));
    }
    if (procedure->tag == kPrimitive) return procedure->primitive(arguments);
    if (procedure->tag == kProcedure) {
      Cell *body = procedure->procedure.body;
      // A body that is only the empty list, as in the placeholder procedures
      // "(function () ())" that New and Open define for the model, is an empty
      // body: its value is the empty list, without a note on every refresh.
      if (!is_pair(body) || (body->pair.car == nil_cell && !is_pair(body->pair.cdr))) return nil_cell;
      env = extend_environment(procedure->procedure.parameters, arguments, procedure->procedure.environment);
      for (; is_pair(body->pair.cdr); body = body->pair.cdr) eval(body->pair.car, env);
      exp = body->pair.car;
      continue;
    }
    write_note(kNoteUnknownProcedure);
    kvShowScriptPosition(exp->offset);
    return nil_cell;
  }
}

// A bad_alloc thrown by `work` abandons it as an expression is abandoned: the
// cells become garbage, a note says why, and the session lives on.
template <typename Work>
static bool surviving_memory_exhaustion(Work work) {
  try {
    work();
    return true;
  } catch (const std::bad_alloc &) {
    unwinding = false;
    scrub_stack();
    GC_gcollect();  // now that nothing holds them any more
    try {
      write_note(kNoteMemoryExhausted);
    } catch (const std::bad_alloc &) {
      // Not even the note fits: the work is abandoned all the same.
    }
    return false;
  }
}

Cell *evaluate_buffer(wchar_t *text, int echo) {
  init_interpreter();
  // The refreshes asked for meanwhile are held until the outermost text ends.
  TextEvaluation evaluation;
  wchar_t *outerBuffer = knBuffer, *outerPosition = knBufferPos;
  knBuffer = knBufferPos = text;
  Cell *value = nil_cell;
  // The end of the text is a delimiter, and a text that ends in blanks or a
  // comment is simply used up.
  while (!reader_at_end()) {
    Cell *expression = nullptr;
    bool readerGaveUp = false;
    // Memory running out (the collected heap at its limit, or a primitive's
    // own allocation) abandons the expression; the user's document and
    // session live on. A text whose reading failed is dropped, as the
    // reader's own give-up does.
    const bool done = surviving_memory_exhaustion([&] {
      expression = read_expression();
      if (!expression) {
        readerGaveUp = true;  // the rest of the text is dropped
        return;
      }
      value = eval(expression, the_global_environment);
      // A nested text that hit the nesting bound abandons only its own
      // expression: the outer evaluation was not unwinding, or it would not
      // have called the primitive that runs this text.
      unwinding = false;
      if (echo == 1) print_value(nil_cell, value);
    });
    if (!done) value = nil_cell;
    if (readerGaveUp || (!done && !expression)) break;
  }
  knBuffer = outerBuffer;
  knBufferPos = outerPosition;
  surviving_memory_exhaustion([&] { evaluation.end(); });
  return value;
}
