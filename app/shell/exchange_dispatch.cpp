// The exchange side of the Import and Export commands. See exchange_dispatch.h.
#include "app/shell/exchange_dispatch.h"

#include <cstdio>
#include <cwctype>

#include "app/bridge.h"
#include "editing/action.h"
#include "model/document.h"
#include "model/dxf_exchange.h"
#include "model/file_output.h"
#include "model/ifc_export.h"
#include "model/mesh_exchange.h"
#include "model/report_export.h"
#include "model/settings.h"
#include "model/shapefile_import.h"
#include "model/table_exchange.h"

// Holds the same extensions in the same order as the list in kvImportFormatOf, so the two change
// together; the export string pairs with kvExportFormatOf in the same way.
const char *const kvImportExtensions = "kvx, xyz, dxf, shp, 3ds, ifc, csv";
const char *const kvExportExtensions = "png, ifc, dxf, stl, csv, htm";

// A path with no dot comes back whole, so a file named just "dxf" still matches that format. A dot
// that ends the path gives an empty extension.
std::wstring kvPathExtension(const std::wstring &path) {
  const size_t dot = path.rfind(L'.');
  return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

// The result is the position in `names`, so reordering a list changes the numbers callers receive.
// Lower-casing comes first: "PLAN.DXF" gives 2 in both the import and the export list.
static int formatOf(const std::wstring &path, std::initializer_list<const wchar_t *> names) {
  std::wstring extension = kvPathExtension(path);
  for (wchar_t &c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  int index = 0;
  for (const wchar_t *name : names) {
    if (extension == name) return index;
    index++;
  }
  return -1;
}

int kvImportFormatOf(const std::wstring &path) {
  return formatOf(path, {L"kvx", L"xyz", L"dxf", L"shp", L"3ds", L"ifc", L"csv"});
}

int kvExportFormatOf(const std::wstring &path) {
  return formatOf(path, {L"png", L"ifc", L"dxf", L"stl", L"csv", L"htm"});
}

// LF, CR and CR LF each end one line, and empty lines are kept: "a\r\n\nb" gives "a", "" and "b".
// A break at the very end adds no empty last line.
std::vector<std::string> kvSplitLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

static std::string stripped(const std::string &s) {
  const char *blanks = " \t\n\r\f\v";
  const size_t from = s.find_first_not_of(blanks);
  // For an all-blank string `from` is npos, and substr would throw on it.
  if (from == std::string::npos) return "";
  return s.substr(from, s.find_last_not_of(blanks) - from + 1);
}

// Whatever precedes the first parenthesis is dropped, as are the blanks just after it: "note (
// model)" becomes "(model)".
std::string kvExchangeScriptText(const std::vector<std::string> &lines) {
  std::string joined;
  for (const std::string &line : lines) joined += line;
  const size_t paren = joined.find('(');
  const std::string after = paren == std::string::npos ? "" : joined.substr(paren + 1);
  return stripped("(" + stripped(after));
}

int kvRunImport(int format, const wchar_t *path) {
  int result = 0;
  switch (format) {
    case kvImportKvx: {
      std::string bytes;
      vlLoadBytes(path, &bytes);  // a file that cannot be read gives no lines
      // This case returns 1 without looking at the outcome of the evaluation, and skips the view
      // refresh at the end.
      const std::string script = kvExchangeScriptText(kvSplitLines(bytes));
      if (!script.empty()) kvEvaluateText(script.c_str(), 0);
      return 1;
    }
    case kvImportXyz: result = vlImportXyz(path); break;
    case kvImportDxf: result = vlImportDxf(path); break;
    case kvImportShp: result = vlImportShapefile(path); break;
    case kvImport3ds: result = vlImport3ds(path); break;
    case kvImportIfc: result = vlImportIfc(path); break;
    case kvImportCsv: {
      char bytes[vlPathSize];
      if (!vlVelor || !vlBytePath(path, bytes)) {
        kvShowStatus(17, "");
        return 0;
      }
      // The path and the action number travel through shared state, so both are set before the
      // pointer event is sent.
      std::snprintf(vlDefaultFileName, sizeof vlDefaultFileName, "%s", bytes);
      vlVelor->currentAction = 99;
      vlPointerEvent(0, 0, 2);
      return 1;
    }
    default: return 0;
  }
  // Nothing came in from a file that could not be read: the views stay.
  if (result) kvRefreshViews(format == kvImport3ds ? 17159 : 775, 2);
  return result;
}

int kvRunExport(int format, const wchar_t *path) {
  switch (format) {
    case kvExportIfc: return vlExportIfc(path);
    case kvExportDxf: return vlExportDxf(path);
    case kvExportStl: {
      const std::wstring base(path);
      // The last four characters are cut unchecked, "roof.stl" becoming "roof", so the path must
      // already carry its extension; a shorter path gives an empty name.
      return vlExportStl(base.substr(0, base.size() >= 4 ? base.size() - 4 : 0).c_str());
    }
    case kvExportCsv: return vlExportTsv(path);
    case kvExportHtm: return vlExportReport(path);
    default: return 0;
  }
}
