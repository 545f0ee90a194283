// Raster pictures of the interface beyond the bridge's kvLoadRaster and
// kvPlaceRaster: the relinking of pictures that could not be read.
#pragma once
#include <wx/string.h>

// Largest side of a raster picture; a larger one is scaled down when loaded
// so that it always fits a texture of the plan view.
inline constexpr int kvRasterSideLimit = 4096;

// The file-dialog filter of raster pictures: JPEG, PNG, TIFF, BMP.
wxString kvRasterWildcard();

// Offers a file dialog for every raster of the model whose picture could not
// be read since the last call (message text 383 and the path); a chosen
// picture of the recorded size becomes the raster's file. Run after a
// document was read, never inside the reader.
void kvRelinkMissingRasters();
// Forgets the rasters waiting for relinking (a read that failed).
void kvForgetMissingRasters();
