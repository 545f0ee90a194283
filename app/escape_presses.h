// Escape presses counted from key events. A look at the key state every so
// often misses a tap that begins and ends between two looks; the count does
// not: a long computation stops when it has changed since it began.
#pragma once

// Escape presses that have reached any window of the application as key
// events since the first call (which starts the counting).
long kvEscapePresses();
