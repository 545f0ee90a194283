// The heat-flow profile of a composite drawn through the charts' painter.
#include "pages/construction/heat_profile.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "geometry/list.h"
#include "model/composite.h"
#include "model/interface_text.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/settings.h"
#include "pages/charts/chart_axis.h"
#include "pages/charts/chart_text.h"
#include "pages/construction/pictures.h"

namespace {

std::wstring number(const wchar_t *format, double value) {
  wchar_t s[64];
  std::swprintf(s, 64, format, value);
  return s;
}

// The temperature label: "%.1f" and the degree text.
std::wstring degrees(double t) { return number(L"%.1f", t) + kvChartText(572); }

int clampedDirection(int direction) { return direction < 0 || direction > 2 ? 0 : direction; }

// The left end of a text `tw` wide centred on `centre`, moved inside the
// chart's width `W`: on a narrow page the face labels would otherwise start
// before the left edge or end past the right one and be cut.
int inside(int centre, int tw, int W) { return std::max(0, std::min(centre - tw / 2, W - tw)); }

// One layer of the section: its thickness and resistance and its picture.
struct Band {
  double thickness, resistance;
  const char *const *picture;
};

std::vector<Band> bands(const Composite *composite, int direction) {
  std::vector<Band> out;
  for (ListNode *node = composite && composite->layers ? composite->layers->first : nullptr; node;
       node = node->next) {
    const Layer *layer = static_cast<const Layer *>(node->item);
    if (!layer) continue;
    Band band{layer->thickness, 0, nullptr};
    if (layer->material) {
      band.resistance = vlMaterialResistance(layer->material, layer->thickness, direction);
      // A hatch value outside the table leaves the band unfilled.
      band.picture = kvHatchPicture(kvPictureIndex(layer->material->hatch, kvHatchPictureCount));
    }
    out.push_back(band);
  }
  return out;
}

}  // namespace

kvHeatProfile kvComputeHeatProfile(const Composite *composite, const kvHeatProfileInput &input) {
  kvHeatProfile profile;
  if (!composite) return profile;
  const int d = clampedDirection(input.direction);
  const double te = input.outside, ti = input.inside;
  const double U = vlCompositeUValue(composite, d), R = 1 / U;
  profile.flow = U * std::fabs(te - ti);
  const double f = (R - dRsi[d]) / R;
  // Upward flow runs from the outside face (top) toward the inside.
  const double from = d == 1 ? ti : te, to = d == 1 ? te : ti;
  double theta = (to - from) * f + from;
  profile.faces.push_back(theta);
  for (const Band &band : bands(composite, d)) {
    theta += band.resistance * (-(to - from) / R);
    profile.faces.push_back(theta);
  }
  return profile;
}

kvHeatProfile kvDrawHeatProfile(kvChartPainter &painter, const Composite *composite,
                                const kvHeatProfileInput &input) {
  kvHeatProfile profile = kvComputeHeatProfile(composite, input);
  if (!composite) return profile;
  const int W = input.width, H = input.height, d = clampedDirection(input.direction);
  const double te = input.outside, ti = input.inside;
  const double T = vlCompositeThickness(composite);
  const std::vector<Band> layers = bands(composite, d);
  int tw = 0, th = 0;
  auto black = [&] { painter.SetTextColour(0, 0, 0); };
  auto red = [&] { painter.SetTextColour(255, 0, 0); };
  auto facePen = [&] { painter.SetPen(0, 0, 0, 2, false); };
  auto redPen = [&] { painter.SetPen(255, 0, 0, 1, false); };
  auto circle = [&](int x, int y) {
    painter.SetBrush(255, 255, 255);
    painter.Disc(x, y, 3);
  };
  auto band = [&](const Band &b, int x, int y, int w, int h) {
    if (b.picture) painter.SetPictureBrush(b.picture);
    else painter.SetBrush(250, 250, 250);
    painter.SetNoPen();
    black();
    painter.Rectangle(x, y, w, h);
  };

  // The titles and the two air temperatures first; a face's temperature that
  // would cover a text already written (thin layers side by side) is left out.
  kvChartTextPlacer placer(painter);
  const kvChartRect page{0, 0, W, H};
  black();
  // The title on as many lines as the width needs.
  const std::wstring title = kvChartText(686) + number(L" %.2f", profile.flow) + kvChartText(600);
  // A text centred on as many lines as the width needs, from y down, or up
  // to end at y.
  const auto centred = [&](const std::wstring &text, int y, bool up) {
    const std::vector<std::wstring> lines = kvWrapChartText(painter, text, W - 4);
    painter.TextSize(text, &tw, &th);
    if (up) y -= static_cast<int>(lines.size() - 1) * th;
    for (const std::wstring &line : lines) {
      painter.TextSize(line, &tw, &th);
      placer.Draw(line, std::max(0, W / 2 - tw / 2), y, 0);
      y += th;
    }
    return y;
  };
  const int titleY = centred(title, 0, false);

  if (d == 0) {
    const std::wstring insideText = kvChartText(514), outsideText = kvChartText(515);
    // Each name with its temperature on the line below (a line of the font's
    // height).
    const int line = std::max(15, kvChartLineHeight(painter) + 1);
    const auto widest = [&](const std::wstring &a, const std::wstring &b) {
      int wa = 0, wb = 0;
      painter.TextSize(a, &wa, &th);
      painter.TextSize(b, &wb, &th);
      return std::max(wa, wb);
    };
    const int insideWidth = widest(insideText, degrees(ti)), outsideWidth = widest(outsideText, degrees(te));
    // The section leaves a margin of W / 8 on either side for the inside's
    // and the outside's labels, widened to the wider pair (and the face's
    // circle) so that no face line crosses them. Where that leaves the
    // section less than a third of the width, the section keeps its W / 8
    // margins and the labels go under it instead. Without layers the one
    // face stands in the middle and the labels beside it when they fit.
    const int margin = std::max(W / 8, std::max(insideWidth, outsideWidth) + 8);
    const bool beside = T > 0 ? W - 2 * margin >= W / 3 : 2 * margin <= W;
    // Under the section: both pairs side by side when they fit, otherwise the
    // outside's under the inside's.
    const bool sideBySide = insideWidth + outsideWidth + 4 <= W;
    const int rows = beside ? 0 : sideBySide ? 2 : 4;
    // The section's top stays under a title wrapped on several lines, its
    // bottom over the labels under it (which take the place of its bottom
    // margin).
    const int top = std::max(20, titleY + 3);
    const int bottom = std::max(top + 20, rows ? H - 3 - rows * line : H - 20);
    // The section is laid out as on a drawing of height sectionH moved down by
    // shift: the temperature line keeps to its middle third.
    const int shift = top - 20, sectionH = bottom - top + 40;
    const int width = !beside || margin == W / 8 ? (3 * W) / 4 : W - 2 * margin;
    const double s = T > 0 ? width / T : width;
    const int x0 = T > 0 ? (beside ? margin : W / 8) : W / 2;
    // With equal temperatures the line has no slope to show: it stays level.
    const double k = ti != te ? (sectionH / 3) / (ti - te) : 0;
    int x = x0;
    double y = shift + sectionH / 3;
    // A label that would leave the drawing or cover the title is left out
    // (the composite's table gives both temperatures too).
    const auto put = [&](const std::wstring &text, int left, int row) {
      placer.DrawIfFree(text, std::max(0, left), row, 0, page);
    };
    const auto centredOn = [&](const std::wstring &text, int centre, int row) {
      painter.TextSize(text, &tw, &th);
      put(text, inside(centre, tw, W), row);
    };
    const auto rightAligned = [&](const std::wstring &text, int row) {
      painter.TextSize(text, &tw, &th);
      put(text, W - tw, row);
    };
    if (beside) {
      const int left = x0 / 2, right = ((T > 0 ? x0 + width : x0) + W) / 2;
      centredOn(insideText, left, H / 2);
      centredOn(degrees(ti), left, H / 2 + line);
      centredOn(outsideText, right, H / 2);
      centredOn(degrees(te), right, H / 2 + line);
    } else {
      const int under = bottom + 3, outsideY = sideBySide ? under : under + 2 * line;
      put(insideText, 0, under);
      put(degrees(ti), 0, under + line);
      rightAligned(outsideText, outsideY);
      rightAligned(degrees(te), outsideY + line);
    }
    // A face's temperature reads upwards along its line, left of it and clear
    // of the line's two pixels (x - 1 and x).
    const auto faceLabel = [&](double t, int face) {
      red();
      painter.TextSize(degrees(t), &tw, &th);
      placer.DrawIfFree(degrees(t), face - 2 - th, H, 90, page);
    };
    facePen();
    painter.Line(x0, top, x0, bottom);
    double theta = profile.faces[0];
    faceLabel(theta, x0);
    redPen();
    circle(x0, kvChartTruncate(y));
    for (size_t i = 0; i < layers.size(); ++i) {
      const int xp = x;
      x += kvChartTruncate(layers[i].thickness * s);
      band(layers[i], xp + 1, top, x - xp - 1, bottom - top);
      facePen();
      painter.Line(x, top, x, bottom);
      const double thetaPrevious = theta;
      theta = profile.faces[i + 1];
      faceLabel(theta, x);
      const double yp = y;
      y += (thetaPrevious - theta) * k;
      redPen();
      circle(x, kvChartTruncate(y));
      painter.Line(xp, kvChartTruncate(yp), x, kvChartTruncate(y));
    }
    return profile;
  }

  // Directions 1 and 2: layers stacked from top to bottom.
  const double top = d == 1 ? te : ti, bottom = d == 1 ? ti : te;
  const double s = T > 0 ? ((3 * H) / 4) / T : (3 * H) / 4;
  const int y0 = T > 0 ? H / 8 : H / 2;
  const double k = bottom != top ? (W / 3) / (top - bottom) : 0;
  int y = y0;
  double x = (2 * W) / 3;
  const std::wstring topText = kvChartText(d == 1 ? 515 : 514) + number(L"  %.1f", top) + kvChartText(572);
  const std::wstring bottomText = kvChartText(d == 1 ? 514 : 515) + number(L"  %.1f", bottom) + kvChartText(572);
  black();
  centred(topText, std::max(20, titleY), false);
  painter.TextSize(bottomText, &tw, &th);
  centred(bottomText, H - th, true);
  facePen();
  painter.Line(10, y0, W - 10, y0);
  double theta = profile.faces[0];
  red();
  painter.TextSize(degrees(theta), &tw, &th);
  placer.DrawIfFree(degrees(theta), W - tw, y0 - th, 0, page);
  redPen();
  circle(kvChartTruncate(x), y0);
  for (size_t i = 0; i < layers.size(); ++i) {
    const int yp = y;
    y += kvChartTruncate(layers[i].thickness * s);
    band(layers[i], 20, yp + 1, W - 70, y - yp - 1);
    facePen();
    painter.Line(10, y, W - 10, y);
    const double thetaPrevious = theta;
    theta = profile.faces[i + 1];
    red();
    painter.TextSize(degrees(theta), &tw, &th);
    placer.DrawIfFree(degrees(theta), W - tw, y - th, 0, page);
    const double xp = x;
    x -= (thetaPrevious - theta) * k;
    redPen();
    circle(kvChartTruncate(x), y);
    painter.Line(kvChartTruncate(xp), yp, kvChartTruncate(x), y);
  }
  return profile;
}
