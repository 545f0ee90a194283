// Interface tests run inside the real application: kvTestApplication starts
// like velor (template, splash, main window, start-up file) and, once the main
// window has opened its start-up file, runs the GoogleTest cases from its event
// loop. The helpers drive the windows with synthetic events and read back what
// a user would see: status texts, the console transcript, the plan's pixels.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <functional>
#include <string>
#include <thread>

class kvDesk;
class kvFloorCanvas;
class wxGrid;
class wxWindow;
struct ObjectHeader;

namespace apptest {

kvDesk *desk();
kvFloorCanvas *floorCanvas();

// Lets the event loop run for `ms` milliseconds, or until `done` holds.
void pump(int ms);
bool pumpUntil(const std::function<bool()> &done, int ms);

// A mouse event of `type` at window point (x, y) (from the top), with the
// left button held when `leftDown`, handled by the canvas as a real one.
void mouse(wxEventType type, int x, int y, bool leftDown);
// The same for another window (the 3-D view).
void mouse(wxWindow *window, wxEventType type, int x, int y, bool leftDown);

// A wall drawn in the plan with the wall tool, pressed at (x1, y) and
// released at (x2, y).
void drawWall(int x1, int x2, int y);

// A new document, answering No when the current one asks to be saved.
void startNewDocument();

// Shows `element` in the property grid as the selection tool leaves it: the
// one selected element, picked, under the Selection action.
void showSelected(ObjectHeader *element);

// Status-bar field `field` as UTF-8.
std::string statusText(int field);

// Types `text` into the value cell of property-grid row `row` and presses
// Enter, through the X server's keyboard.
void typeIntoParameterCell(int row, const char *text);

// Types `text` into cell (row, column) of `grid` with the grid's own editor of
// that cell (a text field, a choice, or a check box that "1" checks) and
// closes the editor, which commits the change.
void typeIntoGridCell(wxGrid *grid, int row, int column, const wxString &text);

// Types `line` into the console's input and presses Enter.
void typeConsoleLine(const std::string &line);
std::string consoleTranscript();

// Number of walls on the document's current floor.
int currentFloorWalls();

// The plan as painted, rows from the top.
wxImage planImage();

// The window's client area as the X server holds it (what is on screen), or
// with no window the whole screen; read through the application's own
// connection after a sync, so that every drawing it sent before is in the
// picture. Rows from the top; an invalid image when nothing can be read.
wxImage onScreen(wxWindow *window);

// Ends the modal dialog on screen: the toolkit's own (message boxes, file
// choosers, page setup) through their response, a question answered No so
// that a command goes on to its next dialog, the rest as Cancel; the
// program's own through EndModal. False when none was on screen.
bool endModalDialog();

// The screen rectangle of the modal dialog on screen (its frame), or an
// empty one when none is shown.
wxRect modalDialogRect();

// True when a pixel is dark enough to be a drawn line on the white plan.
inline bool isDrawn(const wxImage &image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
  return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 160;
}

// A one-shot HTTP server on a loopback port, in a thread of the test: it
// reads one request up to its blank line and answers 200 with `body`. With a
// `trickle` (ms), the page never ends: after `body` one more byte ("z")
// follows every `trickle` ms, up to 300 of them, until the client hangs up.
class OneShotServer {
 public:
  explicit OneShotServer(const std::string &body, int trickle = 0);
  ~OneShotServer();
  // The port it listens on; 0 when it could not listen.
  int Port() const { return port; }
  // Waits for the exchange to end and returns the request as read.
  std::string Request();

 private:
  int listener = -1;
  int port = 0;
  std::thread server;
  std::string received;
};

}  // namespace apptest
