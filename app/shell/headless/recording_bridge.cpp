// Recording definitions of the bridge functions for headless tests.
#include "app/shell/headless/recording_bridge.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "app/bridge.h"
#include "app/shell/form_post.h"
#include "geometry/vector.h"

double dCameraZoom = 1;
double dCameraRotationX = 0;
double dCameraRotationY = 0;

// Built at the first call, so it can be used from other static initialisers. All the functions
// below share this one instance, and its records pile up until reset().
RecordingBridge &bridge() {
  static RecordingBridge instance;
  return instance;
}

// The indices 0, 5, 10 and 15 are the diagonal, in row as in column order.
static void identity(double *m) {
  for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1 : 0;
}

// out = a * b, column-major 4x4 (OpenGL order).
static void multiply(double *out, const double *a, const double *b) {
  // Collected apart and copied at the end, so `out` may be one of the factors, as in vlGlTranslate
  // and vlGlScale.
  double r[16];
  for (int c = 0; c < 4; c++)
    for (int row = 0; row < 4; row++) {
      double s = 0;
      for (int k = 0; k < 4; k++) s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  std::memcpy(out, r, sizeof r);
}

// Inverse by Gauss-Jordan with partial pivoting; 0 when singular.
static int invert(double *out, const double *m) {
  // The left half holds m, the right half the identity; the steps that turn the left into the
  // identity turn the right into the inverse. Rows come first here, so the indices are swapped on
  // the way in and out.
  double a[4][8];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      a[r][c] = m[c * 4 + r];
      a[r][c + 4] = (r == c) ? 1 : 0;
    }
  for (int col = 0; col < 4; col++) {
    int pivot = col;
    for (int r = col + 1; r < 4; r++)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Only a pivot that is practically 0 counts as singular; `out` is then left untouched.
    if (std::fabs(a[pivot][col]) < 1e-300) return 0;
    if (pivot != col)
      for (int c = 0; c < 8; c++) std::swap(a[pivot][c], a[col][c]);
    // Kept apart because the loop turns a[col][col] itself into 1, and the later columns would
    // then be divided by 1. `f` below is kept for the same reason.
    double p = a[col][col];
    for (int c = 0; c < 8; c++) a[col][c] /= p;
    for (int r = 0; r < 4; r++) {
      if (r == col) continue;
      double f = a[r][col];
      for (int c = 0; c < 8; c++) a[r][c] -= f * a[col][c];
    }
  }
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) out[c * 4 + r] = a[r][c + 4];
  return 1;
}

// Plain UTF-8 encoding of one code point, kept here so the stand-in needs no
// other library.
static void appendUtf8(std::string &out, unsigned long c) {
  // For example U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
  if (c < 0x80) {
    out += (char)c;
  } else if (c < 0x800) {
    out += (char)(0xC0 | (c >> 6));
    out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  } else {
    out += (char)(0xF0 | (c >> 18));
    out += (char)(0x80 | ((c >> 12) & 0x3F));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

// Replaces the whole object, so the hooks, key states and depth go as well; a test must set its
// hooks again afterwards.
void RecordingBridge::reset() { *this = RecordingBridge(); }

RecordingBridge::RecordingBridge() {
  identity(modelview);
  identity(projection);
  viewport[0] = 0;
  viewport[1] = 0;
  // Taken from the view size once; changing viewWidth or viewHeight later does not move the
  // viewport.
  viewport[2] = viewWidth;
  viewport[3] = viewHeight;
}

// Maps left..right and bottom..top to -1..1. With left 0 and right 10 the scale is 0.2 and the
// shift -1, so x = 5 lands on 0. The modelview matrix stays as it is, and opposite edges must
// differ, since their distance is a divisor.
void RecordingBridge::setOrtho(double left, double right, double bottom, double top) {
  identity(projection);
  projection[0] = 2 / (right - left);
  projection[5] = 2 / (top - bottom);
  projection[10] = -1;
  projection[12] = -(right + left) / (right - left);
  projection[13] = -(top + bottom) / (top - bottom);
}

std::vector<int> RecordingBridge::statusTexts() const {
  std::vector<int> texts;
  for (const auto &s : statuses) texts.push_back(s.text);
  return texts;
}

std::string RecordingBridge::transcript() const {
  std::string out;
  for (const auto &c : console) {
    // Each wchar_t is taken as a whole code point, which fits platforms where it is 32 bits wide,
    // such as Linux.
    for (wchar_t ch : c.line) appendUtf8(out, (unsigned long)ch);
    out += '\n';
  }
  return out;
}

void kvShowStatus(int text, const char *detail) {
  bridge().statuses.push_back({text, detail ? detail : ""});
  // The record is made first, so the hook already finds this status in `statuses`.
  if (bridge().onStatus) bridge().onStatus(text);
}
void kvShowPointerInfo(const Vector *) { bridge().pointerInfoCalls++; }
void kvShowScale() { bridge().scaleCalls++; }
void kvRefreshViews(int mask, int flags) {
  bridge().refreshes.push_back({mask, flags});
  if (bridge().refresh) bridge().refresh(mask, flags);
}
void kvRefreshCurrentView() { bridge().currentViewRefreshes++; }
void kvGetViewSize(int *width, int *height) {
  if (width) *width = bridge().viewWidth;
  if (height) *height = bridge().viewHeight;
}
void kvUpdateBrowser(int, int) { bridge().browserUpdates++; }
void kvUpdateParameters() { bridge().parameterUpdates++; }
void kvSendRemoteCommand(const wchar_t *text) { bridge().remoteCommands.push_back(text ? text : L""); }
void kvWriteConsole(int text, const wchar_t *line) {
  // The hook replaces the record: lines it takes do not appear in transcript().
  if (bridge().consoleLine) return bridge().consoleLine(text, line ? line : L"");
  bridge().console.push_back({text, line ? line : L""});
}
void kvShowScriptPosition(long offset) { bridge().scriptPositions.push_back(offset); }
void kvFindInScript(const wchar_t *text) { bridge().scriptSearches.push_back(text ? text : L""); }
int kvIsKeyDown(int key) {
  // Keeps the index within `keys`; other key numbers read as not pressed.
  if (key < 0 || key > 2) return 0;
  return bridge().keys[key] ? 1 : 0;
}
void kvSetProgress(int percent) {
  bridge().progress.push_back(percent);
  if (bridge().onProgress) bridge().onProgress(percent);
}
void kvLoadRaster(Raster *) {}
void kvPlaceRaster(Raster *) {}
int kvIsReservedGroup(const char *) { return 0; }
void kvRunCommand(int id) { bridge().commands.push_back(id); }
void kvAddTopic(const char *topic, const char *entry) {
  bridge().topics.push_back({topic ? topic : "", entry ? entry : ""});
}
void kvShowObjectInformation(ObjectHeader *) { bridge().informationRequests++; }
void kvShowServerState(int state) { bridge().serverStates.push_back(state); }

void kvShowServerReply(const char *reply) { bridge().serverReplies.push_back(reply ? reply : ""); }

void kvExchangeWithServer(std::shared_ptr<vlExchange> exchange, std::function<void(vlExchange &)> work,
                          std::function<void(vlExchange &)> done) {
  // Both run on the calling thread before this returns, and `done` runs even when the exchange
  // failed. A test therefore sees the outcome right after the call.
  work(*exchange);
  done(*exchange);
}

void vlUnprojectPoint(Vector *out, int x, int y, int readDepth) {
  RecordingBridge &b = bridge();
  double pm[16], inverse[16];
  multiply(pm, b.projection, b.modelview);
  // When the matrices cannot be inverted `out` keeps its old values, so a caller that needs a
  // defined point must set one first.
  if (!invert(inverse, pm)) return;
  // A depth of 1 is what OpenGL leaves where nothing was drawn; it is replaced by 0, the near
  // plane, as when no depth is read.
  double winZ = readDepth ? (b.depth >= 1.0 ? 0.0 : b.depth) : 0.0;
  // Window to -1..1 coordinates: in an 800 wide viewport x = 400 gives 0. y counts from the bottom
  // edge, as OpenGL does.
  double in[4] = {(x - b.viewport[0]) * 2.0 / b.viewport[2] - 1.0,
                  (y - b.viewport[1]) * 2.0 / b.viewport[3] - 1.0, winZ * 2.0 - 1.0, 1.0};
  double o[4];
  for (int r = 0; r < 4; r++) {
    o[r] = 0;
    for (int k = 0; k < 4; k++) o[r] += inverse[k * 4 + r] * in[k];
  }
  if (o[3] == 0) return;
  out->x = o[0] / o[3];
  out->y = o[1] / o[3];
  out->z = o[2] / o[3];
  out->w = 1;
}

// The way back from vlUnprojectPoint, rounded to the nearest pixel. After setOrtho with left 0 and
// right 10, x = 5 gives 400 in an 800 wide viewport. When the resulting w is 0, x and y stay
// unchanged.
void vlProjectPoint(int *x, int *y, const Vector *point) {
  RecordingBridge &b = bridge();
  double pm[16];
  multiply(pm, b.projection, b.modelview);
  double in[4] = {point->x, point->y, point->z, 1.0};
  double o[4];
  for (int r = 0; r < 4; r++) {
    o[r] = 0;
    for (int k = 0; k < 4; k++) o[r] += pm[k * 4 + r] * in[k];
  }
  if (o[3] == 0) return;
  *x = (int)std::lround(b.viewport[0] + (o[0] / o[3] + 1) * b.viewport[2] / 2);
  *y = (int)std::lround(b.viewport[1] + (o[1] / o[3] + 1) * b.viewport[3] / 2);
}

void vlGlTranslate(double x, double y, double z) {
  double t[16];
  identity(t);
  t[12] = x;
  t[13] = y;
  t[14] = z;
  // Multiplied from the right, as glTranslate does, so the new step acts on a point before the
  // earlier ones: after vlGlScale(2, 2, 2), a translation by (1, 0, 0) takes the origin to x = 2.
  multiply(bridge().modelview, bridge().modelview, t);
}

void vlGlScale(double x, double y, double z) {
  double s[16];
  identity(s);
  s[0] = x;
  s[5] = y;
  s[10] = z;
  multiply(bridge().modelview, bridge().modelview, s);
}

void kvDrawSnapMarker(const Vector *point, int kind) {
  // The coordinates are copied, so the record outlives the caller's point, which must not be null.
  bridge().markers.push_back({point->x, point->y, point->z, kind});
}
void kvDrawRubberBand(const Vector *, const Vector *) { bridge().rubberBands++; }
