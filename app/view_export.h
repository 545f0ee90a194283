// The picture of a view as the PNG export writes it.
#pragma once

#include <wx/string.h>

#include <memory>

class wxImage;

// Writes the image as a PNG file at `path` through a temporary file renamed
// over it (the model's file writer), so that a failed write leaves no broken
// picture under the chosen name and a replaced file keeps its mode.
bool kvSavePng(const wxImage &image, const wxString &path);

// The picture of the view of `viewKind` as it shows now (see kvSaveViewPng);
// null when the view has nothing to show.
std::unique_ptr<wxImage> kvViewImage(int viewKind);

// Takes the snapshot of the view of `viewKind` (1 the plan, 2 the elevation,
// 4 the 3-D view, 8 the chart page in front of the analysis host, 0x10 the
// schedule) and saves it as PNG at `path`. False when the view has nothing to show or the file cannot be
// written; nothing is left half-written then.
bool kvSaveViewPng(int viewKind, const wxString &path);
