// Rasters and anchors: the anchor validity test, placement measures and
// transforms (refused where they would invert a singular matrix), buffers
// of copies and re-initialised rasters, and membership.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/anchor.h"
#include "model/raster.h"
#include "tests/model/element_fixture.h"

namespace {

// Exercises rasters and their anchors through the vl functions, with this fixture supplying
// ready-made objects. Tests usually take a raster from the fixture, overwrite its corners, sizes
// or buffers directly, then call the function under test and compare results worked out by hand.
// Ownership runs through the whole: objects passed to own are released by the fixture, while
// anchors in a raster's list are released with that raster, so an object must have just one of
// these owners. Corners are addressed by position, and the second and third ones, called corner 1
// and corner 2 in the tests, define the placement.
class RasterTest : public ElementTest {
 protected:
  // Hands out a copy rather than the new raster itself, so the tests also run on what vlCopyRaster
  // produces. Both objects go to own, so a caller must not free the result.
  Raster *raster() { return own(vlCopyRaster(own(vlNewRaster(), vlFreeRaster)), vlFreeRaster); }

  // Overwrites positions in list order and leaves the nodes in place. The rectangle must already
  // hold at least as many coordinates as corners are passed, because the walk does not look for
  // the end of the list.
  static void setCorners(Polyline *rectangle, std::initializer_list<Vector> corners) {
    ListNode *node = rectangle->coordinates->first;
    for (const Vector &c : corners) {
      static_cast<Coordinate *>(node->item)->position = c;
      node = node->next;
    }
  }

  // Gives the raster a width x height image whose bytes count up from `seed`.
  static void fillImage(Raster *r, int32_t width, int32_t height, unsigned char seed) {
    // The raster already owns buffers, so they are released before the pointers are replaced.
    // Sizes and buffers change together because a copy takes its byte counts from width and
    // height.
    mmRelease(r->pixels);
    mmRelease(r->alpha);
    r->width = width;
    r->height = height;
    r->pixels = static_cast<unsigned char *>(mmAllocate(width * height * 3));
    r->alpha = static_cast<unsigned char *>(mmAllocate(width * height));
    // The cast wraps the count at 256, which a 16 x 16 image with its 768 bytes passes. Alpha
    // steps by two, so the two buffers differ and a mix-up would show.
    for (int i = 0; i < width * height * 3; i++) r->pixels[i] = static_cast<unsigned char>(seed + i);
    for (int i = 0; i < width * height; i++) r->alpha[i] = static_cast<unsigned char>(seed + 2 * i);
  }

  // An anchor of the raster (owned by the raster's list from then on).
  static Anchor *addAnchor(Raster *r, Vector image, Vector model) {
    // The back pointer and the list entry are both set by hand, without vlLinkAnchor, so no group
    // is involved. The result must not go to own as well, or it would be freed twice.
    Anchor *anchor = vlNewAnchor();
    anchor->raster = r;
    anchor->imagePoint = image;
    anchor->modelPoint = model;
    mmAppendItem(r->anchors, anchor);
    return anchor;
  }
};

void expectPoint(const Vector &v, double x, double y) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
}

TEST_F(RasterTest, AnchorValidity) {
  struct Anchors {
    Vector image, model;
  };
  struct Case {
    const char *name;
    std::vector<Anchors> anchors;
    // Expected return value. A shared image row or column is enough to fail, as is a model
    // distance of zero in x and y: the coinciding pair differs by 7 in z and is still refused. In
    // the bad trio the first and third anchors share image row 20, so comparing only consecutive
    // anchors would miss it.
    int valid;
  } cases[] = {
      {"none", {}, 0},
      {"one", {{{10, 20, 0, 1}, {1, 2, 0, 1}}}, 0},
      {"two good ones", {{{10, 20, 0, 1}, {1, 2, 0, 1}}, {{30, 50, 0, 1}, {3, 5, 0, 1}}}, 1},
      {"same image row", {{{10, 20, 0, 1}, {1, 2, 0, 1}}, {{30, 20, 0, 1}, {3, 5, 0, 1}}}, 0},
      {"same image column", {{{10, 20, 0, 1}, {1, 2, 0, 1}}, {{10, 50, 0, 1}, {3, 5, 0, 1}}}, 0},
      {"coinciding model points", {{{10, 20, 0, 1}, {1, 2, 0, 1}}, {{30, 50, 0, 1}, {1, 2, 7, 1}}}, 0},
      {"model points apart in x only", {{{10, 20, 0, 1}, {1, 2, 0, 1}}, {{30, 50, 0, 1}, {4, 2, 0, 1}}}, 1},
      {"a bad pair among three",
       {{{10, 20, 0, 1}, {1, 2, 0, 1}}, {{30, 50, 0, 1}, {3, 5, 0, 1}}, {{60, 20, 0, 1}, {6, 1, 0, 1}}},
       0},
      {"three good ones",
       {{{10, 20, 0, 1}, {1, 2, 0, 1}}, {{30, 50, 0, 1}, {3, 5, 0, 1}}, {{60, 70, 0, 1}, {6, 1, 0, 1}}},
       1},
  };
  for (const Case &c : cases) {
    Raster *r = raster();
    for (const Anchors &a : c.anchors) addAnchor(r, a.image, a.model);
    EXPECT_EQ(vlRasterAnchorsValid(r), c.valid) << c.name;
  }
}

TEST_F(RasterTest, PlacementMeasuresAndTransform) {
  struct Case {
    const char *name;
    Vector corner1, corner2;
    int32_t width;
    // Scale is the distance between the two corners over the pixel width, 10 / 100 = 0.1 in the
    // first case, and the angle is the direction from corner 1 to corner 2. A pixel is the model
    // point relative to corner 1, turned back by the angle and divided by the scale: for the
    // quarter turn (-1, 5) becomes (5, 1), then (50, 10).
    double scale, angle;
    Vector model;         // a model point ...
    double px, py;        // ... and the pixel it maps to
  } cases[] = {
      {"level", {2, 3, 0, 1}, {12, 3, 0, 1}, 100, 0.1, 0, {7, 3, 0, 1}, 50, 0},
      {"level, a row up", {2, 3, 0, 1}, {12, 3, 0, 1}, 100, 0.1, 0, {7, 4, 0, 1}, 50, 10},
      {"turned a quarter", {0, 0, 0, 1}, {0, 20, 0, 1}, 200, 0.1, kwPi / 2, {-1, 5, 0, 1}, 50, 10},
      {"turned backwards", {4, 4, 0, 1}, {-4, 4, 0, 1}, 16, 0.5, kwPi, {0, 4, 0, 1}, 8, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Raster *r = raster();
    // The outer two corners stay at the origin in every case, so a measure that used them would
    // give wrong numbers.
    setCorners(r->rectangle, {{0, 0, 0, 1}, c.corner1, c.corner2, {0, 0, 0, 1}});
    r->width = c.width;
    EXPECT_NEAR(vlRasterScale(r), c.scale, 1e-12);
    EXPECT_NEAR(vlRasterAngle(r), c.angle, 1e-12);
    Matrix m;
    ASSERT_EQ(vlRasterTransform(&m, r), 1);
    Vector p = c.model;
    kwTransformVector(&p, &m);
    expectPoint(p, c.px, c.py);
    Vector origin = c.corner1;  // corner 1 is pixel (0, 0)
    kwTransformVector(&origin, &m);
    expectPoint(origin, 0, 0);
  }
}

TEST_F(RasterTest, GeoreferencedMeasuresAndTransform) {
  Raster *r = raster();
  // A rendition 40 pixels wide over a box 8 m wide: 0.2 m a pixel.
  setCorners(r->geoRectangle, {{1, 1, 0, 1}, {1, 5, 0, 1}, {9, 5, 0, 1}, {9, 1, 0, 1}});
  r->geoWidth = 40;
  EXPECT_NEAR(vlRasterGeoScale(r), 0.2, 1e-12);
  EXPECT_NEAR(vlRasterGeoAngle(r), 0, 1e-12);
  Matrix m;
  ASSERT_EQ(vlRasterGeoTransform(&m, r), 1);
  // The second corner, (1, 5), is again pixel (0, 0). The point lies 2 m right of it and 1 m
  // above, which at 0.2 m a pixel gives (10, 5).
  Vector p{3, 6, 0, 1};
  kwTransformVector(&p, &m);
  expectPoint(p, 10, 5);
}

TEST_F(RasterTest, SingularPlacementsAreRefused) {
  Matrix untouched;
  // A marker value: a refused transform has to leave the caller's matrix alone, and 42 would be
  // lost if one were written.
  untouched.m[3][0] = 42;
  struct Case {
    const char *name;
    Vector corner1, corner2;
    int32_t width, geoWidth;
  } cases[] = {
      {"zero pixel width", {0, 0, 0, 1}, {10, 0, 0, 1}, 0, 0},
      {"negative pixel width", {0, 0, 0, 1}, {10, 0, 0, 1}, -5, -5},
      {"coinciding corners", {3, 3, 0, 1}, {3, 3, 0, 1}, 100, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Raster *r = raster();
    setCorners(r->rectangle, {{0, 0, 0, 1}, c.corner1, c.corner2, {0, 0, 0, 1}});
    // Positions two and three hold the same corners as in the rectangle above, so both placements
    // are singular for the same reason.
    setCorners(r->geoRectangle, {c.corner1, c.corner1, c.corner2, c.corner2});
    r->width = c.width;
    r->geoWidth = c.geoWidth;
    EXPECT_EQ(vlRasterScale(r), 0);
    EXPECT_EQ(vlRasterGeoScale(r), 0);
    Matrix m = untouched;
    EXPECT_EQ(vlRasterTransform(&m, r), 0);
    EXPECT_EQ(vlRasterGeoTransform(&m, r), 0);
    EXPECT_EQ(m.m[3][0], 42);
  }
}

TEST_F(RasterTest, CopyHasItsOwnBuffersAndNoAnchors) {
  Floor *floor = newFloor();
  Group *group = newGroup("plans", {"name"});
  Raster *source = raster();
  source->group = group;
  vlAppendAttribute(source, "survey");
  source->floor = floor;
  std::strcpy(source->fileName, "/plans/ground.png");
  setCorners(source->rectangle, {{0, 0, 0, 1}, {2, 3, 0, 1}, {12, 3, 0, 1}, {12, 0, 0, 1}});
  setCorners(source->geoRectangle, {{1, 1, 0, 1}, {1, 5, 0, 1}, {9, 5, 0, 1}, {9, 1, 0, 1}});
  fillImage(source, 4, 3, 10);
  source->geoWidth = 2;
  source->geoHeight = 2;
  mmRelease(source->geoPixels);
  mmRelease(source->geoAlpha);
  // A 2 x 2 rendition needs 2 * 2 * 3 = 12 colour bytes and 4 alpha bytes. Only the last byte of
  // each is set and later compared, which a copy that stops short would fail.
  source->geoPixels = static_cast<unsigned char *>(mmAllocate(12));
  source->geoAlpha = static_cast<unsigned char *>(mmAllocate(4));
  source->geoPixels[11] = 77;
  source->geoAlpha[3] = 88;
  addAnchor(source, {1, 2, 0, 1}, {3, 4, 0, 1});

  Raster *copy = own(vlCopyRaster(source), vlFreeRaster);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, source->id);
  EXPECT_EQ(copy->group, group);
  EXPECT_EQ(copy->floor, floor);
  EXPECT_STREQ(copy->fileName, "/plans/ground.png");
  EXPECT_STREQ(static_cast<char *>(copy->attributes->first->item), "survey");
  EXPECT_EQ(copy->width, 4);
  EXPECT_EQ(copy->height, 3);
  EXPECT_EQ(copy->geoWidth, 2);
  EXPECT_EQ(copy->geoHeight, 2);
  EXPECT_NE(copy->pixels, source->pixels);
  // 4 x 3 pixels take 36 colour bytes and 12 alpha bytes.
  EXPECT_EQ(std::memcmp(copy->pixels, source->pixels, 36), 0);
  EXPECT_EQ(std::memcmp(copy->alpha, source->alpha, 12), 0);
  EXPECT_EQ(copy->geoPixels[11], 77);
  EXPECT_EQ(copy->geoAlpha[3], 88);
  // Writing to the last byte of the copy must leave the source at 10 + 35 = 45, which proves the
  // buffers are separate.
  copy->pixels[35] = 0;
  EXPECT_EQ(source->pixels[35], static_cast<unsigned char>(10 + 35));
  // The corners lie 10 apart over 4 pixels, giving 2.5; the georeferenced ones lie 8 apart over 2
  // pixels, giving 4.
  EXPECT_NEAR(vlRasterScale(copy), 2.5, 1e-12);
  EXPECT_NEAR(vlRasterGeoScale(copy), 4, 1e-12);
  EXPECT_NE(copy->rectangle, source->rectangle);
  EXPECT_EQ(copy->rectangle->open, 0);
  EXPECT_EQ(copy->anchors->count, 0u);
  // The copy carries the group and floor pointers but is in neither list; joining them is left to
  // vlLinkRaster.
  EXPECT_EQ(mmIndexOf(floor->rasters, copy), -1);
  EXPECT_EQ(mmIndexOf(group->records, copy), -1);
  expectSound();
}

TEST_F(RasterTest, CopyOfImpossibleSizesGetsFreshBuffers) {
  Raster *source = raster();
  source->width = 0;  // a size that describes no buffer
  // Taken as they stand, these sizes would ask for 0 and for a negative number of bytes. The copy
  // falls back to 1 x 1 for the image and the rendition alike.
  source->geoHeight = -3;
  Raster *copy = own(vlCopyRaster(source), vlFreeRaster);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width, 1);
  EXPECT_EQ(copy->height, 1);
  EXPECT_EQ(copy->geoWidth, 1);
  EXPECT_EQ(copy->geoHeight, 1);
  EXPECT_NE(copy->pixels, nullptr);
  EXPECT_NE(copy->geoAlpha, nullptr);
}

TEST_F(RasterTest, NewAndCopyUnderFailingAllocations) {
  Raster *source = raster();
  fillImage(source, 8, 8, 1);
  Anchor *anchor = addAnchor(source, {1, 2, 0, 1}, {3, 4, 0, 1});
  expectSurvivesFailingAllocations("new raster", [] { return vlNewRaster(); }, vlFreeRaster);
  expectSurvivesFailingAllocations(
      "copy raster", [source] { return vlCopyRaster(source); }, vlFreeRaster, [source](void *copy) {
        // Byte 191 is the last of 8 * 8 * 3, so a copy that is returned must be complete.
        EXPECT_EQ(static_cast<Raster *>(copy)->pixels[191], source->pixels[191]);
      });
  expectSurvivesFailingAllocations("new anchor", [] { return vlNewAnchor(); }, vlFreeAnchor);
  expectSurvivesFailingAllocations(
      "copy anchor", [anchor] { return vlCopyAnchor(anchor); }, vlFreeAnchor);
  expectSound();
}

TEST_F(RasterTest, InitReleasesTheImage) {
  Raster *r = raster();
  fillImage(r, 16, 16, 3);
  std::strcpy(r->fileName, "photo.jpg");
  setCorners(r->rectangle, {{1, 1, 0, 1}, {2, 2, 0, 1}, {3, 3, 0, 1}, {4, 4, 0, 1}});
  EXPECT_EQ(vlInitRaster(r), 1);
  EXPECT_EQ(r->width, 1);
  EXPECT_EQ(r->height, 1);
  EXPECT_EQ(r->geoWidth, 1);
  EXPECT_STREQ(r->fileName, "");
  EXPECT_NE(r->pixels, nullptr);  // 1 x 1, the old 16 x 16 released (the sanitizer build checks)
  // The corners coincide again, but the four coordinates remain, so setCorners still works on a
  // re-initialised raster.
  EXPECT_EQ(vlPlacementLength(r->rectangle), 0);
  EXPECT_EQ(r->rectangle->coordinates->count, 4u);
  EXPECT_GE(r->id, 0);  // the id stays
}

TEST_F(RasterTest, AnchorsFreeWithTheirRaster) {
  // The copy is kept out of own because this test frees it itself.
  Raster *r = vlCopyRaster(own(vlNewRaster(), vlFreeRaster));
  // Copying an anchor does not put it in the raster's list, so it is appended below to be freed
  // along with the original.
  Anchor *a = vlCopyAnchor(addAnchor(r, {1, 1, 0, 1}, {2, 2, 0, 1}));
  mmAppendItem(r->anchors, a);
  // The ids are read before the free, since r and a cannot be dereferenced afterwards.
  int32_t rasterId = r->id, anchorId = a->id;
  EXPECT_EQ(vlObjectById(anchorId), a);
  vlFreeRaster(r);
  EXPECT_EQ(vlObjectById(rasterId), nullptr);
  EXPECT_EQ(vlObjectById(anchorId), nullptr);
  expectSound();
}

TEST_F(RasterTest, LinkJoinsGroupAndOwner) {
  Floor *floor = newFloor();
  Group *group = newGroup("plans", {"name"});
  Raster *r = raster();
  r->group = group;
  r->floor = floor;
  expectMembership(
      r, [r] { vlLinkRaster(r); }, [r] { vlUnlinkRaster(r); }, {group->records, floor->rasters});

  vlLinkRaster(r);
  Anchor *prototype = own(vlNewAnchor(), vlFreeAnchor);
  prototype->raster = r;
  prototype->imagePoint = {5, 6, 0, 1};
  prototype->modelPoint = {7, 8, 0, 1};
  Anchor *anchor = vlCopyAnchor(prototype);  // the raster's list frees it
  EXPECT_EQ(anchor->raster, r);
  EXPECT_EQ(anchor->imagePoint.y, 6);
  EXPECT_EQ(anchor->modelPoint.x, 7);
  anchor->group = group;
  expectMembership(
      anchor, [anchor] { vlLinkAnchor(anchor); }, [anchor] { vlUnlinkAnchor(anchor); },
      {group->records, r->anchors});
  vlLinkAnchor(anchor);
  expectSound();
  // The checker walks the anchors of a linked raster.
  anchor->raster = nullptr;
  // The anchor is still in the raster's list but no longer points back, and the checker must
  // report that with 0. The pointer is restored before anything is unlinked.
  EXPECT_EQ(vlCheckDocument(), 0);
  anchor->raster = r;
  vlUnlinkRaster(r);
  // The raster's list will free the anchor, so it has to leave the group's records first, or the
  // group would keep a pointer to freed memory.
  mmRemoveItem(group->records, anchor);
}

}  // namespace
