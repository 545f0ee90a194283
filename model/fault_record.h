// The text a checker keeps of the first invariant it found broken, for its
// vl...Fault() function to hand out.
#pragma once

class FaultRecord {
 public:
  const char *text() const { return text_; }
  void clear() { text_[0] = '\0'; }
  // Records the broken invariant and returns 0, so checks read
  // `return fail(...)`.
  int operator()(const char *format, ...) __attribute__((format(printf, 2, 3)));

 private:
  char text_[256] = "";
};
