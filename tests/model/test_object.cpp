// Objects: type codes, the object table (lowest free id, stable ids, its
// index kept in step with the list), accessors by type code, attribute
// strings, the attribute query, selection and the current-item setters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/floor.h"
#include "tests/model/document_fixture.h"

namespace {

// ---- Type codes ----------------------------------------------------------------

TEST(ObjectTypes, CodesAreDistinctBitsWithTheirActions) {
  // The code stands as a literal beside the constant, so renumbering a type fails here even if the
  // codes stay distinct. Stored files or masks that hold the old number would otherwise change
  // meaning unnoticed.
  struct Row {
    int32_t type;
    int32_t code;
    int32_t action;
  };
  const Row rows[] = {
      {vlTypeAnchor, 1, 5},           {vlTypeBeam, 2, 6},          {vlTypeCamera, 4, 7},
      {vlTypeColumn, 8, 8},           {vlTypeDependency, 16, 9},   {vlTypeDimension, 32, 10},
      {vlTypeElevation, 64, 12},      {vlTypeFloor, 128, 13},      {vlTypeLegend, 256, 14},
      {vlTypeLight, 512, 15},         {vlTypeOpening, 1024, 16},   {vlTypePath, 2048, 19},
      {vlTypeRaster, 4096, 21},       {vlTypeSign, 8192, 22},      {vlTypeSlab, 0x4000, 23},
      {vlTypeSpace, 0x8000, 24},      {vlTypeTask, 0x10000, 25},   {vlTypeText, 0x20000, 26},
      {vlTypeView, 0x40000, 29},      {vlTypeWall, 0x80000, 30},
  };
  int32_t all = 0;
  for (const Row &row : rows) {
    EXPECT_EQ(row.type, row.code);
    EXPECT_EQ(vlObjectTypeAction(row.type), row.action) << row.code;
    // The running mask holds the codes seen so far: after 1 and 2 it is 3, so 4 passes, while a
    // repeated or combined code would overlap it.
    EXPECT_EQ(all & row.code, 0) << "code " << row.code << " is not a bit of its own";
    all |= row.code;
  }
  // The twenty codes fill bits 0 to 19, so the union is 0xFFFFF; a type added to the mask but not
  // to the table above fails here.
  EXPECT_EQ(all, vlAllObjectTypes);
  // These are no bit, every bit, two bits at once (3 is anchor with beam, then wall with opening)
  // and the first bit above the wall's. A code must match one type exactly to have an action.
  for (int32_t notAType : {0, -1, 3, vlTypeWall | vlTypeOpening, 0x100000})
    EXPECT_EQ(vlObjectTypeAction(notAType), 0) << notAType;
}

// ---- Object table -----------------------------------------------------------------

using ObjectTable = DocumentTest;

TEST_F(ObjectTable, FreedIdIsReusedAndTheTableNeverShrinks) {
  ObjectHeader *a = newRegistered(vlTypeWall);
  ObjectHeader *b = newRegistered(vlTypeWall);
  ObjectHeader *c = newRegistered(vlTypeWall);
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 1);
  EXPECT_EQ(c->id, 2);

  // Unregistering returns the list node and only empties it. Removing the node would shift c from
  // position 2 to 1 and break the rule that an id is the position in the list.
  ListNode *slot = vlUnregisterObject(b);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->item, nullptr);
  EXPECT_EQ(b->id, -1);
  EXPECT_EQ(vlVelor->objects->count, 3u);

  ObjectHeader *d = newRegistered(vlTypeSlab);
  EXPECT_EQ(d->id, 1);
  EXPECT_EQ(vlVelor->objects->count, 3u);
  // The slab d has filled the hole at 1, so slots 0 to 2 are taken and this one has to be appended
  // as 3.
  ObjectHeader *e = newRegistered(vlTypeSlab);
  EXPECT_EQ(e->id, 3);
  EXPECT_EQ(vlObjectById(1), d);
  EXPECT_EQ(vlObjectById(3), e);
  EXPECT_EQ(mmNthItem(vlVelor->objects, 1), d);
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
}

TEST_F(ObjectTable, LowestOfSeveralFreeIdsComesFirst) {
  std::vector<ObjectHeader *> elements;
  for (int i = 0; i < 6; i++) elements.push_back(newRegistered(vlTypeText));
  // The ids are freed out of order, so handing out the first freed (4) or the last freed (3) would
  // not give the expected 1.
  for (int i : {4, 1, 3}) ASSERT_NE(vlUnregisterObject(elements[i]), nullptr);
  std::vector<int32_t> ids;
  // Three registrations use up the holes 1, 3 and 4; the fourth finds none and extends the six
  // slots with id 6.
  for (int i = 0; i < 4; i++) ids.push_back(newRegistered(vlTypeText)->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 4, 6}));
}

TEST_F(ObjectTable, UnregisteringWhatIsNotThereChangesNothing) {
  ObjectHeader *a = newRegistered(vlTypeWall);
  ObjectHeader *b = newRegistered(vlTypeWall);
  ObjectHeader *never = newElement(vlTypeWall);
  EXPECT_EQ(vlUnregisterObject(never), nullptr);
  EXPECT_EQ(vlUnregisterObject(nullptr), nullptr);

  // A stale id naming another element's slot must not empty that slot.
  ObjectHeader *stale = newElement(vlTypeWall);
  // Slot 1 exists and is occupied, but by b. The id alone is therefore not enough: the slot must
  // hold the very element being unregistered.
  stale->id = b->id;
  EXPECT_EQ(vlUnregisterObject(stale), nullptr);
  // The table has two slots, so 99 lies past its end and must be refused without reading a node.
  stale->id = 99;
  EXPECT_EQ(vlUnregisterObject(stale), nullptr);
  stale->id = -1;

  // Twice: the second time the element holds no id any more.
  EXPECT_NE(vlUnregisterObject(a), nullptr);
  EXPECT_EQ(vlUnregisterObject(a), nullptr);
  EXPECT_EQ(vlObjectById(b->id), b);
  // The emptied slot of a still counts, which is why two slots remain with one live element.
  EXPECT_EQ(vlVelor->objects->count, 2u);
}

TEST_F(ObjectTable, LookupByIdAndType) {
  ObjectHeader *wall = newRegistered(vlTypeWall);
  ObjectHeader *slab = newRegistered(vlTypeSlab);
  EXPECT_EQ(vlObjectOfTypes(wall->id, vlTypeWall), wall);
  EXPECT_EQ(vlObjectOfTypes(wall->id, vlTypeSlab | vlTypeBeam), nullptr);
  EXPECT_EQ(vlObjectOfTypes(slab->id, vlAllObjectTypes), slab);
  // Ids 0 and 1 are in use, so 2 is the first one past the end; the negative values must be turned
  // away before they serve as a position.
  for (int32_t id : {-1, 2, 1000, INT32_MIN}) EXPECT_EQ(vlObjectById(id), nullptr) << id;
  vlUnregisterObject(wall);
  // Slot 0 still exists after the wall has left it, and looking it up gives null just as an id out
  // of range does.
  EXPECT_EQ(vlObjectById(0), nullptr);
}

// The index beside the list must follow changes made to the list itself: a
// document reset clears the table, and a new document brings a new table.
TEST_F(ObjectTable, IndexFollowsTheListWhenItIsChangedBehindItsBack) {
  newRegistered(vlTypeWall);
  newRegistered(vlTypeWall);
  // This empties the list without telling the index, which had two occupied slots. If the index
  // were trusted as it was, the next element would get id 2 instead of 0.
  mmClearList(vlVelor->objects);
  ObjectHeader *first = newElement(vlTypeWall);
  ASSERT_EQ(vlRegisterObject(first), 1);
  EXPECT_EQ(first->id, 0);

  // A slot emptied by hand with an append behind the index's back.
  mmAppendItem(vlVelor->objects, nullptr);
  ObjectHeader *second = newRegistered(vlTypeWall);
  EXPECT_EQ(second->id, 1);
  EXPECT_EQ(vlObjectById(1), second);

  // A slot filled by hand after it was freed is not handed out again.
  vlUnregisterObject(first);
  // Slot 0 was just freed and may be remembered as free, yet it is occupied again. Registration
  // has to look at the slot itself, and with 0 and 1 both taken it appends at 2.
  mmNthNode(vlVelor->objects, 0)->item = second;  // a deliberately wrong table
  ObjectHeader *third = newElement(vlTypeWall);
  ASSERT_EQ(vlRegisterObject(third), 1);
  EXPECT_EQ(third->id, 2);
  // The second element has id 1, so leaving it in slot 0 as well would break the match between id
  // and position.
  mmNthNode(vlVelor->objects, 0)->item = nullptr;
}

TEST_F(ObjectTable, NoDocumentRegistersNothing) {
  Document *saved = vlVelor;
  vlVelor = nullptr;
  ObjectHeader element;
  // Starting from 7 shows that a failed registration writes -1 over whatever id the element had.
  element.id = 7;
  EXPECT_EQ(vlRegisterObject(&element), 0);
  EXPECT_EQ(element.id, -1);
  EXPECT_EQ(vlObjectById(0), nullptr);
  // The document pointer is global, so it must be back before the fixture takes the document down.
  // The checks above are EXPECTs, which do not leave the test early.
  vlVelor = saved;
}

// A long random sequence against the plain rule (the first null slot or an
// append), with the list checked as a list and as a table.
TEST_F(ObjectTable, AgreesWithTheLinearRuleOverARandomSequence) {
  std::vector<ObjectHeader *> live;
  std::vector<ObjectHeader *> reference;  // reference[id] = element or null
  // The fixed seed makes a failure repeat at the same step with the same C library.
  srandom(12345);
  for (int step = 0; step < 3000; step++) {
    // About two steps in three add, so the table grows while holes keep appearing. An empty live
    // list forces an add, which also keeps the remainder by live.size() below from dividing by
    // zero.
    bool add = live.empty() || random() % 3 != 0;
    if (add) {
      ObjectHeader *element = newElement(vlTypeBeam);
      ASSERT_EQ(vlRegisterObject(element), 1);
      // The plain scan for the first null: a reference of element, null, element gives 1, and one
      // without nulls gives its size, which means an append.
      size_t expected = 0;
      while (expected < reference.size() && reference[expected]) expected++;
      ASSERT_EQ(element->id, static_cast<int32_t>(expected)) << "step " << step;
      if (expected == reference.size()) reference.push_back(element);
      else reference[expected] = element;
      live.push_back(element);
    } else {
      size_t pick = static_cast<size_t>(random()) % live.size();
      ObjectHeader *element = live[pick];
      int32_t id = element->id;
      ASSERT_NE(vlUnregisterObject(element), nullptr);
      // The entry is nulled, not erased, so the later entries keep their ids as positions. The
      // live list has no such rule and may close up.
      reference[id] = nullptr;
      live.erase(live.begin() + static_cast<long>(pick));
    }
  }
  ASSERT_EQ(mmCheckList(vlVelor->objects), 1);
  // Equal lengths are asserted first, because the walk below indexes the reference by node count
  // and would otherwise run past its end.
  ASSERT_EQ(vlVelor->objects->count, reference.size());
  uint32_t index = 0;
  for (ListNode *node = vlVelor->objects->first; node; node = node->next, index++)
    ASSERT_EQ(node->item, reference[index]) << index;
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
}

// ---- Accessors by type code --------------------------------------------------------

using Accessors = DocumentTest;

TEST_F(Accessors, FieldsReachedByTypeCode) {
  struct Row {
    int32_t type;
    bool task, floor, composite;
  };
  const Row rows[] = {
      {vlTypeBeam, true, true, true},    {vlTypeColumn, true, true, true},
      {vlTypeSlab, true, true, true},    {vlTypeWall, true, true, true},
      {vlTypePath, true, true, false},   {vlTypeSign, true, true, false},
      {vlTypeText, true, true, false},   {vlTypeSpace, true, false, false},
      {vlTypeDimension, false, true, false}, {vlTypeLegend, false, true, false},
      {vlTypeRaster, false, true, false},    {vlTypeCamera, false, false, false},
      {vlTypeFloor, false, false, false},    {vlTypeAnchor, false, false, false},
      {vlTypeTask, false, false, false},     {vlTypeView, false, false, false},
  };
  // Made-up addresses, distinct and not null. They are only stored and compared, never followed,
  // so no real task, floor or composite is needed.
  Task *task = reinterpret_cast<Task *>(0x1000);
  Floor *floor = reinterpret_cast<Floor *>(0x2000);
  Composite *composite = reinterpret_cast<Composite *>(0x3000);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.type);
    // The largest layout, so that a wrong cast would read its own fields.
    ConstructedObject *element = newElement<ConstructedObject>(row.type);
    // Dimension, legend and raster have a floor but no task, so their floor is written through the
    // FloorObject layout, where it may lie at another offset than in the larger one.
    if (row.floor && !row.task) {
      static_cast<FloorObject *>(static_cast<ObjectHeader *>(element))->floor = floor;
    } else {
      // The floor is also set for types that have none, such as a space or a camera. A null from
      // vlGetObjectFloor then means that the type was refused, not that the field was empty.
      element->floor = floor;
    }

    // The setter returns the type code even for a type without a task, where nothing is stored;
    // the getter on the next line tells the two apart.
    EXPECT_EQ(vlSetObjectTask(element, task), row.type);
    EXPECT_EQ(vlGetObjectTask(element), row.task ? task : nullptr);
    EXPECT_EQ(vlGetObjectFloor(element), row.floor ? floor : nullptr);
    EXPECT_EQ(vlSetObjectComposite(element, composite, 1), row.type);
    EXPECT_EQ(vlGetObjectComposite(element, 1), row.composite ? composite : nullptr);
    // Only types with neither field are checked, since a floor written through the FloorObject
    // layout may share its bytes with the task field of this one.
    if (!row.task && !row.floor) {
      EXPECT_EQ(element->task, nullptr);
    }
    if (!row.composite) {
      EXPECT_EQ(element->composite, nullptr);
    }
  }
  // A null element has no type code, so the functions that return one give -1, while the getters
  // give null.
  EXPECT_EQ(vlObjectType(nullptr), -1);
  EXPECT_EQ(vlSetObjectTask(nullptr, task), -1);
  EXPECT_EQ(vlSetObjectComposite(nullptr, composite, 2), -1);
  EXPECT_EQ(vlGetObjectFloor(nullptr), nullptr);
}

TEST_F(Accessors, OpeningSelectorChoosesFrameOrGlazing) {
  OpeningObject *opening = newElement<OpeningObject>(vlTypeOpening);
  Composite *frame = reinterpret_cast<Composite *>(0x10);
  Composite *glazing = reinterpret_cast<Composite *>(0x20);
  // Selector 2 means the frame. Every other value tried below reaches the glazing, so an odd
  // selector does not fail but lands there.
  EXPECT_EQ(vlSetObjectComposite(opening, frame, 2), vlTypeOpening);
  EXPECT_EQ(opening->frameComposite, frame);
  EXPECT_EQ(opening->glazingComposite, nullptr);
  for (int32_t selector : {0, 1, 3, -1}) {
    EXPECT_EQ(vlSetObjectComposite(opening, glazing, selector), vlTypeOpening);
    // The frame is read again after each glazing write, so a setter that wrote both fields would
    // be caught.
    EXPECT_EQ(opening->frameComposite, frame) << selector;
    EXPECT_EQ(vlGetObjectComposite(opening, selector), glazing) << selector;
  }
  EXPECT_EQ(vlGetObjectComposite(opening, 2), frame);
  EXPECT_EQ(vlGetObjectFloor(opening), nullptr);
}

// ---- Attributes ----------------------------------------------------------------------

using Attributes = DocumentTest;

TEST_F(Attributes, CopyHasItsOwnBuffersAndTheSameGroup) {
  Group *group = newGroup("doors", {"Name", "Fire rating"});
  ObjectHeader *source = newRegistered(vlTypeOpening);
  link(source, group, {"D1", "EI30"});
  ObjectHeader *copy = newElement(vlTypeOpening);
  ASSERT_EQ(vlCopyObjectHeader(copy, source), 1);
  EXPECT_EQ(copy->group, group);
  ASSERT_EQ(copy->attributes->count, 2u);
  for (uint32_t i = 0; i < 2; i++) {
    char *a = static_cast<char *>(mmNthItem(source->attributes, i));
    char *b = static_cast<char *>(mmNthItem(copy->attributes, i));
    EXPECT_STREQ(a, b);
    // Equal text at different addresses: the copy owns its strings, so editing or freeing one
    // element's values cannot touch the other's.
    EXPECT_NE(a, b);
  }
  strcpy(static_cast<char *>(mmNthItem(copy->attributes, 0)), "D2");
  EXPECT_STREQ(static_cast<char *>(mmNthItem(source->attributes, 0)), "D1");
  // The copy names the group, but only the source is among the group's records. Code that walks
  // the records does not meet a copy until it is linked.
  EXPECT_EQ(group->records->count, 1u) << "a copy joins no membership list";
}

TEST_F(Attributes, LongValueIsCutAtACharacterBoundary) {
  ObjectHeader *element = newElement(vlTypeText);
  std::string longText(254, 'a');
  longText += "\xC3\xA9\xC3\xA9";  // two two-byte characters: the first ends at byte 256
  // At most 255 bytes are stored. The first two-byte character would take bytes 255 and 256, so it
  // is left out whole and 254 remain, rather than half a character.
  char *stored = vlAppendAttribute(element, longText.c_str());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(strlen(stored), 254u);
  std::string exact(255, 'b');
  // Exactly 255 single-byte characters fit, so nothing is cut.
  EXPECT_EQ(strlen(vlAppendAttribute(element, exact.c_str())), 255u);
  // A null value is stored as an empty string, so the attribute still takes its place in the list
  // and later values keep their field positions.
  EXPECT_STREQ(vlAppendAttribute(element, nullptr), "");
}

TEST_F(Attributes, GetAttributeByFieldName) {
  Group *group = newGroup("rooms", {"Name", "Area", "Finish"});
  ObjectHeader *full = newRegistered(vlTypeSpace);
  link(full, group, {"Hall", "42", "oak"});
  ObjectHeader *shorter = newRegistered(vlTypeSpace);
  // One value for three fields. Finish is the third field, so its position lies past the end of
  // this element's values and the lookup gives null.
  link(shorter, group, {"Store"});
  EXPECT_STREQ(vlGetAttribute(full, "Area"), "42");
  EXPECT_STREQ(vlGetAttribute(full, "Name"), "Hall");
  EXPECT_EQ(vlGetAttribute(full, "area"), nullptr) << "names compare byte for byte";
  EXPECT_EQ(vlGetAttribute(shorter, "Finish"), nullptr);
  EXPECT_EQ(vlGetAttribute(nullptr, "Name"), nullptr);
  ObjectHeader *groupless = newElement(vlTypeSpace);
  EXPECT_EQ(vlGetAttribute(groupless, "Name"), nullptr);
}

// ---- Attribute query ------------------------------------------------------------------

class SelectByAttribute : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    group = newGroup("Windows", {"Name", "Glazing", "Frame"});
    newGroup("Doors", {"Name", "Glazing"});
    const char *rows[][3] = {{"W1", "double", "wood"},
                             {"W2", "single", "steel"},
                             {"W3", "double", "steel"}};
    for (auto &row : rows) {
      ObjectHeader *element = newRegistered(vlTypeOpening);
      link(element, group, {row[0], row[1], row[2]});
      records.push_back(element);
    }
    ObjectHeader *nameOnly = newRegistered(vlTypeOpening);
    // W4 has a value for the first field only, which lets the queries show what happens to a
    // record that is too short for the field asked about.
    link(nameOnly, group, {"W4"});
    records.push_back(nameOnly);
  }

  // One digit per record in the order W1 to W4, so "1010" means that W1 and W3 are selected.
  std::string flags() const {
    std::string out;
    for (ObjectHeader *element : records) out += element->selected ? '1' : '0';
    return out;
  }

  Group *group = nullptr;
  std::vector<ObjectHeader *> records;
};

TEST_F(SelectByAttribute, TableOfQueries) {
  struct Row {
    const char *before, *mode, *group, *field, *op, *value, *after;
  };
  // The columns before and after hold the selection as digits. From "1111", mode "-" with Glazing
  // = double clears W1 and W3 and leaves "0101". A missing value matches neither = nor !=, which
  // is why W4 stays out of the != row.
  const Row rows[] = {
      {"0000", "+", "Windows", "Glazing", "=", "double", "1010"},
      {"0000", "+", "Windows", "Frame", "=", "steel", "0110"},
      {"0000", "+", "Windows", "Frame", "!=", "steel", "1000"},  // W4 has no frame
      {"1111", "-", "Windows", "Glazing", "=", "double", "0101"},
      {"1111", "-", "Windows", "Name", "*", "", "0000"},
      {"0000", "+", "Windows", "Name", "*", "ignored", "1111"},
      {"0000", "+", "Windows", "Colour", "=", "W2", "0100"},   // unknown field: names
      {"0000", "x", "Windows", "Glazing", "=", "double", "0000"},  // other mode unselects
      {"1111", "x", "Windows", "Glazing", "=", "double", "0101"},
      {"0000", "+", "Windows", "Glazing", "==", "double", "0000"},  // unknown operator
      {"0000", "+", "Windows", "Glazing", "", "double", "0000"},
      {"0000", "+", "Skylights", "Glazing", "=", "double", "0000"},  // unknown group
      {"0000", "+", "Doors", "Glazing", "*", "", "0000"},  // another group's records only
      {"0000", "+", "Windows", "Glazing", "=", "doubl", "0000"},  // no prefix match
  };
  for (const Row &row : rows) {
    // Each row sets the flags afresh, so no query depends on the one before it.
    for (size_t i = 0; i < records.size(); i++) records[i]->selected = row.before[i] - '0';
    vlSelectByAttribute(row.mode, row.group, row.field, row.op, row.value);
    EXPECT_EQ(flags(), row.after) << row.mode << " " << row.group << "." << row.field << " "
                                  << row.op << " " << row.value;
  }
}

TEST_F(SelectByAttribute, FirstGroupOfThatNameIsQueried) {
  Group *second = newGroup("Windows", {"Name"});
  ObjectHeader *other = newRegistered(vlTypeOpening);
  link(other, second, {"W9"});
  vlSelectByAttribute("+", "Windows", "Name", "*", "");
  EXPECT_EQ(flags(), "1111");
  // The second group has the same name and a record that would match *, so a query that went on
  // past the first group would select it.
  EXPECT_EQ(other->selected, 0);
}

// ---- Selection ------------------------------------------------------------------------

class Selection : public DocumentTest {
 protected:
  // A registered element of the type, linked into the document list, selected or not.
  ObjectHeader *add(int32_t type, List *list, bool selected) {
    // Floors are walked for what stands on them: give them the floor layout
    // (with no lists: nothing stands on them).
    ObjectHeader *element = type == vlTypeFloor ? newRegistered<Floor>(type) : newRegistered(type);
    link(element, nullptr, {"x"}, list);
    // Set after linking and straight on the field, so the tests do not depend on any selecting
    // function.
    element->selected = selected;
    return element;
  }

  // What a collecting function appends to a fresh list, in order.
  template <class Collect>
  static std::vector<ObjectHeader *> collect(Collect collectInto) {
    return kvCollectedHeaders(collectInto);
  }
};

TEST_F(Selection, CollectByViewKind) {
  Document *d = vlVelor;
  ObjectHeader *camera = add(vlTypeCamera, d->cameras, true);
  // An unselected camera, like the unselected view further down, must not turn up in any result.
  add(vlTypeCamera, d->cameras, false);
  ObjectHeader *light = add(vlTypeLight, d->lights, true);
  ObjectHeader *elevation = add(vlTypeElevation, d->elevations, true);
  ObjectHeader *floor = add(vlTypeFloor, d->floors, true);
  ObjectHeader *task = add(vlTypeTask, d->tasks, true);
  ObjectHeader *dependency = add(vlTypeDependency, d->dependencies, true);
  ObjectHeader *space = add(vlTypeSpace, d->spaces, true);
  ObjectHeader *view = add(vlTypeView, d->views, true);
  add(vlTypeView, d->views, false);

  struct Row {
    int32_t viewKind;
    std::vector<ObjectHeader *> expected;
  };
  // The expected order is by kind, not by creation: the elevation comes before the light and the
  // dependency before the task, though both were added later. Kinds 4 and 0x20 give nothing even
  // with eight elements selected.
  const Row rows[] = {
      {1, {camera, elevation, light}},
      {2, {floor}},
      {0x10, {dependency, task}},
      {0x200, {view}},
      {0x800000, {space}},
      {4, {}},
      {0x20, {}},
  };
  for (const Row &row : rows) {
    d->viewKind = row.viewKind;
    EXPECT_EQ(collect([](List *list) { vlCollectSelection(list); }), row.expected)
        << "view kind " << row.viewKind;
    // The count must agree with the collected list for the same view kind, including zero for the
    // empty ones.
    EXPECT_EQ(vlCountSelection(), static_cast<int32_t>(row.expected.size()));
  }
}

TEST_F(Selection, CollectByTypeMaskInDocumentOrder) {
  Document *d = vlVelor;
  // Elements are added in the reverse of the expected order, so a result that followed creation or
  // ids would come out backwards.
  ObjectHeader *view = add(vlTypeView, d->views, true);
  ObjectHeader *space = add(vlTypeSpace, d->spaces, true);
  ObjectHeader *task = add(vlTypeTask, d->tasks, true);
  ObjectHeader *floor = add(vlTypeFloor, d->floors, true);
  ObjectHeader *light = add(vlTypeLight, d->lights, true);
  ObjectHeader *camera = add(vlTypeCamera, d->cameras, true);
  add(vlTypeCamera, d->cameras, false);
  // Under this view kind vlCollectSelection finds nothing, so what the rows below collect shows
  // that the mask alone decides.
  d->viewKind = 4;  // whatever the view

  struct Row {
    int32_t mask;
    std::vector<ObjectHeader *> expected;
  };
  const Row rows[] = {
      {vlAllObjectTypes, {camera, light, floor, task, space, view}},
      {vlTypeCamera | vlTypeView, {camera, view}},
      {vlTypeWall | vlTypeOpening, {}},
      {0, {}},
  };
  for (const Row &row : rows) {
    int32_t mask = row.mask;
    EXPECT_EQ(collect([mask](List *list) { vlCollectSelectedOfTypes(list, mask); }), row.expected)
        << "mask " << mask;
  }

  // Returns the document. The selection is cleared in every kind of list used here, although the
  // current view kind shows none of them.
  EXPECT_EQ(vlUnselectAll(), d);
  EXPECT_TRUE(collect([](List *list) { vlCollectSelectedOfTypes(list, vlAllObjectTypes); }).empty());
}

// ---- Current items --------------------------------------------------------------------

using CurrentItems = DocumentTest;

TEST_F(CurrentItems, SettersWriteThePrototypes) {
  DocumentPrototypes &p = vlVelor->prototypes;
  ConstructedObject *beam = newElement<ConstructedObject>(vlTypeBeam);
  ConstructedObject *wall = newElement<ConstructedObject>(vlTypeWall);
  TaskFloorObject *text = newElement<TaskFloorObject>(vlTypeText);
  OpeningObject *opening = newElement<OpeningObject>(vlTypeOpening);
  FloorObject *dimension = newElement<FloorObject>(vlTypeDimension);
  TaskObject *space = newElement<TaskObject>(vlTypeSpace);
  // The prototypes are replaced by elements of the shared layouts, so the test can read their
  // fields directly; the casts change only the pointer type.
  p.beam = reinterpret_cast<Beam *>(beam);
  p.wall = reinterpret_cast<Wall *>(wall);
  p.text = reinterpret_cast<Text *>(text);
  p.opening = reinterpret_cast<Opening *>(opening);
  p.dimension = reinterpret_cast<Dimension *>(dimension);
  p.space = reinterpret_cast<Space *>(space);

  Composite *c1 = reinterpret_cast<Composite *>(0x100);
  Composite *c2 = reinterpret_cast<Composite *>(0x200);
  // Selector 1 goes to constructed elements such as beam and wall, 2 to the opening's frame and 4
  // to its glazing. The document's current composite is set as well.
  vlSetCurrentComposite(c1, 1);
  EXPECT_EQ(vlVelor->currentComposite, c1);
  EXPECT_EQ(beam->composite, c1);
  EXPECT_EQ(wall->composite, c1);
  EXPECT_EQ(opening->frameComposite, nullptr);
  vlSetCurrentComposite(c2, 2);
  EXPECT_EQ(opening->frameComposite, c2);
  // Still null after both calls, so neither selector 1 nor 2 reaches the glazing.
  EXPECT_EQ(opening->glazingComposite, nullptr);
  EXPECT_EQ(beam->composite, c1);
  vlSetCurrentComposite(c1, 4);
  EXPECT_EQ(opening->glazingComposite, c1);
  EXPECT_EQ(opening->frameComposite, c2);

  Floor *floor = reinterpret_cast<Floor *>(0x300);
  vlSetCurrentFloor(floor);
  EXPECT_EQ(vlVelor->currentFloor, floor);
  EXPECT_EQ(beam->floor, floor);
  EXPECT_EQ(text->floor, floor);
  EXPECT_EQ(dimension->floor, floor);
  // Text has both a task and a floor, so a floor written through the wrong layout could land in
  // the task.
  EXPECT_EQ(text->task, nullptr);

  Task *task = reinterpret_cast<Task *>(0x400);
  vlSetCurrentTask(task);
  EXPECT_EQ(vlVelor->currentTask, task);
  for (TaskObject *element : {static_cast<TaskObject *>(beam), static_cast<TaskObject *>(wall),
                              static_cast<TaskObject *>(text), static_cast<TaskObject *>(opening),
                              space})
    EXPECT_EQ(element->task, task);
  // A dimension has no task. Setting one through a layout that does could overwrite its floor, so
  // the floor is read again.
  EXPECT_EQ(dimension->floor, floor);

  Space *current = reinterpret_cast<Space *>(space);
  vlSetCurrentSpace(current);
  EXPECT_EQ(vlVelor->currentSpace, current);
  // The current composite, floor and task still hold made-up addresses here, so the check can pass
  // only if it does not follow them.
  EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
}

}  // namespace
