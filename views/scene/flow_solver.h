// The section flow simulation without a window: Chorin's artificial
// compressibility on a staggered (MAC) grid with one cell per pixel of the
// elevation's section raster, the Tecplot files of its fields and the colour
// picture of its pressure.
//
// Notation: W x H is the raster (rows from the top), nx = W + 1 and ny = H + 1.
// Arrays are tables of rows j (from the bottom, Y = j dy) and columns i
// (X = i dx): u (ny + 1) x nx on the vertical cell faces, v ny x (nx + 1) on
// the horizontal faces, p and the solid mask (ny + 1) x (nx + 1) at the cell
// centres. Starred arrays are the next step's; a step exchanges them with the
// current ones. U, V and P are the node values, ny x nx.
//
// Walls: a face of the grid that touches a solid cell on either side is a
// wall face, decided once when the mask is set (uWall, vWall). No flow
// crosses it: its velocity stays 0 in both tables, whatever the domain's
// border conditions would give it. A velocity beside a wall that runs along
// it takes the no-slip condition of a wall at rest: where its stencil
// reaches across the wall, it reads the mirror value (minus its own), as the
// domain's top and bottom borders do for their moving walls.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// Constants of the method; none is a setting.
inline constexpr double kvFlowReynolds = 100;
inline constexpr double kvFlowTimeStep = 0.001;
inline constexpr double kvFlowSpacing = 1.0 / 127;  // dx = dy, whatever the view's size
inline constexpr double kvFlowCompressibility = 4.5;
inline constexpr double kvFlowTolerance = 1e-8;     // on the sum of |D|
inline constexpr int kvFlowReportEvery = 1000;      // steps between progress lines
// Smallest raster that is simulated (a hidden or collapsed pane is not).
inline constexpr int kvFlowMinimumSize = 3;

// One run's grid and fields.
struct kvFlowGrid {
  int nx = 0, ny = 0;
  std::vector<unsigned char> mask;  // 1 solid, 0 open
  std::vector<unsigned char> uWall; // (ny + 1) x nx: u face touching a solid cell
  std::vector<unsigned char> vWall; // ny x (nx + 1): v face touching a solid cell
  std::vector<double> u, us, v, vs, p, ps;

  bool Solid(int j, int i) const { return mask[(size_t)j * (nx + 1) + i] != 0; }
  bool UWall(int j, int i) const { return uWall[(size_t)j * nx + i] != 0; }
  bool VWall(int j, int i) const { return vWall[(size_t)j * (nx + 1) + i] != 0; }
  // Bytes the arrays hold.
  size_t Bytes() const;
};

// The grid of a W x H raster with its start values (u and u* 1 in column 0,
// 0 elsewhere; v and v* 0; p and p* 1) and an all-open mask. Empty (nx = 0)
// below kvFlowMinimumSize in either direction.
kvFlowGrid kvNewFlowGrid(int width, int height);

// Marks the cells of the raster's dark pixels solid: pixel (row r from the
// top, column c) is cell (j = H - r, i = c + 1), so the grid's rows run up as
// the picture's run down and the cells on the domain's border stay open. A
// pixel is dark when each of its red, green and blue bytes is below 128.
// Then marks the wall faces and sets their velocities to 0 in both tables
// (an inflow face in front of a wall included). `rgb` holds W x H x 3 bytes.
void kvSetFlowMask(kvFlowGrid &grid, const unsigned char *rgb, int width, int height);

// One step of the scheme (momentum in x and y, their boundaries, continuity,
// pressure boundaries, exchange); returns the residual: the sum of |D| over
// the open cells. Wall faces keep 0.
double kvFlowStep(kvFlowGrid &grid);

// The node values and their ranges, from the current fields.
struct kvFlowNodes {
  int nx = 0, ny = 0;
  std::vector<double> U, V, P;  // ny x nx
  double umin = 0, umax = 0, vmin = 0, vmax = 0, pmin = 0, pmax = 0;
};
kvFlowNodes kvFlowNodeValues(const kvFlowGrid &grid);

// "UVP.plt" and "Central_U.plt" in Tecplot's ASCII point layout: one line
// of tab-separated numbers per node, "%5.8f" below 1e9 in size and "%.8e"
// from there on, every row whole whatever its numbers.
std::string kvFlowUvpText(const kvFlowNodes &nodes);
std::string kvFlowCentralText(const kvFlowNodes &nodes);

// The pressure picture, W x H x 3 bytes, rows from the top like the section
// raster: low pressure red, high blue, mixed in linear light; a flat field is
// all red. Pixel (r, c) shows node (ny - 1 - r, c).
std::vector<unsigned char> kvFlowPressureImage(const kvFlowNodes &nodes, int width, int height);

// How a run ends and what it reports.
struct kvFlowRun {
  int steps = 0;          // steps done
  double error = 1;       // residual of the last step (1 when none ran)
  bool converged = false; // the residual reached the tolerance
  bool stopped = false;   // asked to stop (Escape held)
  bool capped = false;    // the step limit was reached first
  bool diverged = false;  // a step gave fields that are not finite numbers;
                          // `steps` is the last finite one, whose fields are kept
  bool dropped = false;   // dropped for a newer run: nothing was written
};

// Steers a run from another thread; the run reads and writes nothing else
// that is shared, so it may run on a worker thread of its own.
struct kvFlowControl {
  // Escape held: the run ends before its next step and writes its results
  // from the last completed step.
  std::atomic<bool> stop{false};
  // A newer run replaces this one: it ends before its next step and writes
  // nothing.
  std::atomic<bool> drop{false};
  // Steps done in whole percents of the step limit (0 without a limit).
  std::atomic<int> percent{0};
};

// A whole run in the process's working directory: prints the domain line,
// steps until the residual is at most the tolerance, `control` asks it to
// stop or to drop (both read before every step), or `maxSteps` steps are done
// (0: no limit), printing a progress line every 1000 steps and publishing its
// percent in `control`, or a step gives fields that are not finite numbers
// (the run ends at once, with a line on standard output, and keeps the
// fields of the step before); then writes "UVP.plt" and "Central_U.plt" (a file
// that cannot be written is skipped with "ERROR when opening file" on
// standard output) and prints the ranges. Calls no service of the window:
// the caller polls Escape and shows the gauge. Returns the pressure picture
// (empty below the minimum size, when nothing runs and nothing is written,
// and for a dropped run). `control` may be null. OUT `run` (may be null):
// how it ended.
std::vector<unsigned char> SolveSectionFlow(const unsigned char *rgb, int width, int height, int maxSteps,
                                           kvFlowControl *control, kvFlowRun *run);
