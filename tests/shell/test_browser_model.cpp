// What the model browser shows, headless: floor numbering around level 0,
// labels relative to the user's origin, pictures of the current items, and the
// geometral tool's text when a kind has no current element.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "model/camera.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/user.h"
#include "panels/topics/browser_model.h"
#include "tests/editing/editing_fixture.h"

namespace {

class BrowserModel : public EditingTest {
 protected:
  // Replaces the document's floors by floors at these levels, named by level.
  void floorsAt(std::initializer_list<double> levels) {
    while (doc()->floors->count) {
      Floor *f = static_cast<Floor *>(doc()->floors->first->item);
      vlUnlinkFloor(f);
      vlFreeFloor(f);
    }
    doc()->currentFloor = nullptr;
    for (double level : levels) {
      Floor *f = vlNewFloor();
      vlRegisterObject(f);
      f->level = level;
      char name[32];
      std::snprintf(name, sizeof name, "L%g", level);
      vlAppendAttribute(f, name);
      ASSERT_EQ(vlLinkFloor(f), 1);
    }
  }
  std::vector<std::wstring> floorLabels() {
    std::vector<std::wstring> labels;
    for (const kvBrowserEntry &e : kvBranchEntries(doc(), kvBrowserFloor)) labels.push_back(e.label);
    return labels;
  }
};

TEST_F(BrowserModel, FloorsAreNumberedFromTheOneNearestLevelZero) {
  floorsAt({-3, 0, 3, 6});
  EXPECT_EQ(floorLabels(), (std::vector<std::wstring>{L"L6 [2\x060C 6.00]", L"L3 [1\x060C 3.00]",
                                                       L"L0 [0\x060C 0.00]", L"L-3 [-1\x060C -3.00]"}));
  floorsAt({-2, 2});  // equally near: the lower one is number 0
  EXPECT_EQ(floorLabels(), (std::vector<std::wstring>{L"L2 [1\x060C 2.00]", L"L-2 [0\x060C -2.00]"}));
  doc()->currentUser->origin.z = 1;
  floorsAt({4});
  EXPECT_EQ(floorLabels(), (std::vector<std::wstring>{L"L4 [0\x060C 3.00]"}));
  // A level of 301 digits keeps all of them and the closing bracket.
  doc()->currentUser->origin.z = 0;
  floorsAt({1e300});
  char level[400];
  std::snprintf(level, sizeof level, "%.2f", 1e300);
  ASSERT_EQ(std::strlen(level), 304u);
  EXPECT_EQ(floorLabels(), (std::vector<std::wstring>{L"L1e+300 [0\x060C " + std::wstring(level, level + 304) + L"]"}));
}

TEST_F(BrowserModel, CurrentItemsHaveTheSecondPicture) {
  floorsAt({0, 3});
  Floor *upper = static_cast<Floor *>(doc()->floors->last->item);
  doc()->currentFloor = upper;
  const auto entries = kvBranchEntries(doc(), kvBrowserFloor);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].picture, 5);
  EXPECT_EQ(entries[1].picture, 4);
  User *user = doc()->currentUser;
  user->state = 1;
  EXPECT_EQ(kvBranchEntries(doc(), kvBrowserUser).at(0).picture, 22);
  user->state = 0;
  EXPECT_EQ(kvBranchEntries(doc(), kvBrowserUser).at(0).picture, 21);
}

TEST_F(BrowserModel, GeometralTextUsesMinusOneWithoutACurrentElement) {
  Elevation *e = vlNewElevation();
  vlRegisterObject(e);
  ASSERT_EQ(vlLinkElevation(e), 1);
  doc()->currentElevation = nullptr;
  char expected[64];
  std::snprintf(expected, sizeof expected, "0 64 %d -1", e->id);
  EXPECT_EQ(kvGeometralQuery(doc(), kvBrowserElevation, e), expected);
  EXPECT_EQ(kvBranchEntries(doc(), kvBrowserElevation).at(0).label, L"_0");  // no name: the number alone
  doc()->currentElevation = e;
  std::snprintf(expected, sizeof expected, "0 64 %d %d", e->id, e->id);
  EXPECT_EQ(kvGeometralQuery(doc(), kvBrowserElevation, e), expected);
  doc()->currentCamera = nullptr;
  Camera *c = vlNewCamera();
  vlRegisterObject(c);
  ASSERT_EQ(vlLinkCamera(c), 1);
  std::snprintf(expected, sizeof expected, "0 4 %d -1", c->id);
  EXPECT_EQ(kvGeometralQuery(doc(), kvBrowserPerspective, c), expected);
  // A record that has left its list is not read.
  vlUnlinkCamera(c);
  EXPECT_FALSE(kvBrowserObjectAlive(doc(), kvBrowserPerspective, c));
  vlFreeCamera(c);
}

}  // namespace
