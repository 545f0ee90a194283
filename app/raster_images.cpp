// Raster pictures: kvLoadRaster fills a raster's pixel buffers from its
// picture file (BMP, JPEG, TIFF, PNG through the toolkit's image handlers);
// kvPlaceRaster places it from its anchors or its rectangle and keeps the
// picture turned to that placement. A picture file that cannot be read gives
// a black picture of the recorded size and is offered for relinking once the
// reading of the document has finished (kvRelinkMissingRasters), never from
// inside the reader.
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/file_dialog.h"
#include "app/raster_images.h"
#include "app/shell/command_table.h"
#include "app/shell/raster_placement.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/raster.h"

namespace {

// Rasters whose picture could not be read, in the order they were met.
std::vector<Raster *> missing;

wxImage loadQuietly(const wxString &path) {
  wxLogNull quiet;
  wxImage image;
  if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return wxImage();
  return image;
}

// Replaces *buffer by a copy of `size` bytes (zero-filled without a source);
// false when memory ran out, the old buffer then kept.
bool replace(unsigned char **buffer, size_t size, const unsigned char *source) {
  unsigned char *copy = static_cast<unsigned char *>(mmAllocate(size ? size : 1));
  if (!copy) return false;
  if (source && size) std::memcpy(copy, source, size);
  mmRelease(*buffer);
  *buffer = copy;
  return true;
}

// The picture's colour and opacity into the buffers; the sizes are the
// image's, which the caller has checked.
bool store(const wxImage &image, unsigned char **pixels, unsigned char **alpha) {
  const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  std::vector<unsigned char> opacity(count, 255);
  if (image.HasAlpha()) {
    std::memcpy(opacity.data(), image.GetAlpha(), count);
  } else if (image.HasMask()) {
    const unsigned char r = image.GetMaskRed(), g = image.GetMaskGreen(), b = image.GetMaskBlue();
    const unsigned char *p = image.GetData();
    for (size_t i = 0; i < count; i++, p += 3)
      if (p[0] == r && p[1] == g && p[2] == b) opacity[i] = 0;
  }
  unsigned char *newPixels = nullptr, *newAlpha = nullptr;
  if (!replace(&newPixels, count * 3, image.GetData()) || !replace(&newAlpha, count, opacity.data())) {
    mmRelease(newPixels);
    return false;
  }
  mmRelease(*pixels);
  mmRelease(*alpha);
  *pixels = newPixels;
  *alpha = newAlpha;
  return true;
}

// A black picture of the recorded size.
wxImage black(const Raster *raster) {
  wxImage image(raster->width, raster->height, true);
  return image;
}

bool inModel(const Raster *raster) {
  for (ListNode *f = vlVelor && vlVelor->floors ? vlVelor->floors->first : nullptr; f; f = f->next) {
    const Floor *floor = static_cast<Floor *>(f->item);
    for (ListNode *r = floor && floor->rasters ? floor->rasters->first : nullptr; r; r = r->next)
      if (r->item == raster) return true;
  }
  return false;
}

}  // namespace

void kvLoadRaster(Raster *raster) {
  if (!raster) return;
  // A recorded size that no picture can have is brought back to one pixel.
  if (raster->width <= 0 || raster->height <= 0) raster->width = raster->height = 1;
  wxImage image = loadQuietly(wxString::FromUTF8(raster->fileName));
  if (!image.IsOk()) {
    image = black(raster);
    if (std::find(missing.begin(), missing.end(), raster) == missing.end()) missing.push_back(raster);
  } else if (image.GetWidth() != raster->width || image.GetHeight() != raster->height) {
    image.Rescale(raster->width, raster->height, wxIMAGE_QUALITY_NORMAL);
  }
  // Larger than a texture may be: scaled down, keeping its proportions.
  if (raster->width > kvRasterSideLimit || raster->height > kvRasterSideLimit) {
    const double f = static_cast<double>(kvRasterSideLimit) / std::max(raster->width, raster->height);
    const int w = std::max(1, static_cast<int>(raster->width * f)), h = std::max(1, static_cast<int>(raster->height * f));
    image.Rescale(w, h, wxIMAGE_QUALITY_NORMAL);
  }
  if (!image.IsOk() || !store(image, &raster->pixels, &raster->alpha)) return;
  raster->width = image.GetWidth();
  raster->height = image.GetHeight();
}

void kvPlaceRaster(Raster *raster) {
  if (!raster || !raster->geoRectangle || !raster->geoRectangle->coordinates) return;
  Vector corners[4];
  kvRasterGeoCorners(raster, corners);
  int i = 0;
  for (ListNode *n = raster->geoRectangle->coordinates->first; n && i < 4; n = n->next)
    static_cast<Coordinate *>(n->item)->position = corners[i++];

  const size_t count = static_cast<size_t>(raster->width) * raster->height;
  if (!raster->pixels || !raster->alpha || raster->width <= 0 || raster->height <= 0) return;
  wxImage picture(raster->width, raster->height, false);
  std::memcpy(picture.GetData(), raster->pixels, count * 3);
  picture.SetAlpha();
  std::memcpy(picture.GetAlpha(), raster->alpha, count);
  // The direction of the picture's top edge in the model.
  const double angle = std::atan2(corners[3].y - corners[0].y, corners[3].x - corners[0].x);
  if (std::isfinite(angle) && angle != 0) {
    wxImage turned = picture.Rotate(angle, wxPoint(0, 0), true);
    if (turned.IsOk() && turned.GetWidth() > 0 && turned.GetHeight() > 0) {
      if (!turned.HasAlpha()) turned.InitAlpha();
      picture = turned;
    }
  }
  unsigned char *pixels = nullptr, *alpha = nullptr;
  if (!store(picture, &pixels, &alpha)) return;
  mmRelease(raster->geoPixels);
  mmRelease(raster->geoAlpha);
  raster->geoPixels = pixels;
  raster->geoAlpha = alpha;
  raster->geoWidth = picture.GetWidth();
  raster->geoHeight = picture.GetHeight();
}

wxString kvRasterWildcard() {
  // JPEG, PNG, TIFF and BMP, each "description|pattern"; a text the table
  // lacks is left out so that the filter stays well formed.
  wxString wildcard;
  for (int n : {1041, 1043, 1042, 1040}) {
    const wxString filter = kvApplication::GetText(n);
    if (filter.empty()) continue;
    if (!wildcard.empty()) wildcard += "|";
    wildcard += filter;
  }
  return wildcard;
}

void kvRelinkMissingRasters() {
  std::vector<Raster *> pending;
  pending.swap(missing);
  kvDesk *desk = kvGetDesk();
  if (!desk) return;
  const wxString wildcard = kvRasterWildcard();
  for (Raster *raster : pending) {
    if (!inModel(raster)) continue;  // a raster of a read that failed is gone
    kvFileDialog dialog(desk, kvApplication::GetText(383) + " " + wxString::FromUTF8(raster->fileName), "", "",
                        wildcard, wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK) continue;
    const wxString path = dialog.GetPath();
    dialog.Hide();
    wxImage image = loadQuietly(path);
    // A replacement of another size is refused: the black picture stays.
    if (!image.IsOk() || image.GetWidth() != raster->width || image.GetHeight() != raster->height) continue;
    char field[sizeof raster->fileName];
    if (!kvStorePath(field, sizeof field, path.ToStdWstring().c_str())) continue;
    std::memcpy(raster->fileName, field, sizeof field);
    kvLoadRaster(raster);
    kvPlaceRaster(raster);
  }
  missing.clear();
  kvRefreshViews(1, 1);
}

void kvForgetMissingRasters() { missing.clear(); }
