// IFC export: the layout at a fixed time stamp (numbering, identifiers,
// millimetres from the user's origin), and a reading of the file by a STEP
// parser written here in Python that resolves every reference, checks every
// identifier against the MD5 it is derived from and the owner history, and
// checks each product's shell is closed, also under a French locale. The import side
// counts lines.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/list.h"
#include "geometry/numeric.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "model/ifc_export.h"
#include "model/user.h"
#include "tests/model/exchange_fixture.h"
#include "tests/model/web_ifc_measure.h"

namespace {

using IfcExport = ExchangeTest;

// The fields follow std::tm: years count from 1900 and months from 0, so month 11 is December and
// prints as 12. A fixed stamp lets the header be compared character for character.
std::tm stamp() {
  std::tm t{};
  t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 12, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
  return t;
}

// With no solids the file is the fixed prelude alone. Its start and its end are compared exactly,
// so a change to the prelude's numbering shows here first.
TEST_F(IfcExport, EmptyDocumentWritesHeaderAndPrelude) {
  std::string text;
  vlFormatIfc(&text, stamp());
  // rfind with position 0 can match only at the very start, so the result 0 means the text begins
  // with this header. Anything else gives npos.
  EXPECT_EQ(text.rfind("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('IFC2X_PLATFORM'),'2;1');\n"
                       "FILE_NAME('Kettam.ifc','2026-12-12T09:05:07',",
                       0),
            0u);
  EXPECT_NE(text.find("FILE_SCHEMA(('IFC2X3'));\nENDSEC;\nDATA;\n#100= IFCPROJECT("), std::string::npos);
  const std::string end = "#911= IFCLOCALPLACEMENT(#511,#910);\nENDSEC;\nEND-ISO-10303-21;\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // Solids are numbered from #1000, so that number must not occur in an empty document.
  EXPECT_EQ(text.find("#1000"), std::string::npos);
}

// The 32 hexadecimal digits of the 128 bits a compressed IFC identifier
// holds: its 22 characters are digits of base 64 in the alphabet
// 0-9, A-Z, a-z, _, $ (so the first, worth 2 bits, is 0 to 3). Empty for a
// text that is not such an identifier.
std::string identifierBits(const std::string &id) {
  static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  if (id.size() != 22) return "";
  // 22 digits of 6 bits could hold 132 bits, 4 more than the integer has. Limiting the first digit
  // to 0..3 keeps the value within 128 bits, so the multiplication by 64 never overflows.
  unsigned __int128 value = 0;
  for (size_t i = 0; i < id.size(); i++) {
    const size_t digit = alphabet.find(id[i]);
    if (digit == std::string::npos || (i == 0 && digit > 3)) return "";
    value = value * 64 + digit;
  }
  std::string hex(32, '0');
  // Fills the text from its last digit backwards, taking the lowest 4 bits each time: a value of
  // 31 puts 'f' at index 31, '1' at index 30 and leaves zeros before them.
  for (int i = 31; i >= 0; i--, value >>= 4) hex[i] = "0123456789abcdef"[static_cast<int>(value & 15)];
  return hex;
}

// The identifier written after "<prefix>('" in the text.
std::string identifierAfter(const std::string &text, const std::string &prefix) {
  // The 2 added below skips the opening "('" so that the 22 characters start at the identifier
  // itself. A missing prefix gives an empty text, which identifierBits also turns into an empty
  // text, so the comparison with a digest then fails.
  const size_t at = text.find(prefix + "('");
  return at == std::string::npos ? "" : text.substr(at + prefix.size() + 2, 22);
}

// A box takes 78 numbers. Each of its 12 triangles uses six (three points, loop, bound, face), so
// the faces are #1005, #1011 and so on up to #1071. The shell is #1072, the five entities after it
// end at #1077, and the next solid starts at #1078.
TEST_F(IfcExport, NumberingIdentifiersAndMillimetres) {
  // The exporter subtracts this origin from the coordinates. A value other than zero is needed to
  // show that the shift is made before the conversion to millimetres is printed.
  vlVelor->currentUser->origin = Vector{1, 0, 0, 1};
  Solid *box = kwNewBox(1, 1, 1, 0);
  kwTranslateSolid(box, 0.5, 0, 0);
  mmAppendItem(vlVelor->solids, box);
  mmAppendItem(vlVelor->solids, kwNewSolid());  // no faces: no numbers
  mmAppendItem(vlVelor->solids, kwNewBox(1, 1, 1, 0));
  std::string text;
  vlFormatIfc(&text, stamp());
  EXPECT_NE(text.find("#1000 = IFCCARTESIANPOINT(("), std::string::npos);
  EXPECT_NE(text.find("#1071 = IFCFACE((#1070));\n#1072 = IFCCLOSEDSHELL ((#1005, #1011, "), std::string::npos);
  // Both identifiers are read from the text first and spliced into the expected block, so the
  // block checks layout and references while the digests below check the identifiers' values.
  const std::string proxy = identifierAfter(text, "#1076 = IFCBUILDINGELEMENTPROXY ");
  const std::string container = identifierAfter(text, "#1077 = IFCRELCONTAINEDINSPATIALSTRUCTURE ");
  EXPECT_NE(text.find("#1073 = IFCFACETEDBREP (#1072);\n"
                      "#1074 = IFCSHAPEREPRESENTATION (#202, 'Body', 'Brep', (#1073));\n"
                      "#1075 = IFCPRODUCTDEFINITIONSHAPE ($, $, (#1074));\n"
                      "#1076 = IFCBUILDINGELEMENTPROXY ('" + proxy +
                      "',#110,'Component_1','sample proxy',$,#911,#1075,$,$);\n"
                      "#1077 = IFCRELCONTAINEDINSPATIALSTRUCTURE ('" + container +
                      "',#110,'Physical model',$,(#1076),#500);\n#1078 = IFCCARTESIANPOINT(("),
            std::string::npos);
  // The identifiers hold the whole MD5 of the text they are derived from.
  char digest[33];
  // The hashed name carries the entity's number plus one: proxy #1076 is derived from
  // "Component_1077" and container #1077 from "Container_1078". The Python reader below relies on
  // the same rule.
  EXPECT_EQ(identifierBits(proxy), mmDigestString("Component_1077", digest));
  EXPECT_EQ(identifierBits(container), mmDigestString("Container_1078", digest));
  // The solid without faces uses up no component number either: the third solid in the list is the
  // second component.
  EXPECT_NE(text.find("'Component_2'"), std::string::npos);
  // The box spans x 0.5..1.5 m; the origin is at x = 1 m.
  EXPECT_NE(text.find("((-500.00, "), std::string::npos);
  // In metres 0.5 - 1 = -0.5 and 1.5 - 1 = 0.5, giving -500.00 and 500.00. The other box runs from
  // -1000 to 0 in x, so it cannot supply these matches.
  EXPECT_NE(text.find("((500.00, "), std::string::npos);
  EXPECT_NE(text.find("'Kettam exported IFC2x3 file','Kettam exported IFC2x3 file','Kettam exported IFC2x3 file'"),
            std::string::npos);
}

// The box sizes give volumes of 6 and 1 cubic metres, different enough to tell the two products
// apart in the output.
TEST_F(IfcExport, ReadByAnIndependentStepParser) {
  Solid *box = kwNewBox(2, 1, 3, 0);
  mmAppendItem(vlVelor->solids, box);
  Solid *other = kwNewBox(1, 1, 1, 0);
  kwTranslateSolid(other, 5.25, 0, 0);
  mmAppendItem(vlVelor->solids, other);
  const std::string path = file("model.ifc");
  {
    // The block confines the French locale object to the export. A decimal comma in the file would
    // break the reader's pattern for coordinates, which demands a point.
    FrenchLocale french;
    if (!french.active()) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
    ASSERT_EQ(vlExportIfc(wide(path).c_str()), 1);
  }
  // The raw string is closed and reopened to splice in the path. The reader splits statements at
  // semicolons, so no quoted text in the file may contain one. A shell counts as closed when each
  // directed edge occurs once and its reverse occurs once. The volume is the sum of signed
  // tetrahedra from the origin, divided by 1e9 to turn cubic millimetres into cubic metres.
  const std::string out = python(R"PY(
import re, sys
text = open(')PY" + path + R"PY(').read()
assert text.startswith('ISO-10303-21;') and text.rstrip().endswith('END-ISO-10303-21;')
data = text.split('DATA;', 1)[1].rsplit('ENDSEC;', 1)[0]
entities = {}
for statement in data.split(';'):
    statement = statement.strip()
    if not statement:
        continue
    m = re.fullmatch(r'#(\d+)\s*=\s*([A-Z0-9]+)\s*\((.*)\)', statement, re.S)
    assert m, statement
    entities[int(m.group(1))] = (m.group(2), m.group(3))
for number, (kind, args) in entities.items():
    for r in re.findall(r'#(\d+)', args):
        assert int(r) in entities, (number, r)
def refs(args):
    return [int(r) for r in re.findall(r'#(\d+)', args)]
def point(n):
    kind, args = entities[n]
    assert kind == 'IFCCARTESIANPOINT'
    return tuple(float(v) for v in re.findall(r'-?\d+\.\d+', args))
# Every rooted entity: a valid compressed identifier (22 characters of the
# IFC alphabet, the first 0 to 3), unique, and the file's owner history.
import hashlib
alphabet = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$'
rooted = {'IFCPROJECT', 'IFCBUILDING', 'IFCRELAGGREGATES', 'IFCBUILDINGELEMENTPROXY',
          'IFCRELCONTAINEDINSPATIALSTRUCTURE'}
ids = set()
for number, (kind, args) in entities.items():
    if kind not in rooted:
        continue
    m = re.match(r"\s*'([^']*)'\s*,\s*#(\d+)\s*,", args)
    assert m, (number, args)
    guid, owner = m.group(1), int(m.group(2))
    assert len(guid) == 22 and all(c in alphabet for c in guid) and guid[0] in '0123', guid
    assert guid not in ids, guid
    ids.add(guid)
    assert entities[owner][0] == 'IFCOWNERHISTORY', (number, owner)
    value = 0
    for c in guid:
        value = value * 64 + alphabet.index(c)
    prefix = {'IFCBUILDINGELEMENTPROXY': 'Component_', 'IFCRELCONTAINEDINSPATIALSTRUCTURE': 'Container_'}.get(kind)
    if prefix:
        assert value == int(hashlib.md5((prefix + str(number + 1)).encode()).hexdigest(), 16), guid
history = [a for k, a in entities.values() if k == 'IFCOWNERHISTORY']
assert len(history) == 1
person, application = refs(history[0])[:2]
assert entities[person][0] == 'IFCPERSONANDORGANIZATION' and entities[application][0] == 'IFCAPPLICATION'
products = [n for n, (k, a) in entities.items() if k == 'IFCBUILDINGELEMENTPROXY']
contained = [n for n, (k, a) in entities.items() if k == 'IFCRELCONTAINEDINSPATIALSTRUCTURE']
print(len(products), len(contained))
for p in products:
    shape = refs(entities[p][1])[-1]
    representation = refs(entities[shape][1])[0]
    brep = refs(entities[representation][1])[-1]
    shell = refs(entities[brep][1])[0]
    faces = refs(entities[shell][1])
    edges = {}
    volume = 0.0
    for f in faces:
        bound = refs(entities[f][1])[0]
        loop = refs(entities[bound][1])[0]
        a, b, c = [point(n) for n in refs(entities[loop][1])]
        for u, v in ((a, b), (b, c), (c, a)):
            edges[(u, v)] = edges.get((u, v), 0) + 1
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0])
                   + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6
    closed = all(n == 1 and edges.get((v, u)) == 1 for (u, v), n in edges.items())
    print(len(faces), closed, round(volume / 1e9, 6))
)PY");
  // The first line counts products and containers; each further line gives a product's triangles,
  // closedness and volume. The volume keeps its sign, so faces wound inwards would print -6.0 and
  // fail.
  EXPECT_EQ(out, "2 2\n12 True 6.0\n12 True 1.0\n");
}

// web-ifc (the IFC reader of many viewers, from npm) meshes every product;
// the meshes are closed and hold the solids' volumes, and every product's
// identifier and owner history are what a strict reader expects.
TEST_F(IfcExport, ReadByWebIfc) {
  const char *modules = "/usr/local/lib/kv-node/node_modules";
  // The package's own description file serves as the probe: without it the test is skipped rather
  // than failed.
  if (access((std::string(modules) + "/web-ifc/package.json").c_str(), R_OK) != 0)
    GTEST_SKIP() << "web-ifc is not installed (scripts/install-deps.sh installs it)";
  Solid *box = kwNewBox(2, 1, 3, 0);
  mmAppendItem(vlVelor->solids, box);
  Solid *other = kwNewBox(1, 1, 1, 0);
  kwTranslateSolid(other, 5.25, 0, 0);
  mmAppendItem(vlVelor->solids, other);
  const std::string path = file("model.ifc");
  ASSERT_EQ(vlExportIfc(wide(path).c_str()), 1);
  const std::string script = file("read.js");
  // The appended text supplies measure(). It is called only after the first await, when the whole
  // script has been evaluated, so it may stand at the end. Each bad root adds a line before the
  // volumes, which makes the output differ from the expected single line.
  write(script, R"JS(
const fs = require('fs');
const W = require('web-ifc');
const alphabet = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$';
(async () => {
  const api = new W.IfcAPI();
  await api.Init();
  const model = api.OpenModel(new Uint8Array(fs.readFileSync(process.argv[2])));
  const out = [];
  for (const type of [W.IFCPROJECT, W.IFCBUILDING, W.IFCRELAGGREGATES, W.IFCBUILDINGELEMENTPROXY,
                      W.IFCRELCONTAINEDINSPATIALSTRUCTURE]) {
    const ids = api.GetLineIDsWithType(model, type);
    for (let i = 0; i < ids.size(); i++) {
      const line = api.GetLine(model, ids.get(i));
      const guid = line.GlobalId.value;
      const valid = guid.length === 22 && '0123'.includes(guid[0]) && [...guid].every(c => alphabet.includes(c));
      const owner = line.OwnerHistory ? api.GetLineType(model, line.OwnerHistory.value) : 0;
      if (!valid || owner !== W.IFCOWNERHISTORY) out.push('bad root ' + ids.get(i) + ' ' + guid);
    }
  }
  const volumes = [];
  api.StreamAllMeshes(model, mesh => {
    const {closed, volume} = measure(api, model, mesh);
    volumes.push(api.GetLineType(model, mesh.expressID) === W.IFCBUILDINGELEMENTPROXY && closed
                     ? Math.abs(volume).toFixed(6) : 'open ' + mesh.expressID);
  });
  out.push(volumes.sort().join(' '));
  console.log(out.join('\n'));
})();
)JS" + std::string(kWebIfcMeasure));
  // NODE_PATH lets require find the package outside the script's folder. Merging the error stream
  // into the output makes a script error appear in the failed comparison. The volumes are sorted
  // and taken without sign, so neither mesh order nor winding matters here.
  const std::string got = run("NODE_PATH=" + std::string(modules) + " node '" + script + "' '" + path + "' 2>&1");
  // web-ifc scales the millimetres of the file to metres.
  EXPECT_EQ(got, "1.000000 6.000000\n");
}

// Failed calls return 0 and report through the status texts. A successful import only counts lines
// and leaves the document's elements as they were.
TEST_F(IfcExport, UnwritableFileAndLineCount) {
  EXPECT_EQ(vlExportIfc(wide(file("no/such/x.ifc")).c_str()), 0);
  EXPECT_EQ(vlImportIfc(wide(file("missing.ifc")).c_str()), 0);
  // The whole list is compared, so an additional status text or another order fails too.
  EXPECT_EQ(bridge().statusTexts(), (std::vector<int>{26, 17}));
  struct Case {
    std::string text;
    int lines;
  } cases[] = {{"", 0}, {"a\n", 1}, {"a\nb", 2}, {"\n\n\n", 3}};
  // A last line without a line break still counts: "a\nb" has 2 lines, while "a\n" has 1 because
  // nothing follows its break.
  for (const Case &c : cases) EXPECT_EQ(vlCountIfcLines(c.text.data(), c.text.size()), c.lines) << c.text;
  const std::string path = file("in.ifc");
  write(path, "ISO-10303-21;\nEND-ISO-10303-21;\n");
  const ElementCounts before = kvCountElements();
  // The capture surrounds the import alone; GetCapturedStdout ends it and returns the text, so it
  // must be called before anything else prints.
  testing::internal::CaptureStdout();
  EXPECT_EQ(vlImportIfc(wide(path).c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Line count 2\n");
  EXPECT_TRUE(kvCountElements() == before);
}

}  // namespace
