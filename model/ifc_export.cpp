// IFC2x3 export. See model/ifc_export.h.
//
// Numbering: the fixed prelude uses #100 to #911; solids follow from #1000.
// Each face takes six numbers (three points, loop, bound, face); each solid
// then takes six more (shell, brep, shape representation, product shape,
// proxy, containment). Global identifiers are the 128 bits of the MD5 of
// "Component_<n>" or "Container_<n>" in IFC's compressed form: 22 characters
// of its 64-character alphabet, the first carrying the top 2 bits and each
// further one 6 bits. Every rooted entity refers to the one owner history.
#include "model/ifc_export.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/bridge.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/numeric.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/exchange_import.h"
#include "model/file_output.h"
#include "model/user.h"

// Turns the document's solids into one STEP text: a header, this fixed set of shared entities,
// then for each solid its triangles and the entities that wrap them into a product. One running
// number ties the blocks together, because references are written as offsets from it. vlExportIfc
// has vlFormatIfc build the whole text in memory and then saves it in one call. Import shares no
// state with this path: it loads the bytes, counts line feeds and leaves the model alone.
static const char *const kPrelude =
    "#100= IFCPROJECT('0xScRe4drECQ4DMSqUjd6d',#110,'Project',$,$,$,$,(#201),#301);\n"
    "#110= IFCOWNERHISTORY(#111,#115,$,.ADDED.,1320688800,$,$,1320688800);\n"
    "#111= IFCPERSONANDORGANIZATION(#112,#113,$);\n"
    "#112= IFCPERSON($,'Kettam','Velor',$,$,$,$,$);\n"
    "#113= IFCORGANIZATION($,'Kettam',$,$,$);\n"
    "#115= IFCAPPLICATION(#113,'1.0','Kettam exported IFC file','Kettam');\n"
    "#201= IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.0E-5,#210,$);\n"
    "#202= IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Body','Model',*,*,*,*,#201,$,.MODEL_VIEW.,$);\n"
    "#210= IFCAXIS2PLACEMENT3D(#901,$,$);\n"
    "#301= IFCUNITASSIGNMENT((#311,#312));\n"
    "#311= IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
    "#312= IFCCONVERSIONBASEDUNIT(#313,.PLANEANGLEUNIT.,'degree',#314);\n"
    "#313= IFCDIMENSIONALEXPONENTS(0,0,0,0,0,0,0);\n"
    "#314= IFCMEASUREWITHUNIT(IFCPLANEANGLEMEASURE(0.017453293),#315);\n"
    "#315= IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.);\n"
    "#400= IFCMATERIAL('S235JRG2 beam material');\n"
    "#500= IFCBUILDING('2FCZDorxHDT8NI01kdXi8P',#110,'Building model',$,$,#511,$,$,.ELEMENT.,$,$,$);\n"
    "#511= IFCLOCALPLACEMENT($,#512);\n"
    "#512= IFCAXIS2PLACEMENT3D(#901,$,$);\n"
    "#519= IFCRELAGGREGATES('2YBqaV_8L15eWJ9DA1sGmT',#110,$,$,#100,(#500));\n"
    "#901= IFCCARTESIANPOINT((0.,0.,0.));\n"
    "#902= IFCDIRECTION((1.,0.,0.));\n"
    "#903= IFCDIRECTION((0.,1.,0.));\n"
    "#904= IFCDIRECTION((0.,0.,1.));\n"
    "#905= IFCDIRECTION((-1.,0.,0.));\n"
    "#906= IFCDIRECTION((0.,-1.,0.));\n"
    "#907= IFCDIRECTION((0.,0.,-1.));\n"
    "#910= IFCAXIS2PLACEMENT3D(#901,$,$);\n"
    "#911= IFCLOCALPLACEMENT(#511,#910);\n";

// "#n" into the text.
static void ref(std::string *out, long long n) {
  out->push_back('#');
  vlAppendInt(out, n);
}

// The 22-character identifier of "<prefix><n>".
static std::string globalId(const char *prefix, long long n) {
  // A character's position is its 6-bit value, so the order must not change: 0 gives '0', 10 gives
  // 'A', 63 gives '$'.
  static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  char text[64], digest[40];
  std::snprintf(text, sizeof text, "%s%lld", prefix, n);
  mmDigestString(text, digest);
  // The 32 hexadecimal digits as 128 bits, most significant first.
  unsigned char bits[16];
  for (int i = 0; i < 16; i++) {
    // Setting bit 0x20 folds upper case to lower, so digest digits of either case work: 'F' gives
    // 5 + 10 = 15.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    bits[i] = static_cast<unsigned char>(nibble(digest[2 * i]) << 4 | nibble(digest[2 * i + 1]));
  }
  // Character k (k = 0..21) holds bits 6k - 4 .. 6k + 1 of the number read
  // from the top, the first character only the top two.
  std::string id(22, '0');
  for (int k = 0; k < 22; k++) {
    unsigned value = 0;
    // Two bits plus 21 groups of six make 128. Character 1 starts at bit 2, character 3 covers
    // bits 14 to 19 and so straddles two bytes, which is why bits are picked singly, and character
    // 21 ends at bit 127.
    const int first = k == 0 ? 0 : 6 * k - 4, count = k == 0 ? 2 : 6;
    for (int b = first; b < first + count; b++) value = value << 1 | (bits[b / 8] >> (7 - b % 8) & 1);
    id[k] = kAlphabet[value];
  }
  return id;
}

// Replaces whatever out held. Without a document the result is just the header, the prelude and
// the closing lines.
void vlFormatIfc(std::string *out, const std::tm &stamp) {
  char time[64];
  // A tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
  std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d", stamp.tm_year + 1900, stamp.tm_mon + 1,
                stamp.tm_mday, stamp.tm_hour, stamp.tm_min, stamp.tm_sec);
  out->assign("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('IFC2X_PLATFORM'),'2;1');\nFILE_NAME('Kettam.ifc','");
  out->append(time);
  out->append(
      "',('Kettam'),('Kettam Velor'),'Kettam exported IFC2x3 file','Kettam exported IFC2x3 file',"
      "'Kettam exported IFC2x3 file');\nFILE_SCHEMA(('IFC2X3'));\nENDSEC;\nDATA;\n");
  // The code below refers to #110, #202, #500 and #911 literally, so those prelude entities must
  // keep their numbers.
  out->append(kPrelude);
  Vector origin;
  if (vlVelor && vlVelor->currentUser) origin = vlVelor->currentUser->origin;
  const List *solids = vlVelor ? vlVelor->solids : nullptr;
  size_t total = 0, done = 0;
  for (ListNode *n = solids ? solids->first : nullptr; n; n = n->next)
    if (const List *faces = static_cast<Solid *>(n->item)->faces) total += faces->count;
  // Progress is shown only from 10000 faces on, which also keeps total above zero where the
  // percentage divides by it.
  const bool long_work = total >= 10000;
  int shown = -1;
  long long a = 1000, ordinal = 0;
  std::vector<long long> faceNumbers;
  for (ListNode *n = solids ? solids->first : nullptr; n; n = n->next) {
    const Solid *solid = static_cast<Solid *>(n->item);
    // A solid without faces would give an empty shell. It is skipped before ordinal moves, so the
    // Component_ names stay consecutive.
    if (!solid->faces || solid->faces->count == 0) continue;
    ordinal++;
    faceNumbers.clear();
    // With 12 faces the first solid uses #1000 to #1071 here, and its own entities start at #1072.
    for (ListNode *f = solid->faces->first; f; f = f->next, a += 6) {
      const Face *face = static_cast<Face *>(f->item);
      for (int k = 0; k < 3; k++) {
        // Points are written per face, so a vertex shared by several faces appears once for each
        // of them.
        const Vector &p = face->vertices[k]->position;
        ref(out, a + k);
        out->append(" = IFCCARTESIANPOINT((");
        // The factor 1000 matches the millimetre unit declared as #311: x = 2.5 with the origin at
        // 1.25 gives 1250.
        vlAppendFixed(out, (p.x - origin.x) * 1000, 2);
        out->append(", ");
        vlAppendFixed(out, (p.y - origin.y) * 1000, 2);
        out->append(", ");
        vlAppendFixed(out, (p.z - origin.z) * 1000, 2);
        out->append("));\n");
      }
      ref(out, a + 3), out->append(" = IFCPOLYLOOP(("), ref(out, a), out->append(", ");
      ref(out, a + 1), out->append(", "), ref(out, a + 2), out->append("));\n");
      ref(out, a + 4), out->append(" = IFCFACEOUTERBOUND("), ref(out, a + 3), out->append(", .T.);\n");
      ref(out, a + 5), out->append(" = IFCFACE(("), ref(out, a + 4), out->append("));\n");
      faceNumbers.push_back(a + 5);
      // Looks at the percentage once per 1024 faces and reports it only when it changed; with
      // 20000 faces the first report is 102400 / 20000 = 5.
      if (long_work && (++done & 1023) == 0) {
        const int percent = static_cast<int>(done * 100 / total);
        if (percent != shown) kvSetProgress(shown = percent);
      }
    }
    // The face loop leaves a at the first free number, which becomes the base of this solid's six
    // entities.
    const long long s = a;
    ref(out, s), out->append(" = IFCCLOSEDSHELL ((");
    for (size_t i = 0; i < faceNumbers.size(); i++) {
      if (i) out->append(", ");
      ref(out, faceNumbers[i]);
    }
    out->append("));\n");
    ref(out, s + 1), out->append(" = IFCFACETEDBREP ("), ref(out, s), out->append(");\n");
    ref(out, s + 2), out->append(" = IFCSHAPEREPRESENTATION (#202, 'Body', 'Brep', ("), ref(out, s + 1),
        out->append("));\n");
    ref(out, s + 3), out->append(" = IFCPRODUCTDEFINITIONSHAPE ($, $, ("), ref(out, s + 2), out->append("));\n");
    // The hashed number is one above the entity's own. Since s grows by at least 12 per solid, no
    // hashed text repeats within a file. The identifiers depend on numbering alone, so adding a
    // face to an earlier solid changes those of later ones.
    ref(out, s + 4), out->append(" = IFCBUILDINGELEMENTPROXY ('" + globalId("Component_", s + 5) + "',#110,'Component_");
    vlAppendInt(out, ordinal);
    out->append("','sample proxy',$,#911,"), ref(out, s + 3), out->append(",$,$);\n");
    ref(out, s + 5), out->append(" = IFCRELCONTAINEDINSPATIALSTRUCTURE ('" + globalId("Container_", s + 6) +
                                 "',#110,'Physical model',$,(");
    ref(out, s + 4), out->append("),#500);\n");
    // The next solid starts right after the containment entity, for example at #1078 when s was
    // 1072.
    a = s + 6;
  }
  out->append("ENDSEC;\nEND-ISO-10303-21;\n");
  if (long_work) kvSetProgress(0);
}

int vlExportIfc(const wchar_t *path) {
  const std::time_t now = std::time(nullptr);
  std::tm stamp{};
  localtime_r(&now, &stamp);
  std::string text;
  vlFormatIfc(&text, stamp);
  if (!vlSaveBytes(path, reinterpret_cast<const unsigned char *>(text.data()), text.size())) {
    kvShowStatus(26, "");
    return 0;
  }
  return 1;
}

int vlCountIfcLines(const char *data, size_t size) {
  int lines = 0;
  for (size_t i = 0; i < size; i++) lines += data[i] == '\n';
  // The size test keeps an empty text at 0 lines and avoids reading before its start. A text
  // ending in a line feed gets no extra line.
  if (size > 0 && data[size - 1] != '\n') lines++;
  return lines;
}

int vlImportIfc(const wchar_t *path) {
  std::string bytes;
  if (!vlLoadBytes(path, &bytes)) {
    kvShowStatus(17, "");
    return 0;
  }
  std::printf("Line count %d\n", vlCountIfcLines(bytes.data(), bytes.size()));
  // Flushing makes the count appear at once even when standard output is a buffered pipe.
  std::fflush(stdout);
  return 1;
}
