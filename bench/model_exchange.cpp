// Exchange files: import of a 100,000-entity DXF and of a 100,000-vertex 3DS
// mesh (four closed tori of 25,000 vertices, the format's counts being 16-bit),
// and the DXF, IFC and STL text of a 10^6-face solid (throughput in bytes/s).
// Run by hand: build/bench/bench_model --benchmark_filter=Exchange.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/dxf_exchange.h"
#include "model/exchange_import.h"
#include "model/ifc_export.h"
#include "model/mesh_exchange.h"

namespace {

// The benchmarks share one global document, so it is made only when none exists yet; later runs
// empty it with vlInitDocument instead of creating another.
void ensureDocument() {
  if (!vlVelor) vlCreateDocument(0);
}

// 100,000 entities: lines, points and closed four-vertex polylines.
std::string bigDxf() {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  // The remainder picks the record, and a polyline takes two passes: remainder 2 writes its header
  // and remainder 3 its vertices and SEQEND. The loop bound must therefore stay a multiple of 4,
  // or the last polyline is left open.
  for (int i = 0; i < 100000; i++) {
    // Spreads the entities over a grid of 1000 columns: i = 1234 gives x = 234.25 and y = 1.5.
    const std::string x = std::to_string(i % 1000) + ".25", y = std::to_string(i / 1000) + ".5";
    switch (i % 4) {
      case 0: s += "0\nLINE\n8\n0\n10\n" + x + "\n20\n" + y + "\n30\n0\n11\n" + x + "\n21\n1.0\n31\n0\n"; break;
      case 1: s += "0\nPOINT\n8\n0\n10\n" + x + "\n20\n" + y + "\n30\n0\n"; break;
      case 2: s += "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n"; break;
      default:
        for (const char *v : {"0", "1", "2"}) s += std::string("0\nVERTEX\n8\n0\n10\n") + v + "\n20\n" + y + "\n";
        s += "0\nSEQEND\n";
    }
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

void ExchangeDxfImport100k(benchmark::State &state) {
  ensureDocument();
  const std::string text = bigDxf();
  for (auto _ : state) {
    std::vector<ImportedShape> shapes;
    vlReadDxfBytes(text.data(), text.size(), &shapes, nullptr);
    vlAddImportedShapes(shapes);
    // Emptying the document is kept off the clock, and without it each pass would add its shapes
    // to those of the passes before.
    state.PauseTiming();
    vlInitDocument();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ExchangeDxfImport100k)->Unit(benchmark::kMillisecond);

// Low byte first, as 3DS stores numbers: 0x4110 becomes the bytes 10 41. Bits above the sixteenth
// are dropped.
std::string u16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
// The length counts the six header bytes (two of id, four of length) as well as the body, so
// nested chunks are built from the inside out.
std::string chunk(unsigned id, const std::string &body) { return u16(id) + u32(6 + body.size()) + body; }

// A closed torus of n x m vertices as a 3DS object.
std::string torusObject(int n, int m, double shift) {
  // Both counts must fit in 16 bits: 125 x 200 gives 25,000 vertices and 50,000 faces, below the
  // limit of 65,535.
  std::string vertices = u16(n * m), faces = u16(2 * n * m);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
      const float p[3] = {static_cast<float>((3 + std::cos(v)) * std::cos(u) + shift),
                          static_cast<float>((3 + std::cos(v)) * std::sin(u)), static_cast<float>(std::sin(v))};
      for (float f : p) {
        // Copying the bits lets u32 write the float in the file's byte order, whatever the order
        // of the host.
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        vertices += u32(bits);
      }
    }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      // The remainders close the surface both ways. In a 125 x 200 torus, the cell i = 124, j =
      // 199 has a = 24999, b = 199, c = 0 and d = 24800.
      const unsigned a = i * m + j, b = ((i + 1) % n) * m + j, c = ((i + 1) % n) * m + (j + 1) % m,
                     d = i * m + (j + 1) % m;
      // Two triangles share the diagonal a-c with the same winding; the zero after each three
      // indices is the face's flag word.
      faces += u16(a) + u16(b) + u16(c) + u16(0) + u16(a) + u16(c) + u16(d) + u16(0);
    }
  // The name ends with a zero byte, added as a character because a string literal would be cut off
  // there.
  return chunk(0x4000, std::string("torus") + '\0' + chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces)));
}

void ExchangeImport3ds100kVertices(benchmark::State &state) {
  ensureDocument();
  std::string editor;
  // Each torus reaches 4 from its centre, so a shift of 10 leaves a gap of 2 between neighbours.
  for (int k = 0; k < 4; k++) editor += torusObject(125, 200, 10.0 * k);
  const std::string file = chunk(0x4D4D, chunk(0x0002, u32(3)) + chunk(0x3D3D, editor));
  const std::string path = "/tmp/kv_bench_exchange.3ds";
  FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  const std::wstring wide(path.begin(), path.end());
  for (auto _ : state) {
    vlImport3ds(wide.c_str());
    state.PauseTiming();
    // The count has to be read before vlInitDocument empties the document.
    if (vlVelor->solids->count != 4) state.SkipWithError("the tori did not import");
    vlInitDocument();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
}
BENCHMARK(ExchangeImport3ds100kVertices)->Unit(benchmark::kMillisecond);

// One solid of 10^6 faces (a torus of 500 x 1000 vertices).
Solid *millionFaces() {
  // Built on the first call and kept for the whole run, so the export benchmarks share one mesh
  // and its construction stays outside their timed loops.
  static Solid *solid = [] {
    Solid *s = kwNewSolid();
    const int n = 500, m = 1000;
    std::vector<Coordinate *> c(n * m);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < m; j++) {
        const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
        const Vector p{(30 + 3 * std::cos(v)) * std::cos(u), (30 + 3 * std::cos(v)) * std::sin(u), 3 * std::sin(v), 1};
        c[i * m + j] = kwAddCoordinate(s, &p, 0);
      }
    for (int i = 0; i < n; i++)
      for (int j = 0; j < m; j++) {
        Coordinate *a = c[i * m + j], *b = c[((i + 1) % n) * m + j], *cc = c[((i + 1) % n) * m + (j + 1) % m],
                   *d = c[i * m + (j + 1) % m];
        kwAddFace(s, a, b, cc);
        kwAddFace(s, a, cc, d);
      }
    return s;
  }();
  return solid;
}

// The byte total multiplies the last text's size by the number of passes, so format must replace
// the string's contents, not append to them.
template <class Format>
void throughput(benchmark::State &state, Format format) {
  ensureDocument();
  vlInitDocument();
  Solid *solid = millionFaces();
  // The DXF and IFC writers are given no solid and work from the document, so the solid has to be
  // in its list. It must still be the last item afterwards, since the cleanup removes whatever is
  // last.
  mmAppendItem(vlVelor->solids, solid);
  std::string text;
  for (auto _ : state) {
    format(&text, solid);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["faces"] = static_cast<double>(solid->faces->count);
  // The document does not own the shared solid.
  mmRemoveLast(vlVelor->solids);
}

void ExchangeDxfExportMillionFaces(benchmark::State &state) {
  throughput(state, [](std::string *out, const Solid *) { vlFormatDxf(out); });
}
BENCHMARK(ExchangeDxfExportMillionFaces)->Unit(benchmark::kMillisecond)->Iterations(2);

void ExchangeIfcExportMillionFaces(benchmark::State &state) {
  // A zeroed time keeps the stamp the same in every run, independent of the clock.
  std::tm stamp{};
  throughput(state, [&](std::string *out, const Solid *) { vlFormatIfc(out, stamp); });
}
BENCHMARK(ExchangeIfcExportMillionFaces)->Unit(benchmark::kMillisecond)->Iterations(2);

void ExchangeStlExportMillionFaces(benchmark::State &state) {
  throughput(state, [](std::string *out, const Solid *s) { vlFormatStl(s, out); });
}
BENCHMARK(ExchangeStlExportMillionFaces)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
