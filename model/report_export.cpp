// HTML export of the report buffer (see report_export.h).
#include "model/report_export.h"

#include <cstdlib>
#include <cstring>

#include "app/bridge.h"
#include "model/atomic_file.h"
#include "model/settings.h"

int vlExportReport(const wchar_t *path) {
  const char *report = vlDefaultReport ? vlDefaultReport : "";
  char target[256];
  const size_t n = path ? std::wcstombs(nullptr, path, 0) : 0;
  // A path that cannot be converted or is too long is refused, never cut.
  bool ok = n != static_cast<size_t>(-1) && n > 0 && n < sizeof target;
  if (ok) {
    std::wcstombs(target, path, sizeof target);
    target[n] = 0;
    ok = vlSaveFileAtomically(target, report, std::strlen(report)) == 1;
  }
  if (ok) return 1;
  kvShowStatus(26, "");
  return 0;
}
