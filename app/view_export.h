// The picture of a view as the PNG export writes it.
#pragma once

#include <wx/string.h>

// Takes the snapshot of the view of `viewKind` (1 the plan, 4 the 3-D view;
// the elevation and schedule join when they exist) and saves it as PNG at
// `path`. False when the view has nothing to show or the file cannot be
// written; nothing is left half-written then.
bool kvSaveViewPng(int viewKind, const wxString &path);
