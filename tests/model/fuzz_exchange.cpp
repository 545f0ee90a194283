// Fuzz target of the exchange readers: the first byte chooses DXF, 3DS or a
// point list, the rest is the file. The readers must stay within the input
// and hand back only sound shapes and meshes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/dxf_exchange.h"
#include "model/exchange_import.h"
#include "model/mesh_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const char *text = reinterpret_cast<const char *>(data + 1);
  switch (data[0] % 3) {
    case 0: {
      std::vector<ImportedShape> shapes;
      vlReadDxfBytes(text, size - 1, &shapes, nullptr);
      break;
    }
    case 1: {
      std::vector<ImportedMesh> meshes;
      if (vlRead3dsBytes(data + 1, size - 1, &meshes))
        for (const ImportedMesh &m : meshes)
          for (unsigned index : m.faces)
            if (index >= m.vertices.size() / 3) __builtin_trap();
      break;
    }
    default: {
      std::vector<ImportedShape> shapes;
      vlReadXyzBytes(text, size - 1, &shapes, nullptr);
      break;
    }
  }
  return 0;
}
