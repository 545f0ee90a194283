// The task topic (25) and the dependency topic (9). The task topic shows the
// planning figures of one task; its four schedule dates come from one walk
// over the whole plan per rebuild (vlComputeTaskDates), which stays linear
// and leaves out the links that close a loop, whatever the plan read from a
// file holds.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/bridge.h"
#include "model/dependency.h"
#include "engineering/planning.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"
#include "panels/topics/topic.h"

// The currency of the cost row; nothing else reads or writes it.
static const wchar_t kCurrency[] = L"$";

// Day offsets and dates beyond this are not calendar dates of a building's plan.
static constexpr double kMaxDays = 1e7;

std::wstring kvFormatTaskDate(const Vector &base, double offset) {
  if (!std::isfinite(offset) || !std::isfinite(base.x) || !std::isfinite(base.y) || !std::isfinite(base.z) ||
      std::fabs(offset) > kMaxDays || std::fabs(base.x) > kMaxDays || std::fabs(base.y) > kMaxDays ||
      std::fabs(base.z) > kMaxDays)
    return L"";
  using namespace std::chrono;
  // Months counted from 0 and days from 1, carried over as a calendar does.
  long long month = (long long)base.y - 1;
  long long year = (long long)base.x + (month >= 0 ? month / 12 : (month - 11) / 12);
  month = ((month % 12) + 12) % 12;
  const sys_days first = sys_days(std::chrono::year((int)year) / (int)(month + 1) / 1);
  const sys_days when = first + days((long long)base.z - 1) + days((long long)offset);
  const year_month_day ymd(when);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", (int)ymd.year(), (unsigned)ymd.month(), (unsigned)ymd.day());
  std::wstring out;
  for (const char *c = text; *c; c++) out += (wchar_t)*c;
  return out;
}

// A choice row over a fixed list: the position of the typed entry (the last
// equal one, 0 when none) goes into the prototype, then the setter fires.
static kvTopicRow listRow(const std::wstring &label, const kvChoiceList &list, int32_t index,
                          int32_t Task::*field, int32_t action) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Choice;
  row.choices = list;
  if (index >= 0 && (size_t)index < list->size()) row.value = (*list)[(size_t)index];
  row.apply = [list, field, action](const std::wstring &typed) {
    int32_t position = 0;
    for (size_t i = 0; i < list->size(); i++)
      if ((*list)[i] == typed) position = (int32_t)i;
    vlVelor->prototypes.task->*field = position;
    kvFireAction(action);
    return kvEditApplied;
  };
  return row;
}

// The percent rows: 0 to 100 into the prototype, then the setter.
static kvTopicRow percentRow(const std::wstring &label, double value, kvCellKind kind, double Task::*field,
                             int32_t action) {
  kvTopicRow row = kvNumberRow(label, value, 0, 0, 100, action,
                               [field](double v) { vlVelor->prototypes.task->*field = v; });
  row.kind = kind;
  if (kind == kvCellKind::Label) row.apply = nullptr;
  return row;
}

static kvTopicRow parentRow(const kvChoiceLists &lists, const Task *task) {
  kvTopicRow row;
  row.label = kvText(773);
  row.kind = kvCellKind::Choice;
  row.choices = lists.tasks;
  const int32_t index = task->parent && vlVelor->tasks ? mmIndexOf(vlVelor->tasks, task->parent) : -1;
  if (index >= 0 && (size_t)index < lists.tasks->size()) row.value = (*lists.tasks)[(size_t)index];
  // The task row's rule makes the matching task current (and the
  // prototype's parent); then the parent change fires.
  kvTopicRow task_ = kvTaskRow(lists, nullptr);
  row.apply = [pick = task_.apply](const std::wstring &typed) {
    const int32_t saved = vlVelor->currentAction;
    pick(typed);  // fires 108 with no element selected that it moves
    vlVelor->currentAction = saved;
    kvFireAction(109);
    return kvEditApplied;
  };
  return row;
}

ObjectHeader *kvBuildTaskTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Task *task = static_cast<Task *>(kvShownElement(d, vlTypeTask, d->prototypes.task));
  if (!task) return nullptr;
  const bool leaf = !task->children || task->children->count == 0;
  const bool rooted = task->parent != nullptr;
  topic.rows.push_back(kvGroupRow(lists, task));
  topic.rows.push_back(listRow(kvText(824), lists.taskKinds, task->taskType, &Task::taskType, 89));
  topic.rows.push_back(listRow(kvText(744), lists.levels, task->priority, &Task::priority, 90));
  topic.rows.push_back(percentRow(kvText(631) + kvText(569), leaf ? task->completion : vlTaskCompletion(task),
                                  leaf ? kvCellKind::Number : kvCellKind::Label, &Task::completion, 91));
  topic.rows.push_back(parentRow(lists, task));
  topic.rows.push_back(percentRow(kvText(836) + kvText(569), rooted ? task->weight : 100,
                                  rooted ? kvCellKind::Text : kvCellKind::Label, &Task::weight, 92));
  topic.rows.push_back(
      kvLabelRow(kvText(642) + L" (" + kCurrency + L")", kvFormatReal(vlTaskCost(task))));
  topic.rows.push_back(kvLabelRow(kvText(629), kvFormatReal(vlTaskCommitment(task))));
  topic.rows.push_back(kvLabelRow(kvText(668), kvFormatReal(vlTaskExpense(task))));
  topic.rows.push_back(kvLabelRow(kvText(647), kvFormatReal(vlTaskOutstanding(task))));
  // One walk over the plan for the dates of the shown task.
  TaskDates dates;
  dates.earlyStart = dates.lateStart = task->start.x;
  dates.earlyEnd = dates.lateEnd = task->end.x;
  const int32_t index = d->tasks ? mmIndexOf(d->tasks, task) : -1;
  if (index >= 0) {
    std::vector<TaskDates> all(d->tasks->count);
    vlComputeTaskDates(d->tasks, all.data());
    dates = all[(size_t)index];
  } else {
    const double length = std::fabs(task->end.x - task->start.x);
    dates.earlyEnd = dates.earlyStart + length;
    dates.lateStart = dates.lateEnd - length;
  }
  const Vector &base = d->date;
  topic.rows.push_back(kvLabelRow(kvText(508), kvFormatTaskDate(base, task->start.x)));
  topic.rows.push_back(kvLabelRow(kvText(895), kvFormatTaskDate(base, dates.earlyStart)));
  topic.rows.push_back(kvLabelRow(kvText(896), kvFormatTaskDate(base, dates.lateStart)));
  topic.rows.push_back(kvLabelRow(kvText(511), kvFormatTaskDate(base, task->end.x)));
  topic.rows.push_back(kvLabelRow(kvText(897), kvFormatTaskDate(base, dates.earlyEnd)));
  topic.rows.push_back(kvLabelRow(kvText(898), kvFormatTaskDate(base, dates.lateEnd)));
  const double duration = std::fabs(task->end.x - task->start.x);
  topic.rows.push_back(kvLabelRow(
      kvText(659), std::isfinite(duration) && duration < kMaxDays ? kvFormatInteger((long long)duration) : L""));
  topic.rows.push_back(
      kvLabelRow(kvText(747), kvFormatInteger(task->elements ? (long long)task->elements->count : 0)));
  topic.rows.push_back(
      kvLabelRow(kvText(354), kvFormatInteger(task->dependencies ? (long long)task->dependencies->count : 0)));
  topic.rows.push_back(kvLabelRow(kvText(617), kvFormatInteger(vlCountSubtasks(task))));
  return task;
}

ObjectHeader *kvBuildDependencyTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  ObjectHeader *shown = kvShownElement(d, vlTypeDependency, d->prototypes.dependency);
  if (!shown) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, shown));
  return shown;
}
