// Shapefile import. See model/shapefile_import.h. The records are read in
// full before any element is made; a file cut or damaged part-way brings in
// the whole records before the damage, and says where it stopped.
//
// A polygon's rings are sorted by nesting, not by their turning sense:
// writers do not all keep the ESRI convention (outer rings clockwise, holes
// counter-clockwise), while a hole always lies inside the ring it cuts. A
// ring inside an odd number of the shape's other rings is a hole of the
// innermost of them; the others are outlines of slabs of their own.
#include "model/shapefile_import.h"

#include <shapefil.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/bridge.h"
#include "model/exchange_import.h"
#include "model/file_output.h"

namespace {

// -1 when the point lies on the ring's boundary, else 1 inside and 0 outside
// (crossings of a ray towards +x, in the xy plane).
int pointInRing(const Vector &p, const std::vector<Vector> &ring) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Vector &a = ring[i], &b = ring[j];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
        p.y <= std::max(a.y, b.y))
      return -1;
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box boxOf(const std::vector<Vector> &ring) {
  Box b{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
  for (const Vector &p : ring) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// True when ring `a` lies inside ring `b`: decided by the first vertex of a
// that is not on b's boundary (rings that share every vertex are not nested).
bool ringInside(const std::vector<Vector> &a, const Box &boxA, const std::vector<Vector> &b, const Box &boxB) {
  if (boxA.x0 < boxB.x0 || boxA.y0 < boxB.y0 || boxA.x1 > boxB.x1 || boxA.y1 > boxB.y1) return false;
  for (const Vector &p : a) {
    const int where = pointInRing(p, b);
    if (where >= 0) return where == 1;
  }
  return false;
}

// The slabs of one polygon shape's rings: outlines with their holes.
void polygonSlabs(std::vector<std::vector<Vector>> rings, std::vector<ImportedShape> *shapes) {
  rings.erase(std::remove_if(rings.begin(), rings.end(), [](const auto &r) { return r.size() < 3; }),
              rings.end());
  const size_t n = rings.size();
  std::vector<Box> boxes;
  for (const auto &r : rings) boxes.push_back(boxOf(r));
  std::vector<int> depth(n, 0);
  std::vector<std::vector<size_t>> containers(n);
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++)
      if (i != j && ringInside(rings[i], boxes[i], rings[j], boxes[j])) containers[i].push_back(j);
  for (size_t i = 0; i < n; i++) depth[i] = static_cast<int>(containers[i].size());
  std::vector<long> slabOf(n, -1);
  for (size_t i = 0; i < n; i++)
    if (depth[i] % 2 == 0) {
      slabOf[i] = static_cast<long>(shapes->size());
      shapes->push_back({ImportedShape::Slab, rings[i], {}});
    }
  for (size_t i = 0; i < n; i++) {
    if (depth[i] % 2 == 0) continue;
    // The innermost container is the one nested deepest.
    for (size_t j : containers[i])
      if (depth[j] == depth[i] - 1 && slabOf[j] >= 0) {
        (*shapes)[slabOf[j]].holes.push_back(std::move(rings[i]));
        break;
      }
  }
}

// The name a left-out shape type is counted under.
const char *typeName(int type) {
  switch (type) {
    case SHPT_MULTIPOINT: return "MultiPoint";
    case SHPT_MULTIPOINTZ: return "MultiPointZ";
    case SHPT_MULTIPOINTM: return "MultiPointM";
    case SHPT_MULTIPATCH: return "MultiPatch";
    default: return nullptr;
  }
}

}  // namespace

// The index file beside the shape file at `path` (".shx", else ".SHX"), and
// its name without the folder; the path is "" when neither is there.
struct IndexFile {
  std::string path, name;
};
static IndexFile indexOf(const char *path) {
  std::string base = path;
  const size_t dot = base.rfind('.'), slash = base.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  for (const char *extension : {".shx", ".SHX"})
    if (access((base + extension).c_str(), F_OK) == 0)
      return {base + extension, base.substr(start) + extension};
  return {"", base.substr(start) + ".shx"};
}

namespace {

// ---- The files as shapelib sees them ------------------------------------------
//
// Both files are read into memory and checked before shapelib is given them:
// the main file must start as a shape file, the index must be one, and each
// index entry must point at a whole record. shapelib then reads, through
// file hooks, the main file and an index of the entries before the first
// that does not, so that the records before damage come in; its messages are
// kept from the standard error (the status says what went wrong instead).

constexpr size_t kHeaderSize = 100;  // of both files
constexpr uint32_t kFileCode = 9994, kVersion = 1000;

uint32_t bigEndian(const std::string &b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}
uint32_t littleEndian(const std::string &b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at]));
}
void putBigEndian(std::string *b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) (*b)[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

bool isShapeHeader(const std::string &b) {
  return b.size() >= kHeaderSize && bigEndian(b, 0) == kFileCode && littleEndian(b, 28) == kVersion;
}

// The two views shapelib opens, while one import runs.
thread_local const std::string *tMain = nullptr, *tIndex = nullptr;

struct MemoryFile {
  const std::string *bytes;
  size_t at = 0;
};

MemoryFile *memory(SAFile file) { return reinterpret_cast<MemoryFile *>(file); }

SAFile memoryOpen(const char *name, const char *access) {
  const std::string n = name ? name : "";
  if (n.size() < 4 || !access || std::strchr(access, 'w') || std::strchr(access, '+')) return nullptr;
  std::string extension = n.substr(n.size() - 4);
  for (char &c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string *bytes = extension == ".shp" ? tMain : extension == ".shx" ? tIndex : nullptr;
  if (!bytes) return nullptr;
  return reinterpret_cast<SAFile>(new MemoryFile{bytes});
}
SAOffset memoryRead(void *p, SAOffset size, SAOffset count, SAFile file) {
  MemoryFile *f = memory(file);
  if (size == 0) return 0;
  const size_t left = f->at < f->bytes->size() ? f->bytes->size() - f->at : 0;
  const SAOffset whole = std::min<SAOffset>(count, left / size);
  std::memcpy(p, f->bytes->data() + f->at, whole * size);
  f->at += whole * size;
  return whole;
}
SAOffset memoryWrite(void *, SAOffset, SAOffset, SAFile) { return 0; }
SAOffset memorySeek(SAFile file, SAOffset offset, int whence) {
  MemoryFile *f = memory(file);
  const size_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes->size();
  f->at = base + offset;
  return 0;
}
SAOffset memoryTell(SAFile file) { return memory(file)->at; }
int memoryFlush(SAFile) { return 0; }
int memoryClose(SAFile file) {
  delete memory(file);
  return 0;
}
int memoryRemove(const char *) { return -1; }
void memoryError(const char *) {}
double memoryAtof(const char *text) { return std::strtod(text, nullptr); }

SAHooks memoryHooks() {
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  hooks.FOpen = memoryOpen;
  hooks.FRead = memoryRead;
  hooks.FWrite = memoryWrite;
  hooks.FSeek = memorySeek;
  hooks.FTell = memoryTell;
  hooks.FFlush = memoryFlush;
  hooks.FClose = memoryClose;
  hooks.Remove = memoryRemove;
  hooks.Error = memoryError;
  hooks.Atof = memoryAtof;
  return hooks;
}

// Checks the main file and the index and makes the views shapelib reads:
// OUT `main` the main file (its length field made its size), `index` the
// index header and the entries of whole records. False with
// `notes->refusal` set when the files are not read at all; otherwise the
// first entry that is not whole is noted (cut or damaged) and left out with
// every entry after it.
bool shapeViews(const char *path, std::string *main, std::string *index, ImportNotes *notes) {
  if (!vlLoadBytesFrom(path, main)) return false;
  if (!isShapeHeader(*main)) {
    notes->refusal = vlImportText(vlTextNotShapefile);
    return false;
  }
  const IndexFile where = indexOf(path);
  if (where.path.empty()) {
    // The records are found through the index: the user is told which file
    // to put next to it.
    notes->refusal = vlImportText(vlTextNoShapeIndex, {where.name});
    return false;
  }
  std::string disk;
  if (!vlLoadBytesFrom(where.path.c_str(), &disk) || !isShapeHeader(disk) || (disk.size() - kHeaderSize) % 8 != 0) {
    notes->refusal = vlImportText(vlTextShapeIndexUnreadable, {where.name});
    return false;
  }
  // A main file shorter than its header says has lost its end.
  const uint64_t said = uint64_t{bigEndian(*main, 24)} * 2;
  const bool cut = said > main->size();
  const size_t entries = (disk.size() - kHeaderSize) / 8;
  size_t whole = 0;
  for (; whole < entries; whole++) {
    const uint64_t offset = uint64_t{bigEndian(disk, kHeaderSize + 8 * whole)} * 2;
    const uint64_t length = uint64_t{bigEndian(disk, kHeaderSize + 8 * whole + 4)} * 2;
    const bool inside = offset >= kHeaderSize && offset + 8 + length <= main->size();
    // The record's own head must say the length the index gives.
    if (inside && uint64_t{bigEndian(*main, offset + 4)} * 2 == length) continue;
    const long record = static_cast<long>(whole) + 1;
    if (cut && offset >= kHeaderSize && offset + 8 + length > main->size())
      notes->cutInRecord = record;
    else
      notes->damagedRecord = record;
    break;
  }
  index->assign(disk, 0, kHeaderSize + 8 * whole);
  putBigEndian(index, 24, static_cast<uint32_t>(index->size() / 2));
  putBigEndian(main, 24, static_cast<uint32_t>(std::min<size_t>(main->size(), UINT32_MAX) / 2));
  return true;
}

}  // namespace

bool vlReadShapefile(const char *path, std::vector<ImportedShape> *shapes, ImportNotes *notes) {
  std::string main, index;
  if (!shapeViews(path, &main, &index, notes)) return false;
  SAHooks hooks = memoryHooks();
  tMain = &main, tIndex = &index;
  SHPHandle file = SHPOpenLL(path, "rb", &hooks);
  tMain = tIndex = nullptr;
  if (!file) {
    notes->refusal = vlImportText(vlTextShapeIndexUnreadable, {indexOf(path).name});
    return false;
  }
  int count = 0, type = 0;
  SHPGetInfo(file, &count, &type, nullptr, nullptr);
  bool ok = true;
  for (int i = 0; ok && i < count; i++) {
    SHPObject *shape = SHPReadObject(file, i);
    if (!shape) {
      // What came before it is kept, as after a cut.
      notes->damagedRecord = i + 1;
      notes->cutInRecord = 0;
      break;
    }
    const size_t kept = shapes->size();
    const long flat = notes->flatOutlines;
    const int n = shape->nVertices;
    // shapelib gives z (0 for shapes without it) for every type.
    auto vertex = [&](int k) { return Vector{shape->padfX[k], shape->padfY[k], shape->padfZ ? shape->padfZ[k] : 0, 1}; };
    bool within = true;
    for (int k = 0; within && k < n; k++) within = vlWithinImportLimit(vertex(k));
    const int kind = shape->nSHPType;
    if (n < 0) {
      ok = false;
    } else if (kind == SHPT_NULL) {
      // A record without geometry.
    } else if (const char *name = typeName(kind)) {
      notes->leaveOut(name);
    } else if (!within) {
      notes->farShape(vlTextAtRecord, std::to_string(i + 1));
    } else if ((kind == SHPT_POINT || kind == SHPT_POINTZ || kind == SHPT_POINTM) && n >= 1) {
      shapes->push_back({ImportedShape::Sign, {vertex(0)}, {}});
    } else if (kind == SHPT_ARC || kind == SHPT_ARCZ || kind == SHPT_ARCM) {
      ImportedShape path{ImportedShape::Path, {}, {}};
      for (int k = 0; k < n; k++) path.points.push_back(vertex(k));
      shapes->push_back(std::move(path));
    } else if (kind == SHPT_POLYGON || kind == SHPT_POLYGONZ || kind == SHPT_POLYGONM) {
      std::vector<std::vector<Vector>> rings;
      for (int p = 0; ok && p < shape->nParts; p++) {
        const int from = shape->panPartStart[p];
        const int to = p + 1 < shape->nParts ? shape->panPartStart[p + 1] : n;
        if (from < 0 || to > n || from > to) {
          ok = false;
          break;
        }
        std::vector<Vector> ring;
        for (int k = from; k < to; k++) ring.push_back(vertex(k));
        // A ring that would make no solid is neither a slab nor a hole of one.
        if (vlNormaliseOutline(&ring, notes)) rings.push_back(std::move(ring));
      }
      if (ok) polygonSlabs(std::move(rings), shapes);
    }
    SHPDestroyObject(shape);
    if (!ok) {
      // A record whose parts do not fit its points: it is left out and the
      // reading stops there.
      shapes->erase(shapes->begin() + static_cast<long>(kept), shapes->end());
      notes->flatOutlines = flat;
      notes->damagedRecord = i + 1;
      notes->cutInRecord = 0;
    }
  }
  SHPClose(file);
  return true;
}

// The path is converted with the process locale, whose character type the
// application keeps UTF-8, so shapelib gets the UTF-8 path.
int vlImportShapefile(const wchar_t *path) {
  char bytes[vlPathSize];
  std::vector<ImportedShape> shapes;
  ImportNotes notes;
  size_t added = 0;
  if (!vlBytePath(path, bytes) || !vlReadShapefile(bytes, &shapes, &notes) ||
      !vlAddImportedShapes(shapes, &added, &notes)) {
    vlShowImportRefusal(path, notes);
    return 0;
  }
  // A file cut or damaged before its first whole record says that alone.
  const bool broken = notes.cutInRecord || notes.damagedRecord;
  vlShowImportNotes(path, notes, added == 0, notes.leftOutOutlines() || broken ? 0 : vlTextNoDrawing);
  return 1;
}
