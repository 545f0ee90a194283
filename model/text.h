// Texts: labels placed on a floor. The floor owns its texts (Floor.texts,
// vlFreeText).
#pragma once

#include <cstdint>

#include "geometry/vector.h"
#include "model/object.h"

// Type code vlTypeText. Task and floor come from TaskFloorObject.
struct Text : TaskFloorObject {
  Vector position;       // anchor point of the label
  int32_t spare = 0;     // copied and stored with the text
  int32_t colour = 1;    // palette index (the line colour)
  double height = 0.5;   // character height, metres
  double angle = 0;      // rotation of the label
  char string[256] = "-";  // the label, UTF-8, NUL-terminated
  double aspect = 1.0;   // drawn width over height; written by the plan view
};

// An unregistered text with its attribute list and the defaults of
// vlInitText; null when allocation fails.
Text *vlNewText();
// Not selected; no group, task or floor; position (0, 0, 0, 1), spare 0,
// colour 1, height 0.5, angle 0, string "-", aspect 1.
void vlInitText(Text *text);
// Frees the attribute list, gives the id back and releases the text; it does
// not unlink. Null is ignored. Free function of Floor.texts.
void vlFreeText(void *text);
// A registered copy: same group, attribute copies, task, floor, position,
// spare, colour, height, angle, string and aspect. Not linked. Null when
// allocation fails (nothing is registered).
Text *vlCopyText(const Text *source);
// Appends the text to its group's records, its task's elements and its
// floor's texts (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkText(Text *text);
// Removes the text from the same lists.
void vlUnlinkText(Text *text);
