// What the native file must keep: ends chained within the tolerance, the
// order of the working memory, a document without lights, the document of a
// failed open, the modified state after a merge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/beam.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/light.h"
#include "model/native_file.h"
#include "model/rule.h"
#include "model/transaction.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode() {
  Bytes b;
  EXPECT_EQ(vlEncodeDocument(&b, vlNewestFileVersion), 1);
  return b;
}

class NativeFileKeeps : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
  }
  void TearDown() override { vlDestroyDocument(); }

  Document *d() { return vlVelor; }
  Floor *ground() { return static_cast<Floor *>(d()->floors->first->item); }
  void expectSound() { EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault(); }

  template <class T>
  T *member(double x0, double x1, double y = 0) {
    const bool wall = std::is_same_v<T, Wall>;
    T *m = wall ? reinterpret_cast<T *>(vlCopyWall(d()->prototypes.wall))
                : reinterpret_cast<T *>(vlCopyBeam(d()->prototypes.beam));
    m->floor = ground();
    Vector a{x0, y, 0, 1}, b{x1, y + (x1 == x0 ? 4 : 0), 0, 1};
    if constexpr (std::is_same_v<T, Wall>) {
      vlPlaceWall(m, &a, &b);
      EXPECT_EQ(vlLinkWall(m), 1);
      EXPECT_EQ(vlJoinWall(m), 1);
    } else {
      vlPlaceBeam(m, &a, &b);
      EXPECT_EQ(vlLinkBeam(m), 1);
      EXPECT_EQ(vlConnectBeam(m), 1);
    }
    return m;
  }

  Fact *fact(Concept *c, const char *value, Rule *premiseOf, bool inMemory) {
    Fact *f = vlNewFact();
    f->concept_ = c;
    std::snprintf(f->value, sizeof f->value, "%s", value);
    f->premiseOf = premiseOf;
    // Bit 1 marks a premise.
    f->flags = (inMemory ? vlFactInWorkingMemory : 0) | (premiseOf ? 2 : 0);
    EXPECT_EQ(vlLinkFact(f), 1);
    return f;
  }
  std::vector<std::string> memory() {
    std::vector<std::string> values;
    for (ListNode *n = d()->workingMemory->first; n; n = n->next) {
      const Fact *f = static_cast<const Fact *>(n->item);
      values.push_back(std::string(f->value) + (f->premiseOf ? "(rule)" : ""));
    }
    return values;
  }
};

// Three members whose ends step by 0.6 tolerance: the second meets both
// others, the third meets only the second. Joining, saving and opening all
// succeed; the third member's chained end stays as placed.
TEST_F(NativeFileKeeps, EndsChainedWithinTheToleranceJoinAndReopen) {
  for (bool walls : {true, false}) {
    SCOPED_TRACE(walls ? "walls" : "beams");
    ASSERT_EQ(vlInitDocument(), 1);
    // Vertical members whose lower ends lie at x = 0, 6e-11, 1.2e-10.
    JunctionMember *m[3];
    for (int i = 0; i < 3; i++)
      m[i] = walls ? static_cast<JunctionMember *>(member<Wall>(i * 6e-11, i * 6e-11))
                   : static_cast<JunctionMember *>(member<Beam>(i * 6e-11, i * 6e-11));
    EXPECT_NE(m[0]->startJunction, nullptr);
    EXPECT_EQ(m[0]->startJunction, m[1]->startJunction);
    EXPECT_EQ(m[2]->startJunction, nullptr);
    expectSound();
    const Bytes file = encode();
    ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
    expectSound();
    EXPECT_EQ((walls ? ground()->walls : ground()->beams)->count, 3u);
    EXPECT_EQ(ground()->junctions->count, 2u);  // at both ends of the first two
    EXPECT_TRUE(encode() == file);
  }
}

// Every order of a rule's fact and facts of their own in the working memory
// comes back as it was, by open and by merge into a document whose working
// memory already holds facts.
TEST_F(NativeFileKeeps, WorkingMemoryKeepsItsFactsAndOrder) {
  const std::vector<std::vector<std::string>> orders = {
      {"x", "y(rule)"}, {"y(rule)", "x"}, {"x", "y(rule)", "z"}, {"y(rule)", "w(rule)", "x"},
      {"x", "w(rule)", "y(rule)"}, {"same", "same(rule)"}, {"same(rule)", "same"}};
  for (const auto &order : orders) {
    SCOPED_TRACE(testing::PrintToString(order));
    ASSERT_EQ(vlInitDocument(), 1);
    Concept *c = static_cast<Concept *>(d()->concepts->first->item);
    Rule *r = static_cast<Rule *>(d()->rules->first->item);
    // Rule facts are made in reverse so that the rule's order differs from
    // the working memory's.
    std::vector<Fact *> made(order.size());
    for (size_t i = order.size(); i-- > 0;) {
      const std::string &v = order[i];
      bool ofRule = v.size() > 6 && v.ends_with("(rule)");
      if (ofRule) made[i] = fact(c, v.substr(0, v.size() - 6).c_str(), r, false);
    }
    for (size_t i = 0; i < order.size(); i++) {
      if (made[i]) {
        made[i]->flags |= vlFactInWorkingMemory;
        mmAppendItem(d()->workingMemory, made[i]);
      } else {
        fact(c, order[i].c_str(), nullptr, true);
      }
    }
    ASSERT_EQ(memory(), order);
    const Bytes file = encode();
    ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
    expectSound();
    EXPECT_EQ(memory(), order);
    EXPECT_TRUE(encode() == file);
    // A merge keeps the document's facts and appends the file's.
    ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 1), 1);
    expectSound();
    std::vector<std::string> twice = order;
    twice.insert(twice.end(), order.begin(), order.end());
    EXPECT_EQ(memory(), twice);
  }
}

TEST_F(NativeFileKeeps, NoLightsStayNoLights) {
  while (d()->lights->first) {
    Light *l = static_cast<Light *>(d()->lights->first->item);
    vlUnlinkLight(l);
    vlFreeLight(l);
  }
  const Bytes none = encode();
  ASSERT_EQ(vlInitDocument(), 1);
  ASSERT_EQ(d()->lights->count, 1u);
  ASSERT_EQ(vlReadDocumentBytes(none.data(), none.size(), 0), 1);
  expectSound();
  EXPECT_EQ(d()->lights->count, 0u);
  EXPECT_TRUE(encode() == none);
  // Merging such a file into a lit document keeps its light.
  ASSERT_EQ(vlInitDocument(), 1);
  ASSERT_EQ(vlReadDocumentBytes(none.data(), none.size(), 1), 1);
  EXPECT_EQ(d()->lights->count, 1u);
}

TEST_F(NativeFileKeeps, MergeMarksTheDocumentModified) {
  const Bytes file = encode();
  ASSERT_EQ(vlDocumentModified(), 0);
  ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 1), 1);
  EXPECT_EQ(vlDocumentModified(), 1);
  // An open is the state of its file.
  ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
  EXPECT_EQ(vlDocumentModified(), 0);
}

// Allocations of an open made to fail in turn: an open that runs out of
// memory leaves the document as it was: its content, its name and whether it
// was modified.
TEST_F(NativeFileKeeps, FailedOpenLeavesTheDocumentAsItWas) {
  for (int i = 0; i < 4; i++) member<Wall>(i, i + 1);
  const Bytes file = encode();
  ASSERT_EQ(vlInitDocument(), 1);
  member<Wall>(0, 0);
  std::wcscpy(d()->fileName, L"/somewhere/mine.vlf");
  for (bool modified : {false, true}) {
    if (modified) vlMarkDocumentModified();
    const Bytes before = encode();
    const uint64_t start = mmAllocationCount();
    ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
    const uint64_t total = mmAllocationCount() - start;
    int failures = 0;
    for (uint64_t n = 1; n <= total; n += total / 16 + 1) {
      SCOPED_TRACE(testing::Message() << "allocation " << n << (modified ? ", modified" : ""));
      ASSERT_EQ(vlReadDocumentBytes(before.data(), before.size(), 0), 1);
      std::wcscpy(d()->fileName, L"/somewhere/mine.vlf");
      if (modified) vlMarkDocumentModified();
      mmFailAllocation(static_cast<uint32_t>(n));
      int result = vlReadDocumentBytes(file.data(), file.size(), 0);
      mmFailAllocation(0);
      if (result) continue;
      failures++;
      expectSound();
      EXPECT_TRUE(encode() == before);
      EXPECT_EQ(std::wstring(d()->fileName), L"/somewhere/mine.vlf");
      EXPECT_EQ(vlDocumentModified(), modified ? 1 : 0);
    }
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
