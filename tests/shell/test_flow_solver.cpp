// The section flow solver: the uniform stream is an exact steady state, the
// obstacle comes from the section's dark pixels and its walls hold (a channel
// carries its inflow through every column and develops the parabolic profile
// of plane Poiseuille flow), the files keep their layout, and a run ends when
// told to stop, on its step limit or at tolerance, or is dropped. The
// agreement with an independent implementation is check_flow_solver.py.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/headless/recording_bridge.h"
#include "tests/support/scratch_directory.h"
#include "views/scene/flow_solver.h"

namespace {

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Darkens rows r0..r1 and columns c0..c1 of a raster `w` pixels wide.
void darken(std::vector<unsigned char> &rgb, int w, int r0, int r1, int c0, int c1) {
  for (int r = r0; r >= 0 && r <= r1; r++)
    for (int c = c0; c <= c1; c++)
      for (int k = 0; k < 3; k++) rgb[((size_t)r * w + c) * 3 + k] = 0;
}

// A white raster with a dark rectangle of rows r0..r1 and columns c0..c1.
std::vector<unsigned char> raster(int w, int h, int r0 = -1, int r1 = -1, int c0 = -1, int c1 = -1) {
  std::vector<unsigned char> rgb((size_t)w * h * 3, 255);
  darken(rgb, w, r0, r1, c0, c1);
  return rgb;
}

// Runs each test in a fresh working directory, where the solver writes.
class FlowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_TRUE(here.Ok());
  }
  void TearDown() override { bridge().reset(); }
  ScratchWorkingDirectory here{"/tmp/kv_flow_"};
};

TEST(FlowSolver, UniformStreamIsAnExactSteadyState) {
  kvFlowGrid g = kvNewFlowGrid(24, 16);
  ASSERT_EQ(g.nx, 25);
  for (std::vector<double> *a : {&g.u, &g.us}) a->assign(a->size(), 1);
  for (std::vector<double> *a : {&g.p, &g.ps}) a->assign(a->size(), 2.5);
  for (int step = 0; step < 200; step++) ASSERT_EQ(kvFlowStep(g), 0.0) << "step " << step;
  const kvFlowNodes n = kvFlowNodeValues(g);
  EXPECT_EQ(n.umin, 1.0);
  EXPECT_EQ(n.umax, 1.0);
  EXPECT_EQ(n.vmin, 0.0);
  EXPECT_EQ(n.vmax, 0.0);
  EXPECT_EQ(n.pmin, 2.5);
  EXPECT_EQ(n.pmax, 2.5);
}

TEST(FlowSolver, SolidCellsComeFromTheDarkPixelsWithRowsFlipped) {
  const int w = 6, h = 4;
  kvFlowGrid g = kvNewFlowGrid(w, h);
  std::vector<unsigned char> rgb = raster(w, h, 0, 0, 0, 0);  // the top-left pixel
  rgb[((size_t)3 * w + 5) * 3 + 0] = 200;                     // bottom-right: red, not dark
  rgb[((size_t)3 * w + 5) * 3 + 1] = 0;
  rgb[((size_t)3 * w + 5) * 3 + 2] = 0;
  kvSetFlowMask(g, rgb.data(), w, h);
  int solid = 0;
  for (int j = 0; j <= g.ny; j++)
    for (int i = 0; i <= g.nx; i++) solid += g.Solid(j, i);
  EXPECT_EQ(solid, 1);
  EXPECT_TRUE(g.Solid(h, 1));  // the top row of the domain, first column after the inflow
  // Its four faces are walls, the inflow face in front of it included, and
  // carry no flow in either table.
  std::vector<std::pair<int, int>> uWalls, vWalls;
  for (int j = 0; j <= g.ny; j++)
    for (int i = 0; i < g.nx; i++)
      if (g.UWall(j, i)) uWalls.push_back({j, i});
  for (int j = 0; j < g.ny; j++)
    for (int i = 0; i <= g.nx; i++)
      if (g.VWall(j, i)) vWalls.push_back({j, i});
  EXPECT_EQ(uWalls, (std::vector<std::pair<int, int>>{{h, 0}, {h, 1}}));
  EXPECT_EQ(vWalls, (std::vector<std::pair<int, int>>{{h - 1, 1}, {h, 1}}));
  EXPECT_EQ(g.u[(size_t)h * g.nx], 0.0);
  EXPECT_EQ(g.us[(size_t)h * g.nx], 0.0);
  EXPECT_EQ(g.u[(size_t)(h - 1) * g.nx], 1.0);  // the inflow beside it
}

// No velocity crosses or lies inside a wall: every face touching a solid cell
// is 0 in both tables after any number of steps.
void expectWallsHold(const kvFlowGrid &g) {
  for (int j = 0; j <= g.ny; j++)
    for (int i = 0; i < g.nx; i++)
      if (g.UWall(j, i)) {
        ASSERT_EQ(g.u[(size_t)j * g.nx + i], 0.0) << "u face " << j << "," << i;
        ASSERT_EQ(g.us[(size_t)j * g.nx + i], 0.0) << "u* face " << j << "," << i;
      }
  for (int j = 0; j < g.ny; j++)
    for (int i = 0; i <= g.nx; i++)
      if (g.VWall(j, i)) {
        ASSERT_EQ(g.v[(size_t)j * (g.nx + 1) + i], 0.0) << "v face " << j << "," << i;
        ASSERT_EQ(g.vs[(size_t)j * (g.nx + 1) + i], 0.0) << "v* face " << j << "," << i;
      }
}

TEST(FlowSolver, TheObstacleChangesTheFlowAndStaysAtRest) {
  const int w = 20, h = 16;
  std::vector<unsigned char> open = raster(w, h), block = raster(w, h, 6, 9, 8, 11);
  kvFlowGrid a = kvNewFlowGrid(w, h), b = kvNewFlowGrid(w, h);
  kvSetFlowMask(a, open.data(), w, h);
  kvSetFlowMask(b, block.data(), w, h);
  for (int step = 0; step < 50; step++) kvFlowStep(a), kvFlowStep(b);
  EXPECT_NE(a.u, b.u);
  ASSERT_TRUE(b.Solid(h - 7, 10));
  expectWallsHold(b);
  // Every step leaves the inflow and outflow at 1 and v at 0 on the border.
  for (int row = 1; row <= b.ny - 1; row++) {
    EXPECT_EQ(b.u[(size_t)row * b.nx], 1.0);
    EXPECT_EQ(b.u[(size_t)row * b.nx + b.nx - 1], 1.0);
  }
  for (int col = 0; col <= b.nx; col++) EXPECT_EQ(b.v[col], 0.0);
}

// A channel between two dark bands 5 pixels thick, run to the tolerance.
// Mass: the flux through every column (sum of u dy over the rows) equals the
// inflow through the open band, within 1 %. Momentum: in the straight channel
// the profile far from both ends is plane Poiseuille flow of the same flux,
// u(y) = 6 U y (1 - y) over the band's height, U = 1, within 2 % of its peak.
TEST(FlowSolver, ChannelsCarryTheirInflowAndDevelopTheParabolicProfile) {
  const int w = 120, h = 26, band = 5, open = h - 2 * band;
  struct Case {
    const char *name;
    int blockRows, blockFrom, blockTo;  // a block standing on the channel's floor
    bool developed;
  } cases[] = {{"straight channel", 0, 0, -1, true}, {"block on the floor", 6, 40, 49, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> rgb = raster(w, h, 0, band - 1, 0, w - 1);
    darken(rgb, w, h - band, h - 1, 0, w - 1);
    darken(rgb, w, h - band - c.blockRows, h - band - 1, c.blockFrom, c.blockTo);
    kvFlowGrid g = kvNewFlowGrid(w, h);
    kvSetFlowMask(g, rgb.data(), w, h);
    double error = 1;
    int steps = 0;
    while (error > kvFlowTolerance && steps < 100000) error = kvFlowStep(g), steps++;
    ASSERT_LE(error, kvFlowTolerance) << steps << " steps";
    expectWallsHold(g);

    const double dy = kvFlowSpacing, inflow = open * dy;
    for (int i = 0; i < g.nx; i++) {
      double flux = 0;
      for (int j = 1; j <= g.ny - 1; j++) flux += g.u[(size_t)j * g.nx + i] * dy;
      ASSERT_NEAR(flux, inflow, 0.01 * inflow) << "column " << i;
    }
    if (!c.developed) continue;
    // Open rows band + 1 .. band + open; row k's centre at (k + 1/2) / open of the height.
    for (int i : {w / 2, 3 * w / 4})
      for (int k = 0; k < open; k++) {
        const double y = (k + 0.5) / open, poiseuille = 6 * y * (1 - y);
        EXPECT_NEAR(g.u[(size_t)(band + 1 + k) * g.nx + i], poiseuille, 0.02 * 1.5) << "column " << i << ", row " << k;
      }
  }
}

TEST(FlowSolver, SmallOrHiddenViewsAreNotSimulated) {
  for (auto [w, h] : {std::pair{0, 0}, {2, 40}, {40, 2}, {-5, 10}}) {
    EXPECT_EQ(kvNewFlowGrid(w, h).nx, 0) << w << " x " << h;
    std::vector<unsigned char> rgb(3 * 40 * 40, 255);
    kvFlowRun run;
    EXPECT_TRUE(SolveSectionFlow(rgb.data(), w, h, 10, nullptr, &run).empty());
    EXPECT_EQ(run.steps, 0);
  }
  EXPECT_EQ(kvNewFlowGrid(3, 3).nx, 4);
}

// Told to stop (Escape held) before it starts, no step runs: the files hold
// the start values, byte for byte, and the flat pressure field is painted
// red, never 0 / 0.
TEST_F(FlowRun, AStopBeforeTheFirstStepWritesTheStartFields) {
  kvFlowControl control;
  control.stop = true;
  std::vector<unsigned char> rgb = raster(3, 3);
  kvFlowRun run;
  testing::internal::CaptureStdout();
  std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), 3, 3, 0, &control, &run);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.steps, 0);

  const char *xs[4] = {"0.00000000", "0.00787402", "0.01574803", "0.02362205"};
  std::string uvp = "VARIABLES=\"X\",\"Y\",\"U\",\"V\",\"P\"\nZONE  F=POINT\nI=4, J=4\n";
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 4; i++)
      uvp += std::string(xs[i]) + "\t" + xs[j] + "\t" + (i == 0 ? "1.00000000" : "0.00000000") +
             "\t0.00000000\t1.00000000\n";
    uvp += "\n";
  }
  EXPECT_EQ(readFile("UVP.plt"), uvp);
  std::string central = "VARIABLES=\"U\",\"Y\"\nZONE F=POINT\nI=4\n";
  for (int j = 0; j < 4; j++) central += std::string("0.00000000\t") + xs[j] + "\n";
  EXPECT_EQ(readFile("Central_U.plt"), central);

  EXPECT_EQ(out,
            "Domaine size width 4, height 4\n"
            "Umin: 0.00, Umax: 1.00, Vmin: 0.00, Vmax: 0.00, Pmin: 1.00, Pmax: 1.00, Enlapsed: 0s\n"
            "Pressure min: 1.000000, max 1.000000\n");
  ASSERT_EQ(image.size(), 27u);
  // Red through the linear-light round trip, truncated: 254 or 255.
  for (size_t k = 0; k < image.size(); k += 3) {
    EXPECT_GE(image[k], 254);
    EXPECT_EQ(image[k + 1], 0);
    EXPECT_EQ(image[k + 2], 0);
  }
}

TEST_F(FlowRun, TheStepLimitEndsARunThatDoesNotConvergeAndCountsItsPercent) {
  std::vector<unsigned char> rgb = raster(30, 20, 8, 14, 10, 16);
  kvFlowRun run;
  kvFlowControl control;
  testing::internal::CaptureStdout();
  std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), 30, 20, 1500, &control, &run);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(run.capped);
  EXPECT_FALSE(run.converged);
  EXPECT_EQ(run.steps, 1500);
  // Progress lines after steps 1 and 1001 only.
  EXPECT_NE(out.find("for the step 1, enlapsed"), std::string::npos);
  EXPECT_NE(out.find("for the step 1001, enlapsed"), std::string::npos);
  EXPECT_EQ(out.find("for the step 2,"), std::string::npos);
  EXPECT_EQ(control.percent, 100);
  EXPECT_TRUE(bridge().progress.empty());  // the window's gauge is the caller's
  ASSERT_EQ(image.size(), 30u * 20 * 3);
  // The pressure picture spans the colour scale: some pixel is fully red and some fully blue.
  bool red = false, blue = false;
  for (size_t k = 0; k < image.size(); k += 3) {
    red |= image[k] >= 254 && image[k + 2] == 0;
    blue |= image[k] == 0 && image[k + 2] >= 254;
  }
  EXPECT_TRUE(red && blue);
}

// Two walls standing across the section, with room above and below them:
// the flow squeezed through the gaps grows without bound and the fields stop
// being finite after some 1,500 steps. The run ends there, keeping the fields
// of the step before: the same steps by hand give the same file, and every
// number written is finite.
TEST_F(FlowRun, ARunWhoseFieldsStopBeingFiniteEndsWithTheLastFiniteStep) {
  const int w = 60, h = 40;
  std::vector<unsigned char> rgb = raster(w, h, 5, 34, 20, 21);
  darken(rgb, w, 5, 34, 40, 41);
  kvFlowRun run;
  testing::internal::CaptureStdout();
  std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), w, h, 20000, nullptr, &run);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(run.diverged);
  EXPECT_FALSE(run.capped);
  EXPECT_FALSE(run.converged);
  ASSERT_GT(run.steps, 1000);
  ASSERT_LT(run.steps, 20000);
  EXPECT_NE(out.find("Fields not finite at the step " + std::to_string(run.steps + 1)), std::string::npos) << out;
  EXPECT_EQ(image.size(), (size_t)w * h * 3);

  const std::string uvp = readFile("UVP.plt");
  for (const char *bad : {"inf", "nan"}) EXPECT_EQ(uvp.find(bad), std::string::npos) << bad;
  EXPECT_EQ(out.find("inf"), std::string::npos) << out;
  EXPECT_EQ(out.find("nan"), std::string::npos) << out;

  kvFlowGrid g = kvNewFlowGrid(w, h);
  kvSetFlowMask(g, rgb.data(), w, h);
  for (int step = 0; step < run.steps; step++) ASSERT_TRUE(std::isfinite(kvFlowStep(g))) << step;
  kvFlowGrid next = g;
  EXPECT_FALSE(std::isfinite(kvFlowStep(next))) << "the next step is the one that was not finite";
  const kvFlowNodes nodes = kvFlowNodeValues(g);
  for (double v : {nodes.umin, nodes.umax, nodes.vmin, nodes.vmax, nodes.pmin, nodes.pmax})
    EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(uvp, kvFlowUvpText(nodes));
}

// Splits `text` at line feeds; the last piece is what follows the last one.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::string::size_type from = 0, end;
  while ((end = text.find('\n', from)) != std::string::npos) out.push_back(text.substr(from, end - from)), from = end + 1;
  out.push_back(text.substr(from));
  return out;
}

// The finite numbers of a tab-separated row, each read whole with strtod;
// -1 when a field is not one number.
int finiteFields(const std::string &row) {
  int count = 0;
  std::string::size_type from = 0;
  for (;;) {
    const std::string::size_type tab = row.find('\t', from);
    const std::string field = row.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    char *end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    while (end && *end == ' ') end++;
    if (field.empty() || !end || *end || !std::isfinite(value)) return -1;
    count++;
    if (tab == std::string::npos) return count;
    from = tab + 1;
  }
}

// Runs whose fields stop being finite keep a last step with values up to
// 1e300: read back, both files hold one row of finite numbers per node (and
// per row of the middle column), every row whole, and the console's ranges
// are numbers of a readable width.
TEST_F(FlowRun, FilesOfARunThatStoppedOnHugeFieldsReadBackWhole) {
  const int w = 60, h = 40;
  struct Case {
    const char *name;
    std::vector<std::array<int, 4>> dark;  // rows r0..r1, columns c0..c1
  } cases[] = {
      {"a wall with a slit of four rows", {{0, 17, 28, 30}, {22, 39, 28, 30}}},
      {"two walls with room above and below", {{5, 34, 20, 21}, {5, 34, 40, 41}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> rgb = raster(w, h);
    for (const auto &d : c.dark) darken(rgb, w, d[0], d[1], d[2], d[3]);
    kvFlowRun run;
    testing::internal::CaptureStdout();
    SolveSectionFlow(rgb.data(), w, h, 20000, nullptr, &run);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(run.diverged);

    const int nx = w + 1, ny = h + 1;
    const std::vector<std::string> uvp = lines(readFile("UVP.plt"));
    ASSERT_GE(uvp.size(), 3u);
    EXPECT_EQ(uvp[2], "I=" + std::to_string(nx) + ", J=" + std::to_string(ny));
    // nx rows of five numbers and an empty line, for each of the ny rows of
    // the grid; then the end of the file.
    ASSERT_EQ(uvp.size(), 3 + (size_t)ny * (nx + 1) + 1);
    double largest = 0;
    for (int j = 0; j < ny; j++) {
      for (int i = 0; i < nx; i++) {
        const std::string &row = uvp[3 + (size_t)j * (nx + 1) + i];
        ASSERT_EQ(finiteFields(row), 5) << "node " << j << "," << i << ": " << row;
        largest = std::max(largest, std::fabs(std::strtod(row.substr(row.rfind('\t') + 1).c_str(), nullptr)));
      }
      ASSERT_EQ(uvp[3 + (size_t)j * (nx + 1) + nx], "") << "after row " << j;
    }
    EXPECT_EQ(uvp.back(), "");
    EXPECT_GT(largest, 1e100) << "the fixture's last step holds huge values";

    const std::vector<std::string> central = lines(readFile("Central_U.plt"));
    ASSERT_EQ(central.size(), 3 + (size_t)ny + 1);
    EXPECT_EQ(central[2], "I=" + std::to_string(ny));
    for (int j = 0; j < ny; j++) ASSERT_EQ(finiteFields(central[3 + j]), 2) << "row " << j << ": " << central[3 + j];
    EXPECT_EQ(central.back(), "");

    for (const std::string &line : lines(out)) {
      if (line.rfind("Umin:", 0) == 0 || line.rfind("Pressure min:", 0) == 0) {
        EXPECT_LT(line.size(), 160u) << line;
      }
    }
  }
}

// Another thread stops one run and drops another part way: the stopped run's
// file holds the fields of its last step (the same steps by hand give the
// same file); the dropped one writes nothing and gives no picture.
TEST_F(FlowRun, AStopFromAnotherThreadKeepsTheLastStepAndADropWritesNothing) {
  std::vector<unsigned char> rgb = raster(30, 20, 8, 14, 10, 16);
  for (bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "dropped" : "stopped");
    unlink("UVP.plt");
    kvFlowControl control;
    std::atomic<bool> ended{false};
    std::thread steer([&] {
      while (control.percent < 1 && !ended) std::this_thread::yield();
      (drop ? control.drop : control.stop) = true;
    });
    kvFlowRun run;
    testing::internal::CaptureStdout();
    const std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), 30, 20, 100000, &control, &run);
    testing::internal::GetCapturedStdout();
    ended = true;
    steer.join();
    EXPECT_GE(run.steps, 1000);  // 1 % of the limit
    EXPECT_LT(run.steps, 100000);
    EXPECT_EQ(run.stopped, !drop);
    EXPECT_EQ(run.dropped, drop);
    if (drop) {
      EXPECT_TRUE(image.empty());
      EXPECT_NE(access("UVP.plt", F_OK), 0);
      continue;
    }
    EXPECT_EQ(image.size(), 30u * 20 * 3);
    kvFlowGrid g = kvNewFlowGrid(30, 20);
    kvSetFlowMask(g, rgb.data(), 30, 20);
    for (int k = 0; k < run.steps; k++) kvFlowStep(g);
    EXPECT_EQ(readFile("UVP.plt"), kvFlowUvpText(kvFlowNodeValues(g)));
  }
}

TEST_F(FlowRun, AResultFileThatCannotBeWrittenIsSkippedWithAMessage) {
  ASSERT_EQ(mkdir("Central_U.plt", 0700), 0);  // a folder in the file's place
  std::vector<unsigned char> rgb = raster(5, 4);
  testing::internal::CaptureStdout();
  std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), 5, 4, 3, nullptr, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nERROR when opening file\n"), std::string::npos);
  EXPECT_NE(out.find("Umin:"), std::string::npos);  // UVP.plt was written
  EXPECT_NE(out.find("Pressure min:"), std::string::npos);
  EXPECT_FALSE(readFile("UVP.plt").empty());
  EXPECT_EQ(image.size(), 5u * 4 * 3);
}

TEST_F(FlowRun, TwoRunsOnTheSameSectionGiveTheSameFiles) {
  std::vector<unsigned char> rgb = raster(16, 12, 3, 8, 5, 9);
  testing::internal::CaptureStdout();
  SolveSectionFlow(rgb.data(), 16, 12, 40, nullptr, nullptr);
  const std::string first = readFile("UVP.plt") + readFile("Central_U.plt");
  SolveSectionFlow(rgb.data(), 16, 12, 40, nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(readFile("UVP.plt") + readFile("Central_U.plt"), first);
}

}  // namespace
