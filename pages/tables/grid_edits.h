// What the table pages (resources, knowledge base) do with one changed grid
// cell, without any window: the action to fire with its point, text and
// number, or the refusal to show. The page turns a cell change into a
// kvCellEdit with the function of its grid and hands it to kvApplyCellEdit.
// Row 0 of every grid is the header, rows 1..n the records in list order and
// row n + 1 the entry row that inserts a record.
#pragma once

#include <string>
#include <vector>

struct Task;
struct List;

struct kvCellEdit {
  int action = 0;        // the action to fire; 0: none
  int x = 0, y = 0;      // the pointer of the action: a field or list, a record index
  int refusal = -1;      // the status text of a refusal, -1 for none
  bool veto = false;     // the cell takes its previous text back
  std::string query;     // the stripped cell text, UTF-8 (vlDefaultSelectQuery)
  double value = 0;      // vlDefaultSelectValue
  Task *currentTask = nullptr;  // made current before firing, when set
};

// Shows the refusal, or fires the action as the editing pages do: the text
// into vlDefaultSelectQuery, the number into vlDefaultSelectValue, the
// current action set for one vlPointerEvent (x, y, release) and put back.
// Returns false when the edit is vetoed.
bool kvApplyCellEdit(const kvCellEdit &edit);

// The label of a task in the task choices: "[number] name" (the number from
// one walk of the tree made by the caller: kvComputeTaskFigures).
std::wstring kvTaskLabel(const Task *task, const std::string &number);
// The labels of every task of the list, in list order, numbered in one walk.
std::vector<std::wstring> kvTaskLabels(const List *tasks);

// The resource grid (columns: tag, style, unit, four rates, cost).
kvCellEdit kvResourceEdit(int row, int column, const std::wstring &text);
// The assignment grid of the current resource (task, rate kind, quantity, cost).
kvCellEdit kvAssignmentEdit(int row, int column, const std::wstring &text);

// The group grid: column 0 the group's name, 1 its visibility, 2.. its field
// names, then the "..." cell of a new field. The engine makes the checks.
kvCellEdit kvGroupEdit(int row, int column, const std::wstring &text);
// The field of the distribution overlay after selecting (row, column): the
// field index c - 2 when the column shows a field of the row's group, else 0;
// -1 when the row holds no group (nothing changes).
int kvGroupFieldAt(int row, int column);

// The knowledge-base grids.
enum kvKnowledgeGrid { kvConceptGrid, kvRuleGrid, kvFactGrid, kvPremiseGrid, kvConsequenceGrid };
// The list selector of a fact grid passed as the pointer's x: 1 the working
// memory, 2 the current rule's premises, 4 its consequences.
int kvFactListSelector(kvKnowledgeGrid grid);
// The records of a grid's list (the fact grids': of the list they show).
int kvKnowledgeCount(kvKnowledgeGrid grid);
// A fact's certainty and the value of a number concept's fact are read by the
// grids' number rule (kvParseNumber); such a value is stored as the number read.
kvCellEdit kvKnowledgeEdit(kvKnowledgeGrid grid, int row, int column, const std::wstring &text);

// The six compare operators in their order.
extern const wchar_t *const kvOperatorTexts[6];
