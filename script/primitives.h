// Primitive bindings: register_primitives binds every primitive procedure of
// the script language, under its Arabic name, in an environment; and the
// primitive functions themselves. Each takes the evaluated argument list (a
// proper list in operand order, possibly empty) and returns a cell; a missing
// argument counts as an argument of the wrong type.
#pragma once

struct Cell;

// Binds the primitives in the first frame of `environment`, in table order.
void register_primitives(Cell *environment);

// ---- Language primitives ------------------------------------------------

Cell *knIsNullProc(Cell *arguments);
Cell *knIsBooleanProc(Cell *arguments);
Cell *knIsSymbolProc(Cell *arguments);
Cell *knIsNumberProc(Cell *arguments);
Cell *knIsCharacterProc(Cell *arguments);
Cell *knIsStringProc(Cell *arguments);
Cell *knIsPairProc(Cell *arguments);
Cell *knIsProcedureProc(Cell *arguments);
Cell *knIsEquivalentProc(Cell *arguments);
Cell *knCharacterToNumberProc(Cell *arguments);
Cell *knNumberToCharacterProc(Cell *arguments);
Cell *knStringToNumberProc(Cell *arguments);
Cell *knNumberToStringProc(Cell *arguments);
Cell *knSymbolToStringProc(Cell *arguments);
Cell *knStringToSymbolProc(Cell *arguments);
Cell *knAddProc(Cell *arguments);
Cell *knSubtractProc(Cell *arguments);
Cell *knMultiplyProc(Cell *arguments);
Cell *knDivideProc(Cell *arguments);
Cell *knRemainderProc(Cell *arguments);
Cell *knIsEqualProc(Cell *arguments);
Cell *knIsLessProc(Cell *arguments);
Cell *knIsGreaterProc(Cell *arguments);
Cell *knIsLessEqualProc(Cell *arguments);
Cell *knIsGreaterEqualProc(Cell *arguments);
Cell *knListProc(Cell *arguments);
Cell *knConsProc(Cell *arguments);
Cell *knAppendProc(Cell *arguments);
Cell *knCarProc(Cell *arguments);
Cell *knCdrProc(Cell *arguments);
Cell *knSetCarProc(Cell *arguments);
Cell *knSetCdrProc(Cell *arguments);
Cell *knReverseProc(Cell *arguments);
Cell *knShiftProc(Cell *arguments);
Cell *knOrderProc(Cell *arguments);
Cell *knRandomProc(Cell *arguments);
Cell *knIntegerProc(Cell *arguments);
Cell *knSinProc(Cell *arguments);
Cell *knCosProc(Cell *arguments);
Cell *knTanProc(Cell *arguments);
Cell *knAsinProc(Cell *arguments);
Cell *knAcosProc(Cell *arguments);
Cell *knAtanProc(Cell *arguments);
Cell *knSqrtProc(Cell *arguments);

// apply: recognised by the evaluator by the identity of this function, which
// spreads the arguments and applies the procedure itself. Called directly it
// returns the empty list.
Cell *knApplyProc(Cell *arguments);

// ---- Shared argument helpers --------------------------------------------

// The argument at 0-based `index`, or null when the list is shorter.
Cell *argument(Cell *arguments, int index);
// A number argument truncated toward zero and saturated at +-9e18;
// false for a missing argument, a non-number or NaN.
bool integer_argument(Cell *arguments, int index, long long *out);
