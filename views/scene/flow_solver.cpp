// The section flow solver (see flow_solver.h): artificial compressibility on a
// staggered grid, its Tecplot files and its pressure picture.
#include "views/scene/flow_solver.h"

#include <algorithm>
#include <cfloat>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "geometry/bounds.h"
#include "geometry/numeric.h"
#include "model/file_output.h"

size_t kvFlowGrid::Bytes() const {
  return mask.size() + sizeof(double) * (u.size() + us.size() + v.size() + vs.size() + p.size() + ps.size());
}

kvFlowGrid kvNewFlowGrid(int width, int height) {
  kvFlowGrid g;
  if (width < kvFlowMinimumSize || height < kvFlowMinimumSize) return g;
  g.nx = width + 1;
  g.ny = height + 1;
  const size_t cells = (size_t)(g.ny + 1) * (g.nx + 1);
  g.mask.assign(cells, 0);
  g.uWall.assign((size_t)(g.ny + 1) * g.nx, 0);
  g.vWall.assign((size_t)g.ny * (g.nx + 1), 0);
  g.u.assign((size_t)(g.ny + 1) * g.nx, 0);
  for (int j = 0; j <= g.ny; j++) g.u[(size_t)j * g.nx] = 1;  // the inflow column
  g.us = g.u;  // both tables start equal, so a solid cell reads 0 in either
  g.v.assign((size_t)g.ny * (g.nx + 1), 0);
  g.vs = g.v;
  g.p.assign(cells, 1);
  g.ps = g.p;
  return g;
}

void kvSetFlowMask(kvFlowGrid &g, const unsigned char *rgb, int width, int height) {
  if (!rgb || g.nx != width + 1 || g.ny != height + 1) return;
  const int stride = g.nx + 1;
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) {
      const unsigned char *px = rgb + ((size_t)r * width + c) * 3;
      const bool dark = px[0] < 128 && px[1] < 128 && px[2] < 128;
      g.mask[(size_t)(height - r) * stride + c + 1] = dark ? 1 : 0;
    }
  // The one decision about walls: a face touching a solid cell on either side.
  const int nx = g.nx, ny = g.ny;
  for (int j = 0; j <= ny; j++)
    for (int i = 0; i <= nx - 1; i++) {
      const size_t k = (size_t)j * nx + i;
      g.uWall[k] = g.Solid(j, i) || g.Solid(j, i + 1);
      if (g.uWall[k]) g.u[k] = g.us[k] = 0;
    }
  for (int j = 0; j <= ny - 1; j++)
    for (int i = 0; i <= nx; i++) {
      const size_t k = (size_t)j * (nx + 1) + i;
      g.vWall[k] = g.Solid(j, i) || g.Solid(j + 1, i);
      if (g.vWall[k]) g.v[k] = g.vs[k] = 0;
    }
}

double kvFlowStep(kvFlowGrid &g) {
  const int nx = g.nx, ny = g.ny, su = nx, sv = nx + 1, sp = nx + 1;
  const double dt = kvFlowTimeStep, dx = kvFlowSpacing, dy = kvFlowSpacing, re = kvFlowReynolds;
  const unsigned char *mask = g.mask.data(), *uWall = g.uWall.data(), *vWall = g.vWall.data();
  const double *u = g.u.data(), *v = g.v.data(), *p = g.p.data();
  double *us = g.us.data(), *vs = g.vs.data(), *ps = g.ps.data();

  // Momentum in x, on the faces between two open cells. Across a wall
  // above or below, the neighbour is the mirror value: u is 0 on the wall.
  for (int j = 1; j <= ny - 1; j++)
    for (int i = 1; i <= nx - 2; i++) {
      const size_t k = (size_t)j * su + i;
      if (uWall[k]) continue;
      const double *uc = u + k;
      const double c = uc[0], e = uc[1], w = uc[-1];
      const double n = uWall[k + su] ? -c : uc[su], s = uWall[k - su] ? -c : uc[-su];
      const double *vc = v + (size_t)j * sv + i, *vb = v + (size_t)(j - 1) * sv + i;
      const double *pc = p + (size_t)j * sp + i;
      const double advection = (e * e - w * w) / (2 * dx) + ((c + n) * (vc[0] + vc[1]) - (c + s) * (vb[0] + vb[1])) / (4 * dy);
      const double diffusion = (e - 2 * c + w) / (dx * dx) + (n - 2 * c + s) / (dy * dy);
      us[k] = c - dt * advection - (dt / dx) * (pc[1] - pc[0]) + (dt / re) * diffusion;
    }
  // Inflow and outflow at speed 1 (none through a wall face); bottom and top
  // borders moving at speed 1.
  for (int j = 1; j <= ny - 1; j++) {
    const size_t in = (size_t)j * su, out = in + nx - 1;
    us[in] = uWall[in] ? 0 : 1;
    us[out] = uWall[out] ? 0 : 1;
  }
  for (int i = 0; i <= nx - 1; i++) {
    us[i] = 2 - us[(size_t)su + i];
    us[(size_t)ny * su + i] = 2 - us[(size_t)(ny - 1) * su + i];
  }

  // Momentum in y, on the faces between two open cells. Across a wall to
  // the left or right, the neighbour is the mirror value: v is 0 on the wall.
  for (int j = 1; j <= ny - 2; j++)
    for (int i = 1; i <= nx - 1; i++) {
      const size_t k = (size_t)j * sv + i;
      if (vWall[k]) continue;
      const double *vc = v + k;
      const double c = vc[0], n = vc[sv], s = vc[-sv];
      const double e = vWall[k + 1] ? -c : vc[1], w = vWall[k - 1] ? -c : vc[-1];
      const double *uc = u + (size_t)j * su + i, *un = u + (size_t)(j + 1) * su + i;
      const double *pc = p + (size_t)j * sp + i;
      const double advection = ((uc[0] + un[0]) * (c + e) - (uc[-1] + un[-1]) * (c + w)) / (4 * dx) + (n * n - s * s) / (2 * dy);
      const double diffusion = (e - 2 * c + w) / (dx * dx) + (n - 2 * c + s) / (dy * dy);
      vs[k] = c - dt * advection - (dt / dy) * (pc[sp] - pc[0]) + (dt / re) * diffusion;
    }
  for (int j = 1; j <= ny - 2; j++) vs[(size_t)j * sv] = 0, vs[(size_t)j * sv + nx] = 0;
  for (int i = 0; i <= nx; i++) vs[i] = 0, vs[(size_t)(ny - 1) * sv + i] = 0;

  // Continuity: the pressure follows the divergence; the residual sums it.
  double error = 0;
  for (int j = 1; j <= ny - 1; j++)
    for (int i = 1; i <= nx - 1; i++) {
      const size_t k = (size_t)j * sp + i;
      if (mask[k]) {
        ps[k] = 1;
        continue;
      }
      const double d = (us[(size_t)j * su + i] - us[(size_t)j * su + i - 1]) / dx +
                       (vs[(size_t)j * sv + i] - vs[(size_t)(j - 1) * sv + i]) / dy;
      ps[k] = p[k] - dt * kvFlowCompressibility * d;
      error += std::fabs(d);
    }
  for (int i = 1; i <= nx - 1; i++) ps[i] = ps[(size_t)sp + i], ps[(size_t)ny * sp + i] = ps[(size_t)(ny - 1) * sp + i];
  for (int j = 0; j <= ny; j++) ps[(size_t)j * sp] = ps[(size_t)j * sp + 1], ps[(size_t)j * sp + nx] = ps[(size_t)j * sp + nx - 1];

  std::swap(g.u, g.us);
  std::swap(g.v, g.vs);
  std::swap(g.p, g.ps);
  return error;
}

kvFlowNodes kvFlowNodeValues(const kvFlowGrid &g) {
  kvFlowNodes n;
  n.nx = g.nx;
  n.ny = g.ny;
  const size_t count = (size_t)g.nx * g.ny;
  n.U.resize(count), n.V.resize(count), n.P.resize(count);
  n.umin = n.vmin = n.pmin = DBL_MAX;
  n.umax = n.vmax = n.pmax = -DBL_MAX;
  const int su = g.nx, sv = g.nx + 1, sp = g.nx + 1;
  for (int j = 0; j < g.ny; j++)
    for (int i = 0; i < g.nx; i++) {
      const size_t k = (size_t)j * g.nx + i;
      // Each value scaled before the sum (the same result, as the scales
      // are powers of two): finite values near the largest double, as the
      // last step of a run that stopped on fields no longer finite may
      // hold, give a finite mean.
      const double U = g.u[(size_t)j * su + i] * 0.5 + g.u[(size_t)(j + 1) * su + i] * 0.5;
      const double V = g.v[(size_t)j * sv + i] * 0.5 + g.v[(size_t)j * sv + i + 1] * 0.5;
      const double P = g.p[(size_t)j * sp + i] * 0.25 + g.p[(size_t)j * sp + i + 1] * 0.25 +
                       g.p[(size_t)(j + 1) * sp + i] * 0.25 + g.p[(size_t)(j + 1) * sp + i + 1] * 0.25;
      n.U[k] = U, n.V[k] = V, n.P[k] = P;
      n.umin = std::fmin(n.umin, U), n.umax = std::fmax(n.umax, U);
      n.vmin = std::fmin(n.vmin, V), n.vmax = std::fmax(n.vmax, V);
      n.pmin = std::fmin(n.pmin, P), n.pmax = std::fmax(n.pmax, P);
    }
  return n;
}

// Numbers of the files and of the console: the fixed layout ("%5.8f",
// "%.2f", ...) for the sizes a flow has, the exponent form with as many
// digits after the point past 1e9 in size, where the fixed one would print
// hundreds of digits (a run that stopped on fields no longer finite keeps a
// step whose values reach 1e300). Each number is written on its own into a
// buffer that holds either form, so no row is ever cut.
static constexpr double kFixedLimit = 1e9;

static void appendNumber(std::string &out, double value, int digits) {
  char text[64];
  const bool fixed = std::fabs(value) < kFixedLimit;
  const int length = fixed ? snprintf(text, sizeof text, "%5.*f", digits, value)
                           : snprintf(text, sizeof text, "%.*e", digits, value);
  if (length > 0) out.append(text, (size_t)std::min(length, (int)sizeof text - 1));
}

// `values` joined by tabs, the line ended.
static void appendRow(std::string &out, std::initializer_list<double> values) {
  const char *separator = "";
  for (double value : values) {
    out += separator;
    appendNumber(out, value, 8);
    separator = "\t";
  }
  out += '\n';
}

// One number of a console line, with `digits` after the point.
static std::string shown(double value, int digits) {
  std::string out;
  appendNumber(out, value, digits);
  // The fixed form pads to five places; the console lines never did.
  out.erase(0, out.find_first_not_of(' '));
  return out;
}

std::string kvFlowUvpText(const kvFlowNodes &n) {
  std::string out;
  out.reserve((size_t)n.nx * n.ny * 64 + 64);
  out += "VARIABLES=\"X\",\"Y\",\"U\",\"V\",\"P\"\nZONE  F=POINT\n";
  out += "I=" + std::to_string(n.nx) + ", J=" + std::to_string(n.ny) + "\n";
  for (int j = 0; j < n.ny; j++) {
    for (int i = 0; i < n.nx; i++) {
      const size_t k = (size_t)j * n.nx + i;
      appendRow(out, {i * kvFlowSpacing, j * kvFlowSpacing, n.U[k], n.V[k], n.P[k]});
    }
    out += "\n";
  }
  return out;
}

std::string kvFlowCentralText(const kvFlowNodes &n) {
  std::string out = "VARIABLES=\"U\",\"Y\"\nZONE F=POINT\n";
  out += "I=" + std::to_string(n.ny) + "\n";
  const int m = n.nx / 2;
  for (int j = 0; j < n.ny && m + 1 < n.nx; j++) {
    const size_t k = (size_t)j * n.nx + m;
    appendRow(out, {n.U[k] * 0.5 + n.U[k + 1] * 0.5, j * kvFlowSpacing});
  }
  return out;
}

std::vector<unsigned char> kvFlowPressureImage(const kvFlowNodes &n, int width, int height) {
  std::vector<unsigned char> image;
  if (width <= 0 || height <= 0 || width >= n.nx || height >= n.ny) return image;
  image.resize((size_t)width * height * 3);
  const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      // The picture stands as the section does: its top row is the top of the domain.
      const double pressure = n.P[(size_t)(n.ny - 1 - y) * n.nx + x];
      // kwInterpolateLinear gives 0 for a flat field, never 0 / 0.
      double t = kwInterpolateLinear(pressure, n.pmin, n.pmax, 0, 1);
      if (!std::isfinite(t)) t = 0;
      Colour c;
      kwBlendColours(&red, &blue, t, &c);
      unsigned char *px = image.data() + ((size_t)y * width + x) * 3;
      px[0] = (unsigned char)(int)(c.red * 255);
      px[1] = (unsigned char)(int)(c.green * 255);
      px[2] = (unsigned char)(int)(c.blue * 255);
    }
  return image;
}

// Writes a result file in the working directory; a file that cannot be
// written is reported on standard output and skipped.
static bool writeResult(const char *name, const std::string &text) {
  if (vlSaveBytesTo(name, reinterpret_cast<const unsigned char *>(text.data()), text.size())) return true;
  puts("\nERROR when opening file");
  return false;
}

std::vector<unsigned char> SolveSectionFlow(const unsigned char *rgb, int width, int height, int maxSteps,
                                           kvFlowControl *control, kvFlowRun *run) {
  kvFlowRun result;
  kvFlowGrid grid = kvNewFlowGrid(width, height);
  if (grid.nx == 0 || !rgb) {
    if (run) *run = result;
    return {};
  }
  kvSetFlowMask(grid, rgb, width, height);
  printf("Domaine size width %d, height %d\n", grid.nx, grid.ny);
  fflush(stdout);

  auto dropped = [&] { return control && control->drop.load(std::memory_order_relaxed); };
  const time_t t0 = time(nullptr);
  time_t last = t0;
  for (int step = 1; result.error > kvFlowTolerance; step++) {
    if (dropped()) break;
    if (control && control->stop.load(std::memory_order_relaxed)) {
      result.stopped = true;
      break;
    }
    if (maxSteps > 0 && step > maxSteps) {
      result.capped = true;
      break;
    }
    const double error = kvFlowStep(grid);
    // A residual that is not finite means a field that is not: the step is
    // taken back (the exchange of the tables undone gives the fields before
    // it, which it only read) and the run ends.
    if (!std::isfinite(error)) {
      std::swap(grid.u, grid.us);
      std::swap(grid.v, grid.vs);
      std::swap(grid.p, grid.ps);
      result.diverged = true;
      printf("Fields not finite at the step %d: the results are those of the step %d\n", step, step - 1);
      fflush(stdout);
      break;
    }
    result.error = error;
    result.steps = step;
    if (step % kvFlowReportEvery == 1) {
      const time_t now = time(nullptr);
      printf("Error is %s for the step %d, enlapsed %lds\n", shown(result.error, 8).c_str(), step, (long)(now - last));
      fflush(stdout);
      last = now;
    }
    if (control && maxSteps > 0)
      control->percent.store((int)((long long)step * 100 / maxSteps), std::memory_order_relaxed);
  }
  result.converged = result.error <= kvFlowTolerance;
  result.dropped = dropped();
  if (result.dropped) {
    if (run) *run = result;
    return {};
  }

  const kvFlowNodes nodes = kvFlowNodeValues(grid);
  if (writeResult("UVP.plt", kvFlowUvpText(nodes)))
    printf("Umin: %s, Umax: %s, Vmin: %s, Vmax: %s, Pmin: %s, Pmax: %s, Enlapsed: %lds\n", shown(nodes.umin, 2).c_str(),
           shown(nodes.umax, 2).c_str(), shown(nodes.vmin, 2).c_str(), shown(nodes.vmax, 2).c_str(),
           shown(nodes.pmin, 2).c_str(), shown(nodes.pmax, 2).c_str(), (long)(last - t0));
  writeResult("Central_U.plt", kvFlowCentralText(nodes));
  printf("Pressure min: %s, max %s\n", shown(nodes.pmin, 6).c_str(), shown(nodes.pmax, 6).c_str());
  fflush(stdout);
  if (run) *run = result;
  return kvFlowPressureImage(nodes, width, height);
}
