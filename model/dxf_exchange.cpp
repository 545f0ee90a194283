// DXF R12 exchange. See model/dxf_exchange.h.
//
// The reader works on the whole file in memory: pairs of a group-code line
// and a value line. Outside an ENTITIES section only group-0 pairs matter;
// inside it each group 0 finishes the entity before it. Every entity starts
// from clean values (points at the origin, no flags), so a LINE without group
// 11 ends at the origin instead of at another line's end.
#include "model/dxf_exchange.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/bridge.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/exchange_import.h"
#include "model/file_output.h"
#include "model/palette.h"

namespace {

// Splits the text into lines; each line loses its LF and then one CR.
class LineReader {
 public:
  LineReader(const char *data, size_t size) : data_(data), size_(size) {}
  // Next line into `line`; false at the end or (with `tooLong` set) for a
  // line over the limit.
  bool next(std::string_view *line) {
    if (at_ >= size_) return false;
    const char *start = data_ + at_;
    const void *lf = std::memchr(start, '\n', size_ - at_);
    size_t length = lf ? static_cast<const char *>(lf) - start : size_ - at_;
    at_ += length + (lf ? 1 : 0);
    if (length > 0 && start[length - 1] == '\r') length--;
    if (length > vlDxfLineSize) {
      tooLong = true;
      return false;
    }
    *line = std::string_view(start, length);
    return true;
  }
  bool tooLong = false;

 private:
  const char *data_;
  size_t size_;
  size_t at_ = 0;
};

struct Entity {
  std::string type;
  Vector points[10];
  int flags = 0;  // group 70

  void start(std::string_view name) {
    type.assign(name);
    for (Vector &p : points) p = Vector{};
    flags = 0;
  }
};

struct Reader {
  LineReader lines;
  std::vector<ImportedShape> *shapes;
  long current = -1;  // index of the shape VERTEX entities extend
  int code = 0;
  std::string_view value;
  bool damaged = false;

  // Reads one pair; false at the end or when damaged.
  bool pair() {
    std::string_view codeLine;
    if (!lines.next(&codeLine)) return false;
    if (!vlParseLeadingInt(codeLine, &code) || !lines.next(&value)) {
      damaged = true;
      return false;
    }
    return true;
  }

  static std::string_view name(std::string_view v) {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return v;
  }

  void commit(const Entity &e) {
    if (e.type == "POINT") {
      shapes->push_back({ImportedShape::Sign, {e.points[0]}});
    } else if (e.type == "LINE") {
      shapes->push_back({ImportedShape::Path, {e.points[0], e.points[1]}});
    } else if (e.type == "POLYLINE") {
      shapes->push_back({e.flags ? ImportedShape::Slab : ImportedShape::Path, {}});
      current = static_cast<long>(shapes->size()) - 1;
    } else if (e.type == "VERTEX") {
      if (current >= 0) (*shapes)[current].points.push_back(e.points[0]);
    }
  }

  // The entity section up to its ENDSEC (1) or the EOF (2); 0 when damaged
  // or the file ends first.
  int entities() {
    Entity e;
    bool open = false;
    while (pair()) {
      if (code == 0) {
        if (open) commit(e);
        open = false;
        const std::string_view n = name(value);
        if (n == "EOF") return 2;
        if (n == "ENDSEC") return 1;
        e.start(n);
        open = true;
        continue;
      }
      if (!open) continue;
      double d;
      if ((code >= 10 && code <= 18) || (code >= 20 && code <= 28) || (code >= 30 && code <= 37)) {
        if (!vlParseDouble(value, &d)) return 0;
        Vector &p = e.points[code % 10];
        (code < 20 ? p.x : code < 30 ? p.y : p.z) = d;
      } else if ((code >= 40 && code <= 48) || (code >= 50 && code <= 58)) {
        if (!vlParseDouble(value, &d)) return 0;
      } else if (code == 70) {
        if (!vlParseLeadingInt(value, &e.flags)) return 0;
      }
    }
    return 0;
  }

  bool read() {
    while (pair()) {
      if (code != 0) continue;
      const std::string_view n = name(value);
      if (n == "EOF") return true;
      if (n != "SECTION") continue;
      if (!pair()) break;
      if (code != 2 || name(value) != "ENTITIES") continue;
      const int end = entities();
      if (end == 0) return false;
      if (end == 2) return true;
    }
    return false;  // damaged, or no EOF: the file was cut short
  }
};

}  // namespace

bool vlReadDxfBytes(const char *data, size_t size, std::vector<ImportedShape> *shapes) {
  Reader reader{LineReader(data, size), shapes, -1, 0, {}, false};
  return reader.read();
}

int vlImportDxf(const wchar_t *path) {
  return vlImportShapeFile(path, vlReadDxfBytes);
}

// The DXF colour of a solid: its red, green and blue turned back into the
// palette bytes they were made from, that palette entry's DXF number.
static int dxfColour(const Solid *solid) {
  int bytes[3];
  for (int i = 0; i < 3; i++) {
    const double c = solid->colour[i];
    bytes[i] = std::isfinite(c) ? static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)) : 0;
  }
  return vlAcadPalette[vlPaletteIndex(bytes[0], bytes[1], bytes[2])];
}

static void appendPoint(std::string *out, int code, const Vector &p) {
  const double v[3] = {p.x, p.y, p.z};
  for (int axis = 0; axis < 3; axis++) {
    vlAppendInt(out, code + 10 * axis);
    out->push_back('\n');
    vlAppendFixed(out, v[axis], 7);
    out->push_back('\n');
  }
}

void vlFormatDxf(std::string *out) {
  out->assign(
      "999\nKettam export\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n");
  size_t total = 0, done = 0;
  const List *solids = vlVelor ? vlVelor->solids : nullptr;
  for (ListNode *n = solids ? solids->first : nullptr; n; n = n->next)
    total += static_cast<Solid *>(n->item)->faces ? static_cast<Solid *>(n->item)->faces->count : 0;
  const bool long_work = total >= 10000;
  int shown = -1;
  for (ListNode *n = solids ? solids->first : nullptr; n; n = n->next) {
    const Solid *solid = static_cast<Solid *>(n->item);
    if (!solid->faces) continue;
    std::string head = "0\n3DFACE\n8\n1\n62\n";
    vlAppendInt(&head, dxfColour(solid));
    head.push_back('\n');
    for (ListNode *f = solid->faces->first; f; f = f->next) {
      const Face *face = static_cast<Face *>(f->item);
      out->append(head);
      for (int k = 0; k < 4; k++) appendPoint(out, 10 + k, face->vertices[std::min(k, 2)]->position);
      if (long_work && (++done & 1023) == 0) {
        const int percent = static_cast<int>(done * 100 / total);
        if (percent != shown) kvSetProgress(shown = percent);
      }
    }
  }
  out->append("0\nENDSEC\n0\nEOF\n");
  if (long_work) kvSetProgress(0);
}

int vlExportDxf(const wchar_t *path) {
  std::string text;
  vlFormatDxf(&text);
  if (!vlSaveBytes(path, reinterpret_cast<const unsigned char *>(text.data()), text.size())) {
    kvShowStatus(26, "");
    return 0;
  }
  return 1;
}
