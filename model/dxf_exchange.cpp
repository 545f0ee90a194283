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
//
// Polylines are put together before they become shapes: their bulges made
// arcs in the entity's own plane, then the points turned into the drawing's
// axes. Coordinates are turned into metres as they are read, so that the
// arcs' chord error and the import limit are in metres.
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
  std::vector<double> bulges;    // an LWPOLYLINE's group 42 per vertex
  double bulge = 0;              // a VERTEX's group 42
  double elevation = 0;          // group 38
  Vector extrusion{0, 0, 1, 0};  // groups 210, 220, 230
  int flags = 0;                 // group 70
  long line = 0;                 // where the entity starts
  long farLine = 0;              // first line of a coordinate beyond the limit, 0 for none

  void start(std::string_view name, long at) {
    type.assign(name);
    for (Vector &p : points) p = Vector{};
    vertices.clear();
    bulges.clear();
    bulge = 0;
    elevation = 0;
    extrusion = Vector{0, 0, 1, 0};
    flags = 0;
    line = at;
    farLine = 0;
  }
};

// The drawing units of $INSUNITS in metres, with the symbol the status
// names them by; 0 (no units) and codes not listed are read as metres.
struct DrawingUnit {
  int code;
  double metres;
  const char *symbol;
};
constexpr DrawingUnit kUnits[] = {
    {1, 0.0254, "in"},         {2, 0.3048, "ft"},        {3, 1609.344, "mi"},
    {4, 0.001, "mm"},          {5, 0.01, "cm"},          {6, 1, "m"},
    {7, 1000, "km"},           {8, 2.54e-8, "µin"},      {9, 2.54e-5, "mil"},
    {10, 0.9144, "yd"},        {11, 1e-10, "Å"},         {12, 1e-9, "nm"},
    {13, 1e-6, "µm"},          {14, 0.1, "dm"},          {15, 10, "dam"},
    {16, 100, "hm"},           {17, 1e9, "Gm"},          {18, 1.495978707e11, "au"},
    {19, 9.4607304725808e15, "ly"}, {20, 3.0856775814913673e16, "pc"},
    {21, 1200.0 / 3937, "US ft"}, {22, 100.0 / 3937, "US in"}, {23, 3600.0 / 3937, "US yd"},
    {24, 6336000.0 / 3937, "US mi"},
};

// Largest distance between an arc and the chords that stand for it, in
// metres, and the most chords one arc is made of: 1 mm holds up to radii of
// some 800 m. A file's arcs together make at most kArcPoints points; past
// them an arc has at most kSpentArcChords chords, so that a file of many
// huge arcs cannot take all the memory.
constexpr double kArcTolerance = 0.001;
constexpr int kArcChords = 1024, kSpentArcChords = 16;
constexpr size_t kArcPoints = 1000000;

// Appends to `out` the points strictly between a and b of the arc of the
// bulge (the tangent of a quarter of the arc's angle, positive counter-
// clockwise) in the xy plane, z running from a's to b's. `budget`: the arc
// points the file may still have; lowered by those made.
void appendArc(const Vector &a, const Vector &b, double bulge, std::vector<Vector> *out, size_t *budget) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (bulge == 0 || !std::isfinite(bulge) || chord == 0 || !std::isfinite(chord)) return;
  const double angle = 4 * std::atan(bulge);
  const double radius = chord / (2 * std::fabs(std::sin(angle / 2)));
  // The centre lies off the chord's start by the radius, at this turn from
  // the chord's direction.
  const double turn = (angle > 0 ? 1 : -1) * (kwPi / 2 - std::fabs(angle) / 2);
  const double ux = dx / chord, uy = dy / chord;
  const double cx = a.x + radius * (ux * std::cos(turn) - uy * std::sin(turn));
  const double cy = a.y + radius * (ux * std::sin(turn) + uy * std::cos(turn));
  const double start = std::atan2(a.y - cy, a.x - cx);
  const double step = kArcTolerance >= radius ? kwPi : 2 * std::acos(1 - kArcTolerance / radius);
  const double wanted = std::ceil(std::fabs(angle) / step);
  const int most = *budget >= static_cast<size_t>(kArcChords) ? kArcChords : kSpentArcChords;
  const int chords = !(wanted >= 1) ? 1 : wanted > most ? most : static_cast<int>(wanted);
  *budget -= std::min(*budget, static_cast<size_t>(chords - 1));
  for (int k = 1; k < chords; k++) {
    const double t = static_cast<double>(k) / chords, at = start + angle * t;
    out->push_back(Vector{cx + radius * std::cos(at), cy + radius * std::sin(at), a.z + (b.z - a.z) * t, 1});
  }
}

// The points of a polyline with bulges (bulges[i] bends the side from point
// i to the next; the last one the closing side of a closed polyline).
std::vector<Vector> withArcs(const std::vector<Vector> &points, const std::vector<double> &bulges, bool closed,
                             size_t *budget) {
  std::vector<Vector> out;
  const size_t n = points.size();
  for (size_t i = 0; i < n; i++) {
    out.push_back(points[i]);
    const bool side = i + 1 < n || (closed && n > 1);
    if (side && i < bulges.size()) appendArc(points[i], points[(i + 1) % n], bulges[i], &out, budget);
  }
  return out;
}

// Turns points of an entity's own coordinate system into drawing
// coordinates by the arbitrary-axis rule of the format: the system's z is
// the extrusion direction, its x lies in the drawing's xy plane (or, for a
// direction near the drawing's z, in the plane of the drawing's y and z).
void toDrawing(const Vector &extrusion, std::vector<Vector> *points) {
  const double length = std::sqrt(extrusion.x * extrusion.x + extrusion.y * extrusion.y + extrusion.z * extrusion.z);
  if (!(length > 0) || !std::isfinite(length)) return;
  const Vector n{extrusion.x / length, extrusion.y / length, extrusion.z / length, 0};
  if (n.x == 0 && n.y == 0 && n.z == 1) return;
  auto cross = [](const Vector &a, const Vector &b) {
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
  };
  auto unit = [](Vector v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vector{v.x / l, v.y / l, v.z / l, 0};
  };
  const bool nearZ = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
  const Vector ax = unit(cross(nearZ ? Vector{0, 1, 0, 0} : Vector{0, 0, 1, 0}, n));
  const Vector ay = unit(cross(n, ax));
  for (Vector &p : *points) {
    const Vector o = p;
    p = Vector{o.x * ax.x + o.y * ay.x + o.z * n.x, o.x * ax.y + o.y * ay.y + o.z * n.y,
               o.x * ax.z + o.y * ay.z + o.z * n.z, 1};
  }
}

// The POLYLINE whose VERTEX entities are being gathered; it is made a
// shape when its SEQEND, the next POLYLINE or the end of the entities comes.
struct OpenPolyline {
  long shape = -1;               // index of its shape, -1 for none (or a mesh, whose vertices are skipped)
  bool closed = false, spatial = false;
  double elevation = 0;          // z of a 2-D polyline's own point
  Vector extrusion{0, 0, 1, 0};
  long line = 0;                 // where the POLYLINE starts
  std::vector<Vector> points;
  std::vector<double> bulges;
};

struct Reader {
  LineReader lines;
  std::vector<ImportedShape> *shapes;
  ImportNotes *notes;
  OpenPolyline polyline;
  std::vector<bool> far;    // shapes left out for a coordinate beyond the limit
  int code = 0;
  std::string_view value;
  long codeLine = 0;        // line of the current pair's group code
  double scale = 1;         // metres per drawing unit ($INSUNITS)
  size_t arcBudget = kArcPoints;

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

  void markFar(size_t shape, long line) {
    if (far[shape]) return;
    far[shape] = true;
    notes->farShape(vlTextAtLine, std::to_string(line));
  }

  void add(ImportedShape shape, long farLine) {
    shapes->push_back(std::move(shape));
    far.push_back(false);
    if (farLine) markFar(shapes->size() - 1, farLine);
  }

  // Puts the points of a polyline in its shape: arcs for its bulges, the
  // entity's coordinate system turned into the drawing's, and the closing
  // side of a closed path drawn out (a path has no closed flag). Points the
  // arcs carry beyond the limit leave the shape out.
  void fill(size_t shape, const std::vector<Vector> &points, const std::vector<double> &bulges, bool closed,
            const Vector &extrusion, long line) {
    std::vector<Vector> out = withArcs(points, bulges, closed, &arcBudget);
    toDrawing(extrusion, &out);
    ImportedShape &s = (*shapes)[shape];
    if (closed && s.kind == ImportedShape::Path && out.size() > 1) out.push_back(out.front());
    for (const Vector &p : out)
      if (!vlWithinImportLimit(p)) {
        markFar(shape, line);
        break;
      }
    s.points = std::move(out);
  }

  void finishPolyline() {
    if (polyline.shape >= 0)
      fill(static_cast<size_t>(polyline.shape), polyline.points, polyline.bulges, polyline.closed,
           polyline.spatial ? Vector{0, 0, 1, 0} : polyline.extrusion, polyline.line);
    polyline = OpenPolyline();
  }

  void commit(const Entity &e) {
    if (e.type == "VERTEX") {
      if (polyline.shape < 0) return;
      Vector p = e.points[0];
      // A 2-D polyline's vertices lie at its elevation (in files that give
      // one; others put the height on each vertex).
      if (!polyline.spatial && polyline.elevation != 0) p.z = polyline.elevation;
      polyline.points.push_back(p);
      polyline.bulges.push_back(polyline.spatial ? 0 : e.bulge);
      if (e.farLine) markFar(static_cast<size_t>(polyline.shape), e.farLine);
      return;
    }
    finishPolyline();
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
        polyline.closed = e.flags & kClosed;
        polyline.spatial = e.flags & k3dPolyline;
        polyline.elevation = e.points[0].z;
        polyline.extrusion = e.extrusion;
        polyline.line = e.line;
        const bool slab = polyline.closed && !polyline.spatial;
        add({slab ? ImportedShape::Slab : ImportedShape::Path, {}, {}}, e.farLine);
        polyline.shape = static_cast<long>(shapes->size()) - 1;
      }
    } else if (e.type == "LWPOLYLINE") {
      std::vector<Vector> points = e.vertices;
      for (Vector &p : points) p.z = e.elevation;
      const bool closed = e.flags & kClosed;
      add({closed ? ImportedShape::Slab : ImportedShape::Path, {}, {}}, e.farLine);
      fill(shapes->size() - 1, points, e.bulges, closed, e.extrusion, e.line);
    } else if (e.type != "SEQEND") {
      notes->leaveOut(e.type);
    }
  }

  // Reads a coordinate of the entity in drawing units into metres; false
  // when it is not a number.
  bool read(Entity *e, double *into) {
    double d = 0;
    int kind = vlParseCoordinate(value, &d);
    if (kind == 3) kind = 2;  // NaN: its entity is left out with the far ones
    if (kind == 0) {
      notes->damagedAt = lines.number;
      return false;
    }
    // A number beyond the limit in small units may be within it in metres.
    if (kind == 2 && scale < 1 && vlParseDouble(value, &d) && std::fabs(d * scale) <= vlImportLimit) kind = 1;
    if (kind == 1) d *= scale;
    if (kind == 1 && std::fabs(d) > vlImportLimit) kind = 2;
    if (kind == 2 && !e->farLine) e->farLine = lines.number;
    *into = kind == 1 ? d : 0;
    return true;
  }

  // A plain number (a bulge, a direction); false when it is not one.
  bool number(double *into) {
    if (vlParseDouble(value, into)) return true;
    notes->damagedAt = lines.number;
    return false;
  }

  // The entity section up to its ENDSEC (1) or the EOF (2); 0 when the file
  // ends or is damaged first (the entity read so far is kept when the file
  // merely ends).
  int entities() {
    Entity e;
    bool open = false;
    int end = 0;
    while (pair()) {
      if (code == 0) {
        if (open) commit(e);
        open = false;
        const std::string_view n = name(value);
        if (n == "EOF" || n == "ENDSEC") {
          end = n == "EOF" ? 2 : 1;
          break;
        }
        e.start(n, codeLine);
        open = true;
        continue;
      }
      if (!open) continue;
      bool ok = true;
      if (e.type == "LWPOLYLINE" && (code == 10 || code == 20 || code == 42)) {
        if (code == 10) {
          e.vertices.push_back(Vector{0, 0, 0, 1});
          e.bulges.push_back(0);
        }
        if (!e.vertices.empty())
          ok = code == 42 ? number(&e.bulges.back())
                          : read(&e, code == 10 ? &e.vertices.back().x : &e.vertices.back().y);
      } else if ((code >= 10 && code <= 18) || (code >= 20 && code <= 28) || (code >= 30 && code <= 37)) {
        Vector &p = e.points[code % 10];
        ok = read(&e, code < 20 ? &p.x : code < 30 ? &p.y : &p.z);
      } else if (code == 38) {
        ok = read(&e, &e.elevation);
      } else if (code == 42) {
        ok = number(&e.bulge);
      } else if (code == 210 || code == 220 || code == 230) {
        ok = number(code == 210 ? &e.extrusion.x : code == 220 ? &e.extrusion.y : &e.extrusion.z);
      } else if (code == 70) {
        if (!vlParseLeadingInt(value, &e.flags)) {
          notes->damagedAt = lines.number;
          ok = false;
        }
      }
      if (!ok) break;
    }
    if (end == 0 && open && notes->damagedAt == 0) commit(e);
    // A polyline cut short by damage keeps the vertices read before it.
    finishPolyline();
    return end;
  }

  // The header section up to its ENDSEC: the drawing units. False when the
  // file ends or is damaged first, or at the EOF.
  bool header() {
    bool units = false;  // the last variable named was $INSUNITS
    while (pair()) {
      if (code == 0) {
        return name(value) == "ENDSEC";
      } else if (code == 9) {
        units = name(value) == "$INSUNITS";
      } else if (code == 70 && units) {
        int unit = 0;
        if (!vlParseLeadingInt(value, &unit)) {
          notes->damagedAt = lines.number;
          return false;
        }
        scale = 1;
        notes->units.clear();
        for (const DrawingUnit &u : kUnits)
          if (u.code == unit && u.metres != 1) scale = u.metres, notes->units = u.symbol;
      }
    }
    return false;
  }

  void read() {
    while (pair()) {
      if (code != 0) continue;
      const std::string_view n = name(value);
      if (n == "EOF") return;
      if (n != "SECTION") continue;
      if (!pair()) break;
      if (code != 2) continue;
      if (name(value) == "HEADER") {
        if (header()) continue;
        if (code == 0 && name(value) == "EOF") return;
        break;
      }
      if (name(value) != "ENTITIES") continue;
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
  ImportNotes own;
  if (size >= sizeof kBinary - 1 && std::memcmp(data, kBinary, sizeof kBinary - 1) == 0) {
    if (notes) notes->refusal = vlImportText(vlTextBinaryDxf);
    return false;
  }
  Reader reader{LineReader(data, size), shapes, notes ? notes : &own, {}, {}, 0, {}, 0, 1};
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
