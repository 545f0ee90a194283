// The XPM pictures of the toolbar tools and the tools-pane buttons, by command
// identifier. The pictures are static data of the program.
#pragma once

// The 16 x 16 picture of the toolbar tool of command `id` in a build in
// `language` (in Arabic the Undo and Redo pictures trade places); null for an
// id without one.
const char *const *kvToolbarPicture(int id, int language);

// The 21 x 21 icon of the tools-pane button of command `id` (in Arabic the
// Text button's picture runs right to left); null for an id without one.
const char *const *kvPanePicture(int id, int language);
