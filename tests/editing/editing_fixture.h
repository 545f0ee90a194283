// Test fixture of the editing engine: a new document (vlCreateDocument) shown
// in a plan view whose window pixels are tenths of a metre (800 x 600 pixels
// over 80 x 60 m), with the recording bridge cleared; helpers that drive the
// pointer road in model coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "editing/action.h"
#include "editing/insertion.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/native_file.h"
#include "model/slab.h"
#include "app/shell/headless/recording_bridge.h"

class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    bridge().setOrtho(0, 80, 0, 60);
    ASSERT_EQ(vlCreateDocument(0), 1);
    vlVelor->viewKind = 1;
  }
  void TearDown() override {
    // Leave no tool between press and release for the next test.
    if (vlVelor) vlVelor->phase = vlPhaseHover;
    vlDestroyDocument();
  }

  Document *doc() { return vlVelor; }
  Floor *floor() { return vlVelor->currentFloor; }

  static int pixel(double metres) { return static_cast<int>(std::lround(metres * 10)); }
  void event(double x, double y, int phase) { vlPointerEvent(pixel(x), pixel(y), phase); }
  void press(double x, double y) { event(x, y, vlPhasePress); }
  void drag(double x, double y) { event(x, y, vlPhaseDrag); }
  void release(double x, double y) { event(x, y, vlPhaseRelease); }
  // A whole gesture of the action from (x0, y0) to (x1, y1).
  void draw(int action, double x0, double y0, double x1, double y1) {
    vlVelor->currentAction = action;
    event(x0, y0, vlPhaseHover);
    press(x0, y0);
    drag(x1, y1);
    release(x1, y1);
  }
  // A press, two drags (half way, then the end) and a release of the action.
  void gesture(int action, double x0, double y0, double x1, double y1) {
    vlVelor->currentAction = action;
    press(x0, y0);
    drag((x0 + x1) / 2, (y0 + y1) / 2);
    drag(x1, y1);
    release(x1, y1);
  }
  // The expansion tool (48) taking the point `at` to (x, y).
  void stretch(const Vector &at, double x, double y) {
    vlVelor->currentAction = 48;
    event(at.x, at.y, vlPhaseHover);
    press(at.x, at.y);
    drag(x, y);
    release(vlVelor->pointer.x, vlVelor->pointer.y);
  }
  int lastStatus() const {
    return bridge().statuses.empty() ? -1 : bridge().statuses.back().text;
  }
  static bool contains(const List *list, const void *item) {
    return list && mmIndexOf(list, item) >= 0;
  }
  void expectSound() { EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault(); }
  // Every outline and hole of the floor's slabs, all components in full
  // precision, each marked when it is not as every entry keeps outlines
  // (kwNormaliseOutline would change it or finds no area).
  static std::string slabOutlines(const Floor *f) {
    auto corners = [](const Polyline *p) {
      std::string text;
      for (ListNode *n = p->coordinates->first; n; n = n->next) {
        const Vector &v = static_cast<Coordinate *>(n->item)->position;
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "(%.17g %.17g %.17g %.17g)", v.x, v.y, v.z, v.w);
        text += buffer;
      }
      return text;
    };
    std::string text;
    for (ListNode *s = f->slabs->first; s; s = s->next) {
      text += "slab";
      for (ListNode *n = static_cast<Slab *>(s->item)->region->polylines->first; n; n = n->next) {
        const Polyline *p = static_cast<Polyline *>(n->item);
        Polyline *copy = kwCopyPolyline(p);
        const bool kept = copy && kwNormaliseOutline(copy) && corners(copy) == corners(p);
        kwFreePolyline(copy);
        text += " [" + corners(p) + (kept ? "]" : " not as entries keep it]");
      }
      text += "\n";
    }
    return text;
  }
  // The current floor's slabs as a save and an open give them back; the
  // document becomes the one read.
  static std::string slabOutlinesFromTheFile() {
    std::vector<unsigned char> file;
    if (vlEncodeDocument(&file, vlNewestFileVersion) != 1 ||
        vlReadDocumentBytes(file.data(), file.size(), 0) != 1) {
      ADD_FAILURE() << "the document was not saved and opened";
      return "";
    }
    return slabOutlines(vlVelor->currentFloor);
  }
};
