// The XPM pictures of the toolbar tools and the tools-pane buttons, by command
// identifier. The pictures are static data of the program.
#pragma once

class wxBitmap;
class wxString;

// The 16 x 16 picture of the toolbar tool of command `id` in a build in
// `language` (in Arabic the Undo and Redo pictures trade places); null for an
// id without one.
const char *const *kvToolbarPicture(int id, int language);

// The 21 x 21 icon of the tools-pane button of command `id` (in Arabic the
// Text button's picture runs right to left); null for an id without one.
const char *const *kvPanePicture(int id, int language);

// A tools-pane button picture `width` x 21, laid out as kvMakeLabelledBitmap
// lays out one of the button's width: the icon whole at its edge, the text cut
// where the picture ends. The tools pane makes its pictures as wide as the
// content area of a button, inside the toolkit's padding.
wxBitmap kvMakeLabelledBitmapOfWidth(const char *const *xpm, const wxString &text, int width);
