// Reading native files for start-up and the document commands, and running
// the document's script after a read.
#include "app/startup.h"

#include <wx/filename.h>

#include "app/bridge.h"
#include "app/raster_images.h"
#include "model/document.h"
#include "model/native_file.h"

int kvReadNativeFile(const wxString &path) {
  // The reader shows its own failure text.
  std::wstring wide = path.ToStdWstring();
  if (vlReadDocument(wide.c_str(), 0) != 1) {
    kvForgetMissingRasters();
    return 0;
  }
  kvRelinkMissingRasters();  // pictures that moved, once the read is over
  return 1;
}

void kvEvaluateDocumentScript() {
  if (kvIsKeyDown(0)) return;
  Document *d = vlVelor;
  if (d && d->scriptText && d->scriptText[0]) kvEvaluateText(d->scriptText, 0);
}

void kvLoadTemplate(const wxString &folder) {
  wxString path = folder + wxString::FromUTF8("/_.\xD9\x81\xD9\x84\xD8\xB1");
  if (!wxFileName::FileExists(path)) path = folder + "/_.vlf";
  if (!wxFileName::FileExists(path)) return;
  kvReadNativeFile(path);  // a failure has no status bar to show in yet
  kvEvaluateDocumentScript();
}

void kvDefineEmptyModel() {
  kvEvaluateText(
      "(\xD8\xB9\xD8\xB1\xD9\x81 \xD9\x85\xD8\xAC\xD8\xB3\xD9\x85 (\xD8\xAF\xD8\xA7\xD9\x84\xD8\xA9 () ()))"
      "(state model (function () ()))(retiens maquette (fonction () ()))"
      "(reten maqueta (funci\xC3\xB3n () ()))",
      0);
}
