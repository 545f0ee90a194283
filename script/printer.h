// Printer and interpreter messages: print_value writes a value as console
// lines through kvWriteConsole, in the current interface language, and
// write_note writes one numbered interpreter note. Stateless.
#pragma once

struct Cell;

// Interface texts the interpreter writes (numbers in the interface-text tables).
enum InterpreterText {
  kTextNewLine = 1060,
  kTextSpace = 1061,
  kTextPrimitive = 1062,
  kTextCompound = 1063,
  kTextInputPort = 1064,
  kTextOutputPort = 1065,
  kTextEndOfFile = 1066,
  kNoteSymbolDelimiter = 1067,
  kNoteStringTooLong = 1068,
  kNoteBadInput = 1070,
  kNoteUnterminatedString = 1071,
  kNoteSymbolTooLong = 1072,
  kNoteNumberDelimiter = 1073,
  kNoteUnknownLiteral = 1074,
  kNoteNoClosingParenthesis = 1075,
  kNoteDotDelimiter = 1076,
  kNoteIncomplete = 1077,
  kNoteUnexpectedCharacter = 1078,
  kNoteCharacterDelimiter = 1079,
  kNoteIncompleteCharacter = 1080,
  kNoteMisplacedElse = 1081,
  kNoteUnknownProcedure = 1082,
  kNoteUnknownExpression = 1083,
  // Nesting deeper than the interpreter allows (reader, evaluator or printer).
  kNoteTooDeep = 1084,
  kNoteUnboundVariable = 1085,
  kNoteUnprintable = 1086,
  // Memory ran out: the expression being evaluated was abandoned.
  kNoteMemoryExhausted = 1113,
  kTextTrue = 1088,
  kTextFalse = 1089,
  kTextEmpty = 1091,
};

// One console line holding the note's text and an empty detail.
void write_note(int text);

// Writes the value as console lines. The port is ignored: output always goes
// to the console.
void print_value(Cell *port, Cell *value);
// Writes the elements of a list after its opening parenthesis.
void print_list_tail(Cell *port, Cell *pair);

// The number in the printer's format ("%.Nf" with vlDefaultPrecision decimals,
// always with a dot), at most 255 characters, into `out` (256 wide characters).
void format_number(wchar_t *out, double value, int decimals);
