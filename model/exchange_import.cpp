// Shapes brought in by the exchange readers, and dot-decimal numbers. See
// model/exchange_import.h.
#include "model/exchange_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/file_output.h"
#include "model/interface_text.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/text_conversion.h"
#include "model/user.h"

// Turns the shapes parsed by a format reader into signs, paths and slabs of the document, and
// tells the user what was left out. vlImportShapeFile loads the bytes, hands them to the reader,
// passes the shapes to vlAddImportedShapes and shows the notes or the refusal. Adding is all or
// nothing: elements are copied from prototypes, placed by the import matrix and linked, and a
// failure undoes those already made. ImportNotes gathers counts on the way and words them at the
// end. The number helpers use to_chars and from_chars, which ignore the locale.
void vlImportMatrix(Matrix *m) {
  Matrix turn, move;
  kwRotationMatrix(&turn, 0, 0, vlDefaultOriginRubberAngle);
  const User *user = vlVelor ? vlVelor->currentUser : nullptr;
  if (user)
    kwTranslationMatrix(&move, user->origin.x, user->origin.y, user->origin.z);
  else
    kwTranslationMatrix(&move, 0, 0, 0);
  kwMultiplyMatrices(m, &turn, &move);
}

// kwMendOutline on the points: the KW_OUTLINE_ fault, the points replaced by
// the mended ones when sound.
static int mendOutline(std::vector<Vector> *points, int32_t smoothing) {
  Polyline *outline = kwNewPolyline();
  bool ok = outline != nullptr;
  for (size_t i = 0; ok && i < points->size(); i++) ok = kwAppendPolylinePoint(outline, &(*points)[i]);
  const int fault = ok ? kwMendOutline(outline, smoothing) : KW_OUTLINE_NO_AREA;
  // Only a sound outline is copied back; with any fault the caller's points stay as they came.
  if (ok && fault == KW_OUTLINE_SOUND) {
    std::vector<Vector> kept;
    kept.reserve(outline->coordinates->count);
    for (ListNode *n = outline->coordinates->first; n; n = n->next)
      kept.push_back(static_cast<Coordinate *>(n->item)->position);
    *points = std::move(kept);
  }
  kwFreePolyline(outline);
  return fault;
}

// The rule is the one of every other entry (script, tools, file reader), so
// that what an import puts in memory is what a save and open gives back.
// Clockwise rings (the outer rings of ESRI polygons) would otherwise give
// slabs of negative area and solids turned inside out, and crossing ones
// slabs that show in the plan with no solid.
bool vlNormaliseOutline(std::vector<Vector> *points, ImportNotes *notes, int32_t smoothing) {
  // The points are mended in place, so a caller that needs the ring as read keeps its own copy.
  // Without notes the fault shows only in the result.
  const int fault = mendOutline(points, smoothing);
  if (fault != KW_OUTLINE_SOUND && notes) notes->leaveOutOutlines(fault, 1);
  return fault == KW_OUTLINE_SOUND;
}

// Any fault other than the two crossing ones is counted as flat. The count lets a slab's holes be
// added together with its outline.
void ImportNotes::leaveOutOutlines(int fault, long count) {
  if (fault == KW_OUTLINE_CROSSING)
    crossingOutlines += count;
  else if (fault == KW_OUTLINE_ARCS_CROSS)
    arcOutlines += count;
  else
    flatOutlines += count;
}

namespace {

// The elements made so far, undone when a later one fails.
struct Made {
  std::vector<Sign *> signs;
  std::vector<Path *> paths;
  std::vector<Slab *> slabs;

  // Each element is unlinked before it is freed, so that no list of the document is left holding a
  // freed pointer. Only linked elements are ever entered here; one that fails earlier is freed by
  // the function that made it.
  void undo() {
    for (Sign *s : signs) { vlUnlinkSign(s); vlFreeSign(s); }
    for (Path *p : paths) { vlUnlinkPath(p); vlFreePath(p); }
    for (Slab *s : slabs) { vlUnlinkSlab(s); vlFreeSlab(s); }
  }
};

Vector placed(const Vector &p, const Matrix &m) {
  // The point's own w is not used: with 1 the translation of the matrix takes effect.
  Vector v{p.x, p.y, p.z, 1};
  kwTransformVector(&v, &m);
  v.w = 1;
  return v;
}

// Needs at least one point, which the caller checks, and uses only the first. The copy belongs to
// this function until it is linked; from then on undo answers for it.
bool addSign(const ImportedShape &shape, const Matrix &m, Made *made) {
  Sign *sign = vlCopySign(vlVelor->prototypes.sign);
  if (!sign) return false;
  sign->position = placed(shape.points.front(), m);
  if (!vlLinkSign(sign)) { vlFreeSign(sign); return false; }
  made->signs.push_back(sign);
  return true;
}

bool addPath(const ImportedShape &shape, const Matrix &m, Made *made) {
  Path *path = vlCopyPath(vlVelor->prototypes.path);
  if (!path) return false;
  for (const Vector &p : shape.points) {
    const Vector v = placed(p, m);
    // A path cut short by a failed append is freed whole; it is not linked yet, so no list has to
    // be mended.
    if (!path->polyline || !kwAppendPolylinePoint(path->polyline, &v)) { vlFreePath(path); return false; }
  }
  if (!vlLinkPath(path)) { vlFreePath(path); return false; }
  made->paths.push_back(path);
  return true;
}

// Appends a closed ring of the points, placed, to the region.
bool appendRing(Region *region, const std::vector<Vector> &points, const Matrix &m) {
  Polyline *ring = kwNewPolyline();
  bool ok = ring != nullptr;
  if (ok) {
    // Marked closed, so the first point need not be repeated at the end.
    ring->open = 0;
    for (const Vector &p : points) {
      const Vector v = placed(p, m);
      if (!kwAppendPolylinePoint(ring, &v)) { ok = false; break; }
    }
  }
  // Once appended, the ring belongs to the region and goes with the slab; before that, a failure
  // leaves it to be freed here.
  if (ok && !mmAppendItem(region->polylines, ring)) ok = false;
  if (!ok) kwFreePolyline(ring);
  return ok;
}

// A slab whose region is the outline and, after it, the holes (each made
// counter-clockwise, as every ring of a region is); a hole that would make no
// solid is left out and counted in `notes`.
bool addSlab(const std::vector<Vector> &outline, const std::vector<std::vector<Vector>> &holes,
             const Matrix &m, Made *made, ImportNotes *notes) {
  // The outline comes already mended by the caller, while the holes are mended here with the
  // smoothing of the copied slab.
  Slab *slab = vlCopySlab(vlVelor->prototypes.slab);
  if (!slab) return false;
  bool ok = slab->region && appendRing(slab->region, outline, m);
  for (const std::vector<Vector> &hole : holes) {
    std::vector<Vector> ring = hole;
    // A faulty hole only drops out, but a sound one that cannot be appended fails the slab.
    // Testing ok before appendRing also keeps a missing region from being used.
    if (vlNormaliseOutline(&ring, notes, slab->smoothing) && ok) ok = appendRing(slab->region, ring, m);
  }
  if (!ok) { vlFreeSlab(slab); return false; }
  // Done before linking, so that the document receives the slab with its rings already in their
  // final form.
  kwNormaliseRegion(slab->region);  // the rings as every entry keeps them
  if (!vlLinkSlab(slab)) { vlFreeSlab(slab); return false; }
  made->slabs.push_back(slab);
  return true;
}

}  // namespace

int vlAddImportedShapes(const std::vector<ImportedShape> &shapes, size_t *added, ImportNotes *notes) {
  // Set before the early returns, so that the caller reads 0 after any failure.
  if (added) *added = 0;
  ImportNotes left;  // the outlines left out, said in `notes` once all is made
  if (!vlVelor) return 0;
  const DocumentPrototypes &proto = vlVelor->prototypes;
  if (!proto.sign || !proto.path || !proto.slab) return 0;
  Matrix m;
  vlImportMatrix(&m);
  Made made;
  const size_t n = shapes.size();
  const bool long_work = n >= 1000;
  // Starts at -1 so that the first 0 percent is reported too.
  int shown = -1;
  for (size_t i = 0; i < n; i++) {
    const ImportedShape &shape = shapes[i];
    bool ok = true;
    switch (shape.kind) {
      case ImportedShape::Sign:
        // A shape without points is passed over and is no failure; addSign reads the first point
        // and relies on this test.
        if (!shape.points.empty()) ok = addSign(shape, m, &made);
        break;
      case ImportedShape::Path:
        if (!shape.points.empty()) ok = addPath(shape, m, &made);
        break;
      case ImportedShape::Slab: {
        std::vector<Vector> outline = shape.points;
        // A copy is mended because the shapes are const. The check runs on the points as read,
        // before they are placed, and uses the prototype's smoothing, since no slab exists yet.
        const int fault = mendOutline(&outline, proto.slab->smoothing);
        if (fault == KW_OUTLINE_SOUND)
          ok = addSlab(outline, shape.holes, m, &made, &left);
        else  // the holes go with their slab, counted under its reason
          left.leaveOutOutlines(fault, 1 + static_cast<long>(shape.holes.size()));
        break;
      }
    }
    if (!ok) {
      // One element that cannot be made takes back all the earlier ones, and the counts in left
      // are dropped with them, so the caller's notes stay as the reader left them.
      made.undo();
      if (long_work) kvSetProgress(0);
      return 0;
    }
    if (long_work) {
      const int percent = static_cast<int>(i * 100 / n);
      // The bar is called only when the whole percentage changes: with 2000 shapes, i from 0 to 19
      // gives 0 and i = 20 gives 1, so at most 100 calls are made in the loop.
      if (percent != shown) kvSetProgress(shown = percent);
    }
  }
  if (long_work) kvSetProgress(0);
  // Shapes without points and faulty outlines made no element and are not counted here.
  if (added) *added = made.signs.size() + made.paths.size() + made.slabs.size();
  if (notes) {
    // Added to what is there, since the reader may have counted outlines of its own.
    notes->flatOutlines += left.flatOutlines;
    notes->crossingOutlines += left.crossingOutlines;
    notes->arcOutlines += left.arcOutlines;
  }
  return 1;
}

int vlImportShapeFile(const wchar_t *path, ShapeReader read) {
  std::string bytes;
  std::vector<ImportedShape> shapes;
  ImportNotes notes;
  size_t added = 0;
  // The order matters: each step runs only when the one before succeeded, and all three failures
  // end in the same refusal message.
  if (!vlLoadBytes(path, &bytes) || !read(bytes.data(), bytes.size(), &shapes, &notes) ||
      !vlAddImportedShapes(shapes, &added, &notes)) {
    vlShowImportRefusal(path, notes);
    return 0;
  }
  // When outlines were left out, the notes already say why nothing came in, so the general text
  // for an empty drawing is not passed.
  vlShowImportNotes(path, notes, added == 0, notes.leftOutOutlines() ? 0 : vlTextNoDrawing);
  return 1;
}

// The limit itself is still allowed, on either side of zero.
bool vlWithinImportLimit(const Vector &p) {
  // Written so that NaN fails too.
  return std::fabs(p.x) <= vlImportLimit && std::fabs(p.y) <= vlImportLimit && std::fabs(p.z) <= vlImportLimit;
}

// The values are put in by hand rather than by printf, so that a text
// never acts as a format string.
std::string vlImportText(int number, std::initializer_list<std::string> values) {
  const std::string text = kvWideToUtf8String(vlGetText(number));
  std::string out;
  auto value = values.begin();
  for (size_t i = 0; i < text.size(); i++) {
    // Both marks take the next value, whatever its kind: "%d in %s" with "3" and "a" gives "3 in
    // a". A mark with no value left vanishes, surplus values are ignored, and any other percent
    // sign is kept. Values go straight to the result, so a mark inside one is never replaced.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's')) {
      if (value != values.end()) out += *value++;
      i++;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

static std::string number(long long n) {
  std::string s;
  vlAppendInt(&s, n);
  return s;
}

// The units are not looked at: they are information, not a loss, and vlShowImportNotes tests them
// separately to choose its heading.
bool ImportNotes::empty() const {
  return leftOut.empty() && far == 0 && damagedAt == 0 && endsAt == 0 && cutInRecord == 0 && damagedRecord == 0 &&
         badLines == 0 && longLines == 0 && cutCells == 0 && leftOutOutlines() == 0 && openMeshes.empty();
}

std::string ImportNotes::text() const {
  std::vector<std::string> parts;
  if (!units.empty()) parts.push_back(vlImportText(vlTextUnits, {units}));
  if (damagedAt) parts.push_back(vlImportText(vlTextDamagedAt, {number(damagedAt)}));
  if (endsAt) parts.push_back(vlImportText(vlTextEndsAt, {number(endsAt)}));
  if (cutInRecord) parts.push_back(vlImportText(vlTextCutInRecord, {number(cutInRecord)}));
  if (damagedRecord) parts.push_back(vlImportText(vlTextDamagedRecord, {number(damagedRecord)}));
  if (!leftOut.empty()) {
    long total = 0;
    std::string kinds;
    for (const auto &[kind, count] : leftOut) {
      total += count;
      kinds += (kinds.empty() ? "" : ", ") + kind;
    }
    // One entity, several of one kind, several of several kinds.
    const int text = total == 1 ? vlTextLeftOutOne : leftOut.size() == 1 ? vlTextLeftOutOneKind : vlTextLeftOutKinds;
    // The texts for several entities take the total, the number of kinds and the names, in that
    // order. Three of kind A and two of kind B give 5, 2 and "A, B"; a single entity gives just 1
    // and its kind.
    if (text == vlTextLeftOutOne)
      parts.push_back(vlImportText(text, {number(total), kinds}));
    else
      parts.push_back(vlImportText(text, {number(total), number(static_cast<long long>(leftOut.size())), kinds}));
  }
  // A count of one takes the text in the singular.
  auto counted = [](long count, int one, int many) { return count == 1 ? one : many; };
  if (far) {
    // The place has a text of its own, filled first and then put as one value into the sentence
    // about the far shapes.
    const std::string place = vlImportText(farPlaceText, {farPlace});
    parts.push_back(vlImportText(counted(far, vlTextFarShape, vlTextFarShapes), {number(far), place}));
  }
  if (badLines)
    parts.push_back(vlImportText(counted(badLines, vlTextBadPointLine, vlTextBadPointLines),
                                 {number(badLines), number(firstBadLine)}));
  if (longLines)
    parts.push_back(vlImportText(counted(longLines, vlTextLongPointLine, vlTextLongPointLines),
                                 {number(longLines), number(firstLongLine)}));
  if (cutCells)
    parts.push_back(
        vlImportText(vlTextCutCells, {number(cutCells), number(firstCutRow), number(firstCutColumn)}));
  if (flatOutlines)
    parts.push_back(vlImportText(counted(flatOutlines, vlTextFlatOutline, vlTextFlatOutlines), {number(flatOutlines)}));
  if (crossingOutlines) parts.push_back(vlImportText(vlTextCrossingOutlines, {number(crossingOutlines)}));
  if (arcOutlines) parts.push_back(vlImportText(vlTextArcOutlines, {number(arcOutlines)}));
  if (!openMeshes.empty()) {
    std::string names;
    for (const std::string &name : openMeshes) names += (names.empty() ? "" : ", ") + name;
    parts.push_back(vlImportText(vlTextOpenMeshes, {number(static_cast<long long>(openMeshes.size())), names}));
  }
  std::string out;
  // The separator goes before each part but the first, so an absent note leaves no stray "; ".
  for (const std::string &part : parts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

void vlShowImportNotes(const wchar_t *path, const ImportNotes &notes, bool nothingCameIn, int empty) {
  vlShowImportNotes(kvWideToUtf8String(path ? path : L"").c_str(), notes, nothingCameIn, empty);
}

static std::string fileName(const char *path) {
  std::string name = path ? path : "";
  // Keeps what follows the last slash: "plans/site" gives "site", and a name without a slash stays
  // whole.
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

void vlShowImportNotes(const char *path, const ImportNotes &notes, bool nothingCameIn, int empty) {
  // An import that brought something in and has nothing to tell shows no message at all.
  if (!nothingCameIn && notes.empty() && notes.units.empty()) return;
  std::string detail = fileName(path) + ": ";
  const std::string said = notes.text();
  if (nothingCameIn && empty) detail += vlImportText(empty) + (said.empty() ? "" : "; ");
  detail += said;
  // With only the units to tell, the import counts as complete; any other note makes it partial.
  const int head = nothingCameIn ? vlTextImportNothing : notes.empty() ? vlTextImported : vlTextImportPartial;
  kvShowStatus(head, detail.c_str());
}

void vlShowImportRefusal(const wchar_t *path, const ImportNotes &notes) {
  if (notes.refusal.empty()) {
    kvShowStatus(17, "");
    return;
  }
  const std::string name = fileName(kvWideToUtf8String(path ? path : L"").c_str());
  kvShowStatus(17, (name + ": " + notes.refusal).c_str());
}

void vlAppendFixed(std::string *out, double value, int decimals) {
  // The largest double has 309 digits before the point, so with sign and point there is room for
  // 89 decimals. A value that does not fit is written as "0".
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) out->append(buffer, r.ptr);
  else out->append("0");
}

void vlAppendInt(std::string *out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room and its result is not tested.
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out->append(buffer, r.ptr);
}

static std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  // from_chars refuses a leading plus, so it is taken off here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

// The whole text must be the number: "12.5" passes, while "12,5" fails because reading stops at
// the comma. Blank text, infinities and NaN fail as well, and a failure leaves value untouched.
bool vlParseDouble(std::string_view text, double *value) {
  text = trimmed(text);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// Gives 1 for a coordinate within the limit, 2 for one too large, 3 for NaN and 0 for text such as
// "abc". Value can be relied on only with 1.
int vlParseCoordinate(std::string_view text, double *value) {
  if (vlParseDouble(text, value)) return std::fabs(*value) <= vlImportLimit ? 1 : 2;
  text = trimmed(text);
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // For empty text the end pointer matches as well, hence the separate test.
  if (r.ptr != text.data() + text.size() || text.empty()) return 0;
  if (r.ec == std::errc()) return std::isnan(v) ? 3 : 2;
  if (r.ec != std::errc::result_out_of_range) return 0;
  // Out of a double's range: too large (1e999), or too small (1e-999), 0.
  const size_t e = text.find_first_of("eE");
  if (e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-') {
    *value = 0;
    return 1;
  }
  return 2;
}

// Reads only the front of the text and ignores the rest: "12 m" gives 12 and "3.7" gives 3. No
// digits, or a number too large for an int, fails and leaves value as it was.
bool vlParseLeadingInt(std::string_view text, int *value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return false;
  *value = v;
  return true;
}

// Moves at past the line and its break, so repeated calls walk the data. The line is a view into
// data and lasts only as long as it does. Empty lines are returned, but a break at the very end
// gives no further line.
bool vlNextLine(const char *data, size_t size, size_t *at, std::string_view *line) {
  if (*at >= size) return false;
  const char *start = data + *at;
  size_t length = 0;
  while (*at + length < size && start[length] != '\n' && start[length] != '\r') length++;
  *line = std::string_view(start, length);
  *at += length;
  // CR LF counts as one break and a CR alone as a break too: "a", CR, LF, "b" gives "a" and "b"
  // with no empty line between.
  if (*at < size && data[*at] == '\r') {
    ++*at;
    if (*at < size && data[*at] == '\n') ++*at;
  } else if (*at < size) {
    ++*at;  // LF
  }
  return true;
}
