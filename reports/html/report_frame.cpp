// The shared HTML frame of the reports and the publishing into vlDefaultReport.
#include "reports/html/report_frame.h"

#include <cstdint>
#include <cstring>

#include "geometry/list.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/text_conversion.h"

// Builds report markup by appending to one wide string that the caller owns, then turns the
// finished string into the UTF-8 buffer the viewer reads. Text from the model or the interface
// passes through the entity encoder first, because the row, cell, font and run helpers append
// their arguments unescaped. Those helpers write opening tags, so the caller closes cells and
// rows. Publishing comes last and replaces the global report.
void kvAppendHtmlEntities(std::wstring &out, const std::wstring &text) {
  for (wchar_t c : text) {
    // Code points are written unsigned, so that no character turns into a
    // negative reference.
    uint32_t code = static_cast<uint32_t>(c);
    // Ten digits hold the largest 32-bit value, 4294967295.
    wchar_t digits[10];
    int n = 0;
    // Digits come out lowest first, so 233 is stored as 3, 3, 2 and written backwards. Testing
    // after the division lets code 0 still give one digit.
    do {
      digits[n++] = static_cast<wchar_t>(L'0' + code % 10);
      code /= 10;
    } while (code);
    out += L"&#";
    while (n) out += digits[--n];
    out += L';';
  }
}

std::wstring kvEncodeHtmlEntities(const std::wstring &text) {
  std::wstring out;
  // Seven characters fit a four-digit code such as "&#1593;"; longer ones make the string grow.
  out.reserve(text.size() * 7);
  kvAppendHtmlEntities(out, text);
  return out;
}

std::wstring kvReportText(int n) { return vlGetText(n); }

std::wstring kvEncodedText(int n) { return kvEncodeHtmlEntities(vlGetText(n)); }

const wchar_t *kvReportFontSize() { return vlDefaultLanguage == 1 ? L"4" : L"2"; }

std::wstring kvElementName(const ObjectHeader *element) {
  if (!element || !element->attributes || !element->attributes->first) return std::wstring();
  return kvFieldText(static_cast<const char *>(element->attributes->first->item), vlAttributeSize);
}

void kvAppendReportOpening(std::wstring &page) {
  page += vlDefaultLanguage == 1 ? L"<HTML DIR='RTL'><BODY>" : L"<HTML><BODY>";
  page += kvReportMeta;
}

void kvAppendRowOpening(std::wstring &page, const wchar_t *colour) {
  page += L"<TR BGCOLOR='";
  page += colour;
  page += L"' NOSAVE>";
}

void kvAppendCellOpening(std::wstring &page, const wchar_t *align, int span) {
  page += L"<TD ";
  if (align) {
    page += L"ALIGN=";
    page += align;
    page += L' ';
  }
  page += L"VALIGN=TOP ";
  if (span > 1) page += L"COLSPAN=" + std::to_wstring(span) + L" ";
  page += L"NOSAVE>";
}

void kvAppendFontOpening(std::wstring &page, const wchar_t *colour, const wchar_t *size) {
  page += L"<FONT FACE='Arial, sans-serif' SIZE=";
  page += size ? size : kvReportFontSize();
  page += L" COLOR='";
  page += colour;
  page += L"'>";
}

void kvAppendRun(std::wstring &page, const wchar_t *colour, const std::wstring &text) {
  kvAppendFontOpening(page, colour);
  page += text;
  page += L"</FONT>";
}

int kvPublishReport(const std::wstring &page) {
  const std::string utf8 = kvWideToUtf8String(page);
  // The extra byte is for the terminating zero, which the copy below includes.
  char *buffer = static_cast<char *>(mmAllocate(utf8.size() + 1));
  if (!buffer) return 0;
  std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
  mmRelease(vlDefaultReport);
  vlDefaultReport = buffer;
  return 1;
}
