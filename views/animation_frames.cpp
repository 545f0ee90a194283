// The walk-through's frame files. See views/animation_frames.h.
#include "views/animation_frames.h"

#include <sys/stat.h>

#include <cerrno>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include "app/application.h"
#include "app/bridge.h"
#include "app/view_export.h"
#include "views/scene/traced_frames.h"

wxString kvAnimationFolder() {
  const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
  return executable.GetPathWithSep() + kvApplication::GetText(611) + "/";
}

// The frame as a PNG file, through a temporary file renamed over the target.
static bool writeFrame(const wxString &path, const std::vector<unsigned char> &picture, int width, int height) {
  // The pixels are left uncleared because the copy below fills them. The length must match first:
  // 800 x 600 needs 1440000 bytes, and a longer picture would overrun the image's buffer.
  wxImage image(width, height, false);
  if (!image.IsOk() || picture.size() != static_cast<size_t>(width) * height * 3) return false;
  std::copy(picture.begin(), picture.end(), image.GetData());
  return kvSavePng(image, path);
}

bool kvTraceAnimationFrames(int width, int height, std::vector<unsigned char> *last) {
  if (width <= 0 || height <= 0) return false;
  const wxString folder = kvAnimationFolder();
  const wxScopedCharBuffer folderBytes = folder.utf8_str();
  // An existing folder is no failure, so a second run writes into the same one. mkdir makes the
  // last level alone.
  if (::mkdir(folderBytes.data(), 0777) != 0 && errno != EEXIST) {
    kvShowStatus(26, folderBytes.data());
    return false;
  }
  wxString failed;
  const int written = kvTraceWalkthrough(
      width, height,
      [&](int frame, const std::vector<unsigned char> &picture) {
        const wxString path = folder + wxString::Format("%08d.png", frame);
        if (writeFrame(path, picture, width, height)) return true;
        // Kept for the status text, which is shown after the trace has returned.
        failed = path;
        return false;
      },
      last);
  // A negative count is reported with the path kept by the callback; 0 frames gives false without
  // a status text.
  if (written < 0) {
    kvShowStatus(26, failed.utf8_str());
    return false;
  }
  return written > 0;
}
