// View refreshes held while a script text is evaluated.
//
// Every transaction's performer asks for a view refresh, so a text that makes
// n elements used to regenerate the solids n times. While a text is evaluated
// the refreshes it asks for after its first are held instead, as the union of
// their windows and update flags, and run once when the outermost text ends.
// The first runs at once: a text of one edit (a console line, a command from
// the relay) regenerates only what its edit touched, while a regeneration
// after several edits looks at every element.
//
// Wherever the script could see the solids, or change what a regeneration
// reads without asking for one, the held refresh runs first, so that the
// script and the user find the solids as each refresh in turn would have left
// them: the primitives that read or add solids, the refresh, command and zoom
// primitives, a floor primitive that makes a floor current, undo (which may
// make another floor or elevation current) and the selection primitives.
#pragma once

// Asked by the view refresh with its request's windows and update flags: true
// when the request is held for later. False when it is to run now: outside a
// text, for the text's first request, while the held refresh itself runs, for
// a request that evaluates the model procedure (flag 4: the procedure reads
// the script's variables as they are when it runs), and for one that
// regenerates the building solids (flag 2) once a regeneration of them has
// evaluated script text (the procedures of elements, which read the script's
// variables too). A refresh held until then runs first, or joins the request
// (IN OUT `mask` and `flags`) when the order of the two regenerations cannot
// matter.
bool hold_refresh(int *mask, int *flags);

// Runs the held refresh now, if there is one.
void run_held_refresh();

// The number of texts whose evaluation has begun, nested ones included: the
// refresh compares it around a regeneration of the building solids to learn
// whether that regeneration evaluated script text.
unsigned long texts_begun();

// Whether the last regeneration of the building solids evaluated script text.
void note_building_reads_script(bool reads);

// The evaluation of one text (evaluate_buffer), from its construction to
// end(); the end of the outermost one runs the held refresh. A text left by
// an exception does not run it: the next request or text end does.
class TextEvaluation {
 public:
  TextEvaluation();
  ~TextEvaluation();
  TextEvaluation(const TextEvaluation &) = delete;
  TextEvaluation &operator=(const TextEvaluation &) = delete;
  void end();

 private:
  bool ended_ = false;
};
