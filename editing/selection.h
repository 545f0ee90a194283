// The selection tools of the action table: the select tool (action 50) and
// the query select tool (actions 57 to 60). Selection is the selected flag of
// each element's header; it makes no transaction and is not undoable.
#pragma once

#include <unordered_set>

#include "model/object.h"

// A click toggles the picked element when the current view kind selects its
// kind; a drag (or a click on nothing) toggles every element the rectangle
// touches. A release that toggles nothing clears the whole selection. Shows
// text 63 with the count of the view kind's selection (and the picked id).
int vlSelectTool();
// On release: clears the selection, then selects by name (57, the query text
// vlDefaultSelectQuery as an upper-case substring of the element's first
// attribute), by fill colour (58, 59: signs and slabs of colour
// vlDefaultSelectValue) or by kind (60: group records whose type code shares a
// bit with vlDefaultSelectValue). Shows text 63 with the count.
int vlQuerySelectTool();

// A change of the selection, followed from before it is made: refresh(),
// after the change, asks for the views' refresh (kvRefreshViews with `mask`
// and `flags`) as the edit of the elements whose selected flag changed (the
// selection colours their solids), so that a regeneration of the building
// solids makes those again, not the whole model's. Every flag written while it
// lives, by whatever road, is what it knows of (a watch), so a change costs
// what it touches; debug builds also compare the selection before and after
// by a walk of the model and stop when the two disagree.
class SelectionChange {
 public:
  SelectionChange();
  ~SelectionChange();
  SelectionChange(const SelectionChange &) = delete;
  SelectionChange &operator=(const SelectionChange &) = delete;
  void refresh(int mask, int flags) const;

 private:
  SelectionWatch watch_;
#ifndef NDEBUG
  std::unordered_set<void *> before_;
#endif
};
