// STL export, point-list import and 3DS import. See model/mesh_exchange.h.
//
// 3DS notation: a chunk is a 16-bit identifier, a 32-bit length counting its
// 6-byte head, and a body; bodies hold data and sub-chunks. The reader walks
// sub-chunks within the bounds of their parent, so a length that points
// outside, or below the head, is caught instead of looping or seeking blindly.
#include "model/mesh_exchange.h"

#include <cstring>
#include <string_view>

#include "app/bridge.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/exchange_import.h"
#include "model/file_output.h"

// ---- STL -----------------------------------------------------------------------

static void appendTriple(std::string *out, const char *head, const Vector &v) {
  out->append(head);
  vlAppendFixed(out, v.x, 6);
  out->push_back(' ');
  vlAppendFixed(out, v.y, 6);
  out->push_back(' ');
  vlAppendFixed(out, v.z, 6);
  out->push_back('\n');
}

void vlFormatStl(const Solid *solid, std::string *out) {
  out->assign("solid \n");
  for (ListNode *n = solid->faces ? solid->faces->first : nullptr; n; n = n->next) {
    const Face *face = static_cast<Face *>(n->item);
    appendTriple(out, "  facet normal ", face->normal);
    out->append("    outer loop\n");
    for (const Coordinate *c : face->vertices) appendTriple(out, "      vertex ", c->position);
    out->append("    endloop\n  endfacet\n");
  }
  out->append("endsolid \n");
}

int vlWriteStl(const Solid *solid, const wchar_t *path) {
  std::string text;
  vlFormatStl(solid, &text);
  return vlSaveBytes(path, reinterpret_cast<const unsigned char *>(text.data()), text.size()) ? 0 : -3;
}

int vlExportStl(const wchar_t *base) {
  if (!vlVelor || !base || vlVelor->solids->count == 0) return 0;
  const uint32_t total = vlVelor->solids->count;
  uint32_t done = 0;
  int number = 0;
  for (ListNode *n = vlVelor->solids->first; n; n = n->next, done++) {
    const Solid *solid = static_cast<Solid *>(n->item);
    if (!solid->faces || solid->faces->count == 0) continue;
    std::wstring path = base;
    path += std::to_wstring(number++);
    path += L".stl";
    if (path.size() > 256 || vlWriteStl(solid, path.c_str()) != 0) {
      if (total > 1) kvSetProgress(0);
      kvShowStatus(26, "");
      return 0;
    }
    if (total > 1) kvSetProgress(static_cast<int>(done * 100 / total));
  }
  if (total > 1) kvSetProgress(0);
  return 1;
}

// ---- Point lists -------------------------------------------------------------------

// The fields of a point-list line: split at semicolons when it has any (a
// comma in them is then a decimal comma, as spreadsheets in many languages
// write them), else at blanks and tabs; a line that is one field with commas
// in it ("1,2,3") is split at its commas, while commas in a line of several
// fields are decimal commas ("1,5 2,5 3").
static std::vector<std::string> pointFields(std::string_view line) {
  std::vector<std::string> fields;
  auto split = [&](std::string_view text, const char *separators, bool keepEmpty) {
    size_t from = 0;
    while (from <= text.size()) {
      size_t to = text.find_first_of(separators, from);
      if (to == std::string_view::npos) to = text.size();
      std::string_view field = text.substr(from, to - from);
      while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
      while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
      if (keepEmpty || !field.empty()) fields.emplace_back(field);
      from = to + 1;
    }
  };
  const bool semicolons = line.find(';') != std::string_view::npos;
  split(line, semicolons ? ";" : " \t", semicolons);
  if (!semicolons && fields.size() == 1 && fields[0].find(',') != std::string::npos) {
    const std::string one = fields[0];
    fields.clear();
    split(one, ",", true);
    return fields;
  }
  for (std::string &field : fields)
    for (char &c : field)
      if (c == ',') c = '.';
  // A line of semicolons and blanks alone is blank.
  bool blank = true;
  for (const std::string &field : fields) blank = blank && field.empty();
  if (blank) fields.clear();
  return fields;
}

bool vlReadXyzBytes(const char *data, size_t size, std::vector<ImportedShape> *shapes, ImportNotes *notes) {
  ImportNotes own;
  if (!notes) notes = &own;
  size_t at = 0;
  long number = 0;
  bool first = true;  // no line with something on it yet
  std::string_view text;
  while (vlNextLine(data, size, &at, &text)) {
    const char *start = text.data();
    const size_t length = text.size();
    number++;
    if (length > vlPointLineSize) {
      first = false;
      if (notes->longLines++ == 0) notes->firstLongLine = number;
      continue;
    }
    const std::vector<std::string> fields = pointFields(std::string_view(start, length));
    if (fields.empty()) continue;  // a blank line
    double v[3];
    int found = 0;
    bool numbers = true, beyond = false, nan = false;
    for (size_t i = 0; numbers && found < 3 && i < fields.size(); i++) {
      const int kind = vlParseCoordinate(fields[i], &v[found]);
      numbers = kind == 1 || kind == 2;
      beyond = beyond || kind == 2;
      nan = nan || kind == 3;
      found += numbers;
    }
    // A NaN is a value that is not a number, not a column name.
    const bool header = first && found == 0 && !nan;
    first = false;
    if (header) continue;  // a first line of column names ("X Y Z")
    if (!numbers || found < 3) {
      if (notes->badLines++ == 0) notes->firstBadLine = number;
      continue;
    }
    if (beyond) {
      notes->farShape(vlTextAtLine, std::to_string(number));
      continue;
    }
    // A point list holds single-precision values.
    const Vector p{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1};
    shapes->push_back({ImportedShape::Sign, {p}, {}});
  }
  return true;
}

int vlImportXyz(const wchar_t *path) {
  return vlImportShapeFile(path, vlReadXyzBytes);
}

// ---- 3DS -------------------------------------------------------------------------------

namespace {

struct Block {
  const unsigned char *data;
  size_t begin, end;  // body bounds in the file
};

struct Chunk {
  unsigned id;
  Block body;
};

struct Material {
  std::string name;
  unsigned diffuse = 0;
  bool hasDiffuse = false;
};

class Reader3ds {
 public:
  Reader3ds(const unsigned char *data, size_t size) : data_(data), size_(size) {}

  // Whether read() failed on a file that starts as a 3DS file does, and
  // the byte where the damaged chunk starts.
  bool damaged = false;
  size_t damagedAt = 0;

  bool read(std::vector<ImportedMesh> *meshes) {
    if (size_ < 6 || word(0) != 0x4D4D) return false;
    const uint32_t length = dword(2);
    if (length < 6 || length > size_) {
      damaged = true;
      return false;
    }
    if (!walk({data_, 6, length}, [&](const Chunk &c) { return c.id == 0x3D3D ? editor(c.body) : true; }))
      return false;
    for (ImportedMesh &m : meshes_) {
      if (m.vertices.empty()) continue;
      for (const Material &mat : materials_)
        if (!groupMaterial_[&m - meshes_.data()].empty() && mat.hasDiffuse &&
            mat.name == groupMaterial_[&m - meshes_.data()]) {
          m.coloured = true;
          m.colour = mat.diffuse;
        }
      meshes->push_back(std::move(m));
    }
    return true;
  }

 private:
  unsigned word(size_t at) const { return data_[at] | data_[at + 1] << 8; }
  uint32_t dword(size_t at) const {
    return data_[at] | data_[at + 1] << 8 | data_[at + 2] << 16 | static_cast<uint32_t>(data_[at + 3]) << 24;
  }
  float real(size_t at) const {
    const uint32_t bits = dword(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  // Calls `visit` on every sub-chunk of the block, in order; false when a
  // chunk head is damaged or `visit` fails.
  // The innermost chunk that fails is the place said.
  template <class Visit>
  bool walk(Block block, Visit visit) {
    size_t at = block.begin;
    while (at < block.end) {
      const bool head = block.end - at >= 6;
      const uint32_t length = head ? dword(at + 2) : 0;
      if (!head || length < 6 || length > block.end - at) {
        if (!damaged) damaged = true, damagedAt = at;
        return false;
      }
      if (!visit(Chunk{word(at), {data_, at + 6, at + length}})) {
        if (!damaged) damaged = true, damagedAt = at;
        return false;
      }
      at += length;
    }
    return true;
  }

  // A NUL-terminated name at the block's start; the position after it.
  bool name(const Block &b, std::string *out, size_t *after) {
    const size_t room = b.end - b.begin;
    const void *nul = std::memchr(data_ + b.begin, 0, room);
    if (!nul) return false;
    const size_t length = static_cast<const unsigned char *>(nul) - (data_ + b.begin);
    if (length > 255) return false;
    out->assign(reinterpret_cast<const char *>(data_ + b.begin), length);
    *after = b.begin + length + 1;
    return true;
  }

  bool editor(const Block &b) {
    return walk(b, [&](const Chunk &c) {
      if (c.id == 0x4000) return object(c.body);
      if (c.id == 0xAFFF) return material(c.body);
      return true;
    });
  }

  bool object(const Block &b) {
    ImportedMesh mesh;
    size_t after;
    if (!name(b, &mesh.name, &after)) return false;
    std::string group;
    bool ok = walk({data_, after, b.end}, [&](const Chunk &c) {
      return c.id == 0x4100 ? triangles(c.body, &mesh, &group) : true;
    });
    if (!ok) return false;
    for (unsigned index : mesh.faces)
      if (index >= mesh.vertices.size() / 3) return false;
    meshes_.push_back(std::move(mesh));
    groupMaterial_.push_back(group);
    return true;
  }

  bool triangles(const Block &b, ImportedMesh *mesh, std::string *group) {
    return walk(b, [&](const Chunk &c) {
      const size_t room = c.body.end - c.body.begin;
      if (c.id == 0x4110) {
        if (room < 2) return false;
        const size_t count = word(c.body.begin);
        if (room < 2 + count * 12) return false;
        mesh->vertices.resize(count * 3);
        for (size_t i = 0; i < count * 3; i++) mesh->vertices[i] = real(c.body.begin + 2 + i * 4);
        return true;
      }
      if (c.id == 0x4120) {
        if (room < 2) return false;
        const size_t count = word(c.body.begin);
        if (room < 2 + count * 8) return false;
        mesh->faces.resize(count * 3);
        for (size_t i = 0; i < count; i++)
          for (int k = 0; k < 3; k++) mesh->faces[i * 3 + k] = word(c.body.begin + 2 + i * 8 + k * 2);
        // The face list's sub-chunks follow its faces: the material groups.
        return walk({data_, c.body.begin + 2 + count * 8, c.body.end}, [&](const Chunk &g) {
          if (g.id != 0x4130 || !group->empty()) return true;
          size_t after;
          std::string material;
          if (!name(g.body, &material, &after)) return false;
          *group = material.empty() ? std::string(1, '\0') : material;
          return true;
        });
      }
      return true;
    });
  }

  bool material(const Block &b) {
    Material mat;
    bool ok = walk(b, [&](const Chunk &c) {
      if (c.id == 0xA000) {
        size_t after;
        return name(c.body, &mat.name, &after);
      }
      if (c.id == 0xA020) {
        // The colour as three bytes (0x0011, or 0x0012 for its linear
        // form) or as three floats from 0 to 1 (0x0010, or 0x0013 linear);
        // writers give one or more of them. The first in that order wins.
        int best = 4;
        return walk(c.body, [&](const Chunk &colour) {
          static const unsigned kinds[] = {0x0011, 0x0012, 0x0010, 0x0013};
          const size_t room = colour.body.end - colour.body.begin;
          int rank = 0;
          while (rank < 4 && kinds[rank] != colour.id) rank++;
          const bool bytes = colour.id == 0x0011 || colour.id == 0x0012;
          if (rank >= best || room < (bytes ? 3u : 12u)) return true;
          best = rank;
          mat.diffuse = 0;
          for (int k = 0; k < 3; k++) {
            unsigned byte = data_[colour.body.begin + k];
            if (!bytes) {
              const float f = real(colour.body.begin + 4 * k);
              byte = f >= 1 ? 255u : f > 0 ? static_cast<unsigned>(f * 255 + 0.5f) : 0u;
            }
            mat.diffuse |= byte << (16 - 8 * k);
          }
          mat.hasDiffuse = true;
          return true;
        });
      }
      return true;
    });
    if (ok) materials_.push_back(mat);
    return ok;
  }

  const unsigned char *data_;
  size_t size_;
  std::vector<ImportedMesh> meshes_;
  std::vector<std::string> groupMaterial_;
  std::vector<Material> materials_;
};

}  // namespace

bool vlRead3dsBytes(const unsigned char *data, size_t size, std::vector<ImportedMesh> *meshes, ImportNotes *notes) {
  Reader3ds reader(data, size);
  if (reader.read(meshes)) return true;
  if (notes)
    notes->refusal = reader.damaged ? vlImportText(vlText3dsDamaged, {std::to_string(reader.damagedAt)})
                                      : vlImportText(vlTextNot3ds);
  return false;
}

// True when every vertex of the mesh is within the import limit (NaN is not).
static bool meshWithinLimit(const ImportedMesh &mesh) {
  for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3)
    if (!vlWithinImportLimit(Vector{mesh.vertices[i], mesh.vertices[i + 1], mesh.vertices[i + 2], 1})) return false;
  return true;
}

// The closed solid of a mesh, placed; null when the mesh is not closed.
static Solid *meshSolid(const ImportedMesh &mesh, const Matrix &place, bool *failed) {
  Solid *solid = kwNewSolid();
  if (!solid) {
    *failed = true;
    return nullptr;
  }
  for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
    Coordinate *corner[3];
    for (int k = 0; k < 3; k++) {
      const float *v = &mesh.vertices[mesh.faces[f + k] * 3];
      const Vector p{v[0], v[1], v[2], 1};
      corner[k] = kwAddCoordinate(solid, &p, 0);
      if (!corner[k]) {
        *failed = true;
        kwFreeSolid(solid);
        return nullptr;
      }
    }
    kwAddFace(solid, corner[0], corner[1], corner[2]);
  }
  if (!kwIsSolidClosed(solid)) {
    kwFreeSolid(solid);
    return nullptr;
  }
  if (mesh.coloured) {
    solid->colour[0] = (mesh.colour >> 16 & 0xFF) / 255.0;
    solid->colour[1] = (mesh.colour >> 8 & 0xFF) / 255.0;
    solid->colour[2] = (mesh.colour & 0xFF) / 255.0;
    solid->colour[3] = 1;
  }
  solid->elementId = -1;
  solid->origin = 3;
  kwTransformSolid(solid, &place);
  return solid;
}

int vlImport3ds(const wchar_t *path) {
  std::string bytes;
  std::vector<ImportedMesh> meshes;
  ImportNotes refused;
  if (!vlVelor || !vlLoadBytes(path, &bytes) ||
      !vlRead3dsBytes(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &meshes, &refused)) {
    vlShowImportRefusal(path, refused);
    return 0;
  }
  Matrix place;
  vlImportMatrix(&place);
  std::vector<Solid *> solids;
  bool failed = false;
  size_t faces = 0, done = 0;
  for (const ImportedMesh &m : meshes) faces += m.faces.size();
  const bool long_work = faces >= 30000;
  ImportNotes notes;
  for (const ImportedMesh &m : meshes) {
    if (!meshWithinLimit(m)) {
      notes.farShape(vlTextAtMesh, m.name);
    } else if (Solid *s = meshSolid(m, place, &failed)) {
      solids.push_back(s);
    } else if (!failed) {
      notes.openMeshes.push_back(m.name);
    }
    if (failed) break;
    done += m.faces.size();
    if (long_work) kvSetProgress(static_cast<int>(done * 100 / faces));
  }
  size_t appended = 0;
  while (!failed && appended < solids.size()) {
    if (mmAppendItem(vlVelor->solids, solids[appended])) appended++;
    else failed = true;
  }
  if (long_work) kvSetProgress(0);
  if (failed) {
    // Take back what was appended; the document is as it was.
    for (size_t i = 0; i < appended; i++) mmRemoveLast(vlVelor->solids);
    for (Solid *s : solids) kwFreeSolid(s);
    kvShowStatus(17, "");
    return 0;
  }
  vlShowImportNotes(path, notes, solids.empty(), vlTextNoClosedMesh);
  return 1;
}
