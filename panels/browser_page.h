// kvBrowserPage: the model browser in the main window's browser pane. A tree
// of the document's floors, elevations and perspectives (Geometral), the
// topics the document's script registers, and the collaboration users.
// Choosing a floor, elevation or perspective makes it current through the
// geometral tool; activating a floor also moves the selection onto it;
// choosing a topic entry calls the script procedure of that name.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <cstdint>

// The data of a tree item that stands for something.
class kvBrowserItem : public wxTreeItemData {
 public:
  kvBrowserItem(int32_t kind, void *object) : kind(kind), object(object) {}
  int32_t GetKind() const { return kind; }
  void *GetObject() const { return object; }

 private:
  int32_t kind;   // 128 floor, 64 elevation, 4 perspective, 0x200000 topic, 0x400000 user
  void *object;   // the Floor, Elevation, Camera or User; none for topics
};

class kvBrowserPage : public wxPanel {
 public:
  kvBrowserPage(wxWindow *parent, wxWindowID id);

  // Rebuild, then every branch filled anew.
  void Reset();
  // Removes every item and makes the root and the six fixed branches.
  void Rebuild();
  // Refills (rebuild 1) or relabels (0) the branches named by the kind bits
  // of `flags`; the user branch is always brought up to date, at once when
  // it was not in the last kUsersPause ms and else once at the end of that
  // pause (a peer announcing thousands of users costs one update a pause).
  void UpdateBranches(int flags, int rebuild);
  // Files `entry` under `topic` (UTF-8 texts); a blank entry adds nothing.
  void AddTopic(const char *topic, const char *entry);

  wxTreeCtrl *GetTree() const { return tree; }

 private:
  void OnItemActivated(wxTreeEvent &event);
  void FillBranch(wxTreeItemId branch, int32_t kind, int rebuild);
  // The user branch's items made to match Document.users in order: items
  // kept while they match, relabelled or repictured where they changed.
  void RefillUsers();
  void UsersChanged();
  wxTreeItemId Child(wxTreeItemId parent, int index) const;
  wxTreeItemId FindChild(wxTreeItemId parent, const wxString &label) const;
  // Runs `action` as a panel does and restores the current action.
  static void Fire(int32_t action);

  wxTreeCtrl *tree = nullptr;
  int updating = 0;        // programmatic changes in progress: selections are not the user's
  bool handling = false;   // inside OnItemActivated
  wxTimer usersTimer;      // runs during the pause after a user branch update
  bool usersStale = false; // the users changed during the pause
};
