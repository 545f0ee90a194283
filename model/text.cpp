// Texts: records, copies and links.
#include "model/text.h"

#include <cstring>

#include "model/task.h"
#include "geometry/list.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/membership.h"

// Makes, copies, frees and links text labels. A new text gets its object header first and its
// defaults second, and a copy starts as such a text before it takes over the source's fields.
// Linking and unlinking pick their lists from the group, task and floor the text holds at the time
// of the call, so these pointers must stay the same between the two.
Text *vlNewText() {
  Text *text = mmNew<Text>();
  if (!text) return nullptr;
  if (!vlInitObjectHeader(text, vlTypeText)) {
    vlFreeText(text);
    return nullptr;
  }
  vlInitText(text);
  return text;
}

// Clears the group, task and floor pointers without leaving their lists, so a linked text must be
// unlinked before it is reset.
void vlInitText(Text *text) {
  text->selected = 0;
  text->group = nullptr;
  text->task = nullptr;
  text->floor = nullptr;
  text->position = Vector{};
  text->spare = 0;
  text->colour = 1;
  text->height = 0.5;
  text->angle = 0;
  std::memset(text->string, 0, sizeof text->string);
  std::strcpy(text->string, "-");
  text->aspect = 1.0;
}

void vlFreeText(void *item) {
  Text *text = static_cast<Text *>(item);
  if (!text) return;
  vlFreeObjectHeader(text);
  vlUnregisterObject(text);
  mmDelete(text);
}

Text *vlCopyText(const Text *source) {
  Text *copy = vlNewText();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeText(copy);
    return nullptr;
  }
  copy->task = source->task;
  copy->floor = source->floor;
  copy->position = source->position;
  copy->spare = source->spare;
  copy->colour = source->colour;
  copy->height = source->height;
  copy->angle = source->angle;
  std::memcpy(copy->string, source->string, sizeof copy->string);
  // Ends the copy's string even if the source filled all 256 bytes without a NUL.
  copy->string[sizeof copy->string - 1] = '\0';
  copy->aspect = source->aspect;
  return copy;
}

int vlLinkText(Text *text) {
  return vlJoinLists(text, {{text->group ? text->group->records : nullptr},
                            {text->task ? text->task->elements : nullptr},
                            {text->floor ? text->floor->texts : nullptr}});
}

void vlUnlinkText(Text *text) {
  if (text->group) vlLeaveList(text->group->records, text);
  if (text->task) vlLeaveList(text->task->elements, text);
  if (text->floor) vlLeaveList(text->floor->texts, text);
}
