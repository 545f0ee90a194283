// The native model file: the layout of a fresh document, the byte-identical
// round trip of a document holding every record kind, every one of the 28
// versions, merging, damaged files that must leave the document as it was,
// and saving through a temporary file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/assignment.h"
#include "model/dependency.h"
#include "model/resource.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/light.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/view.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The caller picks T and nothing checks it against what the list holds. A place past the end is
// expected to give null: EveryVersionOpens asks for rule 1 in documents that have only rule 0.
template <class T>
T *nth(const List *list, uint32_t i) {
  return static_cast<T *>(mmNthItem(list, i));
}

// The argument is a place in vlFileVersionNumber, 0 to 27, not a version number such as 4.29.
// EXPECT is used because an ASSERT cannot return from a function with a result, so a failed
// encoding still hands back whatever bytes it has.
Bytes encode(int entry = vlNewestFileVersion) {
  Bytes b;
  EXPECT_EQ(vlEncodeDocument(&b, entry), 1);
  return b;
}

// Reads little-endian, from any offset, aligned or not; at + 3 must lie inside b. The top byte is
// widened to unsigned before the shift because a byte of 0x80 or more would not fit a signed int.
// Four bytes of 0xff give -1.
int32_t intAt(const Bytes &b, size_t at) {
  uint32_t u = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  return static_cast<int32_t>(u);
}

// Gives each test a fresh document, a folder of its own and the builders below. The builders work
// on the global document vlVelor, so a test that reads or re-initialises must fetch its record
// pointers again.
class NativeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests count the statuses and progress steps on the bridge, so those of an earlier test must
    // be gone.
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's folder.
    folder = fs::temp_directory_path() / ("kv_native_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override {
    vlDestroyDocument();
    fs::remove_all(folder);
    // The language is a global outside the document, so destroying the document does not undo the
    // 3 that buildEverything sets.
    vlDefaultLanguage = 1;
  }

  // Only forms the name; no file or folder is created, which lets tests name targets that do not
  // exist.
  std::wstring path(const char *name) { return (folder / name).wstring(); }

  // Binary mode keeps the bytes as stored. A file that cannot be opened comes back as an empty
  // vector, not as an error.
  static Bytes readFile(const std::wstring &p) {
    std::ifstream in(fs::path(p), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The stream closes when the function returns, so the bytes are written out before the caller
  // opens the file.
  static void writeFile(const std::wstring &p, const Bytes &b) {
    std::ofstream out(fs::path(p), std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  // The fault text is added to the report only when the check fails. The failure is not fatal, so
  // the checks after it still run.
  void expectSound() { EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault(); }

  // ---- A document with every record kind and list ----
  Document *d() { return vlVelor; }

  // The values are chosen to be told from defaults: an alpha of 0.3 comes back as 0.8 from
  // versions that do not store it, which EveryVersionOpens looks for.
  Material *material(const char *name, double colour) {
    Material *m = vlNewMaterial();
    std::snprintf(m->name, sizeof m->name, "%s", name);
    m->colour = colour;
    m->texture = 2;
    m->scale = 0.5;
    m->alpha = 0.3;
    mmAppendItem(d()->materials, m);
    return m;
  }
  // A layer stands in two lists, its composite's layers and its material's users, and both must be
  // filled or the two sides disagree. Layers keep the order given, and the merge test looks them
  // up by that order.
  Composite *composite(const char *name, std::initializer_list<std::pair<Material *, double>> layers) {
    Composite *c = vlNewComposite();
    std::snprintf(c->name, sizeof c->name, "%s", name);
    for (auto [m, t] : layers) {
      Layer *l = vlNewLayer();
      l->composite = c;
      l->material = m;
      l->thickness = t;
      mmAppendItem(c->layers, l);
      mmAppendItem(m->users, l);
    }
    mmAppendItem(d()->composites, c);
    return c;
  }
  // The values follow the order of the group's field names, so {"south wall", "", "plaster"}
  // leaves Procedure empty. Clearing first makes the list hold just these values. Callers do this
  // before they link the record.
  static void attributes(ObjectHeader *e, Group *g, std::initializer_list<const char *> values) {
    e->group = g;
    mmClearList(e->attributes);
    for (const char *v : values) vlAppendAttribute(e, v);
  }

  // Every record kind; `storeys` 2 adds a floor of the same elements above.
  void buildEverything(int storeys = 2) {
    // Records are made in the order of their references: materials before composites, and the
    // group and tasks before the elements that point at them.
    Document *doc = d();
    vlRenameUser(doc, nth<User>(doc->users, 0), "amina");
    nth<User>(doc->users, 0)->origin = {1, 2, 0, 1};
    User *guest = vlNewUser();
    std::snprintf(guest->name, sizeof guest->name, "%s", "guest");  // not yet the document's
    vlAppendUser(doc, guest);

    // The two bytes after "glass " are one accented letter in UTF-8, so the round trip also covers
    // a name that is not plain ASCII. A fresh document already has one material, so brick is
    // number 1 and glass number 2.
    Material *brick = material("brick", 40), *glass = material("glass \xC3\xA9", 120);
    // One composite is there from the start, so wall, frame and glazing become numbers 1, 2 and 3.
    // The tests look them up by these numbers, so a new composite belongs after them.
    Composite *wallC = composite("wall", {{brick, 0.2}, {nth<Material>(doc->materials, 0), 0.05}});
    Composite *frameC = composite("frame", {{brick, 0.08}});
    Composite *glassC = composite("glazing", {{glass, 0.02}});

    Group *g = vlNewGroup();
    std::snprintf(g->name, sizeof g->name, "%s", "rooms");
    // Hidden on purpose: versions before 4.7214 do not store this, and their groups come back
    // visible.
    g->visible = 0;
    for (const char *f : {"Name", "Procedure", "Finish"}) {
      // The list keeps the pointer it is given, so each name needs its own block with room for the
      // closing zero: "Name" takes 5 bytes.
      char *copy = static_cast<char *>(mmAllocate(strlen(f) + 1));
      std::strcpy(copy, f);
      mmAppendItem(g->fieldNames, copy);
    }
    std::snprintf(g->text, sizeof g->text, "%s", "notes of the group");
    mmAppendItem(doc->groups, g);

    Concept *c = vlNewConcept();
    std::snprintf(c->name, sizeof c->name, "%s", "temperature");
    c->type = 1;
    c->spare = 7;
    mmAppendItem(doc->concepts, c);
    Rule *r = vlNewRule();
    std::snprintf(r->name, sizeof r->name, "%s", "if hot");
    mmAppendItem(doc->rules, r);
    // Side 0 is the rule's premise and side 1 its conclusion. Both are about the same concept,
    // which therefore ends with two facts, while only the premise is put in the working memory.
    for (int side = 0; side < 2; side++) {
      Fact *f = vlNewFact();
      f->concept_ = c;
      f->operator_ = 2;
      f->flags = side == 0 ? 2 | vlFactInWorkingMemory : 4;
      std::snprintf(f->value, sizeof f->value, "%s", side == 0 ? "30" : "shade");
      (side == 0 ? f->premiseOf : f->conclusionOf) = r;
      // The concept, the flags and the rule are set before this call, since linking is what enters
      // the fact in their lists.
      vlLinkFact(f);
    }

    // The root task is number 0, so t1 becomes 1 and t2 becomes 2, the numbers the tests use. Each
    // parent is linked before its child.
    Task *root = nth<Task>(doc->tasks, 0);
    Task *t1 = vlCopyTask(doc->prototypes.task);
    t1->parent = root;
    t1->start = {2, 0, 0, 1};
    t1->end = {9, 0, 0, 1};
    t1->completion = 40;
    // The empty middle value must survive as a value of its own; if it were dropped, "x" would
    // move to the wrong field.
    attributes(t1, g, {"walls", "", "x"});
    vlLinkTask(t1);
    Task *t2 = vlCopyTask(doc->prototypes.task);
    t2->parent = t1;
    t2->weight = 3;
    vlLinkTask(t2);
    Dependency *dep = vlCopyDependency(doc->prototypes.dependency);
    dep->predecessor = t1;
    dep->successor = t2;
    dep->kind = 1;
    vlLinkDependency(dep);

    Space *s2 = vlCopySpace(doc->prototypes.space);
    std::snprintf(s2->name, sizeof s2->name, "%s", "kitchen");
    s2->area = 12;
    s2->height = 2.7;
    s2->task = t1;
    // One relation, for the one space that stands before this one. The merge test checks the same
    // rule, where the last space has a relation for each of the others.
    vlAppendSpaceRelation(s2, 2);
    vlLinkSpace(s2);

    Resource *res = vlNewResource();
    std::snprintf(res->name, sizeof res->name, "%s", "mason");
    res->unit = 1;
    res->rates[2] = 15;
    Assignment *a = vlNewAssignment();
    a->resource = res;
    a->task = t2;
    a->quantity = 3;
    // An assignment has no link call here, so it is entered by hand on both sides, in the
    // resource's list and in the task's.
    mmAppendItem(res->assignments, a);
    mmAppendItem(t2->assignments, a);
    mmAppendItem(doc->resources, res);

    Camera *cam = vlCopyCamera(doc->prototypes.camera);
    Vector viewer{3, 4, 5, 1}, target{0, 0, 1, 1};
    vlPlaceCamera(cam, &viewer, &target);
    vlLinkCamera(cam);
    Elevation *el = vlCopyElevation(doc->prototypes.elevation);
    el->start = {0, 5, 0, 1};
    vlLinkElevation(el);
    Light *light = vlCopyLight(doc->prototypes.light);
    light->colour = 44;
    vlLinkLight(light);

    View *view = vlCopyView(doc->prototypes.view);
    view->width = 40;
    view->height = 30;
    view->matrix.m[0][3] = 2;
    vlLinkView(view);

    Floor *ground = nth<Floor>(doc->floors, 0);
    // The upper floor is linked even when storeys is 1; it then stays empty, because the loop
    // below stops before filling it.
    Floor *upper = vlCopyFloor(doc->prototypes.floor);
    upper->level = 3;
    attributes(upper, g, {"upper", "", ""});
    vlLinkFloor(upper);

    for (Floor *f : {ground, upper}) {
      if (f == upper && storeys < 2) break;
      Wall *w = vlCopyWall(doc->prototypes.wall);
      w->floor = f;
      w->composite = wallC;
      w->task = t1;
      w->height = 2.8;
      w->inclination = 5;
      Vector a0{0, 0, 0, 1}, b0{6, 0, 0, 1};
      // The wall gets its floor, composite, task, place and attributes before it is linked, and
      // its opening is linked only after it, as the opening points at the wall.
      vlPlaceWall(w, &a0, &b0);
      attributes(w, g, {"south wall", "", "plaster"});
      vlLinkWall(w);
      Opening *o = vlCopyOpening(doc->prototypes.opening);
      o->wall = w;
      o->start = 1;
      o->end = 2.2;
      o->style = 2;
      o->hinge = 1;
      o->angle = 30;
      o->frameComposite = frameC;
      o->glazingComposite = glassC;
      o->task = t2;
      vlLinkOpening(o);
      // Joining comes after linking. This wall has no neighbour yet; the second one starts at b0,
      // where this one ends, so joining that one is what gives the two a common corner.
      vlJoinWall(w);
      Wall *w2 = vlCopyWall(doc->prototypes.wall);
      w2->floor = f;
      w2->composite = wallC;
      Vector c0{6, 4, 0, 1};
      vlPlaceWall(w2, &b0, &c0);
      vlLinkWall(w2);
      vlJoinWall(w2);

      Beam *bm = vlCopyBeam(doc->prototypes.beam);
      bm->floor = f;
      bm->composite = wallC;
      bm->height = 0.45;
      // The beam ends at (6, 4), the point where the second wall ends too.
      Vector p{0, 4, 0, 1}, q{6, 4, 0, 1};
      vlPlaceBeam(bm, &p, &q);
      vlLinkBeam(bm);
      vlConnectBeam(bm);
      Column *col = vlCopyColumn(doc->prototypes.column);
      col->floor = f;
      col->composite = wallC;
      col->position = {1, 1, 0, 1};
      col->angle = 15;
      col->length = 0.4;
      vlLinkColumn(col);
      Dimension *dim = vlCopyDimension(doc->prototypes.dimension);
      dim->floor = f;
      vlPlaceDimension(dim, &p, &q, 0.7);
      vlLinkDimension(dim);

      Slab *sl = vlCopySlab(doc->prototypes.slab);
      sl->floor = f;
      sl->composite = wallC;
      sl->height = 0.1;
      sl->stipple = 3;
      sl->smoothing = 2;
      // A 6 by 4 rectangle with a triangle inside it, both counter-clockwise. The reader turns
      // clockwise outlines round, so an outline given clockwise here would break the
      // byte-identical round trip.
      for (auto outline : {std::vector<Vector>{{0, 0, 0, 1}, {6, 0, 0, 1}, {6, 4, 0, 1}, {0, 4, 0, 1}},
                           std::vector<Vector>{{1, 1, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}}}) {
        Polyline *pl = kwNewPolyline();
        pl->open = 0;
        for (const Vector &v : outline) kwAppendPolylinePoint(pl, &v);
        mmAppendItem(sl->region->polylines, pl);
      }
      vlLinkSlab(sl);

      Path *pa = vlCopyPath(doc->prototypes.path);
      pa->floor = f;
      pa->task = t2;
      pa->colour = 33;
      // One third has no exact binary value, so this coordinate shows whether points pass through
      // single precision.
      for (Vector v : {Vector{0, 0, 0, 1}, Vector{1.0 / 3, 5, 0, 1}}) kwAppendPolylinePoint(pa->polyline, &v);
      vlLinkPath(pa);

      Raster *ra = vlCopyRaster(doc->prototypes.raster);
      ra->floor = f;
      std::snprintf(ra->fileName, sizeof ra->fileName, "%s", "plan.png");
      ra->width = 2;
      ra->height = 2;
      // The raster is linked before its anchors, since each anchor is entered through its raster
      // pointer.
      vlLinkRaster(ra);
      for (int k = 0; k < 2; k++) {
        Anchor *an = vlCopyAnchor(doc->prototypes.anchor);
        an->raster = ra;
        an->imagePoint = {double(k), 1, 0, 1};
        an->modelPoint = {5, double(k), 0, 1};
        vlLinkAnchor(an);
      }

      Sign *sg = vlCopySign(doc->prototypes.sign);
      sg->floor = f;
      sg->position = {2, 2, 0.5, 1};
      sg->style = 4;
      vlLinkSign(sg);
      Text *tx = vlCopyText(doc->prototypes.text);
      tx->floor = f;
      std::snprintf(tx->string, sizeof tx->string, "%s", "Salle \xC3\xA0 manger");
      tx->angle = 90;
      vlLinkText(tx);
    }
    // These two settings are globals that the file also stores. The tests change them after saving
    // and expect 3 and 3 back.
    vlDefaultPresentationFormat = 3;
    vlDefaultLanguage = 3;
    std::snprintf(doc->scriptText, vlScriptTextSize, "%s", "(define (model) (box 1 1 1))");
    doc->snapStep = {0.5, 0.5, 0, 1};
    // Checks the builder itself, so that a later fault can be put down to writing or reading.
    expectSound();
  }

  fs::path folder;
};

TEST_F(NativeFileTest, FreshDocumentWritesItsCountsAndNoRootParent) {
  Bytes b = encode();
  // Guards the reads below: 32 header bytes and sixteen counts of 4 bytes, 96 in all, with
  // something after them.
  ASSERT_GT(b.size(), 32u + 64u);
  EXPECT_EQ(std::memcmp(b.data(), "acf0ba037b4f4511f290e57535d82fda", 32), 0);
  const int32_t expected[16] = {1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0};
  // Count i lies at 32 + 4 * i, so the first is at 32 and the last at 92.
  for (int i = 0; i < 16; i++) EXPECT_EQ(intAt(b, 32 + 4 * i), expected[i]) << "count " << i;
  // The file ends with exactly 32 closing bytes after the script string.
  const size_t script = strlen(vlVelor->scriptText);
  // A string is stored as its length and then its bytes, with no closing zero. The length
  // therefore lies 4 bytes before the text, counted back from the end of the file.
  EXPECT_EQ(intAt(b, b.size() - 32 - script - 4), static_cast<int32_t>(script));
}

TEST_F(NativeFileTest, SaveOpenSaveGivesIdenticalBytes) {
  buildEverything();
  const std::wstring first = path("first.vlf"), second = path("second.vlf");
  // Clears what building reported, so the progress compared below is that of the save alone.
  bridge().reset();
  ASSERT_EQ(vlWriteDocument(first.c_str()), 1);
  // The gauge rises per floor from 0 and comes back to 0.
  EXPECT_EQ(bridge().progress, (std::vector<int>{0, 50, 0}));
  // The save records the last done transaction, and the document counts as unmodified while that
  // mark still matches.
  EXPECT_EQ(vlVelor->savedTransaction, vlLastDoneTransaction());
  EXPECT_EQ(vlDocumentModified(), 0);
  EXPECT_EQ(std::wstring(vlVelor->fileName), first);
  // Moved away from the saved 3 and 3, so that only the read can bring them back.
  vlDefaultLanguage = 2;
  vlDefaultPresentationFormat = 0;
  // A fresh document in between makes sure that what is found later came from the file and did not
  // stay in memory.
  ASSERT_EQ(vlInitDocument(), 1);
  bridge().reset();
  ASSERT_EQ(vlReadDocument(first.c_str(), 0), 1);
  EXPECT_EQ(bridge().progress, (std::vector<int>{0, 50, 0}));
  expectSound();
  EXPECT_EQ(vlDefaultLanguage, 3);
  EXPECT_EQ(vlDefaultPresentationFormat, 3);
  EXPECT_EQ(std::wstring(vlVelor->fileName), first);
  ASSERT_EQ(vlWriteDocument(second.c_str()), 1);
  Bytes a = readFile(first), b = readFile(second);
  // Sizes first, as a fatal check. The contents are then compared as a plain truth value, which
  // keeps a failure from printing both files whole.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);

  // What came back.
  Document *doc = vlVelor;
  EXPECT_EQ(doc->floors->count, 2u);
  // Opening makes the last floor current, here number 1 of two.
  EXPECT_EQ(doc->currentFloor, nth<Floor>(doc->floors, 1));
  Floor *upper = nth<Floor>(doc->floors, 1);
  ASSERT_EQ(upper->walls->count, 2u);
  Wall *w = nth<Wall>(upper->walls, 0);
  ASSERT_EQ(w->openings->count, 1u);
  Opening *o = nth<Opening>(w->openings, 0);
  EXPECT_EQ(o->wall, w);
  EXPECT_EQ(o->style, 2);
  EXPECT_EQ(o->glazingComposite, nth<Composite>(doc->composites, 3));
  EXPECT_EQ(o->task, nth<Task>(doc->tasks, 2));
  EXPECT_STREQ(static_cast<char *>(w->attributes->last->item), "plaster");
  EXPECT_EQ(w->attributes->count, 3u);
  EXPECT_NE(w->endJunction, nullptr);  // joined again
  EXPECT_EQ(nth<Raster>(upper->rasters, 0)->anchors->count, 2u);
  Path *pa = nth<Path>(upper->paths, 0);
  // The file's reference runs from path to task; the reader must also have entered the path in the
  // task's own list.
  EXPECT_GE(mmIndexOf(nth<Task>(doc->tasks, 2)->elements, pa), 0);
  // Points are single precision.
  EXPECT_EQ(static_cast<Coordinate *>(pa->polyline->coordinates->last->item)->position.x,
            static_cast<double>(1.0f / 3));
  Group *g = nth<Group>(doc->groups, 1);
  EXPECT_EQ(g->visible, 0);
  EXPECT_EQ(g->fieldNames->count, 3u);
  EXPECT_STREQ(doc->scriptText, "(define (model) (box 1 1 1))");
  // Number 1, because a fresh document already has a rule and a concept at number 0.
  EXPECT_EQ(nth<Rule>(doc->rules, 1)->premises->count, 1u);
  EXPECT_EQ(nth<Concept>(doc->concepts, 1)->facts->count, 2u);
  // The premise in the working memory is there once, as the rule's own fact.
  ASSERT_EQ(doc->workingMemory->count, 1u);
  EXPECT_EQ(doc->workingMemory->first->item, nth<Rule>(doc->rules, 1)->premises->first->item);
}

// A model read from a file has the index of every long list an element is
// searched in when it leaves (its floor's, group's, task's and composite's)
// before anything searches them, so the first deletion after opening walks
// none of them; a wall taken out and put back leaves every search as a walk
// finds it.
TEST_F(NativeFileTest, AReadModelsLongListsAreIndexedBeforeTheFirstDeletion) {
  buildEverything(1);
  Floor *ground = nth<Floor>(d()->floors, 0);
  const Wall *like = nth<Wall>(ground->walls, 0);  // in a group, a task and a composite
  // With the builder's two walls the floor holds 102. The new ones are parallel, at y from 10 to
  // 109, so they meet neither each other nor the builder's walls, which stay within y 0 to 4.
  for (int i = 0; i < 100; i++) {
    Wall *w = vlCopyWall(d()->prototypes.wall);
    w->floor = ground;
    w->group = like->group;
    w->task = like->task;
    w->composite = like->composite;
    Vector a{0, 10.0 + i, 0, 1}, b{5, 10.0 + i, 0, 1};
    vlPlaceWall(w, &a, &b);
    ASSERT_EQ(vlLinkWall(w), 1);
  }
  const std::wstring file = path("long.vlf");
  ASSERT_EQ(vlWriteDocument(file.c_str()), 1);
  ASSERT_EQ(vlInitDocument(), 1);
  ASSERT_EQ(vlReadDocument(file.c_str(), 0), 1);

  ground = nth<Floor>(d()->floors, 0);
  // Number 50 lies well inside the list, so its move to the end after relinking can be seen. It is
  // one of the added walls, which carry a group, a task and a composite.
  Wall *middle = nth<Wall>(ground->walls, 50);
  ASSERT_NE(middle->group, nullptr);
  ASSERT_NE(middle->task, nullptr);
  ASSERT_NE(middle->composite, nullptr);
  const struct {
    const char *name;
    List *list;
  } lists[] = {{"floor's walls", ground->walls},
               {"group's records", middle->group->records},
               {"task's elements", middle->task->elements},
               {"composite's users", middle->composite->users}};
  for (const auto &l : lists) {
    SCOPED_TRACE(l.name);
    // Shows that the list is long enough to need an index, so the next check means something.
    EXPECT_GE(l.list->count, mmIndexFrom);
    EXPECT_NE(l.list->index, nullptr);
  }
  // Unlinking takes the wall out of the four lists and linking appends it again, which is why it
  // must be the last item of each.
  vlUnlinkWall(middle);
  ASSERT_EQ(vlLinkWall(middle), 1);
  for (const auto &l : lists) {
    SCOPED_TRACE(l.name);
    EXPECT_NE(l.list->index, nullptr);
    EXPECT_EQ(l.list->last->item, middle);
    // The search must return the very node being visited. An index entry left from before the
    // unlinking would lead to another one. The fatal check stops at the first mismatch.
    for (ListNode *node = l.list->first; node; node = node->next) ASSERT_EQ(mmFindNode(l.list, node->item), node);
  }
  expectSound();
}

// French writes a decimal comma, so a number that passed through locale-dependent text would
// change the bytes or fail to read back.
TEST_F(NativeFileTest, NumbersDoNotDependOnTheLocale) {
  buildEverything();
  Bytes c = encode();
  // The string setlocale returns may be overwritten by the next call, so it is copied.
  const std::string saved = setlocale(LC_ALL, nullptr);
  // A failed setlocale returns null and leaves the locale as it was, so skipping here has nothing
  // to restore.
  if (!setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
  Bytes fr = encode();
  ASSERT_EQ(vlReadDocumentBytes(fr.data(), fr.size(), 0), 1);
  Bytes again = encode();
  setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(c == fr);
  EXPECT_TRUE(fr == again);
}

// Every version: the layout of each entry reads back to the same bytes, and
// what older versions lack takes its default.
TEST_F(NativeFileTest, EveryVersionOpens) {
  for (int entry = 0; entry < vlFileVersionCount; entry++) {
    const double v = vlFileVersionNumber[entry];
    SCOPED_TRACE(testing::Message() << "version " << v);
    // Each turn starts from a new document and builds it again, because reading an old version has
    // replaced the last one and lost what that version cannot hold.
    ASSERT_EQ(vlInitDocument(), 1);
    buildEverything();
    Bytes file = encode(entry);
    ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
    expectSound();
    Document *doc = vlVelor;
    // Written back in the same version, not the newest, since only the same layout can give the
    // same bytes.
    EXPECT_TRUE(encode(entry) == file);
    Floor *upper = nth<Floor>(doc->floors, doc->floors->count - 1);
    // In the checks from here on, the number compared with v is the first version that stores the
    // item. Below it the list is empty or the field has its default.
    EXPECT_EQ(upper->beams->count, v >= 4.29 ? 1u : 0u);
    EXPECT_EQ(upper->texts->count, v >= 4.51 ? 1u : 0u);
    EXPECT_EQ(doc->views->count, v >= 4.22 ? 1u : 0u);
    // The smaller count is 1 and not 0, as the document still has its own first concept; the same
    // goes for the spaces.
    EXPECT_EQ(doc->concepts->count, v >= 4.33 ? 2u : 1u);
    EXPECT_EQ(doc->spaces->count, v >= 4.72 ? 2u : 1u);
    // Older versions bring no second rule, so the lookup gives null and is tested before its
    // premises are counted.
    EXPECT_EQ(nth<Rule>(doc->rules, 1) ? nth<Rule>(doc->rules, 1)->premises->count : 0u,
              v >= 4.33 ? 1u : 0u);
    EXPECT_EQ(nth<Group>(doc->groups, 1)->visible, v >= 4.7214 ? 0 : 1);
    EXPECT_EQ(nth<Material>(doc->materials, 1)->alpha, v >= 4.7215 ? 0.3 : 0.8);
    EXPECT_EQ(nth<Slab>(upper->slabs, 0)->stipple, v >= 4.7211 ? 3 : 0);
    Column *col = nth<Column>(upper->columns, 0);
    EXPECT_EQ(col->composite, v >= 4.3 ? nth<Composite>(doc->composites, 1) : nullptr);
    EXPECT_EQ(col->angle, v >= 4.58 ? 15 : 0);
    Opening *o = nth<Opening>(nth<Wall>(upper->walls, 0)->openings, 0);
    EXPECT_EQ(o->hinge, v >= 4.34 ? 1 : 0);
    EXPECT_EQ(o->frameComposite, v >= 4.25 ? nth<Composite>(doc->composites, 2) : nullptr);
    Raster *ra = nth<Raster>(upper->rasters, 0);
    EXPECT_STREQ(ra->fileName, v >= 4.36 ? "plan.png" : "");
    EXPECT_EQ(ra->width, 2);
  }
}

// The bytes are put together here without the writer, so a mistake that writer and reader share,
// which a round trip cannot show, would be found.
TEST_F(NativeFileTest, OldestVersionByHand) {
  // A version 2.4 file of one user, one material, no composites, groups,
  // tasks or records, with the three skipped matrices, the old settings order
  // and no language, no closing bytes.
  std::vector<unsigned char> b;
  // Numbers go in as they lie in memory, so the file comes out right on a little-endian machine.
  auto raw = [&](const void *p, size_t n) {
    b.insert(b.end(), static_cast<const unsigned char *>(p), static_cast<const unsigned char *>(p) + n);
  };
  auto i32 = [&](int32_t v) { raw(&v, 4); };
  auto f64 = [&](double v) { raw(&v, 8); };
  auto f32 = [&](float v) { raw(&v, 4); };
  raw("b14a7b8059d9c055954c92674ce60032", 32);
  // Twelve counts, where the newest layout has sixteen.
  for (int32_t n : {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) i32(n);  // ... floors 1, no views
  // The value 9 would stand out if the reader used these matrices; the plan transform is compared
  // with its earlier value below.
  for (int i = 0; i < 3 * 16; i++) f64(9);                      // skipped matrices
  // A quarter is exact in single precision, so the check against 0.25 needs no tolerance.
  for (int i = 0; i < 9; i++) f32(0.25f);                        // snap, grid, date
  i32(4), raw("root", 4), f32(1), f32(2), f32(3);                // the user
  i32(3), raw("mud", 3);
  // The values 0 to 5 give each field its own number, so a shift of one place would show; the
  // hatch is last and must read 5.
  for (int i = 0; i < 6; i++) f64(i);                            // density .. hatch
  f64(0), f64(1), f64(1), i32(-1), i32(0);                       // floor and its tail
  i32(1);                                                        // one column
  f32(4), f32(5), f32(0), f64(0), f64(2.5), i32(-1), i32(-1), i32(0);
  for (int32_t n : {0, 0, 0, 0, 0, 0}) i32(n);                   // dimensions .. signs
  f64(1), f64(2), f64(3);                                        // solar place
  for (int32_t n : {2001, 6, 21, 12, 0, 0, 3}) i32(n);           // date, wind
  f64(-5), f64(20), f64(100);
  // Five different values, of which the first and last are checked: 10 for the generation size and
  // 50 for the mutation probability.
  for (int32_t n : {10, 20, 30, 40, 50}) i32(n);                 // optimiser first
  for (int i = 0; i < 120; i++) f64(i);
  i32(2), raw("()", 2);                                          // script
  // Taken before the read, to show that the three matrices in the file do not reach the document.
  const Matrix plan = vlVelor->viewTransforms[vlPlanTransform][0];
  ASSERT_EQ(vlReadDocumentBytes(b.data(), b.size(), 0), 1);
  expectSound();
  Document *doc = vlVelor;
  EXPECT_EQ(std::memcmp(&doc->viewTransforms[vlPlanTransform][0], &plan, sizeof plan), 0);
  EXPECT_EQ(doc->snapStep.x, 0.25);
  EXPECT_STREQ(nth<User>(doc->users, 0)->name, "root");
  EXPECT_STREQ(nth<Material>(doc->materials, 0)->name, "mud");
  EXPECT_EQ(nth<Material>(doc->materials, 0)->hatch, 5);
  Floor *f = nth<Floor>(doc->floors, 0);
  ASSERT_EQ(f->columns->count, 1u);
  EXPECT_EQ(nth<Column>(f->columns, 0)->height, 2.5);
  EXPECT_EQ(nth<Column>(f->columns, 0)->length, 0.2);  // no length before 4.218
  EXPECT_EQ(vlDefaultGenerationSize, 10);
  EXPECT_EQ(vlDefaultMutationProbability, 50);
  // The 120 values are stored row by row, twelve to a row: 9 * 12 + 11 = 119, the last one
  // written.
  EXPECT_EQ(vlDefaultMeteo[9][11], 119);
  EXPECT_EQ(vlDefaultSolar.year, 2001);
  EXPECT_STREQ(doc->scriptText, "()");
}

TEST_F(NativeFileTest, MergeAppendsAndShiftsReferences) {
  // The file: two materials and a composite of both; a task under its root
  // and a wall of that task.
  Document *doc = vlVelor;
  material("a", 10);
  Composite *c = composite("ab", {{nth<Material>(doc->materials, 0), 0.1},
                                  {nth<Material>(doc->materials, 1), 0.2}});
  Task *t = vlCopyTask(doc->prototypes.task);
  t->parent = nth<Task>(doc->tasks, 0);
  vlLinkTask(t);
  Wall *w = vlCopyWall(doc->prototypes.wall);
  w->floor = nth<Floor>(doc->floors, 0);
  w->composite = c;
  w->task = t;
  Vector a{0, 0, 0, 1}, b{3, 0, 0, 1};
  vlPlaceWall(w, &a, &b);
  vlLinkWall(w);
  vlRenameUser(doc, nth<User>(doc->users, 0), "from file");
  Space *space = nth<Space>(doc->spaces, 0);
  // The space is taken out of the task's list while its pointer still names that task; clearing
  // the pointer first would leave an entry nobody could trace.
  if (space->task) mmRemoveItem(space->task->elements, space);
  space->task = nullptr;
  Bytes file = encode();

  // The document: three materials, its own script and view.
  ASSERT_EQ(vlInitDocument(), 1);
  material("x", 1);
  material("y", 2);
  std::snprintf(doc->scriptText, vlScriptTextSize, "%s", "(mine)");
  doc->snapStep = {0.125, 0.125, 0, 1};
  doc->viewTransforms[vlPlanTransform][0].m[3][0] = 42;
  // Taken before the merge, this count is also the number the first appended task will get.
  const uint32_t tasks = doc->tasks->count;
  ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 1), 1);
  expectSound();
  ASSERT_EQ(doc->materials->count, 5u);
  Composite *merged = nth<Composite>(doc->composites, doc->composites->count - 1);
  EXPECT_STREQ(merged->name, "ab");
  // The document has three materials, so the file's numbers 0 and 1 move up by 3 and become 3 and
  // 4.
  EXPECT_EQ(nth<Layer>(merged->layers, 0)->material, nth<Material>(doc->materials, 3));
  EXPECT_EQ(nth<Layer>(merged->layers, 1)->material, nth<Material>(doc->materials, 4));
  EXPECT_STREQ(doc->scriptText, "(mine)");
  EXPECT_EQ(doc->snapStep.x, 0.125);
  EXPECT_EQ(doc->viewTransforms[vlPlanTransform][0].m[3][0], 42);
  // Unlike the script, the snap step and the view, the first user's name is taken from the file
  // even in a merge.
  EXPECT_STREQ(nth<User>(doc->users, 0)->name, "from file");
  // The file's root goes under the document's root; the wall's task shifts.
  ASSERT_EQ(doc->tasks->count, tasks + 2);
  Task *fileRoot = nth<Task>(doc->tasks, tasks);
  EXPECT_EQ(fileRoot->parent, nth<Task>(doc->tasks, 0));
  Floor *last = nth<Floor>(doc->floors, doc->floors->count - 1);
  ASSERT_EQ(last->walls->count, 1u);
  Wall *mw = nth<Wall>(last->walls, 0);
  EXPECT_EQ(mw->task->parent, fileRoot);
  EXPECT_EQ(mw->composite, merged);
  // An absent reference stays absent: the file's space has no task. Its
  // criteria row reaches the document's own spaces as unknown relations.
  Space *mergedSpace = nth<Space>(doc->spaces, doc->spaces->count - 1);
  EXPECT_EQ(mergedSpace->task, nullptr);
  EXPECT_EQ(mergedSpace->relations->count, doc->spaces->count - 1);
}

TEST_F(NativeFileTest, ClockwiseOutlinesComeBackCounterClockwise) {
  Floor *f = nth<Floor>(vlVelor->floors, 0);
  Slab *sl = vlCopySlab(vlVelor->prototypes.slab);
  sl->floor = f;
  Polyline *pl = kwNewPolyline();
  pl->open = 0;
  // The points go up and then right, which is clockwise: a triangle of signed area -0.5.
  for (Vector v : {Vector{0, 0, 0, 1}, Vector{0, 1, 0, 1}, Vector{1, 1, 0, 1}}) kwAppendPolylinePoint(pl, &v);
  mmAppendItem(sl->region->polylines, pl);
  vlLinkSlab(sl);
  // Confirms that the outline is still clockwise when it is encoded; otherwise the final check
  // would prove nothing.
  EXPECT_LT(kwPolygonArea(pl), 0);
  Bytes file = encode();
  ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
  Slab *back = nth<Slab>(nth<Floor>(vlVelor->floors, 0)->slabs, 0);
  EXPECT_GT(kwPolygonArea(nth<Polyline>(back->region->polylines, 0)), 0);
}

// Damaged files: text 17, the document and the settings as they were.
TEST_F(NativeFileTest, DamagedFilesLeaveTheDocumentAlone) {
  buildEverything();
  const Bytes good = encode();
  // The good file holds language 3 and the document now has 2, so a read that sets the language
  // before it fails would be noticed.
  vlDefaultLanguage = 2;
  const Bytes before = encode();
  const int32_t format = vlDefaultPresentationFormat;
  const double meteo = vlDefaultMeteo[0][0];

  // Finds the last 4-byte place of a value (settings and language are at the end).
  auto lastInt = [&](const Bytes &b, int32_t value, size_t from) {
    for (size_t at = b.size() - 4; at >= from; at--)
      if (intAt(b, at) == value) return at;
    return size_t(0);
  };
  // Damages a copy, so each case differs from the good file in one 4-byte place.
  auto with = [&](size_t at, int32_t value) {
    Bytes b = good;
    std::memcpy(&b[at], &value, 4);
    return b;
  };
  const size_t script = strlen(vlVelor->scriptText);
  // Counted back from the end: 32 closing bytes, the 28 of the script, 4 for its length and 8
  // more, 72 in all. The script's length is therefore at languageAt + 8.
  const size_t languageAt = good.size() - 32 - 4 - script - 8;
  // Fails at once if the layout at the end of the file changes, before the cases damage the wrong
  // bytes.
  ASSERT_EQ(intAt(good, languageAt), 3);
  struct Case {
    const char *what;
    Bytes file;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"unknown header", with(0, 0x41414141)},
      {"absurd user count", with(32, 0x7fffffff)},
      {"negative count", with(36, -1)},
      {"language 0", with(languageAt, 0)},
      {"language 9", with(languageAt, 9)},
      {"paper format 5", with(lastInt(good, 3, languageAt - 40), 5)},
      {"script longer than the file", with(languageAt + 8, 1 << 30)},
      {"no closing bytes", Bytes(good.begin(), good.end() - 32)},
  };
  // Truncated everywhere, in steps that reach every section.
  for (size_t n = 1; n < good.size(); n += 37) cases.push_back({"truncated", Bytes(good.begin(), good.begin() + n)});
  // The truncated cases cut at 1, 38, 75 and so on. As 37 is not a multiple of 4, the cuts also
  // fall inside numbers and not only between them.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bridge().reset();
    EXPECT_EQ(vlReadDocumentBytes(c.file.data(), c.file.size(), 0), 0);
    // The same bytes are tried as an open and as a merge; each must fail and report once, which
    // makes the two statuses below.
    EXPECT_EQ(vlReadDocumentBytes(c.file.data(), c.file.size(), 1), 0);
    ASSERT_EQ(bridge().statuses.size(), 2u);
    EXPECT_EQ(bridge().statuses[0].text, 17);
    // Encoding the whole document compares its contents in one step, including the settings that
    // the file stores.
    EXPECT_TRUE(encode() == before);
    EXPECT_EQ(vlDefaultLanguage, 2);
    EXPECT_EQ(vlDefaultPresentationFormat, format);
    EXPECT_EQ(vlDefaultMeteo[0][0], meteo);
  }
  expectSound();
}

TEST_F(NativeFileTest, OldRasterPixelsMustMatchTheImageSize) {
  Floor *f = nth<Floor>(vlVelor->floors, 0);
  Raster *ra = vlCopyRaster(vlVelor->prototypes.raster);
  ra->floor = f;
  ra->width = 3;
  ra->height = 2;
  vlLinkRaster(ra);
  Bytes file = encode(0);  // version 2.4: a byte count, the pixels, then the size
  ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
  Raster *back = nth<Raster>(nth<Floor>(vlVelor->floors, 0)->rasters, 0);
  EXPECT_EQ(back->width, 3);
  // Six pixels, so number 5 is the last. The old file keeps three bytes a pixel and no alpha, and
  // the reader fills it in as 255.
  EXPECT_EQ(back->alpha[5], 255);
  // Claim a wider image than the pixels stored.
  const Bytes before = encode();
  size_t widthAt = 0;
  // Looks for the byte count 3 * 2 * 3 = 18 followed, 18 bytes later, by width 3 and height 2. It
  // moves one byte at a time because strings stored earlier can leave the count at any offset.
  for (size_t at = 32; at + 8 <= file.size(); at++)
    if (intAt(file, at) == 18 && intAt(file, at + 4 + 18) == 3 && intAt(file, at + 8 + 18) == 2) widthAt = at + 4 + 18;
  // An offset of 0 means that the pattern was not found, and the change below would then hit the
  // header.
  ASSERT_NE(widthAt, 0u);
  // Four by two pixels would need 24 bytes, but the file still holds 18.
  int32_t wider = 4;
  std::memcpy(&file[widthAt], &wider, 4);
  bridge().reset();
  EXPECT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 0);
  EXPECT_EQ(bridge().statuses.at(0).text, 17);
  EXPECT_TRUE(encode() == before);
}

TEST_F(NativeFileTest, OpenFailuresAndTheFileName) {
  const std::wstring missing = path("missing.vlf");
  EXPECT_EQ(vlReadDocument(missing.c_str(), 0), 0);
  // The checked access throws when no status was reported, which fails the test instead of reading
  // past the end.
  EXPECT_EQ(bridge().statuses.at(0).text, 17);
  const std::wstring junk = path("junk.vlf");
  // A hundred bytes are more than the 96 of header and counts in the newest layout, so the file is
  // not merely too short for them.
  writeFile(junk, Bytes(100, 'x'));
  EXPECT_EQ(vlReadDocument(junk.c_str(), 0), 0);
  // Neither failed open may leave its path behind as the document's file name.
  EXPECT_EQ(std::wstring(vlVelor->fileName), L"");
  // One floor in the file: one floor in the document, current.
  const std::wstring one = path("one.vlf");
  ASSERT_EQ(vlWriteDocument(one.c_str()), 1);
  ASSERT_EQ(vlReadDocument(one.c_str(), 0), 1);
  // Opening replaces the floor the document had; if the file's floor were added to it there would
  // be two.
  EXPECT_EQ(vlVelor->floors->count, 1u);
  EXPECT_EQ(vlVelor->currentFloor, nth<Floor>(vlVelor->floors, 0));
}

TEST_F(NativeFileTest, FailedSaveLeavesNoFileAndNoSavedMark) {
  const std::wstring good = path("kept.vlf");
  // A good save first gives the document a file name and the folder one known file, against which
  // the failures are measured.
  ASSERT_EQ(vlWriteDocument(good.c_str()), 1);
  const Bytes kept = readFile(good);
  struct Case {
    const char *what;
    std::wstring target;
  };
  // The save fails for a different reason each time: the parent folder is missing, the target is
  // itself a folder, or the name has over 300 characters, more than common file systems allow.
  const Case cases[] = {
      {"no such folder", path("none/x.vlf")},
      {"a folder in the way", folder.wstring()},
      {"too long a path", path(std::string(300, 'a').c_str())},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bridge().reset();
    EXPECT_EQ(vlWriteDocument(c.target.c_str()), 0);
    ASSERT_EQ(bridge().statuses.size(), 1u);
    EXPECT_EQ(bridge().statuses[0].text, 26);
    // A failed save must leave the document tied to the last file that was really written.
    EXPECT_EQ(std::wstring(vlVelor->fileName), good);
  }
  // Nothing was left beside the target, and the saved file is untouched.
  size_t files = 0;
  // Only regular files count. A temporary file left by one of the failures would make two.
  for (const auto &entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_TRUE(readFile(good) == kept);
  // Saving over an existing file replaces it whole.
  vlDefaultPresentationFormat = 1;
  ASSERT_EQ(vlWriteDocument(good.c_str()), 1);
  // Compared with a new encoding and not with the earlier bytes, so remains of the old contents
  // would show.
  EXPECT_TRUE(readFile(good) == encode());
}

}  // namespace

namespace {

// Writes the seed corpus of the fuzz target (run by hand with
// --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzCorpus'): a fresh
// document and the full document in a spread of versions.
TEST_F(NativeFileTest, DISABLED_WriteFuzzCorpus) {
  const fs::path corpus = fs::path(KV_TEST_DATA) / ".." / "corpus" / "native_file";
  fs::create_directories(corpus);
  // Written before buildEverything, while the document is still fresh.
  writeFile((corpus / "fresh.vlf").wstring(), encode());
  buildEverything();
  // Places in the version table, from the first to the last of the 28, each written from the same
  // full document.
  for (int entry : {0, 3, 4, 9, 13, 16, 17, 20, 21, 24, 27}) {
    std::string name = "full_entry" + std::to_string(entry) + ".vlf";
    writeFile((corpus / name).wstring(), encode(entry));
  }
}

}  // namespace

namespace {

// Allocations of an open and of a merge made to fail in turn (a spread of
// about a hundred over each read, which takes every kind of record): the read
// reports failure or success, and the document is sound either way (an open
// that ran out of memory leaves a clean new document, a merge the document
// as it was).
TEST_F(NativeFileTest, ReadsSurviveFailedAllocations) {
  buildEverything(1);
  const Bytes file = encode();
  for (int merge : {0, 1}) {
    ASSERT_EQ(vlInitDocument(), 1);
    // One undisturbed read, measured by the allocation counter, tells how many allocations there
    // are to fail. It starts from a new document, as the runs below do, so that the numbers match.
    const uint64_t start = mmAllocationCount();
    ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), merge), 1);
    const uint64_t total = mmAllocationCount() - start;
    // The added 1 keeps the step from being zero for short reads. With 5000 allocations the step
    // is 51, and 99 runs cover the range.
    const uint32_t step = static_cast<uint32_t>(total / 100 + 1);
    int failures = 0;
    for (uint32_t n = 1; n <= total; n += step) {
      SCOPED_TRACE(testing::Message() << (merge ? "merge" : "open") << ", allocation " << n);
      ASSERT_EQ(vlInitDocument(), 1);
      const Bytes before = encode();
      // Armed after the reset and the encoding, so that n counts allocations of the read alone.
      mmFailAllocation(n);
      int result = vlReadDocumentBytes(file.data(), file.size(), merge);
      // Disarmed before the checks, which may allocate themselves.
      mmFailAllocation(0);
      expectSound();
      // A read may still succeed although one allocation failed, so failures are counted and not
      // demanded on each turn.
      failures += !result;
      // Only a merge promises the earlier document back; after a failed open the soundness check
      // above is what applies.
      if (!result && merge) {
        EXPECT_TRUE(encode() == before);
      }
    }
    // Proves that the injected failures reached the read; without one, the loop would have tested
    // nothing.
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
