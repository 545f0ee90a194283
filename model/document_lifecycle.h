// The life of the document root: created once at start-up, reset in place by
// New, Open and a collaboration connect, freed at exit; and the two current-
// item setters that do more than store a pointer. The root owns its lists
// (each with its free function), the prototypes and the script buffer.
#pragma once

#include <cstdint>

struct Group;
struct Elevation;

// Makes the root and stores it in vlVelor: every list (compare by address,
// the free function of its items; none for the object table and the working
// memory), the 23 prototypes, the 1 MB script buffer, then the reset of
// vlInitDocument; and the 64 KB report buffer vlDefaultReport, empty. Returns
// 1. When the root or any of its parts cannot be allocated, everything made
// is freed, vlVelor is null, only the report buffer is made and 0 is
// returned. `value` is kept in Document.value (the application passes 0).
int vlCreateDocument(int32_t value);

// Resets the model in place: empties every list (freeing the items), sets
// the view transforms, tolerances, steps, date, pointer state and settings
// to their reset values, re-initialises the prototypes, and builds the
// default catalogue (group, composite with one layer of material "| |",
// concept, rule, thermal zone) and the default elements (floor, elevation,
// camera, light, task, space, resource) and a user. Keeps the root, its list
// records, the parameter topic, the hit kind, the other view transforms and
// the settings a reset does not name. Returns 1, or 0 when an allocation
// failed (the document is then emptied but may lack some defaults; it is
// still sound). Nothing without a document.
int vlInitDocument();

// Frees the prototypes, every list with its items, the script buffer, the
// root and the report buffer; vlVelor becomes null. Nothing without a
// document (the report buffer is still freed).
void vlDestroyDocument();

// Makes the group current and re-bases the 20 prototypes that have an object
// header on it: their group becomes g and their attributes one empty string
// per field of g.
void vlSetCurrentGroup(Group *group);

// Makes the elevation current and turns the elevation view to face its
// section: the depth follows the section line, the view's zoom, pan and tilt
// stay. The inverse is recomputed when the matrix can be inverted.
void vlSetCurrentElevation(Elevation *elevation);

// A document set aside while another is read in its place (an open that
// must leave the document exactly as it was when it fails). Opaque.
struct DocumentAside;

// Moves the whole document out of the root: its lists with every element
// (ids, history and its position, the saved mark), its prototypes, script
// buffer and every root field, with the settings that a reset or a read
// changes. The root is left with new empty lists and prototypes, ready for
// vlInitDocument; the transaction position is cleared. Null when memory ran
// out, with nothing changed.
DocumentAside *vlSetDocumentAside();

// Frees whatever the root holds now and puts the set-aside document back in
// it as it was, settings and history position included. Frees `aside`.
void vlRestoreDocumentAside(DocumentAside *aside);

// Frees the set-aside document (the root keeps what it holds now) and
// `aside`.
void vlFreeDocumentAside(DocumentAside *aside);
