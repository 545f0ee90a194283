// The commands a collaboration relay delivers, evaluated as a client does in
// a long seeded sequence whose ids are of every sort: live, deleted by an
// earlier command, repeated in one deletion, of the wrong kind, out of the
// object table. After every command the document checker holds; replaying the
// sequence on a fresh document gives the same bytes (what lets every client
// of a relay end with the same document); and the document is freed at the
// end, so the sanitizer build catches an element owned twice.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "geometry/list.h"
#include "model/native_file.h"
#include "tests/script/script_test.h"

namespace {

// Walls, slabs, paths and a second floor with its own wall, made through the
// same road as any script edit (so undo can reach them too).
void furnish() {
  const wchar_t *edits[] = {
      L"(جدار 0 0 1 0 3 '(0 0 5 0))",       L"(جدار 0 0 1 0 3 '(5 0 5 5))",
      L"(بلاطة 0 0 0 5 0 '(0 0 5 0 5 5 0 5))", L"(بلاطة 0 0 0 5 0 '(8 0 12 0 12 4 10 6 8 4))",
      L"(مسار 0 0 1 1 '(0 0 1 1 2 0 3 1))",  L"(طابق 0 3 1 100)",
      L"(جدار 0 1 1 0 3 '(0 0 0 5))",        L"(مصورة 0 '(10 10 2 0 0 1))",
  };
  for (const wchar_t *edit : edits) EXPECT_EQ(evaluate(edit), true_cell) << &edit - edits;
}

// `count` commands of the journal's five shapes with random numbers.
std::vector<std::wstring> sharedCommands(unsigned seed, int count, int ids) {
  std::mt19937 rng(seed);
  auto id = [&] { return std::to_wstring(static_cast<int>(rng() % (ids + 4)) - 2); };
  std::vector<std::wstring> out;
  for (int i = 0; i < count; i++) {
    switch (rng() % 6) {
      case 0: out.push_back(L"(إلغاء)"); break;
      case 1: out.push_back(L"(إعادة)"); break;
      case 2: case 3: {
        std::wstring c = L"(حذف";
        for (unsigned k = 0, n = 1 + rng() % 3; k < n; k++) c += L" " + id();
        out.push_back(c + L")");
        break;
      }
      case 4:
        out.push_back(L"(حذف_مقبض " + id() + L" " + std::to_wstring(static_cast<int>(rng() % 8) - 1) + L")");
        break;
      default: {
        const int kinds[] = {128, 64, 4, 7};
        out.push_back(L"(هندسي " + std::to_wstring(static_cast<int>(rng() % 3) - 1) + L" " +
                      std::to_wstring(kinds[rng() % 4]) + L" " + id() + L" " + id() + L")");
      }
    }
  }
  return out;
}

// Runs the sequence on a fresh, connected document; OUT the document's bytes
// and the number of commands that made an edit.
void replay(const std::vector<std::wstring> &commands, std::vector<unsigned char> *bytes, int *edits = nullptr) {
  init_interpreter();
  ASSERT_EQ(vlCreateDocument(0), 1);
  furnish();
  vlVelor->connected = 1;
  for (size_t i = 0; i < commands.size(); i++) {
    const bool edited = evaluate(commands[i].c_str()) == true_cell;
    // Undo and redo answer true whatever they find to do.
    if (edits && commands[i].find(L"(حذف") == 0) *edits += edited;
    ASSERT_EQ(vlCheckDocument(), 1) << "after command " << i << ": " << vlDocumentFault();
  }
  vlVelor->connected = 0;
  ASSERT_EQ(vlEncodeDocument(bytes, 27), 1);
  vlDestroyDocument();
}

TEST(SharedCommands, SeededSequencesKeepTheDocumentSoundAndReplayAlike) {
  // Ids run over the whole object table of the furnished document and a
  // little past it.
  init_interpreter();
  ASSERT_EQ(vlCreateDocument(0), 1);
  furnish();
  const int ids = static_cast<int>(vlVelor->objects->count);
  vlDestroyDocument();
  for (unsigned seed : {1u, 2u, 3u, 20261212u}) {
    SCOPED_TRACE(seed);
    const std::vector<std::wstring> commands = sharedCommands(seed, 200, ids);
    std::vector<unsigned char> start, first, second;
    int edits = 0;
    replay({}, &start);
    replay(commands, &first, &edits);
    replay(commands, &second);
    EXPECT_GT(edits, 10) << "the deletions named nothing that could be deleted";
    EXPECT_FALSE(first == start);
    EXPECT_TRUE(first == second);
  }
}

}  // namespace
