// Interface texts: the four tables of vlTextCount wide (UTF-32) texts, one per
// interface language, and vlGetText, which picks a text in the current language.
// The tables are generated at build time from resources/texts/<language>.txt;
// the texts are static data, nobody frees them.
#pragma once

// Number of texts in each table; valid text numbers are 0 to vlTextCount - 1.
inline constexpr int vlTextCount = 1206;

// Indexed by text number. Every entry is a NUL-terminated wide text, never a
// null pointer; a number that has no text yet holds the empty text.
extern const wchar_t *const aStringAr[vlTextCount];   // Arabic (language 1)
extern const wchar_t *const aStringEn[vlTextCount];   // English (language 2)
extern const wchar_t *const aStringFr[vlTextCount];   // French (language 3)
extern const wchar_t *const aStringSp[vlTextCount];   // Spanish (language 4)

// Interface text number `n` in the current language: vlDefaultLanguage 1
// Arabic, 2 English, 3 French, 4 Spanish; any other value, which an old or
// damaged file can carry, reads English so that the interface stays legible.
// Looked up afresh on every call, so a language switch takes effect at once.
// A number outside 0..vlTextCount - 1 gives the empty text. Never null.
const wchar_t *vlGetText(int n);
