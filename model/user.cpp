// Users: the participants of a collaboration and where each of them is.
#include "model/user.h"

#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"

// Id of the first element of a document list; -1 when there is none.
static int32_t firstId(const List *list) {
  const ObjectHeader *first = list ? vlHeader(mmNthItem(list, 0)) : nullptr;
  return first ? first->id : -1;
}

User *vlNewUser() {
  User *user = mmNew<User>();
  if (!user) return nullptr;
  if (vlVelor) {
    user->floorId = firstId(vlVelor->floors);
    user->elevationId = firstId(vlVelor->elevations);
    user->cameraId = firstId(vlVelor->cameras);
  }
  return user;
}

void vlFreeUser(void *user) { mmDelete(static_cast<User *>(user)); }
