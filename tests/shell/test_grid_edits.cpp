// The table pages' cell edits: for each grid a table of typed cells and the
// action (with its point and arguments) or refusal they give, then a few
// edits applied through the real actions to the document.
#include <gtest/gtest.h>

#include "model/assignment.h"
#include "engineering/planning.h"
#include "model/resource.h"
#include "model/concept.h"
#include "model/fact.h"
#include "model/rule.h"
#include "pages/tables/grid_edits.h"
#include "tests/shell/element_topic_fixture.h"
#include "tests/shell/task_plan.h"

namespace {

// Each grid's edit function turns a row, a column and a typed text into a kvCellEdit, and
// kvApplyCellEdit then carries it out or returns false when it is refused. Tables of EditCase rows
// check the first step alone through expectEdit, so their cases do not build on one another; the
// applied edits around them do, and their order matters. Row 0 is the header, items start at row
// 1, and the row after the last item is the entry row where typing inserts. A refusal of -1 means
// no message, and a value of NAN means the value is not compared.
struct EditCase {
  const char *name;
  int row, column;
  const wchar_t *typed;
  int action, x, y, refusal;
  bool veto;
  double value;
};

// The point is compared only when an action is expected, so the zeros for x and y in the other
// cases claim nothing. The trace names the case, since every row of a table fails at the same
// source line.
void expectEdit(const EditCase &c, const kvCellEdit &e) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(e.action, c.action);
  if (c.action) {
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.y, c.y);
  }
  EXPECT_EQ(e.refusal, c.refusal);
  EXPECT_EQ(e.veto, c.veto);
  // NaN is unequal even to itself, so it can mark a case without a value; comparing it would
  // always fail.
  if (!std::isnan(c.value)) EXPECT_DOUBLE_EQ(e.value, c.value);
}

class GridEditsTest : public ElementTopicTest {
 protected:
  void SetUp() override {
    ElementTopicTest::SetUp();
    // The new document has just the resource "-", so row 2 is still the entry row here and the
    // name is inserted. From then on row 2 is Crane and the entry row is 3.
    apply(kvResourceEdit(2, 0, L"Crane"));  // resources "-" and "Crane"
  }
  Task *root() { return static_cast<Task *>(doc()->tasks->first->item); }
  // A failed ASSERT leaves only this helper, so the calling test runs on and later checks may fail
  // as a consequence. True does not prove that the document changed: the last rule and the first
  // group stay although their removal returns true.
  void apply(const kvCellEdit &e) { ASSERT_TRUE(kvApplyCellEdit(e)); }
  // Counts from 0 while the grid's items count from 1, so Crane in row 2 is resource(1).
  Resource *resource(int i) { return static_cast<Resource *>(mmNthItem(doc()->resources, i)); }
};

TEST_F(GridEditsTest, ResourceGrid) {
  ASSERT_EQ(doc()->resources->count, 2u);
  // An edit of an existing resource points at y = row - 1, and a property cell at x = column - 1:
  // the rate in row 1, column 3 gives (2, 0). An unknown style or a rate without a number is
  // stored as 0, but a negative or non-finite rate is vetoed. The taken-name check strips blanks
  // and includes the row's own name, so " Crane " in Crane's row is refused with 944.
  const EditCase cases[] = {
      {"new name in the entry row", 3, 0, L" Truck ", 110, 0, 0, -1, false, NAN},
      {"taken name in the entry row", 3, 0, L"Crane", 0, 0, 0, 941, true, NAN},
      {"rename", 2, 0, L"Lift", 111, 0, 1, -1, false, NAN},
      {"rename to another's name", 2, 0, L"-", 0, 0, 0, 944, true, NAN},
      {"rename to its own name with blanks", 2, 0, L" Crane ", 0, 0, 0, 944, true, NAN},
      {"empty the first resource", 1, 0, L"", 0, 0, 0, 950, true, NAN},
      {"empty another resource", 2, 0, L"  ", 113, 0, 1, -1, false, NAN},
      {"style Supply", 2, 1, L"Supply", 112, 0, 1, -1, false, 2},
      {"style unknown", 2, 1, L"Boat", 112, 0, 1, -1, false, 0},
      {"unit kg (leading blank kept)", 2, 2, L" (kg)", 112, 1, 1, -1, false, 5},
      {"standard rate", 1, 3, L"12.5", 112, 2, 0, -1, false, 12.5},
      {"negative rate", 1, 6, L"-1", 0, 0, 0, 947, true, NAN},
      {"infinite rate", 1, 4, L"inf", 0, 0, 0, 947, true, NAN},
      {"rate past the largest double", 1, 3, L"1e999", 0, 0, 0, 947, true, NAN},
      {"rate typed as nan", 1, 5, L"nan", 0, 0, 0, 947, true, NAN},
      {"rate not a number", 1, 4, L"abc", 112, 3, 0, -1, false, 0},
      {"header", 0, 0, L"Tag", 0, 0, 0, -1, false, NAN},
      {"entry row's other cells", 3, 3, L"4", 0, 0, 0, -1, false, NAN},
  };
  for (const EditCase &c : cases) expectEdit(c, kvResourceEdit(c.row, c.column, c.typed));
  const std::wstring longName(300, L'x');
  EXPECT_EQ(kvResourceEdit(2, 0, longName).refusal, 1106) << "no cut inside the 256-byte query";

  // Applied: a resource with assignments cannot be emptied; the rate is stored.
  apply(kvResourceEdit(2, 3, L"7"));
  EXPECT_EQ(resource(1)->rates[0], 7);
  apply(kvResourceEdit(2, 2, L" (kg)"));
  EXPECT_EQ(resource(1)->unit, 5);
  // A refused edit must leave the name alone and still report its refusal number as the latest
  // status.
  EXPECT_FALSE(kvApplyCellEdit(kvResourceEdit(2, 0, L"-")));
  EXPECT_STREQ(resource(1)->name, "Crane");
  EXPECT_EQ(bridge().statuses.back().text, 944);
}

TEST_F(GridEditsTest, AssignmentGridFollowsTheCurrentResourceAndTask) {
  Task *t = kvPlanTask(root(), 0, 4);
  vlAppendAttribute(t, "Dig");
  // kvAssignmentEdit is given no resource; it works on the document's current one, so this must be
  // set before the first call. The rate typed next goes to row 2, the same Crane, and enters the
  // cost checked below.
  doc()->currentResource = resource(1);
  apply(kvResourceEdit(2, 3, L"10"));
  const std::vector<std::wstring> labels = kvTaskLabels(doc()->tasks);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[1], L"[1.1] Dig");

  // Crane has no assignments yet, so row 1 is the entry row. The label is resolved to its task,
  // which travels in currentTask and becomes the document's current task once the edit is applied.
  kvCellEdit insert = kvAssignmentEdit(1, 0, labels[1]);
  EXPECT_EQ(insert.action, 114);
  EXPECT_EQ(insert.currentTask, t);
  apply(insert);
  ASSERT_EQ(resource(1)->assignments->count, 1u);
  Assignment *a = static_cast<Assignment *>(resource(1)->assignments->first->item);
  EXPECT_EQ(a->task, t);
  EXPECT_EQ(doc()->currentTask, t);
  EXPECT_DOUBLE_EQ(vlAssignmentCost(a), 50) << "quantity 5 at the standard rate 10";

  // The insert above moved the entry row to 2. An unknown rate kind is accepted as 3, where an
  // unknown resource style becomes 0. An emptied quantity is not stored as 0 but gives action 117,
  // which removes the assignment when applied at the end.
  const EditCase cases[] = {
      {"task of a row", 1, 0, L"[1] -", 115, 0, 0, -1, false, NAN},
      {"rate kind Peruse", 1, 1, L"Peruse", 116, 0, 0, -1, false, 2},
      {"rate kind unknown", 1, 1, L"Other", 116, 0, 0, -1, false, 3},
      {"quantity", 1, 2, L"8", 116, 1, 0, -1, false, 8},
      {"quantity emptied", 1, 2, L"", 117, 0, 0, -1, false, NAN},
      {"entry row's quantity", 2, 2, L"3", 0, 0, 0, -1, false, NAN},
  };
  for (const EditCase &c : cases) expectEdit(c, kvAssignmentEdit(c.row, c.column, c.typed));

  // This has to run while the assignment exists, because the next edit removes it.
  EXPECT_FALSE(kvApplyCellEdit(kvResourceEdit(2, 0, L""))) << "a resource with assignments stays";
  EXPECT_EQ(bridge().statuses.back().text, 950);
  apply(kvAssignmentEdit(1, 2, L""));
  EXPECT_EQ(resource(1)->assignments->count, 0u);
}

TEST_F(GridEditsTest, KnowledgeGrids) {
  apply(kvKnowledgeEdit(kvConceptGrid, 2, 0, L"Colour"));  // concepts "-" and "Colour"
  // The concept has to exist before a fact can name it. This fact is also what makes removing
  // Colour fail with 1017 below, while the unused "-" can go.
  apply(kvKnowledgeEdit(kvFactGrid, 1, 0, L"Colour"));      // a fact of the working memory
  ASSERT_EQ(doc()->concepts->count, 2u);
  ASSERT_EQ(doc()->workingMemory->count, 1u);
  // In the fact actions x tells the list: 1 for the working memory, 2 for premises, 4 for
  // consequences; the column selects the action number, 135 to 138. Concept properties share
  // action 132 and use x = column - 1. A bad certainty is vetoed with refusal -1, so a missing
  // refusal number alone does not mean that an edit was accepted.
  struct KnowledgeCase {
    kvKnowledgeGrid grid;
    EditCase edit;
  } cases[] = {
      {kvConceptGrid, {"insert concept", 3, 0, L"Size", 130, 0, 2, -1, false, NAN}},
      {kvConceptGrid, {"insert a taken name", 3, 0, L"Colour", 0, 0, 0, 1008, true, NAN}},
      {kvConceptGrid, {"rename to a taken name", 2, 0, L" - ", 0, 0, 0, 1011, true, NAN}},
      {kvConceptGrid, {"remove a concept a fact uses", 2, 0, L"", 0, 0, 0, 1017, true, NAN}},
      {kvConceptGrid, {"remove an unused concept", 1, 0, L"", 133, 0, 0, -1, false, NAN}},
      {kvConceptGrid, {"type Number", 2, 1, L"Number", 132, 0, 1, -1, false, 1}},
      {kvConceptGrid, {"type Text", 2, 1, L"Text", 132, 0, 1, -1, false, 0}},
      {kvConceptGrid, {"display flag", 2, 3, L"1", 132, 2, 1, -1, false, 1}},
      {kvConceptGrid, {"request flag off", 2, 2, L"", 132, 1, 1, -1, false, 0}},
      {kvRuleGrid, {"insert rule", 2, 0, L"R2", 140, 0, 1, -1, false, NAN}},
      {kvRuleGrid, {"insert a taken rule name", 2, 0, L"-", 0, 0, 0, 1031, true, NAN}},
      {kvRuleGrid, {"rename to a taken name", 1, 0, L"-", 0, 0, 0, 1034, true, NAN}},
      {kvRuleGrid, {"remove rule", 1, 0, L"", 142, 0, 0, -1, false, NAN}},
      {kvFactGrid, {"insert fact", 2, 0, L"-", 134, 1, 0, -1, false, NAN}},
      {kvPremiseGrid, {"insert premise", 1, 0, L"-", 134, 2, 0, -1, false, NAN}},
      {kvConsequenceGrid, {"insert consequence", 1, 0, L"-", 134, 4, 0, -1, false, NAN}},
      {kvFactGrid, {"fact concept", 1, 0, L"-", 135, 1, 0, -1, false, NAN}},
      {kvFactGrid, {"operator <=", 1, 1, L"<=", 136, 1, 0, -1, false, 2}},
      {kvFactGrid, {"operator <>", 1, 1, L"<>", 136, 1, 0, -1, false, 5}},
      {kvFactGrid, {"value", 1, 2, L" red ", 137, 1, 0, -1, false, NAN}},
      {kvFactGrid, {"certainty", 1, 3, L"80", 138, 1, 0, -1, false, 80}},
      {kvFactGrid, {"certainty with a unit", 1, 3, L"80 %", 138, 1, 0, -1, false, 80}},
      {kvFactGrid, {"certainty in hex", 1, 3, L"0x50", 0, 0, 0, -1, true, NAN}},
      {kvFactGrid, {"certainty 150", 1, 3, L"150", 0, 0, 0, -1, true, NAN}},
      {kvFactGrid, {"certainty -1", 1, 3, L"-1", 0, 0, 0, -1, true, NAN}},
      {kvFactGrid, {"certainty emptied", 1, 3, L"", 139, 1, 0, -1, false, NAN}},
      {kvPremiseGrid, {"premise row past the list", 1, 2, L"1", 0, 0, 0, -1, false, NAN}},
  };
  for (const KnowledgeCase &c : cases) expectEdit(c.edit, kvKnowledgeEdit(c.grid, c.edit.row, c.edit.column, c.edit.typed));

  // Applied: the value text is stored stripped; the last rule is kept.
  apply(kvKnowledgeEdit(kvFactGrid, 1, 2, L" red "));
  EXPECT_STREQ(static_cast<Fact *>(doc()->workingMemory->first->item)->value, "red");

  // A number concept's value is read by the grids' number rule (the longest
  // leading number, 0 without one) and stored as that number; a text the rule
  // refuses changes nothing.
  apply(kvKnowledgeEdit(kvConceptGrid, 2, 1, L"Number"));
  // The fact in row 1 uses Colour, the concept of row 2 that has just become a number; as a text
  // concept it took " red " unchanged as a value. In "-0.5e1z" the leading number is -0.5e1,
  // stored as "-5", and in "1,5" the comma ends it, leaving "1".
  const struct {
    const wchar_t *typed;
    const char *stored;  // null: vetoed
  } numbers[] = {{L"2.5 m", "2.5"}, {L"1,5", "1"}, {L"-0.5e1z", "-5"}, {L"", "0"},     {L"abc", "0"},
                 {L"0.1", "0.1"},   {L"inf", nullptr}, {L"0x10", nullptr}, {L"1e999", nullptr}};
  for (const auto &n : numbers) {
    SCOPED_TRACE(n.typed);
    const kvCellEdit e = kvKnowledgeEdit(kvFactGrid, 1, 2, n.typed);
    EXPECT_EQ(e.veto, n.stored == nullptr);
    EXPECT_EQ(e.action, n.stored ? 137 : 0);
    if (n.stored) EXPECT_EQ(e.query, n.stored);
  }
  apply(kvKnowledgeEdit(kvFactGrid, 1, 2, L" 4.5x "));
  EXPECT_STREQ(static_cast<Fact *>(doc()->workingMemory->first->item)->value, "4.5");
  // The edit itself is accepted, so the call returns true; the rule is kept when the action runs,
  // and only the count and the status show it.
  ASSERT_TRUE(kvApplyCellEdit(kvKnowledgeEdit(kvRuleGrid, 1, 0, L"")));
  EXPECT_EQ(doc()->rules->count, 1u);
  EXPECT_EQ(bridge().statuses.back().text, 1141);
}

TEST_F(GridEditsTest, GroupGrid) {
  apply(kvGroupEdit(2, 0, L"Walls"));  // groups "-" and "Walls"
  // Column 0 is the name, column 1 the visibility, and fields start at column 2. Walls has no
  // field yet, so column 2 is its entry cell and this adds one; the next entry cell is column 3.
  apply(kvGroupEdit(2, 2, L"Fire"));   // Walls: field Fire
  ASSERT_EQ(doc()->groups->count, 2u);
  // Field actions count from 1 in x: Fire in column 2 is x = 1, and a field added in column 3 is x
  // = 2. The group "-" has no fields, so its entry cell is column 2 and column 3 lies past it.
  const EditCase cases[] = {
      {"insert group", 3, 0, L"Doors", 98, 0, 0, -1, false, NAN},
      {"rename group", 2, 0, L"Partitions", 100, 0, 1, -1, false, NAN},
      {"remove group", 2, 0, L" ", 102, 0, 1, -1, false, NAN},
      {"hide", 2, 1, L"", 103, 0, 1, -1, false, 0},
      {"show", 2, 1, L"1", 103, 0, 1, -1, false, 1},
      {"rename field", 2, 2, L"Cost", 105, 1, 1, -1, false, NAN},
      {"remove field", 2, 2, L"", 106, 1, 1, -1, false, NAN},
      {"add field", 2, 3, L"Cost", 104, 2, 1, -1, false, NAN},
      {"past the entry cell", 1, 3, L"X", 0, 0, 0, -1, false, NAN},
      {"entry row's other cells", 3, 1, L"1", 0, 0, 0, -1, false, NAN},
  };
  for (const EditCase &c : cases) expectEdit(c, kvGroupEdit(c.row, c.column, c.typed));
  EXPECT_EQ(kvGroupFieldAt(2, 2), 0) << "the first field";
  // A result of 0 stands both for the first field and for a cell of a group without a field, so it
  // does not prove that a field is there. Only rows without a group give -1.
  EXPECT_EQ(kvGroupFieldAt(2, 3), 0) << "the entry cell: no field";
  EXPECT_EQ(kvGroupFieldAt(2, 0), 0);
  EXPECT_EQ(kvGroupFieldAt(0, 2), -1) << "header";
  EXPECT_EQ(kvGroupFieldAt(3, 0), -1) << "entry row";
  // Applied: the engine refuses removing the first group.
  apply(kvGroupEdit(1, 0, L""));
  EXPECT_EQ(doc()->groups->count, 2u);
  EXPECT_EQ(bridge().statuses.back().text, 920);
}

}  // namespace
