// Export of the current report text. See model/report_export.h.
#include "model/report_export.h"

#include <cstring>

#include "app/bridge.h"
#include "model/document.h"
#include "model/file_output.h"
#include "model/settings.h"

int vlExportReport(const wchar_t *path) {
  const char *text = vlDefaultReport ? vlDefaultReport : "";
  // Stops at the terminator or after vlReportSize bytes, whichever comes first, so longer text is
  // cut there. A null report is saved as an empty file.
  const size_t size = strnlen(text, vlReportSize);
  if (!vlSaveBytes(path, reinterpret_cast<const unsigned char *>(text), size)) {
    kvShowStatus(26, "");
    return 0;
  }
  return 1;
}
