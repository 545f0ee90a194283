// The journal of collaborative commands: while the document is connected to
// a collaboration relay, the shared edits (redo, undo, geometral, deletion,
// removal of a vertex) are not applied locally but sent to the relay as
// script commands in the Arabic keyword language; every participant, the
// sender included, applies them when the relay sends them back.
#pragma once

#include <string>

struct List;

// The command texts, exactly as every participant evaluates them.
std::wstring vlRedoCommand();
std::wstring vlUndoCommand();
// user index, kind code, new id, previous id
std::wstring vlGeometralCommand(int user, int kind, int newId, int previousId);
// "(حذف" then " id" per element of the list (ObjectHeaders), then ")".
std::wstring vlDeletionCommand(const List *elements);
std::wstring vlVertexRemovalCommand(int id, int index);

// Takes out of the gathered deletion the current floor, elevation and camera
// of every participant (unselected, texts 141, 142 and 143): no participant
// loses the item it is working in. Sets *anyRefused when one was taken out.
void vlUsersDeletionRefusals(List *gathered, bool *anyRefused);

// Hands the command to the relay (kvSendRemoteCommand).
void vlSendCommand(const std::wstring &command);
