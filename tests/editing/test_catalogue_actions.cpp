// Construction-catalogue actions: composites, layers and materials, each with
// undo and redo; walls re-placed when their construction changes; refusals
// of removals that would leave an element or a layer pointing at nothing.
#include "model/beam.h"
#include "model/opening.h"
#include "table_actions_fixture.h"

namespace {

// The tests address rows by index and rely on this start: material 0, named "| |", and composite 0
// are already in the document, and set-up adds "Brick" and "Double" as row 1 of each list.
class CatalogueActionsTest : public TableActionsTest {
 protected:
  void SetUp() override {
    TableActionsTest::SetUp();
    // The material goes in before the composite, yet "Double" still takes its layer from material
    // 0, not from the newest one.
    fire(126, 0, 0, "Brick");
    fire(118, 0, 0, "Double");  // current: one layer of the first material
    bridge().statuses.clear();
  }
  Composite *composite(int i) { return nth<Composite>(doc()->composites, i); }
  Material *material(int i) { return nth<Material>(doc()->materials, i); }
  // Looks in the current composite, so the same index means another layer after
  // vlSetCurrentComposite.
  Layer *layer(int i) { return nth<Layer>(doc()->currentComposite->layers, i); }
  // The wall's corners, which follow its construction's thickness.
  // Corners 0 and 3 lie at the start, on the two faces.
  static double width(const Wall *wall) {
    return std::hypot(wall->corners[0].x - wall->corners[3].x, wall->corners[0].y - wall->corners[3].y);
  }
};

TEST_F(CatalogueActionsTest, EachEditUndoesAndRedoes) {
  Wall *wall = drawWall(1, 1, 6, 1);  // built of "Double"
  // The cases run in order and build on each other, since each edit stays applied: the layer cases
  // need the layer inserted before them, and material 1 can be removed only because "layer type"
  // moved its last layer to material 0. With "Stone" there are three materials, so that removal
  // leaves two.
  const EditCase cases[] = {
      {"insert composite", 118, 0, 0, "Triple", 0, 965,
       [&] {
         Composite *c = composite(2);
         EXPECT_STREQ(c->name, "Triple");
         EXPECT_EQ(doc()->currentComposite, c);
         // The wall prototype follows, so the next wall drawn is built of the new composite.
         EXPECT_EQ(doc()->prototypes.wall->composite, c);
         EXPECT_EQ(nth<Layer>(c->layers, 0)->material, material(0));
         EXPECT_EQ(nth<Layer>(c->layers, 0)->thickness, 0.25);
       }},
      {"rename composite", 119, 0, 1, "Twin", 0, 968, [&] { EXPECT_STREQ(composite(1)->name, "Twin"); }},
      {"insert layer", 122, 0, 0, "Brick", 0, 980,
       [&] {
         EXPECT_EQ(layer(1)->material, material(1));
         // The material's users hold the layer object itself, appended at the end.
         EXPECT_EQ(material(1)->users->last->item, layer(1));
       }},
      {"layer type", 123, 0, 1, "| |", 0, 983,
       [&] {
         EXPECT_EQ(layer(1)->material, material(0));
         // The old material must lose the layer as a user, or it would count as in use and its
         // removal would be refused.
         EXPECT_EQ(material(1)->users->count, 0u);
       }},
      {"layer thickness", 124, 0, 1, "0.12", 0, 986, [&] { EXPECT_EQ(layer(1)->thickness, 0.12); }},
      {"negative thickness is 0", 124, 0, 1, "-3", 0, 986, [&] { EXPECT_EQ(layer(1)->thickness, 0); }},
      {"remove layer", 125, 0, 1, "0 128 5 3", 0, 989, [&] { EXPECT_EQ(doc()->currentComposite->layers->count, 1u); }},
      {"insert material", 126, 0, 0, "Stone", 0, 993, [&] { EXPECT_STREQ(material(2)->name, "Stone"); }},
      {"rename material", 127, 0, 1, "Clay", 0, 996, [&] { EXPECT_STREQ(material(1)->name, "Clay"); }},
      {"density", 128, 0, 1, nullptr, 1500, 999, [&] { EXPECT_EQ(material(1)->density, 1500); }},
      {"shading xi", 128, 11, 1, nullptr, 0.5, 999, [&] { EXPECT_EQ(material(1)->xi, 0.5); }},
      {"remove unused material", 129, 0, 1, nullptr, 0, 1002, [&] { EXPECT_EQ(doc()->materials->count, 2u); }},
  };
  for (const auto &c : cases) {
    // Inserting "Triple" made it current, while the layer cases are written for composite 1.
    vlSetCurrentComposite(composite(1), 7);
    expectEdit(c);
  }
  // Compared by address: the renaming to "Twin" and the layer edits change the composite in place,
  // and the wall keeps it.
  EXPECT_EQ(wall->composite, composite(1));
}

TEST_F(CatalogueActionsTest, LayerEditsReplaceTheWallsOfTheComposite) {
  Wall *wall = drawWall(1, 1, 6, 1);
  const double before = width(wall);
  fire(122, 0, 0, "Brick");  // 0.25 more
  // Layers of 0.25 + 0.25 make 0.5, twice the single layer; with the second at 0.5 below, the
  // total is 0.75, three times. Only ratios are compared.
  EXPECT_NEAR(width(wall), before * 2, 1e-9);
  fire(124, 0, 1, "0.5");
  EXPECT_NEAR(width(wall), before * 3, 1e-9);
  // The first undo takes back the thickness, the second the layer.
  vlUndo();
  vlUndo();
  EXPECT_NEAR(width(wall), before, 1e-9);
  expectSound();
}

TEST_F(CatalogueActionsTest, CompositeChangeMovesTheSelectionAndReplacesIt) {
  // The wall starts on composite 0, so that moving it to composite 1 is a real change.
  vlSetCurrentComposite(composite(0), 7);
  Wall *wall = drawWall(1, 1, 6, 1);
  draw(16, 3, 1, 4, 1);  // an opening in it
  Opening *opening = static_cast<Opening *>(wall->openings->first->item);
  const double thin = width(wall);
  vlSetCurrentComposite(composite(1), 7);
  // Set directly rather than by an edit, so no transaction is added. If both constructions were
  // equally thick, the width could not show that the wall was placed anew.
  nth<Layer>(composite(1)->layers, 0)->thickness = 0.5;
  wall->selected = 1;
  opening->selected = 1;
  // Selector 1 changes the wall and the opening's glazing and leaves the frame alone; selector 2
  // below changes the frame.
  expectRoundTrip("glazing and wall", [&] { fire(121, 0, 0, nullptr, 1); }, 977, [&] {
    EXPECT_EQ(wall->composite, composite(1));
    EXPECT_EQ(opening->glazingComposite, composite(1));
    EXPECT_EQ(opening->frameComposite, composite(0));
    EXPECT_GT(width(wall), thin);
  });
  // The round trip ends with the edit applied, so this undo returns the wall to composite 0, and
  // the redo restores composite 1 for the frame check.
  vlUndo();
  EXPECT_NEAR(width(wall), thin, 1e-9);
  vlRedo();
  wall->selected = 0;
  expectRoundTrip("frame", [&] { fire(121, 0, 0, nullptr, 2); }, 977, [&] {
    EXPECT_EQ(opening->frameComposite, composite(1));
    EXPECT_EQ(opening->glazingComposite, composite(1));
  });
  // An element whose construction is none (an unresolved index from a file).
  vlUndo();
  opening->selected = 0;
  wall->selected = 1;
  // The wall leaves the users list first, because once its pointer is null the list can no longer
  // be reached through it.
  mmRemoveItem(wall->composite->users, wall);
  wall->composite = nullptr;
  fire(121, 0, 0, nullptr, 1);
  EXPECT_EQ(wall->composite, composite(1));
  expectSound();
  vlUndo();
  // Undo must restore the null itself and also take the wall out of the users it had joined; -1
  // means not in the list.
  EXPECT_EQ(wall->composite, nullptr);
  EXPECT_EQ(indexIn(composite(1)->users, wall), -1);
}

// Undo of a layer insertion takes out that layer even when another layer
// was appended to its material's users since.
TEST_F(CatalogueActionsTest, UndoOfALayerInsertionRemovesThatLayer) {
  vlSetCurrentComposite(composite(0), 7);
  fire(122, 0, 0, "| |");
  // Both layers are kept by address, as their positions in the users list change below.
  Layer *mine = nth<Layer>(composite(0)->layers, 1);
  Layer *other = nth<Layer>(composite(1)->layers, 0);
  fire(120, 0, 1);  // "Double" leaves: its layer leaves the material's users
  vlUndo();         // and comes back after mine
  // Checks the order the test depends on. The users ended in other, mine; after the removal and
  // its undo they end in mine, other. An undo that simply dropped the last user would now take the
  // wrong layer.
  ASSERT_EQ(material(0)->users->last->item, other);
  vlSetCurrentComposite(composite(0), 7);
  vlUndo();
  EXPECT_EQ(indexIn(material(0)->users, mine), -1);
  EXPECT_GE(indexIn(material(0)->users, other), 0);
  EXPECT_EQ(composite(0)->layers->count, 1u);
  expectSound();
}

TEST_F(CatalogueActionsTest, UndoOfALayerRemovalUsesTheRowNotTheQuery) {
  fire(122, 0, 0, "Brick");
  fire(122, 0, 0, "| |");
  Layer *middle = layer(1);
  // The row is 1 but the text begins with 2. An undo that read its position from the text would
  // put the layer back at index 2 instead of 1.
  fire(125, 0, 1, "2 128 5 3");
  vlUndo();
  EXPECT_EQ(layer(1), middle);
}

// With no material at all a new composite has no layer, never a layer of nothing.
TEST_F(CatalogueActionsTest, CompositeWithoutAnyMaterialHasNoLayer) {
  // The real list is set aside and put back at the end, so the document is whole again for
  // tear-down.
  List *materials = doc()->materials;
  doc()->materials = mmNewList(mmCompareAddresses, nullptr);
  // The old count is also the index of the composite about to be appended.
  const uint32_t count = doc()->composites->count;
  EXPECT_EQ(fire(118, 0, 0, "Bare"), 1);
  ASSERT_EQ(doc()->composites->count, count + 1);
  Composite *bare = composite(int(count));
  EXPECT_STREQ(bare->name, "Bare");
  EXPECT_EQ(bare->layers->count, 0u);
  EXPECT_EQ(doc()->currentComposite, bare);
  vlUndo();
  EXPECT_EQ(doc()->composites->count, count);
  vlRedo();
  EXPECT_EQ(doc()->composites->count, count + 1);
  // Takes "Bare" out again before the materials return, so the document ends with the composites
  // it had.
  vlUndo();
  mmFreeList(doc()->materials);
  doc()->materials = materials;
}

TEST_F(CatalogueActionsTest, RefusalsRecordNothing) {
  Wall *wall = drawWall(1, 1, 6, 1);  // "Double" is in use
  ASSERT_EQ(wall->composite, composite(1));
  // Changes the first layer of "Double", the current composite, which gives "Brick" a user and
  // makes its removal a refusal.
  fire(123, 0, 0, "Brick");  // and so is "Brick", by its layer
  // An expected status of -1 means that none is shown. Columns run from 0 to 11, so 12 is the
  // first one refused. 1e300 and NAN have no int value, and converting them would be undefined, so
  // they must be caught as doubles.
  const std::vector<RefusalCase> cases = {
      {"remove the first composite", 120, 0, 0, nullptr, 0, 976},
      {"remove a composite in use", 120, 0, 1, nullptr, 0, 976},
      {"remove the first layer", 125, 0, 0, nullptr, 0, 991},
      {"remove the air material", 129, 0, 0, nullptr, 0, 1004},
      {"remove a material in use", 129, 0, 1, nullptr, 0, 1137},
      {"layer of an unknown material", 122, 0, 0, "Steel", 0, 1139},
      {"layer type of an unknown material", 123, 0, 0, "Steel", 0, 1139},
      {"thickness that is text", 124, 0, 0, "thick", 0, 1140},
      {"thickness infinite", 124, 0, 0, "inf", 0, 1140},
      {"thickness not a number", 124, 0, 0, "nan", 0, 1140},
      {"thickness of a row past the layers", 124, 0, 4, "0.1", 0, -1},
      {"material column past the twelve", 128, 12, 0, nullptr, 1, -1},
      {"material value not a number", 128, 0, 0, nullptr, NAN, 1140},
      {"composite row past the list", 119, 0, 9, "X", 0, -1},
      {"material row past the list", 127, 0, 9, "X", 0, -1},
      {"selector other than 1 or 2", 121, 0, 0, nullptr, 3, -1},
      {"selector past an int", 121, 0, 0, nullptr, 1e300, -1},
      {"selector not a number", 121, 0, 0, nullptr, NAN, -1},
  };
  // With a wall selected, action 121 has something to change, so its refusals can come only from
  // the selector.
  wall->selected = 1;
  vlSetCurrentComposite(composite(0), 7);
  expectRefusals(cases, [&] { vlSetCurrentComposite(composite(1), 7); });
}

TEST_F(CatalogueActionsTest, WhileConnectedNothingHappensButRefusalsShow) {
  Wall *wall = drawWall(1, 1, 6, 1);
  wall->selected = 1;
  // The selected wall is built of "Double" and composite 0 is current, so action 121 would have a
  // real change to make if the document were not connected.
  vlSetCurrentComposite(composite(0), 7);
  doc()->connected = 1;
  expectRefused("first composite", [&] { fire(120, 0, 0); }, 976);
  expectRefused("first layer", [&] { fire(125, 0, 0); }, 991);
  for (int action = 118; action <= 129; action++)
    expectRefused("action " + std::to_string(action), [&] { fire(action, 0, 1, "Brick", 1); },
                  action == 120 ? 976 : -1);  // "Double" is in use
}

}  // namespace
