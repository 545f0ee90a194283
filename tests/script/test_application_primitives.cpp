// Application primitives: what they change in the document, the settings and
// the interface (recorded by the bridge stand-in), and what a refused
// argument leaves untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engineering/layout.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/legend.h"
#include "model/native_file.h"
#include "model/settings.h"
#include "model/user.h"
#include "tests/script/script_test.h"

namespace {

// Each test gets a fresh document, sends script text through evaluate, and compares the returned
// cell with true_cell or false_cell before looking at what changed. The effects show in three
// places: the document behind vlVelor, the vlDefault settings, and the calls recorded by bridge().
// The document is rebuilt for each test, while the settings are globals that outlive it.
class ApplicationPrimitives : public ::testing::Test {
 protected:
  void SetUp() override {
    init_interpreter();
    ASSERT_EQ(vlCreateDocument(0), 1);
  }
  void TearDown() override { vlDestroyDocument(); }
  // evaluate resets the bridge first, so recordings must be checked before the next run. With
  // several expressions in one text, the recordings add up but only the last value is returned.
  static Cell *run(const wchar_t *text) { return evaluate(text); }
  // Copies the text, so a result stays valid when a later run replaces the list.
  static std::vector<std::string> lines(const List *list) {
    std::vector<std::string> out;
    for (ListNode *n = list->first; n; n = n->next) out.push_back(static_cast<char *>(n->item));
    return out;
  }
};

TEST_F(ApplicationPrimitives, StepsAndSettings) {
  EXPECT_EQ(run(L"(وثب 0.25 0.5 1)"), true_cell);
  EXPECT_EQ(vlVelor->snapStep.x, 0.25);
  EXPECT_EQ(vlVelor->snapStep.y, 0.5);
  EXPECT_EQ(vlVelor->snapStep.w, 1);
  // Two numbers instead of three are refused, and the x step stays 0.25 instead of becoming 2.
  EXPECT_EQ(run(L"(وثب 2 2)"), false_cell);
  EXPECT_EQ(vlVelor->snapStep.x, 0.25);
  EXPECT_EQ(run(L"(شبكة 1 2 3)"), true_cell);
  EXPECT_EQ(vlVelor->gridStep.z, 3);

  vlDefaultBrowser = 0;
  // The number is truncated, so 1.7 selects 1. The value 2 below is also answered with true but
  // leaves the setting at 1.
  EXPECT_EQ(run(L"(متصفح 1.7)"), true_cell);
  EXPECT_EQ(vlDefaultBrowser, 1);
  EXPECT_EQ(run(L"(متصفح 2)"), true_cell);
  EXPECT_EQ(vlDefaultBrowser, 1);

  EXPECT_EQ(run(L"(خادوم \"host.example\" \"/p.php\")"), true_cell);
  EXPECT_STREQ(vlDefaultServerIP, "host.example");
  EXPECT_STREQ(vlDefaultServerPage, "/p.php");
  // A true answer does not mean that both arguments were taken: the string replaces the server,
  // while the number 4 leaves the page as it was.
  EXPECT_EQ(run(L"(خادوم \"other\" 4)"), true_cell);
  EXPECT_STREQ(vlDefaultServerIP, "other");
  EXPECT_STREQ(vlDefaultServerPage, "/p.php");
  EXPECT_EQ(run(L"(منظار \"evince\")"), true_cell);
  EXPECT_STREQ(vlDefaultViewer, "evince");
  EXPECT_EQ(run(L"(إسم_مستخدم \"سامي\")"), true_cell);
  EXPECT_STREQ(vlVelor->currentUser->name, "سامي");
}

TEST_F(ApplicationPrimitives, InterfaceCalls) {
  EXPECT_EQ(run(L"(تجديد 0)"), true_cell);
  EXPECT_EQ(vlDefaultRefresh, 0);
  ASSERT_EQ(bridge().refreshes.size(), 1u);
  EXPECT_EQ(bridge().refreshes[0].mask, 23);
  EXPECT_EQ(bridge().refreshes[0].flags, 6);

  // Of the four calls, two record a command: the first gives 54, and 1083.9 is truncated to 1083.
  // The string and the quotient by zero add nothing, yet the last call still answers true.
  EXPECT_EQ(run(L"(شمول) (أمر 1083.9) (أمر \"32\") (أمر (/ 1 0))"), true_cell);
  EXPECT_EQ(bridge().commands, (std::vector<int>{54, 1083}));

  // Only 40 and 100 reach the bridge; 150 and -1 are dropped. The value compared is that of the
  // last call alone.
  EXPECT_EQ(run(L"(تقدم 40) (تقدم 150) (تقدم -1) (تقدم 100)"), true_cell);
  EXPECT_EQ(bridge().progress, (std::vector<int>{40, 100}));

  EXPECT_EQ(run(L"(موضوع \"Walls\" \"Plaster\")"), true_cell);
  ASSERT_EQ(bridge().topics.size(), 1u);
  EXPECT_EQ(bridge().topics[0].first, "Walls");
  EXPECT_EQ(bridge().topics[0].second, "Plaster");
}

TEST_F(ApplicationPrimitives, Users) {
  const uint32_t users = vlVelor->users->count;
  User *local = vlVelor->currentUser;
  EXPECT_EQ(run(L"(ربط_مستخدم \"Bob\" 2 7 8 9)"), true_cell);
  ASSERT_EQ(vlVelor->users->count, users + 1);
  User *bob = static_cast<User *>(vlVelor->users->last->item);
  EXPECT_STREQ(bob->name, "Bob");
  EXPECT_EQ(bob->state, 2);
  EXPECT_EQ(bob->floorId, 7);
  EXPECT_EQ(bob->elevationId, 8);
  EXPECT_EQ(bob->cameraId, 9);
  EXPECT_EQ(vlVelor->currentUser, local);
  EXPECT_EQ(bridge().browserUpdates, 1);
  // Three refusals: a name already in use, an empty name, and four arguments where five are
  // needed. The count below shows that none of them added a user.
  EXPECT_EQ(run(L"(ربط_مستخدم \"Bob\" 0 0 0 0)"), false_cell);
  EXPECT_EQ(run(L"(ربط_مستخدم \"\" 0 0 0 0)"), false_cell);
  EXPECT_EQ(run(L"(ربط_مستخدم \"Cy\" 0 0 0)"), false_cell);
  EXPECT_EQ(vlVelor->users->count, users + 1);

  // Positions count from 0 in list order. The local user is at 0, so Bob is at 1.
  EXPECT_EQ(run(L"(تحديث_مستخدم 1 5)"), true_cell);
  EXPECT_EQ(bob->state, 5);
  EXPECT_EQ(run(L"(تحديث_مستخدم 99 5)"), false_cell);
  EXPECT_EQ(run(L"(تحديث_مستخدم -1 5)"), false_cell);
}

TEST_F(ApplicationPrimitives, AttachingUnderTheCurrentNameMakesItCurrent) {
  std::strcpy(vlVelor->currentUser->name, "Host");
  mmRemoveItem(vlVelor->users, vlVelor->currentUser);  // the name is free in the list
  // Once out of the list, this user is reachable only through currentUser. The pointer is kept so
  // that the test can free the user, which it does only after currentUser has moved to the new
  // one.
  User *detached = vlVelor->currentUser;
  EXPECT_EQ(run(L"(ربط_مستخدم \"Host\" 1 0 0 0)"), true_cell);
  EXPECT_NE(vlVelor->currentUser, detached);
  EXPECT_STREQ(vlVelor->currentUser->name, "Host");
  vlFreeUser(detached);
}

// The document's index of users (by name for the attach primitive's refusal
// of a name in use, by position for the update primitive) follows every
// change of the users: attach, a rename of the current user, a user taken
// out, and an open of a saved file. Each step is checked against the list.
TEST_F(ApplicationPrimitives, UsersAreFoundByNameAndPositionAfterEveryChange) {
  auto expectIndexed = [](const char *step) {
    EXPECT_EQ(vlCheckUserIndex(vlVelor), 1) << step;
    EXPECT_EQ(vlCheckDocumentRecords(), 1) << step << ": " << vlDocumentFault();
    uint32_t i = 0;
    for (ListNode *n = vlVelor->users->first; n; n = n->next, i++) {
      EXPECT_EQ(vlNthUser(vlVelor, i), n->item) << step << ", position " << i;
      EXPECT_EQ(vlUserNameTaken(vlVelor, static_cast<User *>(n->item)->name), 1) << step << ", position " << i;
    }
    // After the loop i equals the number of users, so this asks for the position just past the
    // end.
    EXPECT_EQ(vlNthUser(vlVelor, i), nullptr) << step;
  };
  // The state each user has, in list order, after updating each position.
  auto statesAfterUpdates = [] {
    std::vector<int> states;
    for (uint32_t i = 0; i < vlVelor->users->count; i++) {
      // The update goes by the position the primitive resolves, while the state is read back by
      // walking the list, so the two must agree on who is at i.
      EXPECT_EQ(run((L"(تحديث_مستخدم " + std::to_wstring(i) + L" " + std::to_wstring(i + 10) + L")").c_str()),
                true_cell);
      states.push_back(static_cast<User *>(mmNthItem(vlVelor->users, i))->state);
    }
    return states;
  };

  for (const wchar_t *name : {L"Bob", L"Cy", L"Dee"})
    EXPECT_EQ(run((L"(ربط_مستخدم \"" + std::wstring(name) + L"\" 0 0 0 0)").c_str()), true_cell);
  expectIndexed("attach");
  EXPECT_EQ(statesAfterUpdates(), (std::vector<int>{10, 11, 12, 13}));

  // The current user's old name becomes free and its new one taken.
  EXPECT_EQ(run(L"(إسم_مستخدم \"Zed\")"), true_cell);
  expectIndexed("rename");
  EXPECT_EQ(run(L"(ربط_مستخدم \"Zed\" 0 0 0 0)"), false_cell);
  EXPECT_EQ(run(L"(ربط_مستخدم \"-\" 0 0 0 0)"), true_cell);
  // Two users of one name: the name stays taken while either bears it.
  EXPECT_EQ(run(L"(إسم_مستخدم \"Bob\")"), true_cell);
  EXPECT_EQ(run(L"(إسم_مستخدم \"Ann\")"), true_cell);
  EXPECT_EQ(run(L"(ربط_مستخدم \"Bob\" 0 0 0 0)"), false_cell);
  EXPECT_EQ(run(L"(ربط_مستخدم \"Zed\" 0 0 0 0)"), true_cell);
  expectIndexed("renames");

  // Taken out: the positions after it move up, its name is free again.
  vlRemoveUser(vlVelor, static_cast<User *>(mmNthItem(vlVelor->users, 2)));  // Cy
  expectIndexed("removal");
  EXPECT_EQ(vlUserNameTaken(vlVelor, "Cy"), 0);
  EXPECT_EQ(statesAfterUpdates(), (std::vector<int>{10, 11, 12, 13, 14}));
  vlRemoveUser(vlVelor, vlVelor->currentUser);  // the local user stays
  EXPECT_EQ(vlVelor->users->count, 5u);

  // Saved and opened: the file's users, under their names and in their order.
  std::vector<unsigned char> file;
  ASSERT_EQ(vlEncodeDocument(&file, vlNewestFileVersion), 1);
  // The reset empties the document first, so the names found after the read can only come from the
  // encoded bytes.
  ASSERT_EQ(vlInitDocument(), 1);
  expectIndexed("reset");
  EXPECT_EQ(vlUserNameTaken(vlVelor, "Bob"), 0);
  ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
  expectIndexed("open");
  std::vector<std::string> names;
  for (ListNode *n = vlVelor->users->first; n; n = n->next) names.push_back(static_cast<User *>(n->item)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Dee", "-", "Zed"}));
  EXPECT_EQ(run(L"(ربط_مستخدم \"Dee\" 0 0 0 0)"), false_cell);
  EXPECT_EQ(run(L"(ربط_مستخدم \"Cy\" 0 0 0 0)"), true_cell);
  EXPECT_EQ(statesAfterUpdates(), (std::vector<int>{10, 11, 12, 13, 14, 15}));
  expectIndexed("attach after the open");
}

TEST_F(ApplicationPrimitives, RecordAndLegendLines) {
  vlVelor->currentAction = 3;
  EXPECT_EQ(run(L"(تسجيل \"a\" \"1\" \"b\" \"2\")"), true_cell);
  EXPECT_EQ(lines(vlVelor->recordLines), (std::vector<std::string>{"a\t1", "b\t2"}));
  EXPECT_EQ(vlVelor->currentAction, 56);
  EXPECT_EQ(bridge().parameterUpdates, 1);
  // Pairs are stored as they are read: the old lines go, the pair before the bad value stays, and
  // no parameter update is sent. A lone argument leaves the list empty.
  EXPECT_EQ(run(L"(تسجيل \"a\" \"1\" \"b\" 2)"), false_cell);
  EXPECT_EQ(lines(vlVelor->recordLines), (std::vector<std::string>{"a\t1"}));
  EXPECT_EQ(bridge().parameterUpdates, 0);
  EXPECT_EQ(run(L"(تسجيل \"odd\")"), false_cell);
  EXPECT_TRUE(lines(vlVelor->recordLines).empty());

  // A line longer than 255 bytes is cut at a character boundary.
  std::wstring longValue(200, L'ب');
  std::wstring text = L"(تسجيل \"k\" \"" + longValue + L"\")";
  EXPECT_EQ(run(text.c_str()), true_cell);
  std::string line = lines(vlVelor->recordLines).at(0);
  EXPECT_LE(line.size(), 255u);
  EXPECT_EQ(line.size() % 2, 0u) << "k, tab and whole two-byte letters";

  Legend *legend = vlVelor->prototypes.legend;
  std::strcpy(legend->title, "Old");
  vlVelor->currentAction = 9;
  // The labels are truncated to whole numbers (1.9 gives 1) and the title is reset. The current
  // action stays 9, whereas the record primitive above sets its own.
  EXPECT_EQ(run(L"(مفتاح 1.9 \"low\" -2 \"high\")"), true_cell);
  EXPECT_STREQ(legend->title, "Unnamed");
  EXPECT_EQ(lines(legend->labels), (std::vector<std::string>{"1\tlow", "-2\thigh"}));
  EXPECT_EQ(vlVelor->currentAction, 9);
  EXPECT_EQ(bridge().parameterUpdates, 1);
  EXPECT_EQ(run(L"(مفتاح 1 \"low\" \"2\" \"high\")"), false_cell);
  EXPECT_EQ(lines(legend->labels), (std::vector<std::string>{"1\tlow"}));
}

TEST_F(ApplicationPrimitives, OptimiserValues) {
  // The argument is truncated and counts from 1, so 2.9 reads the second value. Numbers outside
  // the range go to the nearest end: 0 gives 10 and 1000 gives 30. Without an argument the result
  // is 1.
  struct Case {
    const wchar_t *text;
    const char *value;
  } cases[] = {
      {L"(متغير 0)", "10"}, {L"(متغير 1)", "10"},     {L"(متغير 2.9)", "20"},
      {L"(متغير 3)", "30"}, {L"(متغير 1000)", "30"}, {L"(متغير)", "1"},
  };
  double values[] = {10, 20, 30};
  double *saved = vlDefaultVariable;
  int32_t savedCount = vlDefaultVariableCount;
  vlDefaultVariable = values;
  vlDefaultVariableCount = 3;
  for (const Case &c : cases) EXPECT_EQ(show(run(c.text)), c.value) << show(run(c.text));
  vlDefaultVariableCount = 0;
  EXPECT_EQ(show(run(L"(متغير 1)")), "1");
  // The setting pointed at a local array, so the saved pointer must be back before the test
  // returns.
  vlDefaultVariable = saved;
  vlDefaultVariableCount = savedCount;

  // The chromosome: its genes last first, as many as it holds.
  Chromosome chromosome;
  int32_t genes[] = {4, 5, 6};
  chromosome.genes = genes;
  chromosome.length = 3;
  // The document now points at a local object; it has to be cleared before TearDown destroys the
  // document.
  vlVelor->bestChromosome = &chromosome;
  vlDefaultOptimalMode = 0;
  vlDefaultChromosomeLength = 3;
  EXPECT_EQ(show(run(L"(صبغي)")), "(6 5 4)");
  // The setting is limited by the chromosome's own length, so 40 still gives three genes. With 2,
  // the first two genes are taken and then reversed, giving (5 4) and not (6 5).
  vlDefaultChromosomeLength = 40;
  EXPECT_EQ(show(run(L"(صبغي)")), "(6 5 4)");
  vlDefaultChromosomeLength = 2;
  EXPECT_EQ(show(run(L"(صبغي)")), "(5 4)");
  vlDefaultOptimalMode = 1;
  EXPECT_EQ(show(run(L"(صبغي)")), "()");
  EXPECT_EQ(run(L"(تقدير 42)"), true_cell);
  EXPECT_EQ(chromosome.fitness, 42);
  // A string is answered with true but leaves the fitness at 42.
  EXPECT_EQ(run(L"(تقدير \"7\")"), true_cell);
  EXPECT_EQ(chromosome.fitness, 42);
  // Detaches the local chromosome and also sets up the last case: with none present, the call
  // still answers true.
  vlVelor->bestChromosome = nullptr;
  EXPECT_EQ(run(L"(تقدير 1)"), true_cell);
}

}  // namespace
