// Users: one record per participant of a collaboration (the first is the
// local user) with the floor, elevation and camera it is on and its origin
// point for snapping and imports. Users have no header and no id;
// Document.users owns them (vlFreeUser).
// The document keeps an index of its users by name and by position, so that
// a flood of announcements from the relay costs the same for the last user
// as for the first: every change to Document.users or to a user's name goes
// through the functions below, which keep the index right.
#pragma once

#include <cstdint>

#include "geometry/vector.h"

struct Document;

struct User {
  char name[256] = "-";   // UTF-8
  int32_t state = 0;      // set by the script's user-update primitive
  int32_t spare = 0;
  int32_t floorId = -1;      // id of the user's current floor
  int32_t elevationId = -1;  // id of the user's current elevation
  int32_t cameraId = -1;     // id of the user's current camera
  Vector origin;             // origin of snapping, imports and the origin tool
};

// A user named "-" on the first floor, elevation and camera of the document
// (id -1 for a list that is empty or missing), origin (0, 0, 0, 1). Null
// when allocation fails.
User *vlNewUser();
// Releases the user; null is ignored. Free function of Document.users.
void vlFreeUser(void *user);

// ---- The document's users, by name and by position --------------------------
// The index (Document.userIndex) is made with the document's lists and freed
// with them; a document without one (a bare test root) is served by walking
// Document.users. A list whose count differs from the index's (an item added
// or taken out behind the index's back) is indexed again before it is read.

// An empty index; null when memory ran out. Freed by vlFreeUserIndex (null
// is ignored).
struct UserIndex;
UserIndex *vlNewUserIndex();
void vlFreeUserIndex(UserIndex *index);

// Appends the user to Document.users, which then owns it, and indexes it.
// Returns 1, or 0 when memory ran out: nothing changed and the caller still
// owns the user.
int vlAppendUser(Document *d, User *user);
// Gives a user of Document.users a new name (UTF-8, cut at a character
// boundary to fit the 256-byte field); a user not yet appended is named by
// writing its field. Returns 1, or 0 when memory ran out
// (the name is then unchanged).
int vlRenameUser(Document *d, User *user, const char *name);
// Takes the user out of Document.users and the index and frees it; a user
// that is not the document's is left alone. The current user is not taken.
void vlRemoveUser(Document *d, User *user);
// Empties Document.users (freeing the users) and the index.
void vlClearUsers(Document *d);

// The user at the 0-based position of Document.users; null when there is
// none. Constant time with an index.
User *vlNthUser(const Document *d, uint32_t position);
// 1 when a user of the document has exactly this name; constant time with an
// index.
int vlUserNameTaken(const Document *d, const char *name);

// 1 when the index holds exactly the users of Document.users, in their
// order and under their present names (also without an index); the
// document checker calls it.
int vlCheckUserIndex(const Document *d);
