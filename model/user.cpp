// Users: the participants of a collaboration and where each of them is, and
// the document's index of them by name and by position.
#include "model/user.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/list.h"
#include "model/document.h"
#include "model/object.h"
#include "model/text_conversion.h"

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

// ---- The index ---------------------------------------------------------------------------

// The users in list order, and how many users bear each name (names may
// repeat: a file or a rename can give two users one name).
struct UserIndex {
  std::vector<User *> positions;
  std::unordered_map<std::string, uint32_t> names;
};

UserIndex *vlNewUserIndex() { return new (std::nothrow) UserIndex(); }

void vlFreeUserIndex(UserIndex *index) { delete index; }

// Indexes the list anew; false (the index emptied) when memory ran out.
static bool reindex(UserIndex *index, const List *users) {
  index->positions.clear();
  index->names.clear();
  try {
    for (ListNode *n = users ? users->first : nullptr; n; n = n->next) {
      User *user = static_cast<User *>(n->item);
      index->positions.push_back(user);
      index->names[user->name]++;
    }
  } catch (const std::bad_alloc &) {
    index->positions.clear();
    index->names.clear();
    return false;
  }
  return true;
}

// The document's index, made to agree with the list's count first; null
// without one (or when it could not be remade: the callers walk the list).
static UserIndex *current(const Document *d) {
  UserIndex *index = d ? d->userIndex : nullptr;
  if (!index || !d->users) return nullptr;
  if (index->positions.size() != d->users->count && !reindex(index, d->users)) return nullptr;
  return index;
}

static void forget(UserIndex *index, const char *name) {
  auto entry = index->names.find(name);
  if (entry != index->names.end() && --entry->second == 0) index->names.erase(entry);
}

int vlAppendUser(Document *d, User *user) {
  if (!d || !d->users || !user) return 0;
  UserIndex *index = current(d);
  if (index) {
    try {
      // Room for one more, grown by doubling (reserve alone would grow it
      // by one each time, a copy of every user per append).
      std::vector<User *> &positions = index->positions;
      if (positions.size() == positions.capacity()) positions.reserve(positions.capacity() * 2 + 16);
      index->names[user->name]++;
    } catch (const std::bad_alloc &) {
      return 0;
    }
  }
  if (!mmAppendItem(d->users, user)) {
    if (index) forget(index, user->name);
    return 0;
  }
  if (index) index->positions.push_back(user);  // reserved: cannot throw
  return 1;
}

int vlRenameUser(Document *d, User *user, const char *name) {
  if (!user || !name) return 0;
  char field[sizeof user->name];
  const size_t n = kvUtf8CutLength(name, std::strlen(name), sizeof field - 1);
  std::memcpy(field, name, n);
  field[n] = '\0';
  UserIndex *index = current(d);
  if (index) {
    try {
      index->names[field]++;
    } catch (const std::bad_alloc &) {
      return 0;
    }
    forget(index, user->name);
  }
  std::memcpy(user->name, field, n + 1);
  return 1;
}

void vlRemoveUser(Document *d, User *user) {
  if (!d || !d->users || !user || user == d->currentUser) return;
  UserIndex *index = current(d);
  for (ListNode *n = d->users->first; n; n = n->next) {
    if (n->item != user) continue;
    mmRemoveNode(d->users, n);
    if (index) {
      forget(index, user->name);
      for (auto at = index->positions.begin(); at != index->positions.end(); ++at)
        if (*at == user) {
          index->positions.erase(at);
          break;
        }
    }
    vlFreeUser(user);
    return;
  }
}

void vlClearUsers(Document *d) {
  if (!d) return;
  mmClearList(d->users);
  if (d->userIndex) reindex(d->userIndex, nullptr);
}

User *vlNthUser(const Document *d, uint32_t position) {
  if (!d || !d->users || position >= d->users->count) return nullptr;
  if (UserIndex *index = current(d)) return index->positions[position];
  return static_cast<User *>(mmNthItem(d->users, position));
}

int vlUserNameTaken(const Document *d, const char *name) {
  if (!d || !d->users || !name) return 0;
  if (UserIndex *index = current(d)) return index->names.count(name) ? 1 : 0;
  for (ListNode *n = d->users->first; n; n = n->next)
    if (std::strcmp(static_cast<User *>(n->item)->name, name) == 0) return 1;
  return 0;
}

int vlCheckUserIndex(const Document *d) {
  const UserIndex *index = d ? d->userIndex : nullptr;
  if (!index || !d->users) return 1;
  if (index->positions.size() != d->users->count) return 0;
  std::unordered_map<std::string, uint32_t> names;
  size_t i = 0;
  for (ListNode *n = d->users->first; n; n = n->next, i++) {
    const User *user = static_cast<const User *>(n->item);
    if (index->positions[i] != user) return 0;
    names[user->name]++;
  }
  return names == index->names ? 1 : 0;
}
