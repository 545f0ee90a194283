// The thermal-performance form (see thermal_report.h). Its envelope, heading
// colours and table endings differ from the other reports' frame.
#include "reports/html/thermal_report.h"

#include "model/settings.h"
#include "reports/html/report_frame.h"

namespace {

const wchar_t *const headingRow = L"#919091";
const wchar_t *const labelRow = L"#C1C1C1";
const wchar_t *const tableEnd = L"</TABLE> <BR>";

// One cell with one run.
void cell(std::wstring &page, const wchar_t *align, int span, const wchar_t *colour, const std::wstring &text) {
  kvAppendCellOpening(page, align, span);
  kvAppendRun(page, colour, text);
  page += L"</TD>";
}

// A row of `colour` holding one cell.
void singleRow(std::wstring &page, const wchar_t *colour, const wchar_t *align, int span, const wchar_t *font,
               const std::wstring &text) {
  kvAppendRowOpening(page, colour);
  cell(page, align, span, font, text);
  page += L"</TR>";
}

// The heading of zone n: the figure, a blank and the word ("1 Zone"). In the
// right-to-left interface the word comes first and a no-break space joins
// the two, so that the page shows the word, a blank and the figure from the
// right, as one piece (a plain blank beside a figure is lost between the
// right-to-left words).
std::wstring zoneHeading(int n) {
  if (vlDefaultLanguage == 1) return kvReportText(841) + L"\u00A0" + std::to_wstring(n);
  return std::to_wstring(n) + L" " + kvReportText(841);
}

}  // namespace

std::wstring kvFormatThermalReport() {
  std::wstring page = vlDefaultLanguage == 1 ? L"<HTML DIR='RTL'>" : L"<HTML>";
  page += L"<HEAD>";
  page += kvReportMeta;
  page += L"</HEAD><BODY>";

  page += L"<TABLE BORDER=0 WIDTH='100%' NOSAVE>";
  singleRow(page, kvRowTitle, L"CENTER", 0, kvWhite, kvEncodedText(814) + L" [" + kvReportText(1160) + L"]");
  page += tableEnd;

  page += kvTableOpening;
  singleRow(page, headingRow, L"CENTER", 5, kvWhite, kvEncodedText(751));
  std::wstring labels;
  const int identification[] = {821, 783, 702, 750, 753, 752};
  for (int i = 0; i < 6; i++) labels += kvEncodedText(identification[i]) + (i < 5 ? L":<BR>" : L":");
  singleRow(page, labelRow, nullptr, 5, kvBlack, labels);
  page += tableEnd;

  page += kvTableOpening;
  kvAppendRowOpening(page, labelRow);
  cell(page, L"CENTER", 0, kvBlack, kvEncodedText(783));
  for (int n = 1; n <= 6; n++) cell(page, L"CENTER", 0, kvBlack, kvEncodeHtmlEntities(zoneHeading(n)));
  page += L"</TR>";
  page += L"</TABLE>";

  page += kvTableOpening;
  kvAppendRowOpening(page, labelRow);
  cell(page, L"CENTER", 0, kvBlack, kvEncodedText(675));
  cell(page, L"CENTER", 5, kvBlack, kvEncodeHtmlEntities(L"...%"));
  page += L"</TR>";
  page += tableEnd;

  page += kvTableOpening;
  singleRow(page, headingRow, L"CENTER", 3, kvWhite, kvEncodedText(771));
  kvAppendRowOpening(page, labelRow);
  for (int text : {660, 828, 829}) cell(page, nullptr, 0, kvBlack, kvEncodedText(text));
  page += L"</TR>";
  page += tableEnd;

  page += kvTableOpening;
  singleRow(page, headingRow, L"CENTER", 0, kvWhite, kvEncodedText(781));
  page += tableEnd;

  page += kvReportClosing;
  return page;
}
