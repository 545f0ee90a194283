// STL export (read back by admesh), point-list import, and 3DS import of
// files written by assimp and of hand-made chunk trees (colours, damaged
// lengths, indexes and names).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/exchange_import.h"
#include "model/mesh_exchange.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/user.h"
#include "tests/model/exchange_fixture.h"

namespace {

using MeshExchange = ExchangeTest;

// ---- STL ----

double admeshVolume(const std::string &output) {
  std::smatch m;
  const std::regex volume("Volume +: +([-0-9.]+)");
  EXPECT_TRUE(std::regex_search(output, m, volume)) << output;
  return m.empty() ? 0 : std::stod(m[1]);
}

TEST_F(MeshExchange, StlOneFilePerSolidReadByAdmesh) {
  Solid *box = kwNewBox(2, 1, 3, 0);
  kwTranslateSolid(box, 10.5, 0, 0);
  mmAppendItem(vlVelor->solids, box);
  mmAppendItem(vlVelor->solids, kwNewSolid());  // no faces: no file, no number
  mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  const std::string base = file("m");
  {
    FrenchLocale french;
    if (!french.active()) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
    ASSERT_EQ(vlExportStl(wide(base).c_str()), 1);
  }
  const std::string text = read(base + "0.stl");
  EXPECT_EQ(text.rfind("solid \n", 0), 0u);
  EXPECT_NE(text.find("      vertex 10.500000 "), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 10), "endsolid \n");
  for (auto [name, volume] : {std::pair{"m0.stl", 6.0}, std::pair{"m1.stl", 1.0}}) {
    const std::string out = run("admesh '" + file(name) + "' 2>&1");
    EXPECT_NE(out.find("Number of facets                 :    12"), std::string::npos) << out;
    EXPECT_NE(out.find("Facets with 1 disconnected edge  :     0"), std::string::npos) << out;
    EXPECT_NE(out.find("Facets reversed       :     0"), std::string::npos) << out;
    EXPECT_NEAR(admeshVolume(out), volume, 1e-5) << name;
  }
  EXPECT_NE(access(file("m2.stl").c_str(), F_OK), 0);
}

TEST_F(MeshExchange, StlFailureIsReported) {
  EXPECT_EQ(vlExportStl(wide(file("m")).c_str()), 0) << "no solid";
  EXPECT_TRUE(bridge().statuses.empty());
  mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  EXPECT_EQ(vlExportStl(wide(file("no/such/m")).c_str()), 0);
  EXPECT_EQ(bridge().statusTexts(), std::vector<int>{26});
}

// ---- Point lists ----

TEST(XyzRead, Cases) {
  struct Case {
    const char *name;
    std::string text;
    std::vector<double> coordinates;
    std::string notes;
  } cases[] = {
      {"one point per line", "1 2 3\n4.5 -5 6e1\n", {1, 2, 3, 4.5, -5, 60}, ""},
      {"tabs, CR LF, no last line end, blank lines", "1\t2\t3\r\n\n  \r\n7 8 9", {1, 2, 3, 7, 8, 9}, ""},
      {"more than three values: the rest is ignored", "1 2 3 4 5\n", {1, 2, 3}, ""},
      {"an empty file", "", {}, ""},
      {"a first line of column names is skipped", "\nX Y Z\r\n1 2 3\n", {1, 2, 3}, ""},
      {"a line of two values is left out with its number", "1 2 3\n1 2\n4 5 6\nx y z\n", {1, 2, 3, 4, 5, 6},
       "2 lines that are not three numbers left out, first line 2"},
      {"decimal commas between blanks", "1 2 3\n1,5 2 3,25\n", {1, 2, 3, 1.5, 2, 3.25}, ""},
      {"semicolons: the first line is a point like the second", "1;2;3\r\n1;2;3\n", {1, 2, 3, 1, 2, 3}, ""},
      {"semicolons with column names and decimal commas", "X;Y;Z\n1,5; 2 ;-3,5\n;;\n4;5\n", {1.5, 2, -3.5},
       "1 line that is not three numbers left out, line 4"},
      {"commas alone separate", "x,y,z\n1,2,3\n4.5,5,6\n", {1, 2, 3, 4.5, 5, 6}, ""},
      {"a line of 255 bytes is read", "1 2 3" + std::string(250, ' ') + "\n", {1, 2, 3}, ""},
      {"a line over 255 bytes is left out and said as such", "1 2 3" + std::string(251, ' ') + "\n4 5 6\n",
       {4, 5, 6}, "1 line over 255 characters left out, line 1"},
      {"a number of 300 digits", "1 2 3\n" + std::string(300, '7') + " 2 3\n", {1, 2, 3},
       "1 line over 255 characters left out, line 2"},
      {"NaN is not a number", "0 0 nan\n1 2 3\n-nan 1 1\n", {1, 2, 3},
       "2 lines that are not three numbers left out, first line 1"},
      {"a first line of NaN is no header", "nan 0 0\n1 2 3\n", {1, 2, 3},
       "1 line that is not three numbers left out, line 1"},
      {"CR line ends alone", "1 2 3\r4 5 6\r\r7 8 9\r", {1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
      {"CR line ends number the lines", "X Y Z\r1 2 3\r4 5\r", {1, 2, 3},
       "1 line that is not three numbers left out, line 3"},
      {"values beyond 1e9 leave their point out", "1e10 0 0\n1 2 3\n0 -2e9 0\n0 0 1e99\n", {1, 2, 3},
       "3 shapes with a coordinate beyond 1e9 m left out, first at line 1"},
  };
  for (const Case &c : cases) {
    std::vector<ImportedShape> shapes;
    ImportNotes notes;
    EXPECT_TRUE(vlReadXyzBytes(c.text.data(), c.text.size(), &shapes, &notes)) << c.name;
    std::vector<double> got;
    for (const ImportedShape &s : shapes) got.insert(got.end(), {s.points[0].x, s.points[0].y, s.points[0].z});
    EXPECT_EQ(got, c.coordinates) << c.name;
    EXPECT_EQ(kvNotesInEnglish(notes), c.notes) << c.name;
  }
}

TEST_F(MeshExchange, XyzImportPlacesSignsAndSaysWhatItLeftOut) {
  vlVelor->currentUser->origin = Vector{10, 0, 0, 1};
  const std::string path = file("survey.xyz");
  write(path, "X Y Z\n1 2 3\n0 0 0\n");
  ASSERT_EQ(vlImportXyz(wide(path).c_str()), 1);
  const List *signs = vlVelor->currentFloor->signs;
  ASSERT_EQ(signs->count, 2u);
  const Vector p = static_cast<Sign *>(signs->first->item)->position;
  EXPECT_EQ(std::vector<double>({p.x, p.y, p.z}), std::vector<double>({11, 2, 3}));
  EXPECT_TRUE(bridge().statuses.empty()) << "a header line is no loss";
  // A bad line and a far point are left out and said; the rest comes in.
  write(path, "1 2 3\n4 5\n6 7 8\n1e300 0 0\n");
  ASSERT_EQ(vlImportXyz(wide(path).c_str()), 1);
  EXPECT_EQ(signs->count, 4u);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  EXPECT_EQ(lastDetail(),
            "survey.xyz: 1 shape with a coordinate beyond 1e9 m left out, at line 4; "
            "1 line that is not three numbers left out, line 2");
  // Nothing to bring in, and a missing file.
  bridge().reset();
  write(path, "x y z\n");
  ASSERT_EQ(vlImportXyz(wide(path).c_str()), 1);
  EXPECT_EQ(vlImportXyz(wide(file("missing.xyz")).c_str()), 0);
  EXPECT_EQ(signs->count, 4u);
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{vlTextImportNothing, 17}));
  EXPECT_EQ(bridge().statuses[0].detail, "survey.xyz: no points, lines or polylines in this file");
}

// ---- 3DS ----

std::string u16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
std::string f32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return u32(bits);
}
std::string chunk(unsigned id, const std::string &body) { return u16(id) + u32(6 + body.size()) + body; }

const float kBoxVertices[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const unsigned kBoxFaces[12][3] = {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

// A box object; `faces` of its twelve faces, an optional material group and
// an index added to the first face.
std::string boxObject(const std::string &name, int faces = 12, const std::string &group = "",
                      unsigned shift = 0) {
  std::string vertices = u16(8);
  for (const auto &v : kBoxVertices) vertices += f32(v[0]) + f32(v[1]) + f32(v[2]);
  std::string list = u16(faces);
  for (int i = 0; i < faces; i++)
    list += u16(kBoxFaces[i][0] + (i == 0 ? shift : 0)) + u16(kBoxFaces[i][1]) + u16(kBoxFaces[i][2]) + u16(0);
  if (!group.empty()) list += chunk(0x4130, group + std::string(1, '\0') + u16(1) + u16(0));
  return chunk(0x4000, name + std::string(1, '\0') +
                           chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, list)));
}

std::string material(const std::string &name, unsigned char r, unsigned char g, unsigned char b) {
  return chunk(0xAFFF, chunk(0xA000, name + std::string(1, '\0')) +
                           chunk(0xA010, chunk(0x0011, "\x10\x10\x10")) +
                           chunk(0xA020, chunk(0x0011, std::string{static_cast<char>(r), static_cast<char>(g),
                                                                   static_cast<char>(b)})) +
                           chunk(0xA200, chunk(0xA300, std::string("map.png") + '\0')));
}

std::string file3ds(const std::string &editor) {
  return chunk(0x4D4D, chunk(0x0002, u32(3)) + chunk(0x3D3D, editor));
}

TEST(Read3ds, Cases) {
  std::string overlong = file3ds(boxObject("a"));
  overlong[8 + 2] = static_cast<char>(0xFF);  // the editor chunk's length past the main chunk
  std::string shortChunk = file3ds(boxObject("a"));
  shortChunk.replace(8, 4, u32(3));  // the version chunk's length below its head
  // Offsets: the main chunk's head (0), the version chunk (6), the editor
  // chunk (16), its first object (22).
  const std::string not3ds = "not a 3DS file: it does not start with the main chunk";
  auto at = [](int byte) { return "the file is damaged in the chunk at byte " + std::to_string(byte); };
  struct Case {
    const char *name;
    std::string bytes;
    bool ok;
    size_t meshes;
    std::string refusal;
  } cases[] = {
      {"a box", file3ds(boxObject("box")), true, 1, ""},
      {"two objects and a material", file3ds(material("red", 255, 0, 0) + boxObject("a") + boxObject("b")), true, 2,
       ""},
      {"an object without a mesh is dropped", file3ds(chunk(0x4000, std::string("cam") + '\0')), true, 0, ""},
      {"not a 3DS file", "MZ" + std::string(20, '\0'), false, 0, not3ds},
      {"too short for a head", "MM", false, 0, not3ds},
      {"a chunk length below 6", shortChunk, false, 0, at(6)},
      {"a chunk past its parent", overlong, false, 0, at(6)},
      {"a face index past the vertices", file3ds(boxObject("a", 12, "", 8)), false, 0, at(22)},
      {"a name without its NUL", file3ds(chunk(0x4000, "abc")), false, 0, at(22)},
      {"a name over 255 bytes", file3ds(chunk(0x4000, std::string(256, 'n') + '\0')), false, 0, at(22)},
      {"a vertex count past its chunk", file3ds(chunk(0x4000, std::string("a") + '\0' +
                                                               chunk(0x4100, chunk(0x4110, u16(100))))),
       false, 0, at(36)},
  };
  const int saved = vlDefaultLanguage;
  vlDefaultLanguage = 2;
  for (const Case &c : cases) {
    std::vector<ImportedMesh> meshes;
    ImportNotes notes;
    EXPECT_EQ(vlRead3dsBytes(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size(), &meshes, &notes),
              c.ok)
        << c.name;
    EXPECT_EQ(notes.refusal, c.refusal) << c.name;
    if (c.ok) {
      EXPECT_EQ(meshes.size(), c.meshes) << c.name;
    }
  }
  vlDefaultLanguage = saved;
}

TEST_F(MeshExchange, Import3dsColoursAndPlacement) {
  vlVelor->currentUser->origin = Vector{5, 0, 0, 1};
  const std::string path = file("things.3ds");
  write(path, file3ds(material("red", 255, 0, 0) + boxObject("painted", 12, "red") + boxObject("plain", 12, "blue") +
                      boxObject("open", 11)));
  ASSERT_EQ(vlImport3ds(wide(path).c_str()), 1);
  ASSERT_EQ(vlVelor->solids->count, 2u) << "the open box is dropped";
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  EXPECT_EQ(lastDetail(), "things.3ds: 1 meshes that are not closed left out: open");
  const Solid *painted = static_cast<Solid *>(vlVelor->solids->first->item);
  const Solid *plain = static_cast<Solid *>(vlVelor->solids->last->item);
  EXPECT_EQ(std::vector<double>(painted->colour, painted->colour + 4), std::vector<double>({1, 0, 0, 1}));
  EXPECT_EQ(std::vector<double>(plain->colour, plain->colour + 4), std::vector<double>({1, 1, 1, 1}));
  EXPECT_EQ(painted->elementId, -1);
  EXPECT_EQ(painted->origin, 3);
  EXPECT_EQ(kwCheckSolid(painted), 1);
  EXPECT_NEAR(painted->bounds.minimum.x, 5, 1e-12);
}

// assimp writes its colours as floats (chunk 0x0010) and names its meshes
// after the material; the colour must come in as the byte form does.
TEST_F(MeshExchange, Import3dsWrittenByAssimp) {
  const std::string obj = file("box.obj"), whole = file("box.3ds"), open = file("open.3ds");
  write(file("box.mtl"), "newmtl blue\nKd 0.0 0.5 1.0\n");
  std::string text = "mtllib box.mtl\nusemtl blue\n";
  for (const auto &v : kBoxVertices)
    text += "v " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
  std::string missing = text;
  for (int i = 0; i < 12; i++) {
    const std::string face = "f " + std::to_string(kBoxFaces[i][0] + 1) + " " + std::to_string(kBoxFaces[i][1] + 1) +
                             " " + std::to_string(kBoxFaces[i][2] + 1) + "\n";
    text += face;
    if (i != 5) missing += face;
  }
  write(obj, text);
  run("cd '" + folder_ + "' && assimp export box.obj box.3ds >/dev/null 2>&1");
  write(obj, missing);
  run("cd '" + folder_ + "' && assimp export box.obj open.3ds >/dev/null 2>&1");
  ASSERT_EQ(vlImport3ds(wide(open).c_str()), 1);
  EXPECT_EQ(vlVelor->solids->count, 0u) << "a box with a face missing imports nothing";
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportNothing});
  EXPECT_EQ(lastDetail().rfind("open.3ds: no closed mesh in this file; 1 meshes that are not closed left out: ", 0),
            0u)
      << lastDetail();
  bridge().reset();
  ASSERT_EQ(vlImport3ds(wide(whole).c_str()), 1);
  EXPECT_TRUE(bridge().statuses.empty());
  ASSERT_EQ(vlVelor->solids->count, 1u);
  const Solid *box = static_cast<Solid *>(vlVelor->solids->first->item);
  EXPECT_EQ(box->faces->count, 12u);
  EXPECT_EQ(box->coordinates->count, 8u);
  EXPECT_NEAR(std::fabs(kwSolidVolume(box)), 1, 1e-6);
  EXPECT_EQ(std::vector<double>(box->colour, box->colour + 4), std::vector<double>({0, 0x80 / 255.0, 1, 1}));
}

// Float colours in hand-made files (the byte form wins when both are
// there), and meshes with a vertex beyond the model or not a number.
TEST_F(MeshExchange, Import3dsFloatColoursAndFarMeshes) {
  auto floatMaterial = [](const std::string &name, float r, float g, float b, bool bytesToo) {
    std::string colour = chunk(0x0010, f32(r) + f32(g) + f32(b));
    if (bytesToo) colour += chunk(0x0011, "\x01\x02\x03");
    return chunk(0xAFFF, chunk(0xA000, name + std::string(1, '\0')) + chunk(0xA020, colour));
  };
  std::string far = boxObject("far", 12, "f");
  // The object's first vertex x (after the name, the mesh, vertex list
  // heads and count) set to 1e20, then NaN in another copy.
  const size_t x = 6 + 4 + 6 + 6 + 2;
  std::string nan = boxObject("nan", 12, "f");
  far.replace(x, 4, f32(1e20f));
  nan.replace(x, 4, f32(std::nanf("")));
  const std::string path = file("colours.3ds");
  write(path, file3ds(floatMaterial("f", 0.0f, 0.5f, 2.0f, false) + floatMaterial("both", 1, 1, 1, true) +
                      boxObject("floats", 12, "f") + boxObject("bytes", 12, "both") + far + nan));
  ASSERT_EQ(vlImport3ds(wide(path).c_str()), 1);
  ASSERT_EQ(vlVelor->solids->count, 2u);
  const Solid *floats = static_cast<Solid *>(vlVelor->solids->first->item);
  const Solid *bytes = static_cast<Solid *>(vlVelor->solids->last->item);
  EXPECT_EQ(std::vector<double>(floats->colour, floats->colour + 3), std::vector<double>({0, 0x80 / 255.0, 1}));
  EXPECT_EQ(std::vector<double>(bytes->colour, bytes->colour + 3), std::vector<double>({1 / 255.0, 2 / 255.0, 3 / 255.0}));
  for (ListNode *n = vlVelor->solids->first; n; n = n->next)
    EXPECT_NEAR(std::fabs(kwSolidVolume(static_cast<Solid *>(n->item))), 1, 1e-9);
  ASSERT_EQ(bridge().statusTexts(), std::vector<int>{vlTextImportPartial});
  EXPECT_EQ(lastDetail(), "colours.3ds: 2 shapes with a coordinate beyond 1e9 m left out, first at mesh far");
}

// Each form of the diffuse colour a material may hold, alone and with the
// others: the bytes (0x0011) first, then the linear bytes (0x0012), the
// floats (0x0010), the linear floats (0x0013).
TEST_F(MeshExchange, Import3dsColourForms) {
  const std::string bytes = chunk(0x0011, "\x01\x02\x03"), linearBytes = chunk(0x0012, "\x0A\x14\x1E");
  const std::string floats = chunk(0x0010, f32(1) + f32(0) + f32(0.5f));
  const std::string linearFloats = chunk(0x0013, f32(0) + f32(1) + f32(0.2f));
  const struct {
    const char *name;
    std::string colour;
    std::vector<double> rgb;
  } cases[] = {
      {"linear bytes alone", linearBytes, {10 / 255.0, 20 / 255.0, 30 / 255.0}},
      {"linear floats alone", linearFloats, {0, 1, 51 / 255.0}},
      {"bytes before linear bytes", linearBytes + bytes, {1 / 255.0, 2 / 255.0, 3 / 255.0}},
      {"linear bytes before floats", floats + linearBytes, {10 / 255.0, 20 / 255.0, 30 / 255.0}},
      {"floats before linear floats", linearFloats + floats, {1, 0, 128 / 255.0}},
      {"a short chunk is passed over", chunk(0x0012, "\x01") + linearFloats, {0, 1, 51 / 255.0}},
  };
  for (const auto &c : cases) {
    const std::string path = file("colour.3ds");
    write(path, file3ds(chunk(0xAFFF, chunk(0xA000, std::string("m") + '\0') + chunk(0xA020, c.colour)) +
                        boxObject("box", 12, "m")));
    const uint32_t before = vlVelor->solids->count;
    ASSERT_EQ(vlImport3ds(wide(path).c_str()), 1) << c.name;
    ASSERT_EQ(vlVelor->solids->count, before + 1) << c.name;
    const Solid *box = static_cast<Solid *>(vlVelor->solids->last->item);
    EXPECT_EQ(std::vector<double>(box->colour, box->colour + 4),
              std::vector<double>({c.rgb[0], c.rgb[1], c.rgb[2], 1}))
        << c.name;
  }
}

TEST_F(MeshExchange, Damaged3dsChangesNothing) {
  std::string bytes = file3ds(boxObject("a") + boxObject("b", 12, "", 8));
  const std::string path = file("bad.3ds");
  write(path, bytes);
  EXPECT_EQ(vlImport3ds(wide(path).c_str()), 0);
  EXPECT_EQ(lastDetail().rfind("bad.3ds: the file is damaged in the chunk at byte ", 0), 0u) << lastDetail();
  EXPECT_EQ(vlImport3ds(wide(file("missing.3ds")).c_str()), 0);
  EXPECT_EQ(vlVelor->solids->count, 0u);
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{17, 17}));
}

}  // namespace
