// The status bar side of the bridge: messages, pointer read-outs and the scale.
#include <wx/datetime.h>
#include <wx/statusbr.h>

#include <cmath>
#include <climits>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/user.h"

static wxStatusBar *statusBar() {
  kvDesk *desk = kvGetDesk();
  return desk ? desk->GetStatusBar() : nullptr;
}

static wxString text(int n) { return kvApplication::GetText(n); }

// A number in the precision's fixed-point form ("%.2f" for precision 2).
static wxString fixed(double value) {
  int precision = vlDefaultPrecision < 0 ? 0 : vlDefaultPrecision > 20 ? 20 : vlDefaultPrecision;
  return wxString::Format(wxString::Format("%%.%df", precision), value);
}

static wxString exponent(double value) {
  int precision = vlDefaultPrecision < 0 ? 0 : vlDefaultPrecision > 20 ? 20 : vlDefaultPrecision;
  return wxString::Format(wxString::Format("%%.%de", precision), value);
}

void kvShowStatus(int number, const char *detail) {
  wxStatusBar *bar = statusBar();
  if (!bar) return;
  bar->SetStatusText(text(number) + " " + wxString::FromUTF8(detail ? detail : ""), 1);
  // The read-outs give up room for a long message.
  if (kvDesk *desk = kvGetDesk()) desk->FitStatusFields();
}

// The three read-out fields; the interface texts are joined with the numbers
// already formatted, so a percent sign in a translation stays text.
static void readOut(wxStatusBar *bar, const wxString &main, const wxString *distance, bool scale) {
  bar->SetStatusText(main, 2);
  bar->SetStatusText(distance ? *distance : wxString(), 3);
  if (scale) kvShowScale();
  else bar->SetStatusText(wxString(), 4);
}

void kvShowPointerInfo(const Vector *point) {
  wxStatusBar *bar = statusBar();
  Document *d = vlVelor;
  if (!bar || !d || !point) return;
  const wxString comma = text(1090);
  switch (d->viewKind) {
    case 0x1: case 0x2: case 0x4: case 0x200: {
      Vector origin = d->currentUser ? d->currentUser->origin : Vector{};
      wxString main = text(1056) + fixed(point->x - origin.x) + comma + text(1057) + fixed(point->y - origin.y) +
                      comma + text(1058) + fixed(point->z - origin.z);
      wxString distance = text(656) + ": " + fixed(kwDistance(&origin, point));
      if (d->viewKind == 0x200) readOut(bar, main, nullptr, true);
      else readOut(bar, main, &distance, d->viewKind != 0x4);
      break;
    }
    case 0x10: {
      double days = point->x * d->scheduleScale.x;
      if (!std::isfinite(days) || std::fabs(days) > 1e6) days = 0;
      int year = (int)d->date.x, month = (int)d->date.y, day = (int)d->date.z;
      if (month < 1 || month > 12) month = 1;
      if (day < 1 || day > 31) day = 1;
      wxDateTime date((wxDateTime::wxDateTime_t)std::min(day, (int)wxDateTime::GetNumberOfDays(
                                                                    (wxDateTime::Month)(month - 1), year)),
                      (wxDateTime::Month)(month - 1), year);
      date += wxDateSpan::Days((int)days);
      readOut(bar, text(645) + " " + date.Format("%Y-%m-%d"), nullptr, false);
      break;
    }
    case 0x40:
      readOut(bar, text(709) + wxString::Format(": %.0f", point->x) + comma + text(1134) +
                       wxString::Format(": %.0f", point->y), nullptr, false);
      break;
    case 0x80:
      readOut(bar, fixed(point->x) + text(573) + comma + fixed(point->y) + text(574) + comma + fixed(point->z) +
                       text(569), nullptr, false);
      break;
    case 0x100:
      readOut(bar, text(615) + ": " + fixed(point->x) + text(572) + comma + text(840) + ": " + fixed(point->y) +
                       text(572), nullptr, false);
      break;
    case 0x800: {
      double hours = std::isfinite(point->y) ? std::floor(point->y) : 0;
      double minutes = std::isfinite(point->y) ? (point->y - hours) * 60 : 0;
      readOut(bar, text(818) + ": " + fixed(point->x) + text(588) + comma + text(819) +
                       wxString::Format(": %.0f:%02.0f", hours, minutes) + text(575), nullptr, false);
      break;
    }
    case 0x20000:
      readOut(bar, text(705) + ": " + fixed(point->x / 100) + text(581) + comma + text(780) + ": " +
                       exponent(point->y) + text(590) + comma + text(721) + ": " + exponent(point->z) + text(591),
              nullptr, false);
      break;
    case 0x800000:
      readOut(bar, wxString(), nullptr, false);
      break;
    default:
      break;
  }
}

void kvShowScale() { kvShowScaleOn(statusBar()); }

// The elevation's scale while the pointer was last in the elevation, the
// plan's otherwise: the read-out never shows a scale no view is drawn at (the
// 3-D view at start, the analysis pages).
void kvShowScaleOn(wxStatusBar *bar) {
  Document *d = vlVelor;
  if (!bar || !d || bar->GetFieldsCount() < 5) return;
  const Matrix *m = d->viewKind == 2 ? &d->viewTransforms[vlElevationTransform][0]
                                     : &d->viewTransforms[vlPlanTransform][0];
  Vector scale;
  kwGetScale(&scale, m);
  const double s = scale.x, q = 13.7 / s;
  // A scale of 0 or one that is not finite has no drawing scale to show.
  if (!std::isfinite(s) || s == 0 || !std::isfinite(q)) return;
  wxString value;
  if (q >= 1) {
    if (q >= (double)INT_MAX) return;
    value = wxString::Format("1/%d", (int)q);
  } else {
    value = wxString::Format("x%0.2f", s / 13.7);
  }
  bar->SetStatusText(text(775) + " " + value, 4);
}
