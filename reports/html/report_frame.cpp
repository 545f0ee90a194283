// The shared HTML frame of the reports and the publishing into vlDefaultReport.
#include "reports/html/report_frame.h"

#include <cstdint>
#include <cstring>

#include "app/shell/console.h"
#include "geometry/list.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/settings.h"

void kvAppendHtmlEntities(std::wstring &out, const std::wstring &text) {
  for (wchar_t c : text) {
    // Code points are written unsigned, so that no character turns into a
    // negative reference.
    uint32_t code = static_cast<uint32_t>(c);
    wchar_t digits[10];
    int n = 0;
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
  out.reserve(text.size() * 7);
  kvAppendHtmlEntities(out, text);
  return out;
}

std::wstring kvReportText(int n) { return vlGetText(n); }

std::wstring kvEncodedText(int n) { return kvEncodeHtmlEntities(vlGetText(n)); }

const wchar_t *kvReportFontSize() { return vlDefaultLanguage == 1 ? L"4" : L"2"; }

std::wstring kvFieldText(const char *field, size_t size) {
  std::wstring out;
  if (!field) return out;
  const size_t length = strnlen(field, size);
  const unsigned char *s = reinterpret_cast<const unsigned char *>(field);
  for (size_t i = 0; i < length;) {
    const unsigned char b = s[i];
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    uint32_t code = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < length;
    for (int k = 1; valid && k <= extra; k++) {
      if ((s[i + k] & 0xC0) != 0x80) valid = false;
      else code = (code << 6) | (s[i + k] & 0x3F);
    }
    static const uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (valid && (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (!valid) {
      out += L'\xFFFD';
      i++;
      continue;
    }
    out += static_cast<wchar_t>(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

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
  char *buffer = static_cast<char *>(mmAllocate(utf8.size() + 1));
  if (!buffer) return 0;
  std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
  mmRelease(vlDefaultReport);
  vlDefaultReport = buffer;
  return 1;
}
