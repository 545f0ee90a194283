// Reader: turns the script text at knBufferPos into cells, one datum per call,
// and leaves knBufferPos after what it consumed. Errors are numbered notes on
// the console; some also mark their position in the script editor.
#pragma once

struct Cell;

// Reads one datum. Returns the cell, nil_cell after an error that lets reading
// go on from the position left behind, or null (no datum) when the reader gives
// up and the rest of the text is to be dropped.
Cell *read_expression();

// Reads the elements of a list after its "(" up to and including ")".
// Same results as read_expression.
Cell *read_list_tail();

// Skips blanks and comments; true when nothing but them is left, so the text
// is used up (the driver stops there without a note).
bool reader_at_end();

// Character classes of the reader.
bool is_blank(wchar_t c);
bool is_delimiter(wchar_t c);  // the end of the text is a delimiter too
bool is_symbol_character(wchar_t c);
