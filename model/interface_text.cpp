// Interface texts: choice of the table by interface language and the bounded
// lookup of one text. The tables themselves are generated (see interface_text.h).
#include "model/interface_text.h"

#include "model/settings.h"

static_assert(sizeof(wchar_t) == 4, "interface texts are UTF-32 wide texts");

// The table of one interface language; English for an unknown language.
static const wchar_t *const *textTable(int language)
{
    switch (language) {
    case 1: return aStringAr;
    case 3: return aStringFr;
    case 4: return aStringSp;
    default: return aStringEn;   // 2, and any value a file may carry
    }
}

const wchar_t *vlGetText(int n)
{
    if (n < 0 || n >= vlTextCount)
        return L"";
    return textTable(vlDefaultLanguage)[n];
}
