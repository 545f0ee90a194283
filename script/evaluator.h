// Evaluator: the value of one expression in an environment. Ten special forms
// under four keywords each, primitive and compound procedures, tail positions
// evaluated in a loop. Errors are notes on the console; the erroneous
// expression yields the empty list and evaluation goes on. Nesting is bounded:
// past the limit a note is written and the whole top-level expression yields
// the empty list, instead of the C stack overflowing.
#pragma once

struct Cell;

Cell *eval(Cell *expression, Cell *environment);

// The values of the operands in operand order, evaluated from the last to the first.
Cell *list_of_values(Cell *operands, Cell *environment);

// The nested if expression equivalent to a cond's clauses (Arabic keywords).
Cell *cond_to_if(Cell *clauses);

// The variables and the value expressions of a let's bindings.
Cell *let_variables(Cell *bindings);
Cell *let_values(Cell *bindings);

// For apply: every argument but the last, followed by the elements of the last.
Cell *spread_arguments(Cell *arguments);

// True when the C stack of the current thread is nearly used up; the reader,
// evaluator and printer stop nesting then.
bool stack_nearly_full();

// For tests and fuzzing: after `steps` more turns of the evaluation loop the
// current top-level expression is abandoned as at the nesting bound (with the
// same note), and so is every later one until the budget is set again; an
// endless script loop thus ends. A negative count, the default, sets no limit.
void set_evaluation_budget(long steps);

// Reads and evaluates every expression of `text` (a NUL-terminated wide text
// that stays alive meanwhile) in the global environment, printing each value
// when `echo` is 1, until the text is used up or the reader gives up. Saves and
// restores knBuffer and knBufferPos, so it may run inside another evaluation.
// Returns the last value (nil_cell when none). The driver of every script text.
Cell *evaluate_buffer(wchar_t *text, int echo);
