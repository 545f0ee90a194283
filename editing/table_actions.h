// The actions of the table pages: groups and their attribute tables (98-107),
// planning tasks, resources and assignments (108-117), the construction
// catalogue of composites, layers and materials (118-129) and the knowledge
// base of concepts, facts and rules (130-142).
//
// Each handler acts on the release phase only and takes its input from the
// document: vlDefaultSelectQuery (a name or a text), vlDefaultSelectValue (a
// number), vlDefaultFileName (the import's path) and the raw window point of
// actions above 55, whose x and y carry a grid column and row. Indexes from
// the point are range-checked and an index naming nothing is refused; numbers
// that are not finite (or do not fit the int they are stored in) are refused.
// While Document.connected is set every handler but the group import does
// nothing, after its own refusals have been tested. Each builds one undoable
// transaction of its own number and applies it through its performer,
// registered in vlTransactionHandlers.
#pragma once

struct Transaction;

// Group and attribute-table actions.
int vlInsertGroup();         // 98
int vlImportGroup();         // 99
int vlRenameGroup();         // 100
int vlChangeGroup();         // 101
int vlRemoveGroup();         // 102
int vlSetGroupVisibility();  // 103
int vlInsertField();         // 104
int vlRenameField();         // 105
int vlRemoveField();         // 106
int vlUpdateAttribute();     // 107
void vlPerformGroupInsertion(Transaction *t);
void vlPerformGroupImport(Transaction *t);
void vlPerformGroupRename(Transaction *t);
void vlPerformGroupChange(Transaction *t);
void vlPerformGroupRemove(Transaction *t);
void vlPerformGroupVisibility(Transaction *t);
void vlPerformFieldInsertion(Transaction *t);
void vlPerformFieldUpdate(Transaction *t);
void vlPerformFieldRemove(Transaction *t);
void vlPerformAttributeUpdate(Transaction *t);

// Planning-table actions.
int vlChangeTask();          // 108
int vlChangeTaskParent();    // 109
int vlInsertResource();      // 110
int vlRenameResource();      // 111
int vlUpdateResource();      // 112
int vlRemoveResource();      // 113
int vlInsertAssignment();    // 114
int vlUpdateAssignment();    // 115
int vlSetAssignmentRate();   // 116
int vlRemoveAssignment();    // 117
void vlPerformTaskChange(Transaction *t);
void vlPerformTaskParentChange(Transaction *t);
void vlPerformResourceInsertion(Transaction *t);
void vlPerformResourceRename(Transaction *t);
void vlPerformResourceUpdate(Transaction *t);
void vlPerformResourceRemove(Transaction *t);
void vlPerformAssignmentInsertion(Transaction *t);
void vlPerformAssignmentUpdate(Transaction *t);
void vlPerformAssignmentRate(Transaction *t);
void vlPerformAssignmentRemove(Transaction *t);

// Construction-catalogue actions.
int vlInsertComposite();     // 118
int vlRenameComposite();     // 119
int vlRemoveComposite();     // 120
int vlChangeComposite();     // 121
int vlInsertLayer();         // 122
int vlSetLayerType();        // 123
int vlSetLayerThickness();   // 124
int vlRemoveLayer();         // 125
int vlInsertMaterial();      // 126
int vlRenameMaterial();      // 127
int vlUpdateMaterial();      // 128
int vlRemoveMaterial();      // 129
void vlPerformCompositeInsertion(Transaction *t);
void vlPerformCompositeRename(Transaction *t);
void vlPerformCompositeRemove(Transaction *t);
void vlPerformCompositeChange(Transaction *t);
void vlPerformLayerInsertion(Transaction *t);
void vlPerformLayerType(Transaction *t);
void vlPerformLayerThickness(Transaction *t);
void vlPerformLayerRemove(Transaction *t);
void vlPerformMaterialInsertion(Transaction *t);
void vlPerformMaterialRename(Transaction *t);
void vlPerformMaterialUpdate(Transaction *t);
void vlPerformMaterialRemove(Transaction *t);

// Knowledge-base actions.
int vlInsertConcept();       // 130
int vlRenameConcept();       // 131
int vlUpdateConcept();       // 132
int vlRemoveConcept();       // 133
int vlInsertFact();          // 134
int vlSetFactConcept();      // 135
int vlSetFactOperator();     // 136
int vlSetFactValue();        // 137
int vlSetFactCertainty();    // 138
int vlRemoveFact();          // 139
int vlInsertRule();          // 140
int vlRenameRule();          // 141
int vlRemoveRule();          // 142
void vlPerformConceptInsertion(Transaction *t);
void vlPerformConceptRename(Transaction *t);
void vlPerformConceptUpdate(Transaction *t);
void vlPerformConceptRemove(Transaction *t);
void vlPerformFactInsertion(Transaction *t);
void vlPerformFactConcept(Transaction *t);
void vlPerformFactOperator(Transaction *t);
void vlPerformFactValue(Transaction *t);
void vlPerformFactCertainty(Transaction *t);
void vlPerformFactRemove(Transaction *t);
void vlPerformRuleInsertion(Transaction *t);
void vlPerformRuleRename(Transaction *t);
void vlPerformRuleRemove(Transaction *t);
