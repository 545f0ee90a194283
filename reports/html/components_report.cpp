// The components report (see components_report.h).
#include "reports/html/components_report.h"

#include <cstdio>
#include <string>

#include "app/bridge.h"
#include "model/sun_exposure.h"
#include "geometry/list.h"
#include "geometry/vector.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/wall.h"
#include "reports/html/report_frame.h"

namespace {

// The cell kinds of this report: every cell is its opener, the content and
// "</FONT></TD>".
enum CellKind { titleCell, headingCell, textCell, numberCell, alarmCell };

// Leaves both the font run and the cell open, so whoever calls it must append "</FONT></TD>" after
// the content, as cell() does. A title cell passes 13, the number of columns in the table, so that
// it takes the whole row.
void open(std::wstring &out, CellKind kind) {
  kvAppendCellOpening(out, L"CENTER", kind == titleCell ? 13 : 0);
  switch (kind) {
    case titleCell:
    case headingCell: kvAppendFontOpening(out, kvWhite); break;
    case textCell: kvAppendFontOpening(out, kvBlack); break;
    case numberCell: kvAppendFontOpening(out, kvBlack, L"2"); break;
    case alarmCell: kvAppendFontOpening(out, L"#FF0000", L"2"); break;
  }
}

// The content goes in as it stands, so text must be encoded by the caller, while markup such as
// that of emphasised() passes through. Without content the cell is still written and holds its
// column's place.
void cell(std::wstring &out, CellKind kind, const std::wstring &content = std::wstring()) {
  open(out, kind);
  out += content;
  out += L"</FONT></TD>";
}

// Two decimals, so 3.14159 gives "3.14". The characters are widened one by one, and the length is
// read from the buffer rather than from snprintf's result, which may be larger than what fitted.
std::wstring number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The result is markup already: passing it through encoded() would show the tags as text.
std::wstring emphasised(double value) { return L"<B><I>" + number(value) + L"</I></B>"; }

std::wstring encoded(const std::wstring &text) { return kvEncodeHtmlEntities(text); }

// Gives the raw name, empty for a null field; textColumns() does the encoding.
std::wstring fieldName(const char *field) { return field ? kvFieldText(field, 256) : std::wstring(); }

// The element itself must not be null; an element without a group gets an empty name.
std::wstring groupName(const ObjectHeader *element) {
  return element->group ? fieldName(element->group->name) : std::wstring();
}

std::wstring compositeName(const Composite *composite) {
  return composite ? fieldName(composite->name) : std::wstring();
}

// A title row: one title cell in a row of `colour`.
void titleRow(std::wstring &out, const wchar_t *colour, int text) {
  kvAppendRowOpening(out, colour);
  cell(out, titleCell, kvEncodedText(text));
  out += L"</TR>";
}

// Heading text: the label, one blank and the unit text (which begins with a
// blank of its own); the whole encoded.
std::wstring heading(int label, int unit) {
  return encoded(kvReportText(label) + L" " + kvReportText(unit));
}

// Totals over all floors. The gross wall area and the slab outline area make up the envelope of
// the summary, while the net wall area and the slab area go to the subtotals and decide whether
// those blocks are printed.
struct Sums {
  double wallGrossArea = 0, wallNetArea = 0, wallGrossVolume = 0;
  double openingArea = 0, openingVolume = 0;
  double slabOutlineArea = 0, slabArea = 0, slabOutlineVolume = 0, slabLoad = 0;
  double wallLoss = 0, openingLoss = 0, slabLoss = 0;
};

// The five text columns of an element's row.
void textColumns(std::wstring &out, const ObjectHeader *element, int kind, const Floor *floor,
                 const Composite *composite) {
  // Writes columns 1 to 5, so the caller has to add exactly eight more cells. `kind` is the number
  // of an interface text, not an object type.
  cell(out, textCell, encoded(kvElementName(element)));
  cell(out, textCell, kvEncodedText(kind));
  cell(out, textCell, encoded(kvElementName(floor)));
  cell(out, textCell, encoded(groupName(element)));
  cell(out, textCell, encoded(compositeName(composite)));
}

// Column 12: the U value, red unless the zone value is greater.
void uColumn(std::wstring &out, double u, double zone) { cell(out, zone > u ? numberCell : alarmCell, number(u)); }

// A subtotal row: cells 10, 11 and 13 emphasised, the others empty.
void subtotalRow(std::wstring &out, bool firstIsText, double area, double volume, double loss) {
  // All thirteen cells are written to keep the columns aligned. Column 12 stays empty because U
  // values do not add up; `firstIsText` only changes the style of the empty first cell.
  kvAppendRowOpening(out, L"#EDEDED");
  for (int column = 1; column <= 13; column++) {
    if (column == 10) cell(out, numberCell, emphasised(area));
    else if (column == 11) cell(out, numberCell, emphasised(volume));
    else if (column == 13) cell(out, numberCell, emphasised(loss));
    else cell(out, column == 1 && firstIsText ? textCell : numberCell);
  }
  out += L"</TR>";
}

}  // namespace

// One walk over the floors fills the row buffers and the sums together. The summary stands above
// the rows on the page but needs the finished sums, so it is built after the walk and everything
// is joined last. Without a document the page still has its title, a summary of zeros and the
// column headings.
std::wstring kvFormatComponentsReport() {
  Sums sum;
  std::wstring summary, head, walls, openings, slabs;
  char zoneFloor[vlAttributeSize];
  // Converted once before the walk, since the same UTF-8 text is handed to the zone lookup of
  // every listed wall and slab.
  kvWideToUtf8(zoneFloor, sizeof zoneFloor, vlGetText(817));

  const Document *d = vlVelor;
  for (ListNode *f = d && d->floors ? d->floors->first : nullptr; f; f = f->next) {
    const Floor *floor = static_cast<const Floor *>(f->item);
    if (!floor) continue;
    for (ListNode *w = floor->walls ? floor->walls->first : nullptr; w; w = w->next) {
      const Wall *wall = static_cast<const Wall *>(w->item);
      // Skipping a wall here also skips its openings, which are walked further down in the same
      // pass.
      if (!wall || !wall->selected) continue;
      const double gross = vlWallGrossArea(wall), net = vlWallNetArea(wall), volume = vlWallGrossVolume(wall);
      // The loss is taken over the net area, and the openings add their own losses below: a net
      // area of 10 with a U value of 0.5 gives 5.
      const double u = vlCompositeUValue(wall->composite, 0), loss = net * u;
      const double zone = vlZoneResistance(wall, zoneFloor);
      // Azimuth and zone value are worked out once per wall and used again in the rows of its
      // openings.
      const double azimuth = kwDegrees(vlWallAzimuth(wall));
      sum.wallGrossArea += gross;
      sum.wallNetArea += net;
      sum.wallGrossVolume += volume;
      sum.wallLoss += loss;
      kvAppendRowOpening(walls, kvRowData);
      textColumns(walls, wall, 213, wall->floor, wall->composite);
      cell(walls, numberCell, number(azimuth));
      cell(walls, numberCell, number(vlCompositeThickness(wall->composite)));
      cell(walls, numberCell, number(kwDistance(&wall->start, &wall->end)));
      cell(walls, numberCell, number(wall->height));
      cell(walls, numberCell, number(net));
      cell(walls, numberCell, number(volume));
      uColumn(walls, u, zone);
      cell(walls, numberCell, number(loss));
      walls += L"</TR>";

      // Every opening of a listed wall, selected or not.
      for (ListNode *o = wall->openings ? wall->openings->first : nullptr; o; o = o->next) {
        const Opening *opening = static_cast<const Opening *>(o->item);
        if (!opening) continue;
        const double area = vlOpeningArea(opening), ou = vlOpeningUValue(opening, 0), oloss = area * ou;
        // `start` and `end` are positions whose difference is the width: 1.2 to 2.1 gives 0.9.
        const double width = opening->end - opening->start;
        sum.openingArea += area;
        sum.openingLoss += oloss;
        kvAppendRowOpening(openings, kvRowData);
        textColumns(openings, opening, 225, wall->floor, opening->glazingComposite);
        cell(openings, numberCell, number(azimuth));
        // The thickness is that of the frame composite, although the composite named in column 5
        // of this row is the glazing.
        cell(openings, numberCell, number(vlCompositeThickness(opening->frameComposite)));
        cell(openings, numberCell, number(width));
        cell(openings, numberCell, number(opening->height));
        // The plain rectangle here; the sums and the heat loss follow the arch.
        cell(openings, numberCell, number(opening->height * width));
        cell(openings, numberCell, number(0));
        uColumn(openings, ou, zone);
        cell(openings, numberCell, number(oloss));
        openings += L"</TR>";
      }
    }
    // Slabs have a buffer of their own, so the page shows the walls of all floors first, then all
    // openings, then all slabs, each kind in floor order.
    for (ListNode *s = floor->slabs ? floor->slabs->first : nullptr; s; s = s->next) {
      const Slab *slab = static_cast<const Slab *>(s->item);
      if (!slab || !slab->selected) continue;
      const double load = vlSlabLoad(slab), outline = vlSlabOutlineArea(slab), area = vlSlabArea(slab);
      const double volume = vlSlabOutlineVolume(slab);
      // The second argument depends on the sign of `influence`: above zero it is 2, and for zero
      // or a negative value it is 1. Walls and openings pass 0.
      const double u = vlCompositeUValue(slab->composite, slab->influence > 0 ? 2 : 1), loss = area * u;
      sum.slabLoad += load;
      sum.slabOutlineArea += outline;
      sum.slabArea += area;
      sum.slabOutlineVolume += volume;
      sum.slabLoss += loss;
      kvAppendRowOpening(slabs, kvRowData);
      textColumns(slabs, slab, 304, slab->floor, slab->composite);
      // Columns 6, 8 and 9 (azimuth, length and height in a wall's row) are left empty for a slab,
      // but their cells must be there or the area would slide to the left.
      cell(slabs, numberCell);
      cell(slabs, numberCell, number(vlCompositeThickness(slab->composite)));
      cell(slabs, numberCell);
      cell(slabs, numberCell);
      cell(slabs, numberCell, number(area));
      cell(slabs, numberCell, number(volume));
      uColumn(slabs, u, vlZoneResistance(slab, zoneFloor));
      cell(slabs, numberCell, number(loss));
      slabs += L"</TR>";
    }
  }

  const double envelope = sum.wallGrossArea + sum.slabOutlineArea;
  // Opening area as a percentage of the envelope: 12 against 80 of wall and 160 of slab gives 5.
  // An empty envelope gives 0 instead of a division by zero.
  const double rate = envelope > 0 ? sum.openingArea / envelope * 100 : 0;
  const double phi = sum.wallLoss + sum.openingLoss + sum.slabLoss;
  // Loss coefficient times the design temperature difference: 200 with 20 inside and -5 outside
  // gives 5000. The result is negative when the outside temperature is the higher one.
  const double gamma = phi * (vlDefaultInternalTemperature - vlDefaultExternalTemperature);

  titleRow(summary, kvRowSection, 802);
  kvAppendRowOpening(summary, kvRowHeadings);
  cell(summary, headingCell, heading(834, 585));
  cell(summary, headingCell, kvEncodedText(613));
  cell(summary, headingCell, encoded(kvReportText(690) + L" %"));
  cell(summary, headingCell, heading(557, 598));
  cell(summary, headingCell, heading(521, 597));
  // Five headings and eight empty cells fill the thirteen columns; the value row below is padded
  // the same way.
  for (int i = 0; i < 8; i++) cell(summary, headingCell);
  summary += L"</TR>";
  kvAppendRowOpening(summary, kvRowData);
  // The order of the values must follow the five headings above.
  for (double value : {sum.slabLoad, envelope, rate, phi, gamma}) cell(summary, numberCell, emphasised(value));
  for (int i = 0; i < 8; i++) cell(summary, textCell);
  summary += L"</TR>";

  titleRow(head, kvRowSection, 632);
  kvAppendRowOpening(head, kvRowHeadings);
  // These thirteen headings must keep the order in which the row code appends its cells: five from
  // textColumns(), then azimuth, thickness, length, height, area, volume, U value and loss.
  cell(head, headingCell, kvEncodedText(660));
  cell(head, headingCell, kvEncodedText(824));
  cell(head, headingCell, kvEncodedText(417));
  cell(head, headingCell, kvEncodedText(903));
  cell(head, headingCell, kvEncodedText(964));
  cell(head, headingCell, heading(615, 572));
  cell(head, headingCell, heading(818, 581));
  cell(head, headingCell, heading(705, 581));
  cell(head, headingCell, heading(688, 581));
  cell(head, headingCell, heading(613, 583));
  cell(head, headingCell, heading(834, 585));
  cell(head, headingCell, heading(554, 601));
  cell(head, headingCell, heading(556, 598));
  head += L"</TR>";

  std::wstring page;
  // The 1024 is room for the title, the subtotals and the closing text. It is only a hint, as the
  // string grows if it needs more.
  page.reserve(summary.size() + head.size() + walls.size() + openings.size() + slabs.size() + 1024);
  page += vlDefaultLanguage == 1 ? L"<HTML DIR='RTL'> <BODY>" : L"<HTML><BODY>";
  page += kvReportMeta;
  page += kvTableOpening;
  titleRow(page, kvRowTitle, 633);
  page += summary;
  page += head;
  // Each block is printed with its subtotal only when its area total is above zero. The tests look
  // at the sums, not at the buffers, and the summary is not affected by them.
  if (sum.wallNetArea > 0) {
    page += walls;
    subtotalRow(page, false, sum.wallNetArea, sum.wallGrossVolume, sum.wallLoss);
  }
  if (sum.openingArea > 0) {
    page += openings;
    subtotalRow(page, true, sum.openingArea, sum.openingVolume, sum.openingLoss);
  }
  if (sum.slabArea > 0) {
    page += slabs;
    subtotalRow(page, true, sum.slabArea, sum.slabOutlineVolume, sum.slabLoss);
  }
  // Title, summary, headings and all blocks share the one table opened above, which is why each
  // row has to fill the same thirteen columns.
  page += L"</TABLE>";
  page += kvReportClosing;
  return page;
}
