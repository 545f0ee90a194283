// The site, structure and origin topics: rows over program and document
// settings. A typed value outside a row's bounds is refused with text 1105 and
// stores nothing; the topic's refresh still runs, so the views never lag
// behind a half-applied edit.
#include "panels/topics/settings_topics.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "app/bridge.h"
#include "engineering/concrete.h"
#include "engineering/solar.h"
#include "model/sun_exposure.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/text_conversion.h"
#include "model/user.h"
#include "panels/topics/topic.h"
#include "views/scene/traced_frames.h"

// Turns global and document settings into editable grid rows: each builder reads the current
// values once, formats them and gives a row a closure that writes an edit back. Number rows funnel
// through checkedRow, which parses and checks bounds, then stores, then refreshes; choice rows
// match the typed text against known texts and end in the same kind of refresh. Settings that hang
// off the document are looked up again at edit time, so no row keeps a pointer into a document.
// The builders return null because their rows belong to no element.
int iPrimaryUnit = 5;
int iSecondaryUnit = 1;

// Scales the sea-level pressure of 1013.25 hPa by the barometric power law, then converts hPa to
// mmHg with the factor 0.7500615. Altitude 0 gives about 760 and 1000 m about 674. The base of the
// power turns negative above roughly 44300 m, where pow yields NaN; the altitude row stops at
// 10000.
double kvSitePressureMmHg(double altitude) {
  return 1013.25 * std::pow(1 + 0.0065 * altitude / (-288), 5.255) * 7.500615 * 100 / 1000;
}

// fmod keeps the sign of its first operand, so each side is reduced toward zero on its own. Whole
// turns leave a remainder of 0, which is put back to the bound: 720 gives 360 and -720 gives -360,
// just as stepping by 360 would stop there.
double kvNormaliseOriginAngle(double degrees) {
  // An infinite angle would come out of fmod as NaN, so it leaves before the reduction.
  if (!std::isfinite(degrees)) return degrees;
  if (degrees > 360) {
    const double r = std::fmod(degrees, 360);
    return r == 0 ? 360 : r;
  }
  if (degrees < -360) {
    const double r = std::fmod(degrees, 360);
    return r == 0 ? -360 : r;
  }
  return degrees;
}

// Writes `value` only on success, so a caller's variable keeps its old content after a refusal.
// Text without leading digits is a success that reads 0; callers that must refuse a blank cell
// rely on a minimum above 0.
bool kvParseInteger(const std::wstring &typed, long long *value) {
  const std::wstring text = kvStrip(typed);
  size_t i = 0;
  bool negative = false;
  // Takes at most one sign: in "--5" the second dash ends the digit loop at once and the result is
  // 0.
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long n = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; i++) {
    n = n * 10 + (text[i] - L'0');
    // Allows one more than INT_MAX because the sign is not applied yet: the digits of -2147483648
    // must get through, while a positive 2147483648 is turned away by the later check. Leaving
    // here also keeps `n` from overflowing on a long run of digits.
    if (n > (long long)INT_MAX + 1) return false;
  }
  if (negative) n = -n;
  if (n > INT_MAX || n < INT_MIN) return false;
  *value = n;
  return true;
}

namespace {

// The refusal of a row: text 1105 with the accepted range.
void refuse(double minimum, double maximum) {
  char range[128];
  // DBL_MAX as maximum means no upper limit, so the visibility row shows "[1, ...]" rather than a
  // huge number. %g prints six significant digits, enough for a bound such as 100000; longer
  // bounds would appear rounded or with an exponent.
  if (maximum >= DBL_MAX)
    std::snprintf(range, sizeof range, "[%g, ...]", minimum);
  else
    std::snprintf(range, sizeof range, "[%g, %g]", minimum, maximum);
  kvShowStatus(1105, range);
}

// A plain function pointer, so a refresh cannot carry state; a lambda passed as one must capture
// nothing.
typedef void (*Refresh)();

// A number row whose edit `accept` reads and stores the typed text, true when
// accepted; a refused text shows the range. The topic's refresh runs either way.
kvTopicRow checkedRow(const std::wstring &label, const std::wstring &shown, int precision, double minimum,
                      double maximum, std::function<bool(const std::wstring &)> accept, Refresh refresh) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Number;
  row.precision = precision;
  row.value = shown;
  // Captures by value, since the row is used after the builder's locals are gone. The store inside
  // `accept` comes before the refresh, so the refreshed views already read the new setting.
  row.apply = [=](const std::wstring &typed) {
    const bool accepted = accept(typed);
    if (!accepted) refuse(minimum, maximum);
    refresh();
    return accepted ? kvEditApplied : kvEditRefused;
  };
  return row;
}

// A real-valued row: the value is accepted within [minimum, maximum].
kvTopicRow realRow(const std::wstring &label, double shown, int precision, double minimum, double maximum,
                   std::function<void(double)> store, Refresh refresh) {
  // The range goes in twice: to the parser, which enforces it, and to checkedRow, which only
  // prints it on a refusal. `shown` is formatted now and does not follow later changes of the
  // setting.
  return checkedRow(label, kvFormatReal(shown), precision, minimum, maximum,
                    [=](const std::wstring &typed) {
                      // `store` returns nothing and so cannot refuse. A value that passes the
                      // range counts as applied even when `store` adjusts it, as the step rows do.
                      double v = 0;
                      if (!kvParseNumber(typed, minimum, maximum, &v)) return false;
                      store(v);
                      return true;
                    },
                    refresh);
}

// An integer row read as a real and truncated toward zero; the bounds apply
// to the truncated value (23.99 is hour 23, frame 0.5 is frame 0 and refused).
kvTopicRow truncatedRow(const std::wstring &label, long long shown, int precision, int minimum, int maximum,
                        std::function<void(int)> store, Refresh refresh) {
  return checkedRow(label, kvFormatInteger(shown), precision, minimum, maximum,
                    [=](const std::wstring &typed) {
                      // The parse range is one wider on each side so that fractions just outside
                      // the bounds reach the truncation. For hours 0 to 23, 23.99 parses and
                      // becomes 23, -0.5 becomes 0, and 24 parses but is refused by the second
                      // check.
                      double v = 0;
                      // Bounded before the conversion, so no value reaches an undefined one.
                      if (!kvParseNumber(typed, minimum - 1.0, maximum + 1.0, &v) || std::trunc(v) < minimum ||
                          std::trunc(v) > maximum)
                        return false;
                      store((int)std::trunc(v));
                      return true;
                    },
                    refresh);
}

}  // namespace

kvTopicRow kvIntegerRow(const std::wstring &label, long long shown, int minimum, int maximum,
                        std::function<void(int)> store, void (*refresh)()) {
  return checkedRow(label, kvFormatInteger(shown), 0, minimum, maximum,
                    [=](const std::wstring &typed) {
                      // Reads digits rather than a real, so "1e3" is 1 here. An empty cell reads 0
                      // and is refused where the minimum is 1. The comparison is made in long
                      // long, before the cast to int.
                      long long n = 0;
                      if (!kvParseInteger(typed, &n) || n < minimum || n > maximum) return false;
                      store((int)n);
                      return true;
                    },
                    refresh);
}

namespace {

kvTopicRow integerRow(const std::wstring &label, long long shown, int minimum, int maximum,
                      std::function<void(int)> store, Refresh refresh) {
  return kvIntegerRow(label, shown, minimum, maximum, store, refresh);
}

// Joins the two texts without a separator, so any space before the unit has to be part of the
// texts themselves.
std::wstring unit(int text, int unitText) { return kvText(text) + kvText(unitText); }

// ---- Site ----------------------------------------------------------------------------------

void refreshSite() {
  // The solar table is computed before the views refresh, so that they do not redraw from a table
  // made with the previous settings. Every editable site row shares this function, including those
  // that are not solar inputs.
  vlComputeSolarTable();
  kvRefreshViews(0x597, 6);
}

}  // namespace

ObjectHeader *kvBuildSiteTopic(kvTopic &topic, const kvChoiceLists &) {
  SolarRecord &s = vlDefaultSolar;
  auto &rows = topic.rows;
  rows.push_back(realRow(unit(711, 572), s.longitude, 3, -180, 180,
                         [](double v) { vlDefaultSolar.longitude = v; }, refreshSite));
  rows.push_back(realRow(unit(703, 572), s.latitude, 3, -65, 65,
                         [](double v) { vlDefaultSolar.latitude = v; }, refreshSite));
  rows.push_back(realRow(kvText(820), s.timeZone, 3, -12, 12,
                         [](double v) { vlDefaultSolar.timeZone = v; }, refreshSite));
  rows.push_back(truncatedRow(kvText(839), s.year, 3, 0, 6000, [](int v) { vlDefaultSolar.year = v; },
                              refreshSite));
  rows.push_back(truncatedRow(kvText(722), s.month, 3, 1, 12, [](int v) { vlDefaultSolar.month = v; },
                              refreshSite));
  rows.push_back(truncatedRow(kvText(645), s.day, 3, 1, 31, [](int v) { vlDefaultSolar.day = v; },
                              refreshSite));
  rows.push_back(truncatedRow(kvText(691), s.hour, 3, 0, 23, [](int v) { vlDefaultSolar.hour = v; },
                              refreshSite));
  rows.push_back(truncatedRow(kvText(717), s.minute, 3, 0, 59, [](int v) { vlDefaultSolar.minute = v; },
                              refreshSite));
  rows.push_back(truncatedRow(kvText(776), s.second, 3, 0, 59, [](int v) { vlDefaultSolar.second = v; },
                              refreshSite));
  // Whole numbers only: 7.8 is stored as 7, and 10.5 passes as 10.
  rows.push_back(truncatedRow(unit(838, 580), vlDefaultWindSpeed, 0, 0, 10,
                              [](int v) { vlDefaultWindSpeed = v; }, refreshSite));
  rows.push_back(realRow(unit(808, 573), vlDefaultExternalTemperature, 1, -60, 60,
                         [](double v) { vlDefaultExternalTemperature = v; }, refreshSite));
  rows.push_back(realRow(unit(809, 573), vlDefaultInternalTemperature, 1, -60, 60,
                         [](double v) { vlDefaultInternalTemperature = v; }, refreshSite));
  rows.push_back(realRow(unit(609, 581), vlDefaultAltitude, 1, 0, 10000,
                         [](double v) { vlDefaultAltitude = v; }, refreshSite));
  rows.push_back(realRow(unit(677, 592), vlDefaultGravity, 1, 5, 10,
                         [](double v) { vlDefaultGravity = v; }, refreshSite));
  rows.push_back(realRow(unit(833, 581), vlDefaultVisibility, 1, 1, DBL_MAX,
                         [](double v) { vlDefaultVisibility = v; }, refreshSite));
  rows.push_back(truncatedRow(kvText(1094), iFrameCount, 3, 1, kvMaxFrameCount,
                              [](int v) { iFrameCount = v; }, refreshSite));
  rows.push_back(kvLabelRow(unit(615, 572), kvFormatReal(s.azimuth)));
  // The sun's height above the horizon, not the zenith angle.
  rows.push_back(kvLabelRow(unit(840, 572), kvFormatReal(90 - s.zenith)));
  // Derived from the altitude when the topic is built, and not stored. The row has no edit of its
  // own; changing the altitude row is what changes it.
  rows.push_back(kvLabelRow(unit(614, 589), kvFormatReal(kvSitePressureMmHg(vlDefaultAltitude))));
  return nullptr;
}

// ---- Structure -------------------------------------------------------------------------------

namespace {

void refreshStructure() { kvRefreshViews(0x20400, 2); }

// Rounds to whole millimetres, so 0.012 gives "12". The steel row uses it both to show the current
// diameter and to match a typed one, which avoids comparing floating-point values.
std::wstring millimetres(double metres) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", metres * 1000);
  std::wstring out;
  for (const char *c = text; *c; c++) out += (wchar_t)*c;
  return out;
}

}  // namespace

ObjectHeader *kvBuildStructureTopic(kvTopic &topic, const kvChoiceLists &lists) {
  auto &rows = topic.rows;
  kvTopicRow limit;
  limit.label = kvText(706);
  limit.kind = kvCellKind::Choice;
  limit.choices = lists.limitStates;
  // An index outside the list leaves the cell blank instead of reading past the end.
  if (vlDefaultLimitStateDesign >= 0 && (size_t)vlDefaultLimitStateDesign < lists.limitStates->size())
    limit.value = (*lists.limitStates)[(size_t)vlDefaultLimitStateDesign];
  // Text 707 stores 0 and any other text stores 1, so this row never refuses. Since the shown
  // value is picked by position, text 707 has to be the first entry of `limitStates` for the cell
  // to agree with what was stored.
  limit.apply = [](const std::wstring &typed) {
    vlDefaultLimitStateDesign = typed == kvText(707) ? 0 : 1;
    refreshStructure();
    return kvEditApplied;
  };
  rows.push_back(limit);
  rows.push_back(realRow(L"Fcj (MPa)", vlDefaultFcj, 3, 16, 60, [](double v) { vlDefaultFcj = v; },
                         refreshStructure));
  rows.push_back(realRow(L"Fe (MPa)", vlDefaultFe, 3, 400, 500, [](double v) { vlDefaultFe = v; },
                         refreshStructure));
  rows.push_back(realRow(kvText(520) + L"b", vlDefaultGammaB, 3, 1, 1.5,
                         [](double v) { vlDefaultGammaB = v; }, refreshStructure));
  rows.push_back(realRow(kvText(520) + L"s", vlDefaultGammaS, 3, 1, 15,
                         [](double v) { vlDefaultGammaS = v; }, refreshStructure));
  rows.push_back(realRow(kvText(530), vlDefaultTheta, 3, 0.85, 1, [](double v) { vlDefaultTheta = v; },
                         refreshStructure));
  kvTopicRow steel;
  steel.label = unit(796, 588);
  steel.kind = kvCellKind::Choice;
  steel.choices = lists.barDiameters;
  steel.value = millimetres(vlDefaultSteel);
  // Only the diameters of the list are bars the computations know.
  steel.apply = [](const std::wstring &typed) {
    // Stores the table's own diameter in metres rather than a number parsed from the text, so "12"
    // selects the entry that rounds to 12 mm. The entries of `barDiameters` must be written
    // exactly as millimetres() writes them, or the match fails and the edit is refused.
    kvEditResult result = kvEditRefused;
    for (int i = 0; i < vlSteelStyleCount; i++)
      if (millimetres(vlDefaultSteelStyles[i][0]) == typed) {
        vlDefaultSteel = vlDefaultSteelStyles[i][0];
        result = kvEditApplied;
      }
    if (result == kvEditRefused) kvShowStatus(1105, "");
    refreshStructure();
    return result;
  };
  rows.push_back(steel);
  // Stored in metres but shown, bounded and typed in millimetres: 15 is checked against 5 to 20
  // and kept as 0.015.
  rows.push_back(realRow(unit(676, 588), vlDefaultGravel * 1000, 3, 5, 20,
                         [](double v) { vlDefaultGravel = v / 1000; }, refreshStructure));
  rows.push_back(realRow(unit(626, 588), vlDefaultCoating * 1000, 3, 10, 50,
                         [](double v) { vlDefaultCoating = v / 1000; }, refreshStructure));
  rows.push_back(kvLabelRow(kvText(550) + L"bc (MPa)", kvFormatReal(vlConcreteDesignStrength())));
  rows.push_back(kvLabelRow(kvText(550) + L"su (MPa)", kvFormatReal(vlSteelDesignStrength())));
  rows.push_back(kvLabelRow(L"Ftj (MPa)", kvFormatReal(vlConcreteTensileStrength())));
  return nullptr;
}

// ---- Origin ------------------------------------------------------------------------------------

namespace {

void refreshOrigin() { kvRefreshViews(0x62607, 1); }

// Grid and snap steps never become zero or negative.
constexpr double kMinimumStep = 0.00001;

// Called once to show the value and again at each edit, because the current document may have
// changed or gone in between. Do not keep the returned pointer in a closure.
Vector *step(bool grid) {
  Document *d = vlVelor;
  if (!d) return nullptr;
  return grid ? &d->gridStep : &d->snapStep;
}

kvTopicRow stepRow(int text, bool grid, int axis) {
  const Vector *s = step(grid);
  const double shown = !s ? 0 : axis == 0 ? s->x : axis == 1 ? s->y : s->z;
  return realRow(unit(text, 581), shown, 3, -DBL_MAX, DBL_MAX,
                 [grid, axis](double v) {
                   Vector *s = step(grid);
                   // Without a document there is nowhere to write and the value is dropped.
                   if (!s) return;
                   // Small values are raised instead of refused: typing 0 or -2 stores 0.00001 and
                   // the edit counts as applied. That is why the row itself has practically
                   // unlimited bounds.
                   if (v < kMinimumStep) v = kMinimumStep;
                   (axis == 0 ? s->x : axis == 1 ? s->y : s->z) = v;
                 },
                 refreshOrigin);
}

// The origin belongs to the document's current user, so both must exist; otherwise the rows show 0
// and edits store nothing.
Vector *origin() {
  Document *d = vlVelor;
  return d && d->currentUser ? &d->currentUser->origin : nullptr;
}

kvTopicRow originRow(int text, int axis) {
  const Vector *o = origin();
  const double shown = !o ? 0 : axis == 0 ? o->x : axis == 1 ? o->y : o->z;
  return realRow(unit(text, 581), shown, 3, -DBL_MAX, DBL_MAX,
                 [axis](double v) {
                   Vector *o = origin();
                   if (!o) return;
                   (axis == 0 ? o->x : axis == 1 ? o->y : o->z) = v;
                   // Only a change of height also updates the browser; x and y need just the
                   // topic's refresh.
                   if (axis == 2) kvUpdateBrowser(0x80, 0);
                 },
                 refreshOrigin);
}

}  // namespace

ObjectHeader *kvBuildOriginTopic(kvTopic &topic, const kvChoiceLists &lists) {
  auto &rows = topic.rows;
  const int steps[6] = {680, 681, 682, 787, 788, 789};
  // The first three texts are the grid steps and the last three the snap steps, each in x, y, z
  // order. For i = 4 the row takes text 788, the snap step and axis 1, which is y.
  for (int i = 0; i < 6; i++) rows.push_back(stepRow(steps[i], i < 3, i % 3));
  rows.push_back(originRow(766, 0));
  rows.push_back(originRow(767, 1));
  rows.push_back(originRow(768, 2));
  rows.push_back(realRow(unit(705, 581), vlDefaultOriginRubberLength, 3, 0, DBL_MAX,
                         [](double v) { vlDefaultOriginRubberLength = v; }, refreshOrigin));
  rows.push_back(integerRow(kvText(777), vlDefaultOriginSubdivision, 1, kvMaxOriginSegments,
                            [](int v) { vlDefaultOriginSubdivision = v; }, refreshOrigin));
  // Kept in radians, edited in degrees. The bounds are left open because normalising follows the
  // check: 725 is accepted, reduced to 5 and then converted.
  rows.push_back(realRow(unit(610, 572), kwDegrees(vlDefaultOriginRubberAngle), 3, -DBL_MAX, DBL_MAX,
                         [](double v) { vlDefaultOriginRubberAngle = kwRadians(kvNormaliseOriginAngle(v)); },
                         refreshOrigin));
  kvTopicRow precision;
  precision.label = kvText(741);
  precision.kind = kvCellKind::Choice;
  precision.choices = lists.formats;
  if (vlDefaultPrecision >= 0 && (size_t)vlDefaultPrecision < lists.formats->size())
    precision.value = (*lists.formats)[(size_t)vlDefaultPrecision];
  // Copied so that the closure does not depend on the `lists` reference after the builder returns.
  const kvChoiceList formats = lists.formats;
  precision.apply = [formats](const std::wstring &typed) {
    kvEditResult result = kvEditRefused;
    // The decimals are the characters after the first two ("#" has none).
    for (const std::wstring &format : *formats)
      if (format == typed) {
        // The stored number is a count of decimals, yet the shown value above uses it as a list
        // position. The formats must therefore be ordered by decimals from none upward: a
        // three-character format stores 1 and has to be the second entry.
        vlDefaultPrecision = typed.size() > 2 ? (int32_t)typed.size() - 2 : 0;
        result = kvEditApplied;
      }
    if (result == kvEditRefused) kvShowStatus(1105, "");
    refreshOrigin();
    return result;
  };
  rows.push_back(precision);
  rows.push_back(integerRow(kvText(843), iPrimaryUnit, 1, 10, [](int v) { iPrimaryUnit = v; }, refreshOrigin));
  rows.push_back(integerRow(kvText(844), iSecondaryUnit, 1, 10, [](int v) { iSecondaryUnit = v; },
                            refreshOrigin));
  // The zones are probed with a temporary sign at the origin, never linked
  // into the model.
  Sign *probe = vlNewSign();
  if (probe && origin()) probe->position = *origin();
  // Each text serves twice: as the row's label and, converted to UTF-8, as the floor name for the
  // zone lookup. If no zone comes back, the row still appears with an empty value.
  for (int text : {899, 900, 901, 778, 817}) {
    const std::string floorName = kvWideToUtf8String(kvText(text));
    const char *zone = probe ? vlZoneName(probe, floorName.c_str()) : nullptr;
    std::wstring name;
    if (zone) kvUtf8ToWide(zone, name);
    rows.push_back(kvLabelRow(kvText(text), name));
  }
  // Released only after the last lookup, when the zone names have already been copied into the
  // rows.
  vlFreeSign(probe);
  return nullptr;
}

// ---- Climate ---------------------------------------------------------------------------------

namespace {

// Pairs of title text and unit text, in the order of the first index of vlDefaultMeteo. A new
// series needs its pair at the same position; a missing pair would be filled with zeros without a
// compile error.
constexpr int kMeteoHeaders[vlMeteoRows][2] = {{868, 573}, {869, 573}, {870, 569}, {871, 569}, {872, 588},
                                               {873, 588}, {874, 582}, {875, 582}, {876, 575}, {877, 575}};

}  // namespace

ObjectHeader *kvBuildClimateTopic(kvTopic &topic, const kvChoiceLists &) {
  // The grid's first row is the header of the first series; each series is a
  // header row and its twelve months.
  topic.title = unit(kMeteoHeaders[0][0], kMeteoHeaders[0][1]);
  for (int b = 0; b < vlMeteoRows; b++) {
    if (b > 0) {
      kvTopicRow header;
      header.label = unit(kMeteoHeaders[b][0], kMeteoHeaders[b][1]);
      header.kind = kvCellKind::AttributeTitle;
      topic.rows.push_back(header);
    }
    // The month names are consecutive texts, from 453 for m = 0 to 464 for m = 11.
    for (int m = 0; m < vlMeteoMonths; m++) {
      const double value = vlDefaultMeteo[b][m];
      kvTopicRow row = realRow(
          kvText(453 + m), value, 3, -DBL_MAX, DBL_MAX, [b, m](double v) { vlDefaultMeteo[b][m] = v; },
          [] {
            vlComputeSolarTable();
            kvRefreshViews(0x80, 1);
          });
      // Insolation hours show whole numbers; the value keeps its fraction.
      if (b >= 8) {
        row.kind = kvCellKind::Text;
        // Converting NaN, an infinity or a value beyond long long is undefined, and the open
        // bounds let values as large as 1e20 be typed. Those show "0" while the stored value is
        // untouched.
        row.value = std::isfinite(value) && std::fabs(value) < 1e15 ? kvFormatInteger((long long)std::trunc(value))
                                                                      : L"0";
      }
      topic.rows.push_back(row);
    }
  }
  return nullptr;
}

// ---- Optimal -----------------------------------------------------------------------------------

namespace {

// Every change runs the optimisation again from a random start.
void rerunOptimisation() {
  // The previous best is dropped before the action fires, so the new run does not find it. As a
  // refresh, this also happens after a refused edit.
  if (vlVelor) vlVelor->bestChromosome = nullptr;
  kvFireAction(17);
  kvRefreshViews(0x8107, 4);
}

}  // namespace

ObjectHeader *kvBuildOptimalTopic(kvTopic &topic, const kvChoiceLists &) {
  // Truncation precedes the bounds: 4.9 becomes 4 and is refused, 500.9 becomes 500 and is
  // accepted.
  topic.rows.push_back(truncatedRow(kvText(831), vlDefaultGenerationSize, 0, 5, kvMaxOptimiserSize,
                                    [](int v) { vlDefaultGenerationSize = v; }, rerunOptimisation));
  topic.rows.push_back(truncatedRow(kvText(714), vlDefaultIterationCount, 0, 5, kvMaxOptimiserSize,
                                    [](int v) { vlDefaultIterationCount = v; }, rerunOptimisation));
  return nullptr;
}

// ---- Presentation, render and simulation ---------------------------------------------------

int32_t vlDefaultSimulationTime = 100;

namespace {

void refreshPresentation() { kvRefreshViews(0x200, 1); }
void refreshRender() { kvRefreshViews(4, 1); }
void refreshSimulation() { kvRefreshViews(1, 2); }

// A choice row over `list`: the position of the last equal entry is stored;
// a text equal to none leaves the setting unchanged.
kvTopicRow listRow(int label, const kvChoiceList &list, int32_t *setting, Refresh refresh) {
  kvTopicRow row;
  row.label = kvText(label);
  row.kind = kvCellKind::Choice;
  row.choices = list;
  if (*setting >= 0 && (size_t)*setting < list->size()) row.value = (*list)[(size_t)*setting];
  // Keeps the raw `setting` pointer for as long as the row exists, so callers must pass a variable
  // that outlives it; the ones here are globals.
  row.apply = [list, setting, refresh](const std::wstring &typed) {
    int32_t found = -1;
    for (size_t i = 0; i < list->size(); i++)
      if ((*list)[i] == typed) found = (int32_t)i;
    if (found >= 0) *setting = found;
    else kvShowStatus(1105, "");
    refresh();
    return found >= 0 ? kvEditApplied : kvEditRefused;
  };
  return row;
}

}  // namespace

ObjectHeader *kvBuildPresentationTopic(kvTopic &topic, const kvChoiceLists &lists) {
  auto &rows = topic.rows;
  rows.push_back(listRow(670, lists.papers, &vlDefaultPresentationFormat, refreshPresentation));
  rows.push_back(listRow(730, lists.orientations, &vlDefaultPresentationOrientation, refreshPresentation));
  // Margins in whole centimetres; 20.9 is a margin of 20.
  const struct {
    int label;
    int32_t *margin;
  } margins[] = {{501, &vlDefaultPresentationTopMargin},
                 {507, &vlDefaultPresentationLeftMargin},
                 {505, &vlDefaultPresentationBottomMargin},
                 {503, &vlDefaultPresentationRightMargin}};
  for (const auto &m : margins) {
    // The pointer is copied out so that the closure holds the address of the global itself.
    // Capturing `m` by reference would leave it pointing into `margins`, which ends with this
    // function.
    int32_t *margin = m.margin;
    rows.push_back(truncatedRow(kvText(m.label), *margin, 0, 1, 20, [margin](int v) { *margin = v; },
                                refreshPresentation));
  }
  return nullptr;
}

ObjectHeader *kvBuildRenderTopic(kvTopic &topic, const kvChoiceLists &) {
  // The intensity is checked before it is truncated: 5.9 is refused.
  kvTopicRow intensity = realRow(kvText(697), 0, 0, 0, 5,
                                 [](double v) { vlDefaultAmbientOcclusionIntensity = (uint8_t)v; }, refreshRender);
  // Overwrites the placeholder 0 given to realRow, so the stored byte is shown as an integer. The
  // bounds 0 to 5 also keep the cast to uint8_t within range.
  intensity.value = kvFormatInteger(vlDefaultAmbientOcclusionIntensity);
  topic.rows.push_back(intensity);
  topic.rows.push_back(realRow(kvText(695), vlDefaultAmbientOcclusionInfluence, 3, 0, DBL_MAX,
                               [](double v) { vlDefaultAmbientOcclusionInfluence = v; }, refreshRender));
  return nullptr;
}

ObjectHeader *kvBuildSimulationTopic(kvTopic &topic, const kvChoiceLists &) {
  // 0.5 truncates to 0 and is refused, so the stored time is at least 1.
  topic.rows.push_back(truncatedRow(kvText(819), vlDefaultSimulationTime, 3, 1, kvMaxSimulationTime,
                                    [](int v) { vlDefaultSimulationTime = v; }, refreshSimulation));
  return nullptr;
}
