// kvBrowserPage. See panels/browser_page.h; labels, pictures and the geometral
// query come from panels/topics/browser_model.
#include "panels/browser_page.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

#include <algorithm>

#include "app/application.h"
#include "app/bridge.h"
#include "editing/action.h"
#include "model/document.h"
#include "model/settings.h"
#include "panels/topics/browser_model.h"
#include "panels/topics/topic.h"

// ---- Pictures -----------------------------------------------------------------------
// 16 x 16 drawings in black, white and light grey on a transparent ground. In
// each pair the second has light grey where the first has white.

static const wxColour kLight(192, 192, 192);

static void drawPicture(wxDC &dc, int index) {
  // The second of a pair fills grey (16/17 are folders, 9 has inner lines).
  const bool second = (index % 2 == 1 && index < 16) || index == 20 || index == 22;
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(second ? kLight : *wxWHITE));
  switch (index / 2) {
    case 0: {  // set square
      const wxPoint p[3] = {{1, 14}, {14, 14}, {1, 1}};
      dc.DrawPolygon(3, p);
      dc.DrawLine(4, 11, 7, 11);
      break;
    }
    case 1:  // building
      dc.DrawRectangle(3, 2, 10, 13);
      for (int y = 4; y < 13; y += 3) dc.DrawLine(5, y, 11, y);
      break;
    case 2:  // plan symbol
      dc.DrawRectangle(1, 3, 14, 10);
      dc.DrawLine(8, 3, 8, 9);
      break;
    case 3: {  // gabled facade
      const wxPoint p[5] = {{2, 15}, {2, 7}, {8, 1}, {14, 7}, {14, 15}};
      dc.DrawPolygon(5, p);
      break;
    }
    case 4:  // section marker
      dc.DrawCircle(8, 8, 6);
      dc.DrawLine(2, 8, 14, 8);
      if (index == 9) dc.DrawLine(8, 2, 8, 14);
      break;
    case 5:  // box in perspective
      dc.DrawRectangle(2, 6, 9, 9);
      dc.DrawLine(2, 6, 6, 2), dc.DrawLine(11, 6, 15, 2), dc.DrawLine(6, 2, 15, 2);
      dc.DrawLine(15, 2, 15, 11), dc.DrawLine(11, 15, 15, 11);
      break;
    case 6:  // camera on a tripod
      dc.DrawRectangle(2, 3, 11, 7);
      dc.DrawLine(7, 10, 3, 15), dc.DrawLine(7, 10, 11, 15), dc.DrawLine(7, 10, 7, 15);
      break;
    case 7:  // sheet and pencil
      dc.DrawRectangle(2, 1, 10, 14);
      dc.DrawLine(14, 3, 8, 12);
      break;
    case 8:  // folders: closed, open
      dc.SetBrush(wxBrush(index == 16 ? *wxWHITE : kLight));
      dc.DrawRectangle(1, 4, 14, 10);
      if (index == 17) dc.DrawLine(3, 7, 15, 7);
      break;
    case 9:  // 18 page of text; 19 people
      if (index == 18) {
        dc.DrawRectangle(3, 1, 10, 14);
        for (int y = 4; y < 13; y += 2) dc.DrawLine(5, y, 11, y);
      } else {
        dc.DrawCircle(5, 5, 3), dc.DrawCircle(11, 5, 3);
        dc.DrawRectangle(1, 9, 14, 6);
      }
      break;
    case 10:  // 20 people (grey); 21 monitor
      if (index == 20) {
        dc.DrawCircle(5, 5, 3), dc.DrawCircle(11, 5, 3);
        dc.DrawRectangle(1, 9, 14, 6);
      } else {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(1, 2, 14, 10);
        dc.DrawLine(8, 12, 8, 14), dc.DrawLine(4, 14, 12, 14);
      }
      break;
    default:  // 22 monitor, grey screen
      dc.SetBrush(wxBrush(kLight));
      dc.DrawRectangle(1, 2, 14, 10);
      dc.DrawLine(8, 12, 8, 14), dc.DrawLine(4, 14, 12, 14);
      break;
  }
}

// The toolkit smooths the drawing's edges, blending them with the ground:
// a mask colour would stay as a coloured fringe round every line. The
// picture is drawn once on black and once on white instead; where the two
// differ the ground shows through, by as much as they differ, which gives
// each pixel its opacity, and the drawing on black its colour.
static wxBitmap picture(int index) {
  wxImage on[2];
  for (int ground = 0; ground < 2; ground++) {
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(ground ? *wxWHITE_BRUSH : *wxBLACK_BRUSH);
    dc.Clear();
    drawPicture(dc, index);
    dc.SelectObject(wxNullBitmap);
    on[ground] = bitmap.ConvertToImage();
  }
  wxImage image(16, 16);
  image.InitAlpha();
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const unsigned char dark[3] = {on[0].GetRed(x, y), on[0].GetGreen(x, y), on[0].GetBlue(x, y)};
      const unsigned char light[3] = {on[1].GetRed(x, y), on[1].GetGreen(x, y), on[1].GetBlue(x, y)};
      int through = 0;
      for (int c = 0; c < 3; c++) through = std::max(through, light[c] - dark[c]);
      const int opacity = 255 - std::min(through, 255);
      unsigned char colour[3] = {0, 0, 0};
      for (int c = 0; c < 3 && opacity > 0; c++) colour[c] = std::min(255, dark[c] * 255 / opacity);
      image.SetRGB(x, y, colour[0], colour[1], colour[2]);
      image.SetAlpha(x, y, opacity);
    }
  return wxBitmap(image);
}

// The fold buttons: a dark grey triangle pointing to the label when folded
// and down when unfolded, as the toolkit draws them, but drawn here, so that
// the tree needs no picture from the icon theme (whose vector pictures would
// load an SVG renderer of some 6 MB). In order: folded, folded and selected,
// unfolded, unfolded and selected; opaque inside, transparent around. Right
// to left, the labels lie left of the buttons, and the folded ones point left.
static wxImageList *foldButtons(bool rightToLeft) {
  auto *buttons = new wxImageList(16, 16, true, 4);
  for (int i = 0; i < 4; i++) {
    const bool unfolded = i >= 2;
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 77, 77, 77);
    image.InitAlpha();
    // Rows (unfolded) or columns (folded) 5 to 10, each one pixel shorter at
    // both ends than the last: a triangle 12 pixels wide and 6 deep.
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const int across = unfolded ? x : y, along = unfolded ? y : rightToLeft ? 15 - x : x;
        const bool inside = along >= 5 && along <= 10 && across >= 2 + (along - 5) && across <= 13 - (along - 5);
        image.SetAlpha(x, y, inside ? 255 : 0);
      }
    buttons->Add(wxBitmap(image));
  }
  return buttons;
}

// ---- The page ---------------------------------------------------------------------------

// Milliseconds between two updates of the user branch.
constexpr int kUsersPause = 100;

kvBrowserPage::kvBrowserPage(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  tree = new wxTreeCtrl(this, 1101, wxDefaultPosition, wxDefaultSize,
                        wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HAS_VARIABLE_ROW_HEIGHT,
                        wxDefaultValidator, "treeCtrl");
  tree->SetBackgroundColour(kLight);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tree, 1, wxEXPAND, 0);
  SetSizer(sizer);
  wxImageList *images = new wxImageList(16, 16, true, 23);
  for (int i = 0; i < 23; i++) images->Add(picture(i));
  tree->AssignImageList(images);
  tree->AssignButtonsImageList(foldButtons(tree->GetLayoutDirection() == wxLayout_RightToLeft));
  usersTimer.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent &) {
    if (!usersStale) return;
    usersStale = false;
    RefillUsers();
    usersTimer.StartOnce(kUsersPause);
  }, usersTimer.GetId());
  tree->Bind(wxEVT_TREE_SEL_CHANGED, &kvBrowserPage::OnItemActivated, this);
  tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &kvBrowserPage::OnItemActivated, this);
}

wxTreeItemId kvBrowserPage::Child(wxTreeItemId parent, int index) const {
  if (!parent.IsOk()) return wxTreeItemId();
  wxTreeItemIdValue cookie;
  wxTreeItemId child = tree->GetFirstChild(parent, cookie);
  for (int i = 0; i < index && child.IsOk(); i++) child = tree->GetNextChild(parent, cookie);
  return child;
}

wxTreeItemId kvBrowserPage::FindChild(wxTreeItemId parent, const wxString &label) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
       child = tree->GetNextChild(parent, cookie))
    if (tree->GetItemText(child) == label) return child;
  return wxTreeItemId();
}

void kvBrowserPage::Reset() {
  // The users of a new document are shown now: the items must not outlive
  // the records they name.
  usersTimer.Stop();
  usersStale = false;
  Rebuild();
  UpdateBranches(0x4000C4, 1);
}

void kvBrowserPage::Rebuild() {
  updating++;
  tree->DeleteAllItems();
  wxTreeItemId root = tree->AddRoot("");
  auto branch = [&](wxTreeItemId parent, int text, int image) {
    wxTreeItemId item = tree->AppendItem(parent, kvApplication::GetText(text), image);
    tree->SetItemImage(item, image + 1, wxTreeItemIcon_Expanded);
    return item;
  };
  wxTreeItemId geometral = branch(root, 673, 0);
  branch(geometral, 151, 2);
  branch(geometral, 153, 6);
  branch(geometral, 155, 10);
  wxTreeItemId topics = branch(root, 822, 14);
  wxTreeItemId users = branch(root, 628, 19);
  tree->Expand(geometral);
  tree->Expand(topics);
  tree->Expand(users);
  updating--;
}

void kvBrowserPage::FillBranch(wxTreeItemId branch, int32_t kind, int rebuild) {
  const Document *d = vlVelor;
  if (!branch.IsOk() || !d) return;
  if (rebuild || kind == kvBrowserUser) {
    if (kind != kvBrowserUser) tree->Collapse(branch);
    tree->DeleteChildren(branch);
    for (const kvBrowserEntry &entry : kvBranchEntries(d, kind))
      tree->AppendItem(branch, entry.label, entry.picture, -1, new kvBrowserItem(kind, entry.object));
    tree->Expand(branch);
    return;
  }
  // Relabel in place; an item whose record has left the document keeps its
  // label rather than being read.
  int number = kind == kvBrowserFloor ? kvTopFloorNumber(d) : 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(branch, cookie); child.IsOk();
       child = tree->GetNextChild(branch, cookie)) {
    auto *item = static_cast<kvBrowserItem *>(tree->GetItemData(child));
    if (item && kvBrowserObjectAlive(d, kind, item->GetObject())) {
      const int image = kvBrowserPicture(d, kind, item->GetObject());
      tree->SetItemImage(child, image, wxTreeItemIcon_Normal);
      tree->SetItemImage(child, image, wxTreeItemIcon_Selected);
      tree->SetItemText(child, kvBrowserLabel(d, kind, item->GetObject(), number));
    }
    number += kind == kvBrowserFloor ? -1 : 1;
  }
}

void kvBrowserPage::UpdateBranches(int flags, int rebuild) {
  if (handling && rebuild) {
    // Refilling would delete the item whose event is being handled.
    CallAfter([this, flags, rebuild] { UpdateBranches(flags, rebuild); });
    return;
  }
  const int32_t saved = vlVelor ? vlVelor->currentAction : 0;
  updating++;
  wxTreeItemId geometral = Child(tree->GetRootItem(), 0);
  if (flags & kvBrowserFloor) FillBranch(Child(geometral, 0), kvBrowserFloor, rebuild);
  if (flags & kvBrowserElevation) FillBranch(Child(geometral, 1), kvBrowserElevation, rebuild);
  if (flags & kvBrowserPerspective) FillBranch(Child(geometral, 2), kvBrowserPerspective, rebuild);
  updating--;
  if (vlVelor) vlVelor->currentAction = saved;
  if (flags & kvBrowserUser) UsersChanged();
}

void kvBrowserPage::UsersChanged() {
  if (usersTimer.IsRunning()) {
    usersStale = true;
    return;
  }
  RefillUsers();
  usersTimer.StartOnce(kUsersPause);
}

void kvBrowserPage::RefillUsers() {
  const Document *d = vlVelor;
  const wxTreeItemId branch = Child(tree->GetRootItem(), 2);
  if (!branch.IsOk() || !d) return;
  const int32_t saved = d->currentAction;
  updating++;
  std::vector<kvBrowserEntry> entries = kvBranchEntries(d, kvBrowserUser);
  wxTreeItemIdValue cookie;
  wxTreeItemId child = tree->GetFirstChild(branch, cookie);
  size_t i = 0;
  for (; i < entries.size() && child.IsOk(); i++, child = tree->GetNextChild(branch, cookie)) {
    const auto *item = static_cast<kvBrowserItem *>(tree->GetItemData(child));
    if (!item || item->GetObject() != entries[i].object) break;
    if (tree->GetItemImage(child) != entries[i].picture) {
      tree->SetItemImage(child, entries[i].picture, wxTreeItemIcon_Normal);
      tree->SetItemImage(child, entries[i].picture, wxTreeItemIcon_Selected);
    }
    if (tree->GetItemText(child) != entries[i].label) tree->SetItemText(child, entries[i].label);
  }
  // From the first item that does not match on, the items are made anew.
  std::vector<wxTreeItemId> stale;
  for (; child.IsOk(); child = tree->GetNextChild(branch, cookie)) stale.push_back(child);
  for (const wxTreeItemId &item : stale) tree->Delete(item);
  for (; i < entries.size(); i++)
    tree->AppendItem(branch, entries[i].label, entries[i].picture, -1, new kvBrowserItem(kvBrowserUser, entries[i].object));
  tree->Expand(branch);
  updating--;
  if (vlVelor) vlVelor->currentAction = saved;
}

void kvBrowserPage::AddTopic(const char *topicText, const char *entryText) {
  const wxString topic = wxString::FromUTF8(topicText ? topicText : "");
  const wxString entry = wxString::FromUTF8(entryText ? entryText : "");
  if (entry.Strip(wxString::both).empty()) return;
  wxTreeItemId branch = Child(tree->GetRootItem(), 1);
  if (!branch.IsOk()) return;
  updating++;
  tree->Expand(branch);
  wxTreeItemId parent = branch;
  if (!topic.Strip(wxString::both).empty()) {
    parent = FindChild(branch, topic);
    if (!parent.IsOk()) {
      parent = tree->AppendItem(branch, topic, 16, -1, new kvBrowserItem(kvBrowserTopic, nullptr));
      tree->SetItemImage(parent, 17, wxTreeItemIcon_Expanded);
    }
  }
  if (!FindChild(parent, entry).IsOk())
    tree->AppendItem(parent, entry, 18, -1, new kvBrowserItem(kvBrowserTopic, nullptr));
  tree->Expand(parent);
  tree->Expand(branch);
  updating--;
}

void kvBrowserPage::Fire(int32_t action) {
  Document *d = vlVelor;
  if (!d) return;
  const int32_t saved = d->currentAction;
  d->currentAction = action;
  vlPointerEvent(0, 0, vlPhaseRelease);
  if (vlVelor) vlVelor->currentAction = saved;
}

void kvBrowserPage::OnItemActivated(wxTreeEvent &event) {
  // Selections made by the program (a refill, a deleted item) are not choices.
  if (updating || handling) return;
  const wxTreeItemId id = event.GetItem();
  if (!id.IsOk()) return;
  auto *item = static_cast<kvBrowserItem *>(tree->GetItemData(id));
  Document *d = vlVelor;
  if (!item || !d) return;
  handling = true;
  const int32_t kind = item->GetKind();
  void *object = item->GetObject();
  const bool activation = event.GetEventType() == wxEVT_TREE_ITEM_ACTIVATED;
  switch (kind) {
    case kvBrowserFloor:
    case kvBrowserElevation:
    case kvBrowserPerspective: {
      if (!kvBrowserObjectAlive(d, kind, object)) break;
      const std::string query = kvGeometralQuery(d, kind, object);
      snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "%s", query.c_str());
      if (kind == kvBrowserPerspective) kvRefreshViews(4, 1 | 8);  // the 3-D view starts afresh
      if (!kvIsCurrentInBrowser(d, kind, object)) Fire(4);
      if (kind == kvBrowserFloor && activation) Fire(70);
      break;
    }
    case kvBrowserTopic: {
      const std::wstring label = kvStrip(tree->GetItemText(id).ToStdWstring());
      const std::string text = "(" + std::string(wxString(label).utf8_str()) + ")";
      kvEvaluateText(text.c_str(), 0);
      break;
    }
    default:
      break;
  }
  handling = false;
  event.Skip();
}
