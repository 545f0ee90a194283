// The reports in the report page as a new user reads them, in the four
// languages at a large and a small window (1600 x 1000 and 1024 x 700 on a
// screen large enough for both), in a new document and with a building whose
// walls, slabs and tasks are selected: the page's scrollable area holds all
// its content, a scroll bar takes its own strip wherever the content runs
// past the pane, and scrolling brings the last cell of every row and every
// table's title whole onto the screen, in right-to-left too.
#include <gtest/gtest.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/exchange_dispatch.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/settings.h"
#include "reports/report_canvas.h"
#include "tests/app/app_test.h"
#include "tests/app/layout_support.h"

using namespace apptest;

namespace {

const int kReports[] = {1088, 1089, 1090};
const wxColour kTitleRow(0x71, 0x70, 0x71);

// A cell of the page that a user must be able to read, in page coordinates:
// the last cell of a table row (its background shows it) or the text of a
// title row (white on the title's grey).
struct Target {
  std::string what;
  wxRect rect;
  wxColour background;
  bool title;
};

struct Walk {
  wxRect content;                                  // every cell
  std::vector<std::pair<wxRect, wxColour>> cells;  // coloured table cells
  std::vector<wxRect> titles;                      // text of each title cell
};

wxRect boxOf(const wxHtmlCell *cell) {
  const wxPoint p = cell->GetAbsPos();
  return {p.x, p.y, cell->GetWidth(), cell->GetHeight()};
}

// Every word below `cell` (the text of a cell).
void wordsOf(const wxHtmlCell *cell, wxRect &words) {
  for (const wxHtmlCell *c = cell->GetFirstChild(); c; c = c->GetNext()) {
    if (c->IsTerminalCell() && c->GetWidth() > 0) words = words.IsEmpty() ? boxOf(c) : words.Union(boxOf(c));
    wordsOf(c, words);
  }
}

void walk(const wxHtmlCell *cell, Walk &out) {
  for (; cell; cell = cell->GetNext()) {
    const wxRect box = boxOf(cell);
    if (box.width > 0 || box.height > 0) out.content = out.content.IsEmpty() ? box : out.content.Union(box);
    if (auto *container = dynamic_cast<wxHtmlContainerCell *>(const_cast<wxHtmlCell *>(cell))) {
      const wxColour background = container->GetBackgroundColour();
      if (background.IsOk()) {
        out.cells.emplace_back(box, background);
        if (background == kTitleRow) {
          wxRect words;
          wordsOf(cell, words);
          if (!words.IsEmpty()) out.titles.push_back(words);
          continue;
        }
      }
    }
    walk(cell->GetFirstChild(), out);
  }
}

// The last (rightmost in the page's own coordinates, leftmost on screen in
// right-to-left) coloured cell of every row, and every title's text.
std::vector<Target> targetsOf(const Walk &w) {
  std::map<int, std::pair<wxRect, wxColour>> last;  // by the row's top
  for (const auto &cell : w.cells) {
    auto it = last.find(cell.first.y);
    if (it == last.end() || cell.first.GetRight() > it->second.first.GetRight()) last[cell.first.y] = cell;
  }
  std::vector<Target> out;
  for (const auto &row : last)
    out.push_back({"last cell of the row at " + std::to_string(row.first), row.second.first, row.second.second, false});
  for (const wxRect &t : w.titles) out.push_back({"title text at " + std::to_string(t.y), t, kTitleRow, true});
  return out;
}

std::string describe(const wxRect &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

bool colourAt(const wxImage &image, int x, int y, const wxColour &c) {
  return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue();
}

// What of the shown report cannot be reached; empty when all can.
std::string unreachable(kvReportCanvas *page) {
  std::string found;
  Walk w;
  walk(page->GetInternalRepresentation(), w);
  if (w.content.IsEmpty()) return "an empty page";
  const wxSize client = page->GetClientSize(), whole = page->GetSize(), virt = page->GetVirtualSize();
  // The scrollable area holds the content.
  if (w.content.x < 0 || w.content.y < 0 || w.content.GetRight() >= virt.x || w.content.GetBottom() >= virt.y)
    found += "\n content " + describe(w.content) + " outside the scrollable " + std::to_string(virt.x) + "x" +
             std::to_string(virt.y);
  // A scroll bar on its own strip (not an overlay that only a moving pointer
  // shows) wherever the content runs past the pane.
  if (w.content.GetRight() >= client.x && whole.y - client.y < 5)
    found += "\n content " + std::to_string(w.content.GetRight() + 1) + " px wide in a pane of " +
             std::to_string(client.x) + " without a horizontal scroll bar";
  if (w.content.GetBottom() >= client.y && whole.x - client.x < 5)
    found += "\n content " + std::to_string(w.content.GetBottom() + 1) + " px high in a pane of " +
             std::to_string(client.y) + " without a vertical scroll bar";
  // Scrolled into view, each target is on screen whole; and at each place
  // scrolled to, every target then in view shows in its colours (the toolkit
  // paints the cells of the scrolled-to rows, not only those of the start).
  int unitX = 0, unitY = 0;
  page->GetScrollPixelsPerUnit(&unitX, &unitY);
  const bool rtl = page->GetLayoutDirection() == wxLayout_RightToLeft;
  std::vector<Target> targets = targetsOf(w);
  for (Target &t : targets) {
    // Of a cell wider or higher than the pane, its far end.
    const int room = client.x - 2 * std::max(unitX, 1), height = client.y - 2 * std::max(unitY, 1);
    if (t.rect.width > room) t.rect = wxRect(t.rect.GetRight() + 1 - room, t.rect.y, room, t.rect.height);
    if (t.rect.height > height) t.rect.height = height;
  }
  // Where a target is in the client area when the view starts at (vx, vy).
  const auto shownAt = [&](const Target &t, int vx, int vy) {
    wxRect shown(t.rect.x - vx, t.rect.y - vy, t.rect.width, t.rect.height);
    if (rtl) shown.x = client.x - shown.x - shown.width;
    return shown;
  };
  const auto inView = [&](const wxRect &r) {
    return r.x >= 0 && r.y >= 0 && r.GetRight() < client.x && r.GetBottom() < client.y;
  };
  std::set<std::pair<int, int>> visited;
  std::set<std::string> unseen;
  for (const Target &t : targets) {
    const auto unitsTo = [](int far, int room, int unit) {
      return far < room || unit <= 0 ? 0 : (far - room + unit) / unit;
    };
    page->Scroll(unitsTo(t.rect.GetRight() + 1, client.x, unitX), unitsTo(t.rect.GetBottom() + 1, client.y, unitY));
    int vx = 0, vy = 0;
    page->CalcUnscrolledPosition(0, 0, &vx, &vy);
    const std::string at = std::to_string(vx) + "," + std::to_string(vy);
    if (!inView(shownAt(t, vx, vy))) {
      found += "\n " + t.what + " (" + describe(t.rect) + ") is not wholly in view scrolled to " + at + " (at " +
               describe(shownAt(t, vx, vy)) + " in " + std::to_string(client.x) + "x" + std::to_string(client.y) + ")";
      continue;
    }
    if (!visited.insert({vx, vy}).second) continue;
    page->Refresh();
    page->Update();
    pump(60);
    const wxImage image = onScreen(page);
    if (!image.IsOk()) return "the screen cannot be read";
    for (const Target &u : targets) {
      const wxRect shown = shownAt(u, vx, vy);
      if (!inView(shown)) continue;
      // A cell shows its background over most of it; a title's text is
      // white letters on the title's grey.
      int background = 0, white = 0, all = 0;
      for (int y = shown.y + 1; y < shown.GetBottom(); y++)
        for (int x = shown.x + 1; x < shown.GetRight(); x++) {
          all++;
          background += colourAt(image, x, y, u.background);
          white += colourAt(image, x, y, *wxWHITE);
        }
      const bool seen = u.title ? white > 0 && background > 0 && white + background > all / 2 : background > all / 2;
      if (!seen && unseen.insert(u.what).second)
        found += "\n " + u.what + " (" + describe(u.rect) + ") not seen on screen at " + describe(shown) +
                 " scrolled to " + at + " (" + std::to_string(background) + " background and " + std::to_string(white) +
                 " white pixels of " + std::to_string(all) + ")";
    }
  }
  page->Scroll(0, 0);
  return found;
}

void selectAll(List *list) {
  for (ListNode *n = list ? list->first : nullptr; n; n = n->next) static_cast<ObjectHeader *>(n->item)->selected = 1;
}

// Every report in every language at both sizes.
void checkEveryReport() {
  for (const wxSize &size : kWindowSizes)
    for (int language : {1, 2, 3, 4}) {
      switchTo(language);
      resize(size);
      for (int command : kReports) {
        kvRunCommand(command);
        pump(300);
        kvReportCanvas *page = desk()->GetReportCanvas();
        ASSERT_TRUE(page->IsShownOnScreen()) << command;
        EXPECT_EQ(unreachable(page), "") << "report " << command << ", " << kLanguageNames[language] << " at " << size.x
                                         << " x " << size.y;
      }
    }
}

class ReportLayout : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    resize(kWindowSizes[0]);
    switchTo(1);
  }
};

}  // namespace

TEST_F(ReportLayout, EveryCellAndTitleCanBeScrolledIntoViewInANewDocument) {
  startNewDocument();
  checkEveryReport();
}

TEST_F(ReportLayout, EveryCellAndTitleCanBeScrolledIntoViewWithABuilding) {
  const std::wstring path = wxString::FromUTF8(KV_SOURCE_DIR "/docs/main-window.kvx").ToStdWstring();
  ASSERT_TRUE(kvRunImport(kvImportKvx, path.c_str()));
  kvRefreshViews(775, 2);
  // Every wall (with its openings) and slab listed, every task a row.
  for (ListNode *n = vlVelor->floors ? vlVelor->floors->first : nullptr; n; n = n->next) {
    auto *floor = static_cast<Floor *>(n->item);
    selectAll(floor->walls);
    selectAll(floor->slabs);
  }
  std::vector<List *> tasks{vlVelor->tasks};
  while (!tasks.empty()) {
    List *list = tasks.back();
    tasks.pop_back();
    selectAll(list);
    for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
      tasks.push_back(static_cast<Task *>(n->item)->children);
  }
  checkEveryReport();
}
