// DXF R12 exchange. See model/dxf_exchange.h.
//
// The reader works on the whole file in memory: pairs of a group-code line
// and a value line. Outside an ENTITIES section only group-0 pairs matter;
// inside it each group 0 finishes the entity before it. Every entity starts
// from clean values (points at the origin, no flags), so a LINE without group
// 11 ends at the origin instead of at another line's end. A damaged line
// (a group code or coordinate that is not a number, a line over the limit)
// ends the reading there: what came before it is kept and the line is noted,
// as is a file that ends without its EOF.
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
    number++;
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
  long number = 0;  // of the last line read, from 1

 private:
  const char *data_;
  size_t size_;
  size_t at_ = 0;
};

// POLYLINE flags (group 70): closed, 3-D polyline, polygon mesh, polyface
// mesh. Only a closed plain polyline outlines a slab; meshes are not lines.
constexpr int kClosed = 1, k3dPolyline = 8, kPolygonMesh = 16, kPolyfaceMesh = 64;

struct Entity {
  std::string type;
  Vector points[10];
  std::vector<Vector> vertices;  // an LWPOLYLINE's 10/20 pairs
  double elevation = 0;          // group 38
  int flags = 0;                 // group 70
  long line = 0;                 // where the entity starts
  long farLine = 0;              // first line of a coordinate beyond the limit, 0 for none

  void start(std::string_view name, long at) {
    type.assign(name);
    for (Vector &p : points) p = Vector{};
    vertices.clear();
    elevation = 0;
    flags = 0;
    line = at;
    farLine = 0;
  }
};

struct Reader {
  LineReader lines;
  std::vector<ImportedShape> *shapes;
  ImportNotes *notes;
  long current = -1;        // index of the shape VERTEX entities extend
  std::vector<bool> far;    // shapes left out for a coordinate beyond the limit
  int code = 0;
  std::string_view value;
  long codeLine = 0;        // line of the current pair's group code

  // Reads one pair; false at the end of the file (the file's end noted when
  // it cuts a pair) or at a damaged line (noted).
  bool pair() {
    std::string_view text;
    if (!lines.next(&text)) {
      if (lines.tooLong) notes->damagedAt = lines.number;
      return false;
    }
    codeLine = lines.number;
    if (!vlParseLeadingInt(text, &code)) {
      notes->damagedAt = lines.number;
      return false;
    }
    if (!lines.next(&value)) {
      if (lines.tooLong) notes->damagedAt = lines.number;
      else notes->endsAt = lines.number + 1;
      return false;
    }
    return true;
  }

  static std::string_view name(std::string_view v) {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return v;
  }

  void add(ImportedShape shape, long farLine) {
    shapes->push_back(std::move(shape));
    far.push_back(farLine != 0);
    if (farLine) notes->farShape(vlTextAtLine, std::to_string(farLine));
  }

  void commit(const Entity &e) {
    // The polyline VERTEX entities extend stays until the next POLYLINE.
    if (e.type == "POLYLINE") current = -1;
    if (e.type == "POINT") {
      add({ImportedShape::Sign, {e.points[0]}, {}}, e.farLine);
    } else if (e.type == "LINE") {
      add({ImportedShape::Path, {e.points[0], e.points[1]}, {}}, e.farLine);
    } else if (e.type == "POLYLINE") {
      if (e.flags & kPolyfaceMesh) {
        notes->leaveOut("POLYFACE");
      } else if (e.flags & kPolygonMesh) {
        notes->leaveOut("POLYMESH");
      } else {
        // A 3-D polyline is a path even when closed: it need not be flat.
        const bool slab = (e.flags & kClosed) && !(e.flags & k3dPolyline);
        add({slab ? ImportedShape::Slab : ImportedShape::Path, {}, {}}, e.farLine);
        current = static_cast<long>(shapes->size()) - 1;
      }
    } else if (e.type == "LWPOLYLINE") {
      std::vector<Vector> points = e.vertices;
      for (Vector &p : points) p.z = e.elevation;
      add({(e.flags & kClosed) ? ImportedShape::Slab : ImportedShape::Path, std::move(points), {}}, e.farLine);
    } else if (e.type == "VERTEX") {
      if (current < 0) return;
      (*shapes)[current].points.push_back(e.points[0]);
      if (e.farLine && !far[current]) {
        far[current] = true;
        notes->farShape(vlTextAtLine, std::to_string(e.farLine));
      }
    } else if (e.type != "SEQEND") {
      notes->leaveOut(e.type);
    }
  }

  // Reads a coordinate of the entity; false when it is not a number.
  bool read(Entity *e, double *into) {
    double d = 0;
    const int kind = vlParseCoordinate(value, &d);
    if (kind == 0) {
      notes->damagedAt = lines.number;
      return false;
    }
    if (kind == 2 && !e->farLine) e->farLine = lines.number;
    *into = kind == 1 ? d : 0;
    return true;
  }

  // The entity section up to its ENDSEC (1) or the EOF (2); 0 when the file
  // ends or is damaged first (the entity read so far is kept when the file
  // merely ends).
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
        e.start(n, codeLine);
        open = true;
        continue;
      }
      if (!open) continue;
      bool ok = true;
      if (e.type == "LWPOLYLINE" && (code == 10 || code == 20)) {
        if (code == 10) e.vertices.push_back(Vector{0, 0, 0, 1});
        if (!e.vertices.empty()) ok = read(&e, code == 10 ? &e.vertices.back().x : &e.vertices.back().y);
      } else if ((code >= 10 && code <= 18) || (code >= 20 && code <= 28) || (code >= 30 && code <= 37)) {
        Vector &p = e.points[code % 10];
        ok = read(&e, code < 20 ? &p.x : code < 30 ? &p.y : &p.z);
      } else if (code == 38) {
        ok = read(&e, &e.elevation);
      } else if (code == 70) {
        if (!vlParseLeadingInt(value, &e.flags)) {
          notes->damagedAt = lines.number;
          ok = false;
        }
      }
      if (!ok) return 0;
    }
    if (open && notes->damagedAt == 0) commit(e);
    return 0;
  }

  void read() {
    while (pair()) {
      if (code != 0) continue;
      const std::string_view n = name(value);
      if (n == "EOF") return;
      if (n != "SECTION") continue;
      if (!pair()) break;
      if (code != 2 || name(value) != "ENTITIES") continue;
      const int end = entities();
      if (end == 2) return;
      if (end == 0) break;
    }
    if (notes->damagedAt == 0 && notes->endsAt == 0) notes->endsAt = lines.number + 1;
  }

  // Drops the shapes left out for their coordinates.
  void dropFar() {
    size_t kept = 0;
    for (size_t i = 0; i < shapes->size(); i++) {
      if (far[i]) continue;
      if (kept != i) (*shapes)[kept] = std::move((*shapes)[i]);
      kept++;
    }
    shapes->resize(kept);
  }
};

}  // namespace

bool vlReadDxfBytes(const char *data, size_t size, std::vector<ImportedShape> *shapes, ImportNotes *notes) {
  static const char kBinary[] = "AutoCAD Binary DXF";
  if (size >= sizeof kBinary - 1 && std::memcmp(data, kBinary, sizeof kBinary - 1) == 0) return false;
  ImportNotes own;
  Reader reader{LineReader(data, size), shapes, notes ? notes : &own, -1, {}, 0, {}, 0};
  reader.far.assign(shapes->size(), false);
  reader.read();
  reader.dropFar();
  return true;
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
