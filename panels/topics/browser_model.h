// What the model browser's tree shows, without a window: the label and the
// picture of each floor, elevation, perspective and user item, and the text
// that choosing one hands to the geometral tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Document;

// Kinds of browser items (ObjectType codes, and two of the browser's own).
inline constexpr int32_t kvBrowserFloor = 128;
inline constexpr int32_t kvBrowserElevation = 64;
inline constexpr int32_t kvBrowserPerspective = 4;
inline constexpr int32_t kvBrowserTopic = 0x200000;
inline constexpr int32_t kvBrowserUser = 0x400000;

struct kvBrowserEntry {
  std::wstring label;
  int picture = 0;       // index in the browser's image list
  int32_t kind = 0;
  void *object = nullptr;  // the Floor, Elevation, Camera or User
};

// The items of a branch in tree order: floors from the highest down, each
// numbered from the floor nearest level 0 (0) up and down; elevations and
// cameras in list order numbered from 0; users in list order.
std::vector<kvBrowserEntry> kvBranchEntries(const Document *d, int32_t kind);

// The number of the highest floor: the floor nearest level 0 is 0 (of two
// equally near, the lower), those above count up, those below down.
int kvTopFloorNumber(const Document *d);

// Label and picture of one item given its number in its branch. The object
// must be alive; `alive` answers whether it still is in its document list.
std::wstring kvBrowserLabel(const Document *d, int32_t kind, const void *object, int number);
int kvBrowserPicture(const Document *d, int32_t kind, const void *object);
bool kvBrowserObjectAlive(const Document *d, int32_t kind, const void *object);

// 1 when the object is the document's current floor, elevation or camera.
bool kvIsCurrentInBrowser(const Document *d, int32_t kind, const void *object);

// The geometral tool's four integers for choosing `object`: the current
// user's position when connected (else 0), the kind, the object's id and the
// id of the current element of that kind, -1 when there is none.
std::string kvGeometralQuery(const Document *d, int32_t kind, const void *object);
