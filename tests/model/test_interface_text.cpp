// Interface texts: the language choice of vlGetText and the generated tables.
#include "model/interface_text.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the interface language after each case.
class InterfaceText : public ::testing::Test {
protected:
    void TearDown() override { vlDefaultLanguage = saved; }
    int saved = vlDefaultLanguage;
};

TEST_F(InterfaceText, PicksTheTableOfTheCurrentLanguage)
{
    const struct { int language; const wchar_t *const *table; } cases[] = {
        {1, aStringAr}, {2, aStringEn}, {3, aStringFr}, {4, aStringSp},
    };
    for (const auto &c : cases) {
        vlDefaultLanguage = c.language;
        EXPECT_EQ(vlGetText(815), c.table[815]) << "language " << c.language;
    }
    vlDefaultLanguage = 2;
    EXPECT_EQ(std::wstring(vlGetText(815)), L"Thermal resistance");
}

// A file can carry any language value: the interface then reads English
// instead of receiving no text at all.
TEST_F(InterfaceText, UnknownLanguageFallsBackToEnglish)
{
    for (int language : {0, -1, 5, 1000}) {
        vlDefaultLanguage = language;
        ASSERT_NE(vlGetText(815), nullptr);
        EXPECT_EQ(std::wstring(vlGetText(815)), L"Thermal resistance") << "language " << language;
    }
}

TEST_F(InterfaceText, NumberOutOfRangeGivesTheEmptyText)
{
    vlDefaultLanguage = 2;
    for (int n : {-1, vlTextCount, 100000}) {
        ASSERT_NE(vlGetText(n), nullptr);
        EXPECT_EQ(std::wstring(vlGetText(n)), L"") << "text " << n;
    }
}

} // namespace
