// The document checker: walks the whole document and verifies the invariants
// that every edit, undo and redo must keep. Tests call it after each model
// change, and the sanitizer build of the tests after every transaction, undo
// and redo (KV_CHECK_EACH_TRANSACTION). It changes nothing.
#pragma once

// Returns 1 when the document is sound (also when there is no document), 0
// at the first broken invariant, whose description vlDocumentFault gives:
// - every list of the document is a sound List;
// - object table: every live slot i holds an element of exactly one type code
//   whose id is i;
// - every element of a document list (cameras, lights, elevations, floors,
//   tasks, dependencies, spaces, views) is of the list's type, is alive in the
//   object table, appears once, and when it has a group it is among that
//   group's records;
// - every record of a group is alive in the object table, belongs to that
//   group, and appears once in the records;
// - every attribute list holds non-null strings;
// - the prototypes hold no id;
// - the space at index i of Document.spaces carries i relation values;
// - Document.floors is sorted by level; every element of a linked floor's
//   lists is of the list's type, alive, points back to the floor and appears
//   once (openings: once, alive, pointing to their wall; anchors likewise to
//   their raster), and when it has a group it is among that group's records;
// - every junction of a floor has at least two members, all walls or all
//   beams of that floor, sorted by away angle, each pointing to it from the
//   end that lies at its point; every junction pointer of a wall or beam
//   names a junction of its floor that holds it;
// - every user of a construction in Document.composites is alive, names that
//   construction (openings as frame or glazing) and appears once (twice for
//   an opening whose frame and glazing are both that construction).
// - every solid that Document.solids holds for an element's own geometry
//   (not a script's, a procedure's or a 3-D file's) has a finite volume that
//   is not negative beyond the rounding of its size: none is inside out.
int vlCheckDocument();

// The same checks but the last: the records alone, whatever solids were
// made from them before (the file reader's check after a read).
int vlCheckDocumentRecords();

// The broken invariant found by the last vlCheckDocument ("" when sound).
const char *vlDocumentFault();
