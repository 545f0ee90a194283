// The headless stand-in for the bridge: velor-script runs on it, and the core
// tests and benchmarks link it in place of the application. Every call is
// recorded in `bridge()`; tests script the key state and the view matrices
// that un-projection uses.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct BridgeStatus {
  int text;
  std::string detail;
};

struct BridgeRefresh {
  int mask;
  int flags;
};

struct BridgeConsoleLine {
  int text;
  std::wstring line;
};

struct BridgeMarker {
  double x, y, z;
  int kind;
};

struct RecordingBridge {
  std::vector<BridgeStatus> statuses;
  std::vector<BridgeRefresh> refreshes;
  std::vector<int> progress;
  std::vector<BridgeConsoleLine> console;
  std::vector<std::wstring> remoteCommands;
  std::vector<long> scriptPositions;
  std::vector<std::wstring> scriptSearches;  // kvFindInScript texts
  std::vector<BridgeMarker> markers;
  std::vector<std::string> evaluations;  // texts given to kvEvaluateText
  std::vector<int> commands;             // identifiers given to kvRunCommand
  std::vector<std::pair<std::string, std::string>> topics;  // kvAddTopic (topic, entry)
  // Stands in for the interpreter when set: called with every evaluated text.
  std::function<void(const char *text)> evaluate;
  // Called after each recorded kvRefreshViews when set: velor-script
  // regenerates the solids through it as the application's refresh does.
  std::function<void(int mask, int flags)> refresh;
  // Takes every console line instead of `console` when set: velor-script
  // writes each line as it comes instead of keeping them all.
  std::function<void(int text, const wchar_t *line)> consoleLine;
  // Called after each recorded kvShowStatus when set (a test can see which
  // action was running when a status came).
  std::function<void(int text)> onStatus;
  // Called after each recorded kvSetProgress when set (a test can press
  // Escape in the middle of long work through it).
  std::function<void(int percent)> onProgress;
  int pointerInfoCalls = 0;
  int scaleCalls = 0;
  int currentViewRefreshes = 0;
  int browserUpdates = 0;
  int parameterUpdates = 0;
  int rubberBands = 0;
  int informationRequests = 0;
  std::vector<int> serverStates;  // kvShowServerState calls in order
  std::vector<std::string> serverReplies;  // kvShowServerReply's replies in order

  // Scripted state.
  bool keys[3] = {false, false, false};  // Ctrl, Escape, Shift
  int viewWidth = 800;
  int viewHeight = 600;
  // OpenGL-style state, column-major as glGetDoublev returns it.
  double modelview[16];
  double projection[16];
  int viewport[4];
  double depth = 0;  // window depth returned when un-projecting with depth read

  RecordingBridge();
  // Clears every record and restores identity matrices and an 800 x 600 viewport.
  void reset();
  // Sets a 2-D orthographic projection of the model rectangle onto the viewport,
  // as a plan canvas does (gluOrtho2D(left, right, bottom, top)).
  void setOrtho(double left, double right, double bottom, double top);
  // The text numbers of every status shown so far, in order.
  std::vector<int> statusTexts() const;
  // The console transcript: one line per kvWriteConsole call, UTF-8.
  std::string transcript() const;
};

RecordingBridge &bridge();
