/*
 * Formats a printf-style message over the record's previous one.
 */
#include "model/fault_record.h"

#include <cstdarg>
#include <cstdio>

int FaultRecord::operator()(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Cuts longer text to 255 bytes plus the NUL.
  vsnprintf(text_, sizeof text_, format, arguments);
  va_end(arguments);
  return 0;
}
