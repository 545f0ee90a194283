// Every character of every interface text, in the four languages, has a glyph
// in the fonts that draw it: the face the views and charts ask for and the
// faces fontconfig falls back to from it, as the toolkit's text layout does.
// A character no installed font has is drawn as an empty box.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/interface_text.h"
#include "pages/charts/chart_fonts.h"

namespace {

// Marks that direct the text and are never drawn.
bool isDrawn(wchar_t c) {
  if (c < 0x20) return false;  // line breaks and tabs
  if (c >= 0x200B && c <= 0x200F) return false;
  if (c >= 0x202A && c <= 0x202E) return false;
  if (c >= 0x2066 && c <= 0x2069) return false;
  return c != 0xFEFF;
}

// The characters the fallback chain of `family` covers.
FcCharSet *coverage(const char *family) {
  FcInit();
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcCharSet *covered = nullptr;
  FcResult result = FcResultNoMatch;
  FcFontSet *fonts = FcFontSort(nullptr, pattern, FcTrue, &covered, &result);
  FcCharSet *copy = covered ? FcCharSetCopy(covered) : FcCharSetCreate();
  if (fonts) FcFontSetDestroy(fonts);
  if (covered) FcCharSetDestroy(covered);
  FcPatternDestroy(pattern);
  return copy;
}

}  // namespace

TEST(InterfaceGlyphs, EveryCharacterOfEveryLanguageHasAGlyph) {
  const struct {
    const char *name;
    const wchar_t *const *table;
  } languages[] = {{"Arabic", aStringAr}, {"English", aStringEn}, {"French", aStringFr}, {"Spanish", aStringSp}};
  // The faces the charts and the views' labels ask for by name.
  for (const char *family : {kvChartFontFamily, kvLabelFontFamily}) {
    SCOPED_TRACE(family);
    FcCharSet *covered = coverage(family);
    for (const auto &language : languages) {
      std::string missing;
      for (int n = 0; n < vlTextCount; n++)
        for (const wchar_t *c = language.table[n]; *c; c++)
          if (isDrawn(*c) && !FcCharSetHasChar(covered, FcChar32(*c))) {
            char where[48];
            std::snprintf(where, sizeof where, " U+%04X in text %d;", unsigned(*c), n);
            missing += where;
          }
      EXPECT_EQ(missing, "") << language.name;
    }
    // What the charts add to the texts: the Arabic full stop of the titles and
    // the month legend, the degree sign of the scales, the ellipsis of a list
    // cut short.
    for (wchar_t c : {L'\u06D4', L'\u00B0', L'\u2026'})
      EXPECT_TRUE(FcCharSetHasChar(covered, FcChar32(c))) << "U+" << std::hex << unsigned(c);
    FcCharSetDestroy(covered);
  }
  FcFini();  // the library's configuration, which it keeps until then
}
