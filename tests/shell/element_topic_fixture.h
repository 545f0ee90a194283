// Fixture of the element topics' tests: the editing fixture in English with
// two decimals, and the row edit as the grid makes it (build the topic of an
// action, apply the typed text to one grid row).
#pragma once

#include <initializer_list>
#include <string>

#include "model/object.h"
#include "model/settings.h"
#include "panels/topics/topic.h"
#include "tests/editing/editing_fixture.h"

class ElementTopicTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    savedLanguage = vlDefaultLanguage;
    savedPrecision = vlDefaultPrecision;
    savedWidth = vlDefaultLineWidth;
    savedSmooth = vlDefaultLineSmooth;
    vlDefaultLanguage = 2;
    vlDefaultPrecision = 2;
  }
  void TearDown() override {
    vlDefaultLanguage = savedLanguage;
    vlDefaultPrecision = savedPrecision;
    vlDefaultLineWidth = savedWidth;
    vlDefaultLineSmooth = savedSmooth;
    EditingTest::TearDown();
  }
  kvTopic build(int action) {
    doc()->currentAction = action;
    return kvBuildTopic();
  }
  kvEditResult edit(int action, int row, const std::wstring &typed) {
    kvTopic topic = build(action);
    bridge().statuses.clear();
    bool rebuild = false;
    return kvApplyTopicEdit(topic, row, typed, &rebuild);
  }
  void select(std::initializer_list<ObjectHeader *> elements) {
    vlUnselectAll();
    for (ObjectHeader *e : elements) e->selected = 1;
    doc()->picked = *elements.begin();
    doc()->currentAction = 50;
  }

  int savedLanguage = 1, savedPrecision = 2;
  int32_t savedWidth = 1, savedSmooth = 1;
};
