// Interface texts: the language choice of vlGetText and the generated tables.
// The tables are checked against resources/texts/quoted.txt, the list of text
// numbers the program uses with a non-empty text.
#include "model/interface_text.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Restores the interface language after each case.
class InterfaceText : public ::testing::Test {
protected:
    void TearDown() override { vlDefaultLanguage = saved; }
    int saved = vlDefaultLanguage;
};

struct Language {
    const char *name;
    const wchar_t *const *table;
};
const Language languages[] = {
    {"Arabic", aStringAr}, {"English", aStringEn}, {"French", aStringFr}, {"Spanish", aStringSp},
};

// resources/texts/quoted.txt, found from the test data folder tests/model/data
// (which need not exist, so the path is cut rather than walked up).
std::vector<int> quotedNumbers()
{
    std::string root = KV_TEST_DATA;
    root.erase(root.rfind("tests/model/data"));
    std::ifstream file(root + "resources/texts/quoted.txt");
    std::vector<int> numbers;
    std::string line;
    while (std::getline(file, line))
        if (!line.empty() && line[0] != '#')
            numbers.push_back(std::stoi(line));
    return numbers;
}

// The printf conversions of a text, in order ("%d", "%.2f", "%s", ...); a
// percent sign that starts no conversion (" (%)", "40-80%") is ordinary text.
std::vector<std::wstring> conversions(const std::wstring &text)
{
    std::vector<std::wstring> found;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != L'%') continue;
        size_t j = i + 1;
        while (j < text.size() && std::wstring(L"-+ #0123456789.lhz").find(text[j]) != std::wstring::npos)
            j++;
        if (j < text.size() && std::wstring(L"diouxXeEfgGcsp%").find(text[j]) != std::wstring::npos) {
            found.push_back(text.substr(i, j - i + 1));
            i = j;
        }
    }
    return found;
}

size_t leadingBlanks(const std::wstring &t) { return t.find_first_not_of(L' ') == std::wstring::npos ? t.size() : t.find_first_not_of(L' '); }
size_t trailingBlanks(const std::wstring &t) { return t.empty() ? 0 : t.size() - 1 - std::min(t.size() - 1, t.find_last_not_of(L' ')); }

TEST(InterfaceTextTables, EveryUsedNumberHasATextInEveryLanguage)
{
    std::vector<int> numbers = quotedNumbers();
    ASSERT_GT(numbers.size(), 900u) << "quoted.txt not found or truncated";
    for (int n : numbers) {
        ASSERT_TRUE(n >= 0 && n < vlTextCount) << n;
        for (const Language &language : languages) {
            ASSERT_NE(language.table[n], nullptr);
            EXPECT_NE(std::wstring(language.table[n]), L"") << language.name << " text " << n;
        }
    }
}

// A translation must keep the pieces the program relies on: the printf
// conversions, the blanks at either end (texts are glued to values and to
// each other), the line breaks, the tab with the shortcut hint after it, and
// the file pattern of a file-dialog wildcard.
TEST(InterfaceTextTables, TranslationsKeepFormatMarkersAndBlanks)
{
    for (int n = 0; n < vlTextCount; n++) {
        std::wstring english = aStringEn[n];
        for (const Language &language : languages) {
            std::wstring text = language.table[n];
            if (english.empty()) {
                EXPECT_EQ(text, L"") << language.name << " text " << n << " has no English original";
                continue;
            }
            if (text.empty()) continue;   // reported by the completeness check
            EXPECT_EQ(conversions(text), conversions(english)) << language.name << " text " << n;
            EXPECT_EQ(leadingBlanks(text), leadingBlanks(english)) << language.name << " text " << n;
            EXPECT_EQ(trailingBlanks(text), trailingBlanks(english)) << language.name << " text " << n;
            EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), std::count(english.begin(), english.end(), L'\n'))
                << language.name << " text " << n;
            size_t bar = english.find(L'|');   // file-dialog wildcard: "label|*.ext"
            if (bar != std::wstring::npos) {
                size_t own = text.find(L'|');
                EXPECT_TRUE(own != std::wstring::npos && text.substr(own) == english.substr(bar))
                    << language.name << " text " << n << " changed its file pattern";
            }
            size_t tab = english.find(L'\t');
            if (tab == std::wstring::npos)
                EXPECT_EQ(text.find(L'\t'), std::wstring::npos) << language.name << " text " << n;
            else if (text.find(L'\t') == std::wstring::npos)
                ADD_FAILURE() << language.name << " text " << n << " lost its shortcut hint";
            else
                EXPECT_EQ(text.substr(text.find(L'\t')), english.substr(tab)) << language.name << " text " << n;
        }
    }
}

TEST(InterfaceTextTables, ConversionsAreFoundOnlyWhereTheyAre)
{
    EXPECT_EQ(conversions(L"%d of %.2f (%s)"), (std::vector<std::wstring>{L"%d", L"%.2f", L"%s"}));
    EXPECT_TRUE(conversions(L" (%)").empty());
    EXPECT_TRUE(conversions(L"Large openings 40-80%").empty());
}

TEST_F(InterfaceText, PicksTheTableOfTheCurrentLanguage)
{
    for (int language = 1; language <= 4; language++) {
        vlDefaultLanguage = language;
        EXPECT_EQ(vlGetText(815), languages[language - 1].table[815]) << "language " << language;
    }
    vlDefaultLanguage = 2;
    EXPECT_EQ(std::wstring(vlGetText(815)), L"Thermal resistance");
    EXPECT_EQ(std::wstring(vlGetText(0)), L"Kettam Velor - ");
    EXPECT_EQ(std::wstring(vlGetText(11)), L"&New\t^N");
    EXPECT_EQ(std::wstring(vlGetText(19)), L"Merge a file");
    EXPECT_EQ(std::wstring(vlGetText(755)), L"Psychrometer");
    // Texts a user reads on the charts and in the warnings, spelled right.
    const struct {
        int number;
        const wchar_t *text;
    } spelled[] = {
        {573, L" (°C)"},
        {858, L"Comfort"},
        {859, L"Allowed comfort"},
        {861, L"Mass effect with night ventilation"},
        {878, L"Orienting building along axis East-West and reduce sun exposition"},
        {890, L"Heavy and thick external and internal walls"},
        {906, L"Warning! There is already a group having the same tag"},
        {950, L"Warning! Active resource is unremovable"},
        {740, L"Warning! Neither composite nor material was selected"},
        {1073, L"[Note 1007] Number not followed by delimiter!"},
        {1075, L"[Note 1009] Trailing parenthesis not found!"},
        {100, L"Processing the boolean..."},
    };
    for (const auto &row : spelled)
        EXPECT_EQ(std::wstring(vlGetText(row.number)), row.text) << "text " << row.number;
    for (int n = 0; n < vlTextCount; n++)
        EXPECT_EQ(std::wstring(vlGetText(n)).find(L"alredy"), std::wstring::npos) << "text " << n;
    vlDefaultLanguage = 1;
    EXPECT_NE(std::wstring(vlGetText(815)), L"Thermal resistance");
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
    EXPECT_EQ(std::wstring(vlGetText(1091)), L"");   // the empty text, by design
}

} // namespace
