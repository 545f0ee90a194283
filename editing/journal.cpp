// The journal of collaborative commands. See editing/journal.h.
#include "editing/journal.h"

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"
#include "model/user.h"

// Builds shared commands as text, a keyword in parentheses followed by decimal numbers separated
// by blanks, and passes finished text to the bridge. The builders neither read nor change the
// document. Only vlUsersDeletionRefusals does, and it has to run before vlDeletionCommand if the
// refused ids are to stay out of the command.
std::wstring vlRedoCommand() { return L"(إعادة)"; }
std::wstring vlUndoCommand() { return L"(إلغاء)"; }

std::wstring vlGeometralCommand(int user, int kind, int newId, int previousId) {
  return L"(هندسي " + std::to_wstring(user) + L" " + std::to_wstring(kind) + L" " + std::to_wstring(newId) + L" " +
         std::to_wstring(previousId) + L")";
}

// Built by appending, so a deletion of any size costs what it holds.
std::wstring vlDeletionCommand(const List *elements) {
  // Ids 4 and 9 give the keyword followed by " 4 9)"; a null or empty list gives the keyword alone
  // in its parentheses.
  std::wstring command = L"(حذف";
  if (elements)
    for (ListNode *n = elements->first; n; n = n->next)
      command += L" " + std::to_wstring(static_cast<const ObjectHeader *>(n->item)->id);
  command += L")";
  return command;
}

std::wstring vlVertexRemovalCommand(int id, int index) {
  return L"(حذف_مقبض " + std::to_wstring(id) + L" " + std::to_wstring(index) + L")";
}

void vlUsersDeletionRefusals(List *gathered, bool *anyRefused) {
  const Document *d = vlVelor;
  if (!d || !d->users || !gathered) return;
  for (ListNode *n = d->users->first; n; n = n->next) {
    const User *user = static_cast<const User *>(n->item);
    const struct {
      int32_t id;
      int text;
    } items[] = {{user->floorId, 141}, {user->elevationId, 142}, {user->cameraId, 143}};
    for (const auto &item : items) {
      // A negative id means the user has no such item.
      ObjectHeader *element = item.id >= 0 ? vlObjectById(item.id) : nullptr;
      if (!element || !mmFindItem(gathered, element)) continue;
      mmRemoveItem(gathered, element);
      element->selected = 0;
      // The flag is only ever raised here, so the caller must clear it beforehand.
      kvShowStatus(item.text, "");
      *anyRefused = true;
    }
  }
}

void vlSendCommand(const std::wstring &command) { kvSendRemoteCommand(command.c_str()); }
