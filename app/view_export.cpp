// The PNG picture of the plan or the 3-D view (see view_export.h).
#include "app/view_export.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <memory>

#include "app/application.h"
#include "app/desk.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"

bool kvSaveViewPng(int viewKind, const wxString &path) {
  kvDesk *desk = kvGetDesk();
  if (!desk) return false;
  std::unique_ptr<wxImage> image;
  if (viewKind == 1 && desk->GetFloorCanvas()) image.reset(desk->GetFloorCanvas()->Snapshot());
  if (viewKind == 4 && desk->GetModelCanvas()) image.reset(desk->GetModelCanvas()->Snapshot());
  if (!image || !image->IsOk()) return false;
  // Written beside the target and renamed, so that a failed write leaves no
  // broken picture under the chosen name.
  const wxString temporary = path + ".part";
  wxLogNull quiet;
  if (!image->SaveFile(temporary, wxBITMAP_TYPE_PNG)) {
    wxRemoveFile(temporary);
    return false;
  }
  if (!wxRenameFile(temporary, path, true)) {
    wxRemoveFile(temporary);
    return false;
  }
  return true;
}
