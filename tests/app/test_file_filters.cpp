// The file types offered by the program's file dialogs, as the chooser lays
// out their names: in every language, Arabic included, the patterns in a
// name's brackets ("*.kvx", "*.jpg;*.jpeg") read left to right, as they are
// written and typed. A name with no Latin word before its brackets
// ("ملف تبادل (*.kvx)") was laid out right to left as "(kvx.*)".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/file_dialog.h"
#include "app/gtk_calls.h"
#include "model/settings.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

struct GList {  // GSList
  void *data;
  GList *next;
};

struct PangoRect {
  int x, y, width, height;
};

// The names of the filters the chooser of `dialog` offers, in its order.
std::vector<std::string> filterNames(wxFileDialog &dialog) {
  static auto *list = kvGtkFunction<GList *(void *)>("gtk_file_chooser_list_filters");
  static auto *name = kvGtkFunction<const char *(void *)>("gtk_file_filter_get_name");
  static auto *freeList = kvGtkFunction<void(GList *)>("g_slist_free");
  std::vector<std::string> names;
  if (!list || !name || !freeList) return names;
  GList *filters = list(dialog.GetHandle());
  for (GList *f = filters; f; f = f->next) names.emplace_back(name(f->data) ? name(f->data) : "");
  freeList(filters);
  return names;
}

// The left edge, in Pango units, of each byte of `text` as the toolkit lays it
// out in `widget` (with the widget's direction); -1 for a byte inside a
// character.
std::vector<int> leftEdges(void *widget, const std::string &text) {
  static auto *create = kvGtkFunction<void *(void *, const char *)>("gtk_widget_create_pango_layout");
  static auto *indexToPos = kvGtkFunction<void(void *, int, PangoRect *)>("pango_layout_index_to_pos");
  static auto *unref = kvGtkFunction<void(void *)>("g_object_unref");
  std::vector<int> edges(text.size(), -1);
  if (!create || !indexToPos || !unref) return edges;
  void *layout = create(widget, text.c_str());
  for (size_t i = 0; i < text.size(); i++) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    PangoRect r{};
    indexToPos(layout, int(i), &r);
    edges[i] = r.width < 0 ? r.x + r.width : r.x;
  }
  unref(layout);
  return edges;
}

}  // namespace

TEST(FileFilters, PatternsReadLeftToRightInEveryLanguage) {
  // Every file type text of the program's dialogs.
  const int texts[] = {1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1047, 1048, 1050, 1051, 1052, 1053, 1054};
  for (int language : {1, 2, 3, 4}) {
    kvRunCommand(1092 + language);
    pump(150);
    ASSERT_EQ(vlDefaultLanguage, language);
    SCOPED_TRACE(language);
    wxString wildcard;
    for (int t : texts) wildcard += (wildcard.empty() ? "" : "|") + kvApplication::GetText(t);
    kvFileDialog dialog(desk(), "filters", "", "", wildcard, wxFD_OPEN);
    const std::vector<std::string> names = filterNames(dialog);
    ASSERT_EQ(names.size(), std::size(texts));
    for (const std::string &name : names) {
      SCOPED_TRACE(name);
      const size_t open = name.rfind('('), close = name.rfind(')');
      ASSERT_NE(open, std::string::npos);
      ASSERT_NE(close, std::string::npos);
      ASSERT_LT(open + 2, close);
      const std::vector<int> edges = leftEdges(dialog.GetHandle(), name);
      // Each character of the patterns stands right of the one before it.
      for (size_t i = open + 2; i < close; i++)
        EXPECT_GT(edges[i], edges[i - 1]) << "'" << name[i] << "' not right of '" << name[i - 1] << "'";
    }
  }
  kvRunCommand(1093);
  pump(150);
}
