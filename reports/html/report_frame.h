// The HTML frame every report shares, free of any window: the encoding of
// texts as character references, the envelope, rows, cells and font runs, the
// names read from model records, and the publishing of a finished page into
// the report buffer vlDefaultReport. Pages are assembled as wide texts by
// appending; the report builders (element, tasks, thermal, components) live
// beside this file and are shown by the report viewer (reports/report_canvas).
#pragma once

#include <string>

#include "model/text_conversion.h"

struct ObjectHeader;

// Every character of `text` as a decimal character reference "&#%d;" of its
// code point; nothing else. Appends to `out`.
void kvAppendHtmlEntities(std::wstring &out, const std::wstring &text);
// The same as a new text; an empty text gives an empty text.
std::wstring kvEncodeHtmlEntities(const std::wstring &text);

// Interface text `n` in the current language, as a wide text.
std::wstring kvReportText(int n);
// Interface text `n` encoded (the application's own words are pure ASCII).
std::wstring kvEncodedText(int n);

// The font size of language-sized runs: "4" in Arabic, "2" otherwise.
const wchar_t *kvReportFontSize();

// The first attribute value (the name) of an element as a wide text; empty
// when the element has none. The 256-byte field is read only up to its size;
// bytes that are not UTF-8 become U+FFFD.
std::wstring kvElementName(const ObjectHeader *element);

// Envelope: "<HTML DIR='RTL'><BODY>" in Arabic, "<HTML><BODY>" otherwise, then
// the UTF-8 META element.
void kvAppendReportOpening(std::wstring &page);
inline constexpr const wchar_t *kvReportMeta =
    L"<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=utf-8'>";
inline constexpr const wchar_t *kvReportClosing = L"</BODY></HTML>";
inline constexpr const wchar_t *kvTableOpening = L"<TABLE BORDER=0 WIDTH='100%'>";

// Row backgrounds.
inline constexpr const wchar_t *kvRowTitle = L"#717071";
inline constexpr const wchar_t *kvRowSection = L"#919191";
inline constexpr const wchar_t *kvRowHeadings = L"#C2C2C2";
inline constexpr const wchar_t *kvRowData = L"#E3E3E3";

// Font colours.
inline constexpr const wchar_t *kvWhite = L"#FFFFFF";
inline constexpr const wchar_t *kvGrey = L"#919191";
inline constexpr const wchar_t *kvBlack = L"#000000";

// "<TR BGCOLOR='colour' NOSAVE>".
void kvAppendRowOpening(std::wstring &page, const wchar_t *colour);
// "<TD ALIGN=align VALIGN=TOP[ COLSPAN=n] NOSAVE>"; align is L"LEFT" or L"CENTER",
// span 0 or 1 writes no COLSPAN; a null align writes no ALIGN attribute.
void kvAppendCellOpening(std::wstring &page, const wchar_t *align, int span);
// "<FONT FACE='Arial, sans-serif' SIZE=size COLOR='colour'>"; a null size is
// the language's size.
void kvAppendFontOpening(std::wstring &page, const wchar_t *colour, const wchar_t *size = nullptr);
// A whole font run: opening, the text as given, "</FONT>".
void kvAppendRun(std::wstring &page, const wchar_t *colour, const std::wstring &text);

// Replaces vlDefaultReport with the UTF-8 form of `page`, allocated to its
// exact length (the buffer grows or shrinks with the report, so no report is
// ever cut). Returns 1; 0 when the new buffer cannot be allocated, and the
// previous report then stays as it was.
int kvPublishReport(const std::wstring &page);
