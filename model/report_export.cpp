// HTML export of the report buffer (see report_export.h).
#include "model/report_export.h"

#include <cstring>

#include "app/bridge.h"
#include "model/file_output.h"
#include "model/settings.h"

int vlExportReport(const wchar_t *path) {
  const char *report = vlDefaultReport ? vlDefaultReport : "";
  // A path that cannot be converted or is too long is refused, never cut.
  if (vlSaveBytes(path, reinterpret_cast<const unsigned char *>(report), std::strlen(report))) return 1;
  kvShowStatus(26, "");
  return 0;
}
