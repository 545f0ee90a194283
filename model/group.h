// Groups: the attribute tables of the model. A group names its columns
// (field names) and lists the elements that belong to it; each element keeps
// one 256-byte attribute string per column in its own header.
// The document's group list owns the groups (vlFreeGroup); a group owns its
// field names but not the elements in its records.
#pragma once

struct List;

// Size of the group's free text, bytes including the terminating NUL.
inline constexpr int vlGroupTextSize = 10240;

struct Group {
  char name[256];              // the group's tag, UTF-8
  int visible;                 // 1 shows the group's elements
  List *fieldNames;            // column names, mmAllocate'd and owned (mmRelease);
                               // column 0 is the element's name
  List *records;               // elements of the group (owns nothing)
  char text[vlGroupTextSize];  // free text stored with the group
};

// A group with an empty field-name list (free function mmRelease),
// an empty record list (no free function) and the defaults of vlInitGroup.
// Returns null when allocation fails.
Group *vlNewGroup();

// Resets the group's own fields: empty name, visible 1, empty text. The lists
// are left as they are.
void vlInitGroup(Group *group);

// Frees the field names with their strings, the record list without the
// elements, then the group. Null is ignored. Free function of Document.groups.
void vlFreeGroup(void *group);

// Kinds of vlGroupStatistic.
enum GroupStatisticKind {
  vlStatisticMinimum = 0,
  vlStatisticMean = 1,
  vlStatisticMaximum = 2,
  vlStatisticSum = 3,
};

// A statistic of one column over the group's records; each record's string at
// `column` is read as a number (strtod: text reads 0) and records that lack
// the column are skipped. Kind 0 minimum, 1 mean (sum over the number of
// records of the group, skipped ones included), 2 maximum, 3 sum; any other
// kind gives 0. A group without records gives 0 for the mean, the sum and
// any other kind, +max double for the minimum and -max double for the maximum.
double vlGroupStatistic(const Group *group, int column, int kind);
