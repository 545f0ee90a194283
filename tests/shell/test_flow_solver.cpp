// The section flow solver: the uniform stream is an exact steady state, the
// obstacle comes from the section's dark pixels, the files keep their layout,
// and a run ends on Escape, on its step limit or at tolerance. The agreement
// with an independent implementation is check_flow_solver.py.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/recording_bridge.h"
#include "views/scene/flow_solver.h"

namespace {

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A white raster with a dark rectangle of rows r0..r1 and columns c0..c1.
std::vector<unsigned char> raster(int w, int h, int r0 = -1, int r1 = -1, int c0 = -1, int c1 = -1) {
  std::vector<unsigned char> rgb((size_t)w * h * 3, 255);
  for (int r = r0; r >= 0 && r <= r1; r++)
    for (int c = c0; c <= c1; c++)
      for (int k = 0; k < 3; k++) rgb[((size_t)r * w + c) * 3 + k] = 0;
  return rgb;
}

// Runs each test in a fresh working directory, where the solver writes.
class FlowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previous = cwd;
    char pattern[] = "/tmp/kv_flow_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous.c_str()), 0);
    std::string command = "rm -rf '" + folder + "'";
    (void)std::system(command.c_str());
    bridge().reset();
  }
  std::string previous, folder;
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
}

TEST(FlowSolver, TheObstacleChangesTheFlowAndStaysAtRest) {
  const int w = 20, h = 16;
  std::vector<unsigned char> open = raster(w, h), block = raster(w, h, 6, 9, 8, 11);
  kvFlowGrid a = kvNewFlowGrid(w, h), b = kvNewFlowGrid(w, h);
  kvSetFlowMask(a, open.data(), w, h);
  kvSetFlowMask(b, block.data(), w, h);
  for (int step = 0; step < 50; step++) kvFlowStep(a), kvFlowStep(b);
  EXPECT_NE(a.u, b.u);
  // A solid cell away from the border keeps its start velocity 0 in both tables.
  const int j = h - 7, i = 10;
  ASSERT_TRUE(b.Solid(j, i));
  EXPECT_EQ(b.u[(size_t)j * b.nx + i], 0.0);
  EXPECT_EQ(b.us[(size_t)j * b.nx + i], 0.0);
  EXPECT_EQ(b.v[(size_t)j * (b.nx + 1) + i], 0.0);
  // Every step leaves the inflow and outflow at 1 and v at 0 on the border.
  for (int row = 1; row <= b.ny - 1; row++) {
    EXPECT_EQ(b.u[(size_t)row * b.nx], 1.0);
    EXPECT_EQ(b.u[(size_t)row * b.nx + b.nx - 1], 1.0);
  }
  for (int col = 0; col <= b.nx; col++) EXPECT_EQ(b.v[col], 0.0);
}

TEST(FlowSolver, SmallOrHiddenViewsAreNotSimulated) {
  for (auto [w, h] : {std::pair{0, 0}, {2, 40}, {40, 2}, {-5, 10}}) {
    EXPECT_EQ(kvNewFlowGrid(w, h).nx, 0) << w << " x " << h;
    std::vector<unsigned char> rgb(3 * 40 * 40, 255);
    kvFlowRun run;
    EXPECT_TRUE(SolveSectionFlow(rgb.data(), w, h, 10, &run).empty());
    EXPECT_EQ(run.steps, 0);
  }
  EXPECT_EQ(kvNewFlowGrid(3, 3).nx, 4);
}

// With Escape held no step runs: the files hold the start values, byte for
// byte, and the flat pressure field is painted red, never 0 / 0.
TEST_F(FlowRun, EscapeBeforeTheFirstStepWritesTheStartFields) {
  bridge().keys[1] = true;
  std::vector<unsigned char> rgb = raster(3, 3);
  kvFlowRun run;
  testing::internal::CaptureStdout();
  std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), 3, 3, 0, &run);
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

TEST_F(FlowRun, TheStepLimitEndsARunThatDoesNotConvergeAndMovesTheGauge) {
  std::vector<unsigned char> rgb = raster(30, 20, 8, 14, 10, 16);
  kvFlowRun run;
  testing::internal::CaptureStdout();
  std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), 30, 20, 1500, &run);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(run.capped);
  EXPECT_FALSE(run.converged);
  EXPECT_EQ(run.steps, 1500);
  // Progress lines after steps 1 and 1001 only.
  EXPECT_NE(out.find("for the step 1, enlapsed"), std::string::npos);
  EXPECT_NE(out.find("for the step 1001, enlapsed"), std::string::npos);
  EXPECT_EQ(out.find("for the step 2,"), std::string::npos);
  const std::vector<int> &progress = bridge().progress;
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), 0);  // after step 1 of 1500: 0 %
  EXPECT_EQ(progress[progress.size() - 2], 100);
  EXPECT_EQ(progress.back(), 0);  // the gauge is cleared at the end
  ASSERT_EQ(image.size(), 30u * 20 * 3);
  // The pressure picture spans the colour scale: some pixel is fully red and some fully blue.
  bool red = false, blue = false;
  for (size_t k = 0; k < image.size(); k += 3) {
    red |= image[k] >= 254 && image[k + 2] == 0;
    blue |= image[k] == 0 && image[k + 2] >= 254;
  }
  EXPECT_TRUE(red && blue);
}

TEST_F(FlowRun, EscapeDuringTheRunStopsItAndTheFilesHoldTheLastStep) {
  std::vector<unsigned char> rgb = raster(12, 10, 4, 6, 4, 6);
  int calls = 0;
  bridge().onProgress = [&](int) {
    if (++calls == 3) bridge().keys[1] = true;
  };
  kvFlowRun run;
  testing::internal::CaptureStdout();
  SolveSectionFlow(rgb.data(), 12, 10, 100, &run);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.steps, 3);

  // The same three steps by hand give the same file.
  kvFlowGrid g = kvNewFlowGrid(12, 10);
  kvSetFlowMask(g, rgb.data(), 12, 10);
  for (int k = 0; k < 3; k++) kvFlowStep(g);
  EXPECT_EQ(readFile("UVP.plt"), kvFlowUvpText(kvFlowNodeValues(g)));
}

TEST_F(FlowRun, AResultFileThatCannotBeWrittenIsSkippedWithAMessage) {
  ASSERT_EQ(mkdir("Central_U.plt", 0700), 0);  // a folder in the file's place
  bridge().keys[1] = true;
  std::vector<unsigned char> rgb = raster(5, 4);
  testing::internal::CaptureStdout();
  std::vector<unsigned char> image = SolveSectionFlow(rgb.data(), 5, 4, 0, nullptr);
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
  SolveSectionFlow(rgb.data(), 16, 12, 40, nullptr);
  const std::string first = readFile("UVP.plt") + readFile("Central_U.plt");
  SolveSectionFlow(rgb.data(), 16, 12, 40, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(readFile("UVP.plt") + readFile("Central_U.plt"), first);
}

}  // namespace
